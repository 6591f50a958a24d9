/*
 * Grabs widgets into PNG files in the folder that an environment variable names, and returns an
 * empty string when it is unset, a widget is null or the file cannot be written.
 */
#include "support/screenshot.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

namespace zv::testing {

QString saveScreenshot(QWidget *widget, const QString &name)
{
    const QString dir = qEnvironmentVariable("ZV_SCREENSHOT_DIR");
    if (dir.isEmpty() || !widget)
        return {};
    QDir().mkpath(dir);
    // Style and pending events are applied first, so the picture shows the settled widget.
    widget->ensurePolished();
    QApplication::processEvents();
    const QString path = dir + u'/' + name + QStringLiteral(".png");
    return widget->grab().save(path) ? path : QString();
}

QString saveScreenshotWithPopup(QWidget *window, QWidget *popup, const QString &name)
{
    const QString dir = qEnvironmentVariable("ZV_SCREENSHOT_DIR");
    if (dir.isEmpty() || !window || !popup)
        return {};
    QDir().mkpath(dir);
    QApplication::processEvents();
    QPixmap picture = window->grab();
    QPainter painter(&picture);
    // A popup window is not part of the window's own grab, so its global origin is mapped into the
    // window's coordinates.
    painter.drawPixmap(window->mapFromGlobal(popup->mapToGlobal(QPoint(0, 0))), popup->grab());
    painter.end();
    const QString path = dir + u'/' + name + QStringLiteral(".png");
    return picture.save(path) ? path : QString();
}

} // namespace zv::testing
