// The local stand-in of the REST service: the test fake with seeded data, on a loopback
// port, so that the console can be tried without a real service.
#include "printer_job_log.h"
#include "stand_in_routes.h"
#include "support/fake_service.h"
#include "support/printer_sink.h"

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
    QCommandLineOption printerPortOption(QStringLiteral("printer-port"),
                                         QStringLiteral("Loopback port of the printer sink (0 for none)."),
                                         QStringLiteral("port"), QStringLiteral("9100"));
    parser.addOption(printerPortOption);
    parser.process(app);

    zv::testing::FakeService service;
    zv::standin::installRoutes(service);
    if (!service.start(static_cast<quint16>(parser.value(portOption).toUInt()))) {
        qCritical().noquote() << "[StandIn] cannot listen on 127.0.0.1 port" << parser.value(portOption);
        return 1;
    }
    qInfo().noquote() << "[StandIn] serving" << service.baseUrl();

    zv::testing::PrinterSink printer;
    const quint16 printerPort = static_cast<quint16>(parser.value(printerPortOption).toUInt());
    if (printerPort != 0) {
        if (printer.start(printerPort)) {
            qInfo().noquote() << "[StandIn] printer sink on 127.0.0.1 port" << printerPort;
            QObject::connect(&printer, &zv::testing::PrinterSink::connectionClosed, &printer,
                             [&printer] { zv::standin::logPrinterJobs(printer); });
        } else {
            // The service still runs; only the demo printer is missing.
            qWarning().noquote() << "[StandIn] cannot listen for printer jobs on port" << printerPort;
        }
    }
    return QCoreApplication::exec();
}
