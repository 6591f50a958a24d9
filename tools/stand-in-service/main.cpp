// The local stand-in of the REST service: the test fake with seeded data, on a loopback
// port, so that the console can be tried without a real service.
#include "core/utils/sanitizer_defaults.h"
#include "printer_job_log.h"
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
#include <QPainter>

namespace {

// Two product photos for trying the creation page's photos and analysis: a bowl of noodle soup
// and a glass of iced coffee, drawn rather than shipped.
void writeDemoPhotos(const QString &folder)
{
    if (!QDir().mkpath(folder)) {
        qWarning().noquote() << "[StandIn] cannot write demo photos to" << folder;
        return;
    }
    QImage soup(800, 800, QImage::Format_RGB32);
    soup.fill(QColor(0xF3, 0xE9, 0xD2));
    {
        QPainter p(&soup);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x8D, 0x4E, 0x2A));
        p.drawEllipse(QRectF(120, 160, 560, 520));
        p.setBrush(QColor(0xE0, 0x9A, 0x3E));
        p.drawEllipse(QRectF(160, 190, 480, 420));
        p.setPen(QPen(QColor(0xF8, 0xE3, 0xA0), 14, Qt::SolidLine, Qt::RoundCap));
        for (int i = 0; i < 7; ++i)
            p.drawArc(QRectF(210 + i * 18, 260 + i * 22, 380 - i * 36, 240), 20 * 16, 140 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x4C, 0xAF, 0x50));
        for (int i = 0; i < 5; ++i)
            p.drawEllipse(QRectF(250 + i * 60, 300 + (i % 2) * 50, 46, 30));
    }
    QImage coffee(800, 800, QImage::Format_RGB32);
    coffee.fill(QColor(0xE8, 0xF1, 0xF5));
    {
        QPainter p(&coffee);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0x90, 0xA4, 0xAE), 6));
        p.setBrush(QColor(0x6D, 0x4C, 0x41));
        p.drawPolygon(QPolygonF({QPointF(250, 180), QPointF(550, 180), QPointF(510, 700), QPointF(290, 700)}));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xFF, 0xF8, 0xE1));
        p.drawRect(QRectF(262, 180, 276, 90));
        p.setBrush(QColor(0xFF, 0xFF, 0xFF, 170));
        p.drawRoundedRect(QRectF(300, 320, 90, 80), 12, 12);
        p.drawRoundedRect(QRectF(400, 420, 90, 80), 12, 12);
        p.setBrush(QColor(0x43, 0xA0, 0x47));
        p.drawRect(QRectF(440, 60, 18, 300));
    }
    const QString soupPath = QDir(folder).filePath(QStringLiteral("noodle-soup.jpg"));
    const QString coffeePath = QDir(folder).filePath(QStringLiteral("iced-coffee.jpg"));
    if (soup.save(soupPath, "JPEG", 90) && coffee.save(coffeePath, "JPEG", 90))
        qInfo().noquote() << "[StandIn] demo photos:" << soupPath << coffeePath;
}

} // namespace

int main(int argc, char *argv[])
{
    // The demo pictures are drawn with text, which needs the font database of a GUI
    // application; the service shows no window, so it never needs a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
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
    parser.process(app);
    if (parser.isSet(photosOption))
        writeDemoPhotos(parser.value(photosOption));

    zv::testing::FakeService service;
    zv::standin::installRoutes(service);
    QObject::connect(&service, &zv::testing::FakeService::requestAnswered, &service,
                     [](const zv::testing::FakeRequest &request, int status, qint64 elapsedMs) {
                         qInfo().noquote() << "[StandIn]"
                                           << zv::standin::requestLogLine(request, status, elapsedMs,
                                                                          QDateTime::currentDateTime());
                     });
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
