// The local stand-in of the REST service: the test fake with seeded data, on a loopback
// port, so that the console can be tried without a real service.
#include "core/utils/sanitizer_defaults.h"
#include "printer_job_log.h"
#include "stand_in_demo_photos.h"
#include "request_log.h"
#include "stand_in_routes.h"
#include "support/fake_service.h"
#include "support/printer_sink.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QGuiApplication>
#include <QDebug>
#include <QDir>
#include <QImage>

#include <algorithm>

namespace {

// Two product photos for trying the creation page's photos, analysis and photo search.
void writeDemoPhotos(const QString &folder)
{
    // mkpath also succeeds when the folder is already there. On failure only the pictures are
    // given up: the caller goes on and serves as usual.
    if (!QDir().mkpath(folder)) {
        qWarning().noquote() << "[StandIn] cannot write demo photos to" << folder;
        return;
    }
    const QImage soup = zv::standin::standInNoodleSoupPhoto();
    const QImage coffee = zv::standin::standInIcedCoffeePhoto();
    const QString soupPath = QDir(folder).filePath(QStringLiteral("noodle-soup.jpg"));
    const QString coffeePath = QDir(folder).filePath(QStringLiteral("iced-coffee.jpg"));
    // The second picture is tried only after the first is saved, and the paths are logged only
    // when both are on disk.
    if (soup.save(soupPath, "JPEG", 90) && coffee.save(coffeePath, "JPEG", 90))
        qInfo().noquote() << "[StandIn] demo photos:" << soupPath << coffeePath;
}

} // namespace

int main(int argc, char *argv[])
{
    // The demo pictures are drawn with text, which needs the font database of a GUI
    // application; the service shows no window, so it never needs a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform is chosen while this object is built, so the variable above has to be set
    // first. It also has to exist before writeDemoPhotos draws any text.
    QGuiApplication app(argc, argv);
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
    QCommandLineOption photosOption(QStringLiteral("demo-photos"),
                                    QStringLiteral("Folder to write two demo product photos into."), QStringLiteral("folder"));
    parser.addOption(photosOption);
    // A slow service for walks: every answer (or those whose path starts with one of the
    // prefixes) leaves this much later. The environment sets them where the options cannot.
    QCommandLineOption delayOption(QStringLiteral("delay-ms"),
                                   QStringLiteral("Delay each answer by this many milliseconds (also ZV_STAND_IN_DELAY_MS)."),
                                   QStringLiteral("ms"), qEnvironmentVariable("ZV_STAND_IN_DELAY_MS", QStringLiteral("0")));
    // The environment's value is the option's default, so a value on the command line wins over
    // it. The paths option below works the same way.
    parser.addOption(delayOption);
    QCommandLineOption delayPathsOption(
        QStringLiteral("delay-paths"),
        QStringLiteral("Comma-separated path prefixes the delay applies to, e.g. reports/ (also ZV_STAND_IN_DELAY_PATHS); "
                       "all paths when empty."),
        QStringLiteral("prefixes"), qEnvironmentVariable("ZV_STAND_IN_DELAY_PATHS"));
    parser.addOption(delayPathsOption);
    QCommandLineOption khqrPendingOption(QStringLiteral("khqr-pending"),
                                         QStringLiteral("Keep every KHQR payment waiting until it expires (as ZV_STAND_IN_KHQR_PENDING=1)."));
    parser.addOption(khqrPendingOption);
    // Ends the program itself on --help or on an option it does not know, so the code below sees a
    // complete command line.
    parser.process(app);
    // The option is turned into the environment variable, so both ways of asking lead to one
    // setting. It is in place before the routes are installed and before a request can arrive.
    if (parser.isSet(khqrPendingOption))
        qputenv("ZV_STAND_IN_KHQR_PENDING", "1");
    if (parser.isSet(photosOption))
        writeDemoPhotos(parser.value(photosOption));

    zv::testing::FakeService service;
    // The routes go in before the service listens, so that the first request already finds them.
    zv::standin::installRoutes(service);
    // Text that is not a number reads as 0 and means no delay. A negative value becomes 0 too, and
    // 300000 is cut to 120000, two minutes.
    const int delayMs = std::clamp(parser.value(delayOption).toInt(), 0, 120000);
    if (delayMs > 0) {
        // Empty parts are dropped because every path starts with an empty prefix: "reports/,"
        // would otherwise slow down all paths, not just the reports.
        const QStringList prefixes = parser.value(delayPathsOption).split(QLatin1Char(','), Qt::SkipEmptyParts);
        // Captures copies, since the prefix list ends with this block while the service asks for
        // the delay at each later request. With 800 and "reports/", the path "reports/daily" waits
        // 800 ms more and "auth/login" nothing.
        service.setExtraDelay([delayMs, prefixes](const zv::testing::FakeRequest &request) {
            if (prefixes.isEmpty())
                return delayMs;
            // Trimming lets the list be written with spaces after the commas, as in "reports/,
            // stores/".
            for (const QString &prefix : prefixes)
                if (request.path.startsWith(prefix.trimmed()))
                    return delayMs;
            return 0;
        });
        qInfo().noquote() << "[StandIn] answers delayed by" << delayMs << "ms"
                          << (prefixes.isEmpty() ? QStringLiteral("(all paths)") : prefixes.join(QLatin1Char(',')));
    }
    // Connected before the service starts, so that the first answer is logged as well.
    QObject::connect(&service, &zv::testing::FakeService::requestAnswered, &service,
                     [](const zv::testing::FakeRequest &request, int status, qint64 elapsedMs) {
                         qInfo().noquote() << "[StandIn]"
                                           << zv::standin::requestLogLine(request, status, elapsedMs,
                                                                          QDateTime::currentDateTime());
                     });
    // Without its port the service has nothing to offer, so this failure ends the program with
    // exit code 1, unlike that of the printer sink below.
    if (!service.start(static_cast<quint16>(parser.value(portOption).toUInt()))) {
        qCritical().noquote() << "[StandIn] cannot listen on 127.0.0.1 port" << parser.value(portOption);
        return 1;
    }
    qInfo().noquote() << "[StandIn] serving" << service.baseUrl();

    // Stands in main's own scope rather than in the branch below, so that it lives until the event
    // loop ends.
    zv::testing::PrinterSink printer;
    const quint16 printerPort = static_cast<quint16>(parser.value(printerPortOption).toUInt());
    // Text that is not a number also reads as 0 and so leaves the sink out.
    if (printerPort != 0) {
        if (printer.start(printerPort)) {
            qInfo().noquote() << "[StandIn] printer sink on 127.0.0.1 port" << printerPort;
            // Each closed connection triggers a pass over all the sink's jobs; logPrinterJobs
            // remembers which it has dealt with, so a job is not logged twice.
            QObject::connect(&printer, &zv::testing::PrinterSink::connectionClosed, &printer,
                             [&printer] { zv::standin::logPrinterJobs(printer); });
        } else {
            // The service still runs; only the demo printer is missing.
            qWarning().noquote() << "[StandIn] cannot listen for printer jobs on port" << printerPort;
        }
    }
    return QCoreApplication::exec();
}
