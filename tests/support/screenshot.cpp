#include "support/screenshot.h"

#include <QApplication>
#include <QDir>
#include <QWidget>

namespace zv::testing {

QString saveScreenshot(QWidget *widget, const QString &name)
{
    const QString dir = qEnvironmentVariable("ZV_SCREENSHOT_DIR");
    if (dir.isEmpty() || !widget)
        return {};
    QDir().mkpath(dir);
    widget->ensurePolished();
    QApplication::processEvents();
    const QString path = dir + u'/' + name + QStringLiteral(".png");
    return widget->grab().save(path) ? path : QString();
}

} // namespace zv::testing
