#include "core/utils/sanitizer_defaults.h"
#include "app/console_startup.h"
#include "app/service_registry.h"
#include "core/theme/app_theme.h"
#include "core/window/customer_display_role.h"
#include "core/window/window_host.h"
#include "feature/pos/presentation/pages/customer_display_window.h"

#include <QApplication>
#include <QDebug>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace {

// Lets the smoke test start the real binary and see it come up and stay up.
void quitAfterSmokeDelay(QApplication &app)
{
    bool ok = false;
    const int quitAfter = qEnvironmentVariableIntValue("ZV_SMOKE_QUIT_AFTER_MS", &ok);
    if (ok && quitAfter > 0)
        QTimer::singleShot(quitAfter, &app, &QApplication::quit);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("zv"));
    QApplication::setApplicationName(QStringLiteral("zv-console"));
    QApplication::setApplicationVersion(QStringLiteral(ZV_VERSION));

    // The role is fixed here: anything but a customer display argument is the main console.
    bool customerDisplay = false;
    try {
        zv::WindowHost::instance().parseArguments(QApplication::arguments());
        customerDisplay = zv::isCustomerDisplayWindow(zv::WindowHost::instance().currentArgument());
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("[Startup] window argument unreadable: ") + QString::fromUtf8(e.what());
    }
    quitAfterSmokeDelay(app);

    if (customerDisplay) {
        // The display starts without the registry but shows the cart's pictures.
        zv::registerPictureOrigin();
        std::unique_ptr<QWidget> errorPage;
        auto running = zv::runCustomerDisplayRole([] { return zv::runCustomerDisplayWindow(); });
        auto keep = [&errorPage](QWidget *page) { errorPage.reset(page); };
        auto done = running.then(keep);
        return QApplication::exec();
    }

    zv::AppTheme::apply(app, zv::AppTheme::light());
    int code = 0;
    {
        zv::ConsoleRoot root;
        auto starting = zv::startConsole(root);
        code = QApplication::exec();
        zv::shutDownConsole(root);
    }
    return code;
}
