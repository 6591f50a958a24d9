// The local stand-in of the REST service: the test fake with seeded data, on a loopback
// port, so that the console can be tried without a real service.
#include "stand_in_routes.h"
#include "support/fake_service.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDebug>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zv-stand-in-service"));
    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Loopback port to listen on."),
                                  QStringLiteral("port"), QStringLiteral("8787"));
    parser.addOption(portOption);
    parser.process(app);

    zv::testing::FakeService service;
    zv::standin::installRoutes(service);
    if (!service.start(static_cast<quint16>(parser.value(portOption).toUInt()))) {
        qCritical().noquote() << "[StandIn] cannot listen on 127.0.0.1 port" << parser.value(portOption);
        return 1;
    }
    qInfo().noquote() << "[StandIn] serving" << service.baseUrl();
    return QCoreApplication::exec();
}
