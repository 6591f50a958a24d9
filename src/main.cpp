/*
 * Starts the Qt application, loads the translations and the light theme, then shows a main window
 * whose navigator gets its pages from placeholderRoute. The window lives in an inner block around
 * the event loop, so it is destroyed before the application object, and the exit code is carried
 * out of that block.
 */
#include "core/di/service_locator.h"
#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "core/window/main_window.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>

namespace {

QWidget *placeholderRoute(const zv::RouteSettings &settings)
{
    if (settings.name != u"/")
        return nullptr;
    auto *page = new QLabel(QStringLiteral("ZV Console"));
    page->setAlignment(Qt::AlignCenter);
    page->setObjectName(QStringLiteral("homePage"));
    return page;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("zv"));
    QApplication::setApplicationName(QStringLiteral("zv-console"));
    QApplication::setApplicationVersion(QStringLiteral(ZV_VERSION));

    zv::Translator::instance().load();
    zv::AppTheme::apply(app, zv::AppTheme::light());

    int code = 0;
    {
        zv::MainWindow window(placeholderRoute, QStringLiteral("/"));
        window.navigator().push(QStringLiteral("/"));
        window.show();

        // Lets the smoke test start the real binary and see it come up and stay up.
        bool ok = false;
        const int quitAfter = qEnvironmentVariableIntValue("ZV_SMOKE_QUIT_AFTER_MS", &ok);
        // A value of 500 quits after half a second; unset, not a number, zero or negative, it sets
        // no timer.
        if (ok && quitAfter > 0)
            QTimer::singleShot(quitAfter, &app, &QApplication::quit);

        code = QApplication::exec();
        // The window still exists here: it goes at the end of this block.
        zv::sl().reset();
    }
    return code;
}
