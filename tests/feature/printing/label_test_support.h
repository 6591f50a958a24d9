#pragma once

#include "feature/printing/domain/entities/printer_config.h"
#include "feature/printing/domain/entities/product_label_config.h"
#include "feature/printing/domain/entities/receipt_data.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <initializer_list>

// Helpers of the label printer tests: command lines of a job and captured log lines.
namespace zv::testing {

inline QStringList strings(std::initializer_list<const char *> texts)
{
    QStringList out;
    for (const char *text : texts)
        out << QString::fromUtf8(text);
    return out;
}

// One command of a TSPL, EPL or ZPL job; a TSPL bitmap keeps its payload apart.
struct LabelCommand {
    QString text;
    QByteArray bitmap;
    int widthBytes = 0;
    int rows = 0;
    // The bitmap's data ended with CR LF.
    bool crlf = false;
};

// Splits a job at its line feeds. A "BITMAP x,y,B,R,0," header is followed by B x R raw
// bytes and CR LF, which are taken as its payload, whatever they hold.
inline QList<LabelCommand> labelCommands(const QByteArray &job)
{
    static const QRegularExpression bitmapHeader(QStringLiteral("^BITMAP (-?\\d+),(-?\\d+),(\\d+),(\\d+),0,"));
    QList<LabelCommand> out;
    qsizetype at = 0;
    while (at < job.size()) {
        if (job.mid(at, 7) == "BITMAP ") {
            const qsizetype headerEnd = job.indexOf(",0,", at);
            const QString header = QString::fromLatin1(job.mid(at, headerEnd + 3 - at));
            const QRegularExpressionMatch match = bitmapHeader.match(header);
            if (headerEnd > 0 && match.hasMatch()) {
                LabelCommand command;
                command.text = header;
                command.widthBytes = match.captured(3).toInt();
                command.rows = match.captured(4).toInt();
                const qsizetype payload = qsizetype(command.widthBytes) * command.rows;
                command.bitmap = job.mid(headerEnd + 3, payload);
                at = headerEnd + 3 + payload;
                command.crlf = job.mid(at, 2) == "\r\n";
                at += command.crlf ? 2 : 0;
                out.append(command);
                continue;
            }
        }
        qsizetype end = job.indexOf('\n', at);
        if (end < 0)
            end = job.size();
        out.append({QString::fromUtf8(job.mid(at, end - at)), {}, 0, 0, false});
        at = end + 1;
    }
    return out;
}

inline QStringList commandTexts(const QByteArray &job)
{
    QStringList out;
    for (const LabelCommand &command : labelCommands(job))
        out << command.text;
    return out;
}

// The first command that starts with `prefix`, or an empty text.
inline QString commandStartingWith(const QByteArray &job, const QString &prefix)
{
    for (const QString &text : commandTexts(job)) {
        if (text.startsWith(prefix))
            return text;
    }
    return {};
}

// A label printer on 127.0.0.1 at `dpi`.
inline PrinterConfig labelPrinter(PrinterLanguage language, int dpi = 203)
{
    PrinterConfig c = PrinterConfig::forRole(PrinterProfile::label);
    c.name = QStringLiteral("Shelf Labels");
    c.printerLanguage = language;
    c.labelDpi = dpi;
    c.ipAddress = QStringLiteral("127.0.0.1");
    return c;
}

// A label with a 15-character name, the price $0.75 and the caption on.
inline ProductLabelConfig sampleLabel(BarcodeLabelType type, std::optional<QString> data,
                                      LabelSize size = LabelSize::size50x80, double marginMm = 2.0)
{
    ProductLabelConfig l;
    l.size = size;
    l.barcodeType = type;
    l.marginMm = marginMm;
    l.showBarcodeText = true;
    l.productName = QStringLiteral("Jasmine Rice 5k");
    l.priceText = QStringLiteral("$0.75");
    l.barcodeData = std::move(data);
    return l;
}

// Two items, one with a discount, a cashier, discount, tax, cash received and change.
inline ReceiptData sampleLabelReceipt()
{
    ReceiptData r;
    r.receiptNumber = QStringLiteral("R-000123");
    r.createdAt = QDateTime(QDate(2024, 5, 17), QTime(14, 30, 5));
    r.items = {
        {QStringLiteral("Iced Latte"), 2, 1.5, 3.0, std::nullopt},
        {QStringLiteral("Chocolate Croissant (Large)"), 1, 3.25, 2.93, 10.0},
    };
    r.subtotal = 5.93;
    r.discount = 0.5;
    r.tax = 0.54;
    r.total = 5.97;
    r.paymentMethod = PosPaymentMethod::qr;
    r.cashReceived = 10.0;
    r.changeGiven = 4.03;
    r.cashierName = QStringLiteral("Dara");
    return r;
}

// Captures the log lines written while it lives, from any thread.
class LogCapture {
public:
    LogCapture() : m_previous(qInstallMessageHandler(&LogCapture::collect))
    {
        QMutexLocker lock(&mutex());
        store().clear();
    }
    ~LogCapture() { qInstallMessageHandler(m_previous); }

    QStringList lines() const
    {
        QMutexLocker lock(&mutex());
        return store();
    }
    QStringList linesContaining(const QString &part) const { return lines().filter(part); }

private:
    static QStringList &store()
    {
        static QStringList lines;
        return lines;
    }
    static QMutex &mutex()
    {
        static QMutex m;
        return m;
    }
    static void collect(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        QMutexLocker lock(&mutex());
        store().append(message);
    }

    QtMessageHandler m_previous;
};

} // namespace zv::testing
