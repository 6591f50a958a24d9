/*
 * Builds complete TSPL jobs as byte strings for labels, receipts and a test page. The coroutine
 * entry points wait for nothing and return what the synchronous methods build. Those methods
 * sanitize their input first, then write the size and setup lines, CLS, the drawing commands and
 * PRINT. That order matters, since TSPL draws into an image buffer that CLS empties and PRINT puts
 * on paper. A label is encoded piece by piece, because raw bitmap bits stand between its commands,
 * while receipts and test pages are plain text encoded in one go at the end.
 */
#include "feature/printing/data/services/printer/drivers/tsc_driver.h"

#include "feature/printing/data/services/printer/barcode_fit.h"
#include "feature/printing/data/services/printer/drivers/esc_pos_driver.h"
#include "feature/printing/data/services/printer/label_layout.h"
#include "feature/printing/data/services/printer/printer_text_sanitizer.h"

#include <QLoggingCategory>
#include <QtDebug>

#include <cmath>
#include <exception>
#include <utility>

namespace zv {

namespace {

// The info threshold keeps debug output off until a logging rule for "zv.tsc" turns it on.
Q_LOGGING_CATEGORY(lcTsc, "zv.tsc", QtInfoMsg)

// Text between double quotes cannot hold one.
QString esc(const QString &text)
{
    // Works on a copy, so the caller's text keeps its quotes: 5" pipe is sent as 5' pipe.
    QString out = text;
    out.replace(QLatin1Char('"'), QLatin1Char('\''));
    return out;
}

// QString::number ignores the locale, so the decimal sign is always a point, as TSPL needs: 40
// gives "40.0".
QString oneDecimal(double value)
{
    return QString::number(value, 'f', 1);
}

QString tscMoney(double value)
{
    return QString::number(value, 'f', 2);
}

// BLOCK's alignment: 1 left, 2 centre, 3 right.
int tsplAlign(LabelTextAlign align)
{
    switch (align) {
    case LabelTextAlign::left:
        return 1;
    case LabelTextAlign::center:
        return 2;
    case LabelTextAlign::right:
        return 3;
    }
    // Reached only by a value outside the enum, which is centred.
    return 2;
}

// The TSPL name of a linear symbology.
QString tsplType(BarcodeLabelType type)
{
    switch (type) {
    case BarcodeLabelType::code128:
        return QStringLiteral("128");
    case BarcodeLabelType::code39:
        return QStringLiteral("39");
    case BarcodeLabelType::ean13:
        return QStringLiteral("EAN13");
    case BarcodeLabelType::upcA:
        return QStringLiteral("UPCA");
    // A QR code has its own command, and labelBody branches off before asking for a linear name.
    case BarcodeLabelType::qrCode:
        break;
    }
    return {};
}

// Content is escaped here, so callers pass it raw. Font and content go in with a single arg call,
// which keeps a "%1" inside the content from being taken for a placeholder.
QString textLine(int x, int y, const QString &font, const QString &content)
{
    return QStringLiteral("TEXT %1,%2,\"%3\",0,1,1,\"%4\"\n").arg(x).arg(y).arg(font, esc(content));
}

// A rule two dots thick, starting at the left edge.
QString bar(int y, int width)
{
    return QStringLiteral("BAR 0,%1,%2,2\n").arg(y).arg(width);
}

// The fixed lines after SIZE in every job.
QString setupLines()
{
    return QStringLiteral("GAP 2 mm, 0 mm\nDIRECTION 0\nREFERENCE 0, 0\nDENSITY 8\nSPEED 3\n");
}

// Used for labels only. Receipts and the test page write their own SIZE line in whole millimetres
// and send no CODEPAGE.
void writeHeader(QString &out, const PrinterConfig &config, double widthMm, double heightMm)
{
    out += QStringLiteral("SIZE %1 mm, %2 mm\n").arg(oneDecimal(widthMm), oneDecimal(heightMm));
    out += setupLines();
    out += QStringLiteral("CODEPAGE ") + config.fallbackCharset + QLatin1Char('\n');
}

} // namespace

// Parameters are taken by value because a coroutine's frame can outlive the caller's objects. The
// template plays no part in this layout.
QCoro::Task<QByteArray> TscDriver::buildReceiptBytes(ReceiptData receipt, PrinterConfig config,
                                                     std::optional<ReceiptTemplateEntity> receiptTemplate)
{
    Q_UNUSED(receiptTemplate);
    co_return receiptBytes(receipt, config);
}

QCoro::Task<QByteArray> TscDriver::buildLabelBytes(ProductLabelConfig label, PrinterConfig config, int copies)
{
    co_return labelBytes(label, config, copies);
}

QCoro::Task<QByteArray> TscDriver::buildTestPageBytes(PrinterConfig config)
{
    co_return testPageBytes(config);
}

QByteArray TscDriver::encodeCommand(const QString &command, const PrinterConfig &config)
{
    if (config.fallbackCharset.toUpper() == QLatin1String("UTF-8"))
        return command.toUtf8();
    return EscPosDriver::cmdText(command);
}

QList<TscDriver::LabelPlan> TscDriver::labelPlans(const ProductLabelConfig &label)
{
    QList<double> margins;
    // A stored margin of 2.0 gives 2.0, 1.0 and 0.5, and one of 0.8 gives 0.8 and 0.5, as repeats
    // are dropped. Below 0.5 the list stays empty and no plan is made.
    for (const double candidate : {label.marginMm, qMin(label.marginMm, 1.0), qMin(label.marginMm, 0.5)}) {
        if (candidate >= 0.5 && !margins.contains(candidate))
            margins.append(candidate);
    }

    QList<LabelPlan> plans;
    // Adds one plan per margin, in the order of the margins, with names such as "margin_1.0". A
    // type or data of nullopt stays unset in the plan.
    const auto addPlans = [&](const QString &prefix, std::optional<BarcodeLabelType> type,
                              std::optional<QString> data) {
        for (const double margin : margins)
            plans.append({prefix + oneDecimal(margin), margin, type, data});
    };
    // The list runs from the least change to the greatest: the label as it is, then cleaned data,
    // shortened data and last the QR code. Other symbologies stop after the first group.
    addPlans(QStringLiteral("margin_"), std::nullopt, std::nullopt);
    if (label.barcodeType != BarcodeLabelType::code128)
        return plans;

    const QString data = label.barcodeData.value_or(QString());
    if (!data.isEmpty()) {
        QString cleaned;
        // Explicit ASCII ranges, since QChar's own letter test would also accept Khmer. "AB-12 3"
        // becomes "AB123".
        for (const QChar c : data) {
            const char16_t u = c.unicode();
            if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9'))
                cleaned += c;
        }
        // Data that was already clean would only repeat the first group, so it gets no plans here.
        if (!cleaned.isEmpty() && cleaned != data)
            addPlans(QStringLiteral("code128_sanitized_margin_"), std::nullopt, cleaned);
        // The size test keeps the shortened data from being empty. "PRD-0042" is cleaned to
        // "PRD0042" and shortened to "0042".
        if (cleaned.startsWith(QLatin1String("PRD")) && cleaned.size() > 3)
            addPlans(QStringLiteral("code128_short_margin_"), std::nullopt, cleaned.mid(3));
    }
    // Added even when the label has no barcode data; the plan changes only the type.
    addPlans(QStringLiteral("qr_fallback_margin_"), BarcodeLabelType::qrCode, std::nullopt);
    return plans;
}

QByteArray TscDriver::labelBytes(const ProductLabelConfig &label, const PrinterConfig &config, int copies) const
{
    return buildNativeLabel(sanitizedForPrinter(label), sanitizedForPrinter(config), copies);
}

QByteArray TscDriver::buildNativeLabel(const ProductLabelConfig &label, const PrinterConfig &config,
                                       int copies) const
{
    // The layout places its boxes in dots at the label resolution, while SIZE is given in
    // millimetres.
    const LabelElementLayout layout = layOutLabel(label, config.labelDpi);
    QString header;
    writeHeader(header, config, labelWidthMm(label.size), labelHeightMm(label.size));
    header += QStringLiteral("CLS\n");
    // Encoded on its own, because labelBody returns finished bytes that must not pass through a
    // text encoder again.
    QByteArray out = encodeCommand(header, config);
    out += labelBody(layout, config);
    // PRINT takes the number of sets and then the copies of each, so the count goes first and the
    // second stays 1.
    out += encodeCommand(QStringLiteral("PRINT %1,1\n").arg(copies), config);
    qCDebug(lcTsc).noquote() << QStringLiteral("[TSC] command stream (%1 bytes generated)").arg(out.size());
    return out;
}

QByteArray TscDriver::labelBody(const LabelElementLayout &layout, const PrinterConfig &config)
{
    QByteArray out;
    for (const LabelTextElement &text : layout.texts) {
        const QRect &box = text.box;
        if (text.bitmap) {
            // The printer reads widthBytes times rows raw bytes straight after the last comma. The
            // bits are therefore appended as they are, since encoding them as text would change
            // bytes and their number.
            const LabelBitmap bitmap = labelTextBitmap(text);
            out += encodeCommand(QStringLiteral("BITMAP %1,%2,%3,%4,0,")
                                     .arg(box.x())
                                     .arg(box.y())
                                     .arg(bitmap.widthBytes)
                                     .arg(bitmap.rows),
                                 config);
            out += bitmap.bits;
            out += encodeCommand(QStringLiteral("\r\n"), config);
            continue;
        }
        // Font "0" is the printer's scalable font, sized in points; BLOCK aligns it in the box.
        const int points = qMax(1, int(std::lround(box.height() * 72.0 / layout.dpi)));
        // One point is 1/72 inch, so a box 24 dots high at 203 dpi gives 24 * 72 / 203 = 8.5,
        // rounded to 9. The single points value fills both %5 places, keeping width and height
        // equal. The escaped text is joined on after the arg calls, so percent signs in it stay
        // untouched.
        out += encodeCommand(QStringLiteral("BLOCK %1,%2,%3,%4,\"0\",0,%5,%5,0,%6,\"")
                                     .arg(box.x())
                                     .arg(box.y())
                                     .arg(box.width())
                                     .arg(box.height())
                                     .arg(points)
                                     .arg(tsplAlign(text.align)) +
                                 esc(text.text) + QStringLiteral("\"\n"),
                             config);
    }
    if (layout.code) {
        const LabelCodeElement &code = *layout.code;
        QString command;
        // A QR code is sized by its cell width alone, a linear code by its height and the narrow
        // and wide bar widths. Only Code 39 has a wide width of its own; the others repeat
        // moduleDots.
        if (code.type == BarcodeLabelType::qrCode) {
            command = QStringLiteral("QRCODE %1,%2,H,%3,A,0,\"").arg(code.box.x()).arg(code.box.y()).arg(code.moduleDots) +
                      esc(code.data) + QStringLiteral("\"\n");
        } else {
            // The caption is a text of the layout, so the printer's own stays off.
            command = QStringLiteral("BARCODE %1,%2,\"%3\",%4,0,0,%5,%6,\"")
                          .arg(code.box.x())
                          .arg(code.box.y())
                          .arg(tsplType(code.type))
                          .arg(code.box.height())
                          .arg(code.moduleDots)
                          .arg(code.type == BarcodeLabelType::code39 ? code.wideDots : code.moduleDots) +
                      esc(code.data) + QStringLiteral("\"\n");
            // The warning is only logged; the barcode is still printed.
            if (code.warning)
                qWarning().noquote() << QStringLiteral("[TSC] Barcode Warning: ") + *code.warning;
        }
        out += encodeCommand(command, config);
    }
    return out;
}

QByteArray TscDriver::receiptBytes(const ReceiptData &receipt, const PrinterConfig &config) const
{
    const ReceiptData r = sanitizedForPrinter(receipt);
    const PrinterConfig printer = sanitizedForPrinter(config);
    const int paperMm = paperMillimetres(printer.paperWidth);
    const int w = mmToDots(paperMm, printer.labelDpi);
    // 80 mm for the fixed parts and 8 mm an item: 10 items give 160 mm, and from 40 items on the
    // label stays at 400 mm.
    const qsizetype heightMm = qBound(qsizetype(80), 8 * r.items.size() + 80, qsizetype(400));

    QString out;
    out += QStringLiteral("SIZE %1 mm, %2 mm\n").arg(paperMm).arg(heightMm);
    out += setupLines();
    out += QStringLiteral("CLS\n");
    out += textLine(w / 2, 10, QStringLiteral("3"), printer.name);
    out += bar(42, w);
    out += textLine(10, 48, QStringLiteral("2"), QStringLiteral("Receipt: ") + r.receiptNumber);
    out += textLine(10, 70, QStringLiteral("2"),
                    QStringLiteral("Date: ") + r.createdAt.toString(QStringLiteral("dd/MM/yyyy HH:mm")));
    // c is the row of the rule under the heading. A cashier line takes 22 dots and moves it from
    // 92 to 114.
    int c = 92;
    if (r.cashierName) {
        out += textLine(10, 92, QStringLiteral("2"), QStringLiteral("Cashier: ") + *r.cashierName);
        c = 114;
    }
    out += bar(c, w);

    int y = c + 6;
    for (const ReceiptLineItem &item : r.items) {
        // A name of 22 characters stays whole; a longer one keeps 21 and a full stop, so it never
        // exceeds 22.
        const QString name = item.name.size() > 22 ? item.name.left(21) + QLatin1Char('.') : item.name;
        out += textLine(10, y, QStringLiteral("2"), name);
        out +=
            textLine(20, y + 20, QStringLiteral("1"),
                     QStringLiteral("%1x $%2 = $%3").arg(item.qty).arg(tscMoney(item.unitPrice), tscMoney(item.lineTotal)));
        // A discount needs a third row, so the item takes 54 dots where others take 38. With a
        // cashier line the first item starts at 120: name at 120, price at 140, discount at 158,
        // next item at 174.
        if (item.itemDiscountPct && *item.itemDiscountPct > 0) {
            out += textLine(30, y + 38, QStringLiteral("1"),
                            QStringLiteral("Disc: %1%").arg(QString::number(*item.itemDiscountPct, 'f', 0)));
            y += 54;
        } else {
            y += 38;
        }
    }
    out += bar(y, w);

    // f is the row of the next total line; discount and tax take 22 dots each and only when above
    // zero. With y at 200 and both present, the discount is at 206, the tax at 228 and the total
    // at 250.
    int f = y + 6;
    if (r.discount > 0) {
        out += textLine(10, f, QStringLiteral("2"), QStringLiteral("Discount: -$") + tscMoney(r.discount));
        f = y + 28;
    }
    if (r.tax > 0) {
        out += textLine(10, f, QStringLiteral("2"), QStringLiteral("Tax: $") + tscMoney(r.tax));
        f += 22;
    }
    out += textLine(10, f, QStringLiteral("4"), QStringLiteral("TOTAL: $") + tscMoney(r.total));
    out += textLine(10, f + 40, QStringLiteral("2"), QStringLiteral("Payment: ") + paymentMethodLabel(r.paymentMethod));
    // Received and change are placed from g, which moves down 22 dots for each line present, so
    // the closing rule follows the last one.
    int g = f + 62;
    if (r.cashReceived) {
        out += textLine(10, g, QStringLiteral("2"), QStringLiteral("Received: $") + tscMoney(*r.cashReceived));
        g = f + 84;
    }
    if (r.changeGiven) {
        out += textLine(10, g, QStringLiteral("2"), QStringLiteral("Change: $") + tscMoney(*r.changeGiven));
        g += 22;
    }
    out += bar(g, w);
    out += textLine(w / 2, g + 6, QStringLiteral("2"), QStringLiteral("Thank you for your purchase!"));
    out += QStringLiteral("PRINT 1,1\n");
    // The job holds no raw bytes, so it can be encoded as a whole.
    return encodeCommand(out, printer);
}

// The positions are fixed, so the page needs no running row and its height is always 80 mm.
QByteArray TscDriver::testPageBytes(const PrinterConfig &config) const
{
    const PrinterConfig printer = sanitizedForPrinter(config);
    const int paperMm = paperMillimetres(printer.paperWidth);
    const int w = mmToDots(paperMm, printer.labelDpi);

    QString out;
    out += QStringLiteral("SIZE %1 mm, 80 mm\n").arg(paperMm);
    out += setupLines();
    out += QStringLiteral("CLS\n");
    out += textLine(w / 2, 10, QStringLiteral("3"), QStringLiteral("=TSPL TEST PAGE="));
    out += bar(45, w);
    out += textLine(10, 50, QStringLiteral("2"), QStringLiteral("Printer: ") + printer.name);
    out += textLine(10, 72, QStringLiteral("2"),
                    QStringLiteral("Paper: %1 (%2mm)").arg(enumName(printer.paperWidth)).arg(paperMm));
    out += textLine(10, 94, QStringLiteral("2"),
                    QStringLiteral("IP: ") + printer.ipAddress + QLatin1Char(':') + QString::number(printer.port));
    out += bar(118, w);
    out += textLine(10, 124, QStringLiteral("2"), QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
    out += textLine(10, 146, QStringLiteral("2"), QStringLiteral("0123456789 !@#$%^&*()"));
    out += bar(170, w);
    // The 1 after the height makes the printer add the digits under the bars. Labels switch that
    // off because their caption is part of the layout.
    out += QStringLiteral("BARCODE 10,178,\"128\",60,1,0,2,2,\"12345678\"\n");
    out += QStringLiteral("QRCODE 280,178,\"M\",4,A,0,\"QR123456\"\n");
    out += bar(283, w);
    out += textLine(w / 2, 288, QStringLiteral("3"), QStringLiteral("TEST COMPLETE"));
    out += QStringLiteral("PRINT 1,1\n");
    return encodeCommand(out, printer);
}

} // namespace zv
