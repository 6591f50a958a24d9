// A further window for the window host's tests: it connects back to the window that started
// it, announces its argument, and answers "ping" with "pong".
#include "core/utils/sanitizer_defaults.h"
#include "core/window/window_host.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    auto &host = zv::WindowHost::instance();
    host.parseArguments(QCoreApplication::arguments());
    if (!host.isSubWindow())
        return 2;
    QObject::connect(&host, &zv::WindowHost::methodCalled, &app, [&host](const QString &method, const QString &argument) {
        if (method == u"ping")
            host.invokeOnParent(QStringLiteral("pong"), argument);
    });
    host.invokeOnParent(QStringLiteral("ready"), host.currentArgument());
    return QCoreApplication::exec();
}
