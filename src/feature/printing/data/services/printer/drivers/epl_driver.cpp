/*
 * Builds EPL2 command streams for product labels, receipts and the test page. The coroutine entry
 * points only forward to the synchronous builders, which sanitize printable text before placing
 * it. Label elements take their positions from layOutLabel, while receipts and the test page place
 * rows at dot offsets chosen here. Commands are composed as text and turned into single bytes by
 * eplDriverEncode, whereas bitmap data is appended raw. A job opens with N, which clears the image
 * buffer, and ends with P1, which prints it.
 */
#include "feature/printing/data/services/printer/drivers/epl_driver.h"

#include "feature/printing/data/services/printer/barcode_fit.h"
#include "feature/printing/data/services/printer/label_layout.h"
#include "feature/printing/data/services/printer/drivers/esc_pos_driver.h"
#include "feature/printing/data/services/printer/printer_text_sanitizer.h"

namespace zv {

namespace {

// Text between double quotes cannot hold one.
QString escEpl(const QString &text)
{
    // An inner quote would end the field early and leave the rest to be read as parameters, so 5"
    // goes out as 5'.
    QString out = text;
    out.replace(QLatin1Char('"'), QLatin1Char('\''));
    return out;
}

QString eplDriverMoney(double value)
{
    return QString::number(value, 'f', 2);
}

// The content is appended after the arg() calls rather than passed through them, so a "%1" inside
// a product name is not taken for a placeholder. The scale applies to both width and height.
QString eplDriverText(int x, int y, int font, const QString &content, int scale = 1)
{
    return QStringLiteral("A%1,%2,0,%3,%4,%4,N,\"").arg(x).arg(y).arg(font).arg(scale) + escEpl(content) +
           QStringLiteral("\"\n");
}

// EPL2's line draw: a 2-dot rule from the left edge across `width` dots.
QString rule(int y, int width)
{
    return QStringLiteral("LO0,%1,%2,2\n").arg(y).arg(width);
}

// The codes are EPL2's own names for the symbologies in the B command. QR has no such code and
// yields an empty string; labelBytes prints it with the separate b command.
QString eplType(BarcodeLabelType type)
{
    switch (type) {
    case BarcodeLabelType::code128:
        return QStringLiteral("1");
    case BarcodeLabelType::code39:
        return QStringLiteral("3");
    case BarcodeLabelType::ean13:
        return QStringLiteral("E30");
    case BarcodeLabelType::upcA:
        return QStringLiteral("UA0");
    case BarcodeLabelType::qrCode:
        break;
    }
    return {};
}

// EPL2's resident fonts 1 to 5, cell width and height in dots, at 203 and at 300 dpi.
struct EplFont {
    int number = 1;
    int width = 0;
    int height = 0;
};

// The tallest resident font whose cell fits the box height and reaches the smallest
// readable height; none when only a painted text can.
std::optional<EplFont> eplFontFor(int dpi, int boxHeight, int minHeight)
{
    // The rows must stay sorted by rising height, because the search below keeps the last match as
    // the tallest.
    static constexpr EplFont at203[] = {{1, 8, 12}, {2, 10, 16}, {3, 12, 20}, {4, 14, 24}, {5, 32, 48}};
    static constexpr EplFont at300[] = {{1, 12, 20}, {2, 16, 28}, {3, 20, 36}, {4, 24, 44}, {5, 48, 80}};
    std::optional<EplFont> best;
    // With a box of 22 dots and a minimum of 14 at 203 dpi, fonts 2 (16 high) and 3 (20 high)
    // qualify and font 3 wins. If the minimum exceeds the box height, nothing qualifies.
    for (const EplFont &font : dpi >= 300 ? at300 : at203) {
        if (font.height <= boxHeight && font.height >= minHeight)
            best = font;
    }
    return best;
}

QByteArray eplDriverEncode(const QString &commands)
{
    return EscPosDriver::cmdText(commands);
}

} // namespace

// The receipt has a fixed layout here, so a template has no effect. Nothing is awaited, and the
// bytes are built on the calling thread.
QCoro::Task<QByteArray> EplDriver::buildReceiptBytes(ReceiptData receipt, PrinterConfig config,
                                                     std::optional<ReceiptTemplateEntity> receiptTemplate)
{
    Q_UNUSED(receiptTemplate);
    co_return receiptBytes(receipt, config);
}

QCoro::Task<QByteArray> EplDriver::buildLabelBytes(ProductLabelConfig label, PrinterConfig config, int copies)
{
    // One copy a job: the manager repeats jobs.
    Q_UNUSED(copies);
    co_return labelBytes(label, config);
}

QCoro::Task<QByteArray> EplDriver::buildTestPageBytes(PrinterConfig config)
{
    co_return testPageBytes(config);
}

QByteArray EplDriver::labelBytes(const ProductLabelConfig &rawLabel, const PrinterConfig &config) const
{
    // Sanitizing comes before the layout, so that the boxes are worked out for the text that is
    // really printed.
    const ProductLabelConfig label = sanitizedForPrinter(rawLabel);
    const LabelElementLayout layout = layOutLabel(label, config.labelDpi);
    const int minFont = labelMinFontDots(layout.dpi);

    QByteArray out = eplDriverEncode(
        QStringLiteral("N\nq%1\nQ%2,24\n").arg(layout.labelDots.width()).arg(layout.labelDots.height() + 24));
    for (const LabelTextElement &text : layout.texts) {
        const QRect &box = text.box;
        // A text marked as bitmap skips the resident fonts; the others are painted only when no
        // font suits the box.
        const std::optional<EplFont> font = text.bitmap ? std::nullopt : eplFontFor(layout.dpi, box.height(), minFont);
        // The resident fonts have a fixed cell width, so the text width is a plain product: 12
        // characters in font 3 at 203 dpi take 144 dots.
        const int textWidth = font ? font->width * int(text.text.size()) : 0;
        if (!font || textWidth > box.width()) {
            // GW's set bits print white.
            LabelBitmap bitmap = labelTextBitmap(text);
            for (char &byte : bitmap.bits)
                byte = char(~uchar(byte));
            out += eplDriverEncode(
                QStringLiteral("GW%1,%2,%3,%4,").arg(box.x()).arg(box.y()).arg(bitmap.widthBytes).arg(bitmap.rows));
            // The bits go out untouched, because the printer counts them by the byte width and row
            // count just sent. Changing their number would make it read commands as image data, or
            // the reverse.
            out += bitmap.bits;
            out += '\n';
            continue;
        }
        // The text is no wider than its box at this point, so the offset is not negative. A
        // 144-dot text in a 200-dot box at x 10 starts at 38 when centred and at 66 when
        // right-aligned.
        int x = box.x();
        if (text.align == LabelTextAlign::center)
            x += (box.width() - textWidth) / 2;
        else if (text.align == LabelTextAlign::right)
            x += box.width() - textWidth;
        out += eplDriverEncode(eplDriverText(x, box.y(), font->number, text.text));
    }
    if (layout.code) {
        const LabelCodeElement &code = *layout.code;
        // QR takes a cell size alone. The linear command needs narrow and wide bar widths; Code 39
        // gets its real wide bar, while the other types repeat the module there.
        if (code.type == BarcodeLabelType::qrCode) {
            out += eplDriverEncode(QStringLiteral("b%1,%2,Q,m2,s%3,eH,\"")
                                       .arg(code.box.x())
                                       .arg(code.box.y())
                                       .arg(qBound(1, code.moduleDots, 99)) +
                                   escEpl(code.data) + QStringLiteral("\"\n"));
        } else {
            // The caption is a text of the layout, so the printer's own stays off.
            out += eplDriverEncode(QStringLiteral("B%1,%2,0,%3,%4,%5,%6,N,\"")
                                       .arg(code.box.x())
                                       .arg(code.box.y())
                                       .arg(eplType(code.type))
                                       .arg(code.moduleDots)
                                       .arg(code.type == BarcodeLabelType::code39 ? code.wideDots : code.moduleDots)
                                       .arg(code.box.height()) +
                                   escEpl(code.data) + QStringLiteral("\"\n"));
        }
    }
    out += eplDriverEncode(QStringLiteral("P1\n"));
    return out;
}

QByteArray EplDriver::receiptBytes(const ReceiptData &receipt, const PrinterConfig &config) const
{
    const ReceiptData r = sanitizedForPrinter(receipt);
    const PrinterConfig printer = sanitizedForPrinter(config);
    // The paper width in dots serves as form width and as rule length; 80 mm at 203 dpi gives 639.
    const int w = mmToDots(paperMillimetres(printer.paperWidth), printer.labelDpi);

    QString out;
    out += QStringLiteral("N\nq%1\n").arg(w);
    out += eplDriverText(10, 5, 4, printer.name, 2);
    out += rule(40, w);
    out += eplDriverText(10, 45, 2, QStringLiteral("Receipt: ") + r.receiptNumber);
    out += eplDriverText(10, 65, 2, QStringLiteral("Date: ") + r.createdAt.toString(QStringLiteral("dd/MM/yyyy HH:mm")));
    // From here on, optional rows move what follows, so y is carried along: b is the rule under
    // the heading, c the item row, e the totals and g the payment rows. A new optional row has to
    // advance the matching variable, or later rows print over it.
    int b = 85;
    if (r.cashierName) {
        out += eplDriverText(10, 85, 2, QStringLiteral("Cashier: ") + *r.cashierName);
        b = 105;
    }
    out += rule(b, w);

    int c = b + 5;
    for (const ReceiptLineItem &item : r.items) {
        // A name over 20 characters keeps 19 and a period, so the result is 20 wide.
        const QString name = item.name.size() > 20 ? item.name.left(19) + QLatin1Char('.') : item.name;
        out += eplDriverText(10, c, 2, name);
        out += eplDriverText(10, c + 18, 1,
                    QStringLiteral("  %1x $%2 = $%3").arg(item.qty).arg(eplDriverMoney(item.unitPrice), eplDriverMoney(item.lineTotal)));
        // An item takes 34 dots, or 48 with its discount row. Without a cashier the items start at
        // 90, so one plain and one discounted item put the closing rule at 90 + 34 + 48 = 172.
        if (item.itemDiscountPct && *item.itemDiscountPct > 0) {
            out += eplDriverText(20, c + 34, 1, QStringLiteral("Disc: %1%").arg(QString::number(*item.itemDiscountPct, 'f', 0)));
            c += 48;
        } else {
            c += 34;
        }
    }
    out += rule(c, w);

    int e = c + 5;
    if (r.discount > 0) {
        out += eplDriverText(10, e, 2, QStringLiteral("Discount: -$") + eplDriverMoney(r.discount));
        // Since e was c + 5, this is the same 20-dot step that the tax row takes.
        e = c + 25;
    }
    if (r.tax > 0) {
        out += eplDriverText(10, e, 2, QStringLiteral("Tax: $") + eplDriverMoney(r.tax));
        e += 20;
    }
    out += eplDriverText(10, e, 4, QStringLiteral("TOTAL: $") + eplDriverMoney(r.total), 2);
    out += eplDriverText(10, e + 35, 2, QStringLiteral("Payment: ") + paymentMethodLabel(r.paymentMethod));
    int g = e + 55;
    if (r.cashReceived) {
        out += eplDriverText(10, g, 2, QStringLiteral("Received: $") + eplDriverMoney(*r.cashReceived));
        // Also a 20-dot step, as g was e + 55.
        g = e + 75;
    }
    if (r.changeGiven) {
        out += eplDriverText(10, g, 2, QStringLiteral("Change: $") + eplDriverMoney(*r.changeGiven));
        g += 20;
    }
    out += rule(g, w);
    out += eplDriverText(10, g + 5, 2, QStringLiteral("Thank you for your purchase!"));
    out += QStringLiteral("Q%1,24\nP1\n").arg(g + 50);
    // The receipt is pure text, so one conversion at the end is enough; a label has to convert
    // piece by piece around its bitmaps.
    return eplDriverEncode(out);
}

QByteArray EplDriver::testPageBytes(const PrinterConfig &config) const
{
    const PrinterConfig printer = sanitizedForPrinter(config);
    const int paperMm = paperMillimetres(printer.paperWidth);
    const int w = mmToDots(paperMm, printer.labelDpi);

    QString out;
    // The content does not grow with any data, so the form length and the row positions are
    // constants.
    out += QStringLiteral("N\nq%1\nQ300,24\n").arg(w);
    out += eplDriverText(10, 10, 4, QStringLiteral("=EPL2 TEST PAGE="), 2);
    out += rule(50, w);
    out += eplDriverText(10, 55, 2, QStringLiteral("Printer: ") + printer.name);
    out += eplDriverText(10, 75, 2,
                QStringLiteral("Paper: ") + enumName(printer.paperWidth) + QStringLiteral(" (%1mm)").arg(paperMm));
    out += eplDriverText(10, 95, 2, QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
    out += eplDriverText(10, 115, 2, QStringLiteral("0123456789 !@#$%^&*()"));
    out += rule(140, w);
    // The B before the data turns on the printer's own caption, which labels leave off.
    out += QStringLiteral("B10,145,0,1,3,6,80,B,\"12345678\"\n");
    out += QStringLiteral("b280,145,Q,m2,cM,d04,\"QR123456\"\n");
    out += rule(240, w);
    out += eplDriverText(10, 245, 3, QStringLiteral("TEST COMPLETE"));
    out += QStringLiteral("P1\n");
    return eplDriverEncode(out);
}

} // namespace zv
