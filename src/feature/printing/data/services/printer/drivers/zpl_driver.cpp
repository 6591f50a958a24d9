/*
 * Builds ZPL command text for product labels, receipts and the test page and returns it as UTF-8
 * bytes. The coroutine entry points take their arguments by value and forward to the synchronous
 * builders, which can also be called directly. Each builder sanitizes its input first, then
 * appends fields between ^XA and ^XZ. Label positions come ready in dots from layOutLabel, whose
 * exception passes through when nothing fits; a receipt instead carries a running y down the page,
 * so its length is known only at the end.
 */
#include "feature/printing/data/services/printer/drivers/zpl_driver.h"

#include "feature/printing/data/services/printer/barcode_fit.h"
#include "feature/printing/data/services/printer/label_layout.h"
#include "feature/printing/data/services/printer/printer_text_sanitizer.h"

namespace zv {

namespace {

QString zplMoney(double value)
{
    return QString::number(value, 'f', 2);
}

// A text field in font 0 at height h.
QString field(int x, int y, int h, const QString &content)
{
    // Content is joined on after the last arg(), so a "%1" inside a product or printer name stays
    // plain text and is not filled in as a placeholder.
    return QStringLiteral("^FO%1,%2^CF0,%3^FD").arg(x).arg(y).arg(h) + ZplDriver::escZpl(content) +
           QStringLiteral("^FS\n");
}

// A text field in a one-line block of `width` dots aligned by `align` (L, C or R).
QString block(int x, int y, int h, int width, QChar align, const QString &content, int lines = 1)
{
    // ^FB takes the width, the most lines and, after an empty line-spacing slot, the alignment
    // letter.
    return QStringLiteral("^FO%1,%2^CF0,%3^FB%4,%5,,%6^FD").arg(x).arg(y).arg(h).arg(width).arg(lines).arg(align) +
           ZplDriver::escZpl(content) + QStringLiteral("^FS\n");
}

QString zplRule(int y, int width)
{
    // A ^GB box whose height equals its border thickness of 2 dots comes out as a solid line.
    return QStringLiteral("^FO0,%1^GB%2,2,2^FS\n").arg(y).arg(width);
}

QChar alignCode(LabelTextAlign align)
{
    switch (align) {
    case LabelTextAlign::center:
        return QLatin1Char('C');
    case LabelTextAlign::right:
        return QLatin1Char('R');
    // Left shares the final return with any value outside the enum, so a letter is returned in
    // each case.
    case LabelTextAlign::left:
        break;
    }
    return QLatin1Char('L');
}

// `readable` is the printer's Y or N switch for its own caption under the bars. The parameter
// order differs by symbology: Code 39 has a check-digit flag before the height, the others start
// with the height.
QString linearField(BarcodeLabelType type, int x, int y, int height, const QString &readable, const QString &data)
{
    const QString at = QStringLiteral("^FO%1,%2").arg(x).arg(y);
    const QString h = QString::number(height);
    QString command;
    switch (type) {
    case BarcodeLabelType::code128:
        command = QStringLiteral("^BCN,") + h + QLatin1Char(',') + readable + QStringLiteral(",N,N");
        break;
    case BarcodeLabelType::code39:
        command = QStringLiteral("^B3N,N,") + h + QLatin1Char(',') + readable + QStringLiteral(",N");
        break;
    case BarcodeLabelType::ean13:
        command = QStringLiteral("^BEN,") + h + QLatin1Char(',') + readable + QStringLiteral(",N");
        break;
    case BarcodeLabelType::upcA:
        command = QStringLiteral("^BUN,") + h + QLatin1Char(',') + readable + QStringLiteral(",N");
        break;
    // No command is added for a QR code here; labelBytes writes its ^BQ field itself and calls
    // this for linear types only.
    case BarcodeLabelType::qrCode:
        break;
    }
    return at + command + QStringLiteral("^FD") + ZplDriver::escZpl(data) + QStringLiteral("^FS\n");
}

} // namespace

QString ZplDriver::escZpl(const QString &text)
{
    QString out = text;
    // Both characters are dropped, not escaped: "A^B~C" goes out as "ABC".
    out.remove(QLatin1Char('^'));
    out.remove(QLatin1Char('~'));
    return out;
}

QCoro::Task<QByteArray> ZplDriver::buildReceiptBytes(ReceiptData receipt, PrinterConfig config,
                                                     std::optional<ReceiptTemplateEntity> receiptTemplate)
{
    // The receipt has one fixed arrangement in ZPL, so the template does not affect the output.
    Q_UNUSED(receiptTemplate);
    co_return receiptBytes(receipt, config);
}

QCoro::Task<QByteArray> ZplDriver::buildLabelBytes(ProductLabelConfig label, PrinterConfig config, int copies)
{
    // One copy a job: the manager repeats jobs.
    Q_UNUSED(copies);
    co_return labelBytes(label, config);
}

QCoro::Task<QByteArray> ZplDriver::buildTestPageBytes(PrinterConfig config)
{
    co_return testPageBytes(config);
}

QByteArray ZplDriver::labelBytes(const ProductLabelConfig &rawLabel, const PrinterConfig &config) const
{
    // Sanitizing comes before the layout, so line breaks and barcode sizes are worked out on the
    // cleaned text.
    const ProductLabelConfig label = sanitizedForPrinter(rawLabel);
    const LabelElementLayout layout = layOutLabel(label, config.labelDpi);

    QString out;
    // ^CI28 has to match the toUtf8() at the end; with another character set, non-ASCII text would
    // print as wrong glyphs.
    out += QStringLiteral("^XA\n^PW%1\n^LL%2\n^PR2\n^MD10\n^CI28\n").arg(layout.labelDots.width()).arg(layout.labelDots.height());
    for (const LabelTextElement &text : layout.texts) {
        const QRect &box = text.box;
        if (text.bitmap) {
            const LabelBitmap bitmap = labelTextBitmap(text);
            // ^GFA wants the count of packed bytes, not of hex digits, which are twice as many.
            // The %3 marker appears twice because the byte count and the field count are equal
            // here, and one arg() fills both.
            const qsizetype total = bitmap.bits.size();
            out += QStringLiteral("^FO%1,%2^GFA,%3,%3,%4,").arg(box.x()).arg(box.y()).arg(total).arg(bitmap.widthBytes) +
                   QString::fromLatin1(bitmap.bits.toHex().toUpper()) + QStringLiteral("^FS\n");
            continue;
        }
        // Font 0 scales to the box height; the field block aligns it across the box.
        out += QStringLiteral("^FO%1,%2^A0N,%3,0^FB%4,1,0,%5^FD")
                   .arg(box.x())
                   .arg(box.y())
                   .arg(box.height())
                   .arg(box.width())
                   .arg(alignCode(text.align)) +
               escZpl(text.text) + QStringLiteral("^FS\n");
    }
    if (layout.code) {
        const LabelCodeElement &code = *layout.code;
        if (code.type == BarcodeLabelType::qrCode) {
            // "QA," is read by ^BQ as an error-correction letter and automatic input mode; it is
            // not part of the encoded data, which starts after the comma.
            out += QStringLiteral("^FO%1,%2^BQN,2,%3,H^FDQA,").arg(code.box.x()).arg(code.box.y()).arg(code.moduleDots) +
                   escZpl(code.data) + QStringLiteral("^FS\n");
        } else {
            // The caption is a text of the layout, so the printer's own stays off.
            out += QStringLiteral("^BY%1,%2,%3\n").arg(code.moduleDots).arg(code.ratio == 1 ? 3 : code.ratio).arg(code.box.height());
            out += linearField(code.type, code.box.x(), code.box.y(), code.box.height(), QStringLiteral("N"), code.data);
        }
    }
    out += QStringLiteral("^XZ\n");
    return out.toUtf8();
}

QByteArray ZplDriver::receiptBytes(const ReceiptData &receipt, const PrinterConfig &config) const
{
    const ReceiptData r = sanitizedForPrinter(receipt);
    const PrinterConfig printer = sanitizedForPrinter(config);
    const int w = mmToDots(paperMillimetres(printer.paperWidth), printer.labelDpi);

    QString out;
    out += QStringLiteral("^XA\n^CI28\n^PW%1\n^LH0,0\n").arg(w);
    out += block(0, 10, 40, w, QLatin1Char('C'), printer.name);
    out += zplRule(60, w);
    out += field(10, 70, 20, QStringLiteral("Receipt: ") + r.receiptNumber);
    out += field(10, 95, 20, QStringLiteral("Date: ") + r.createdAt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
    // b is the y of the rule under the heading. The cashier line pushes it down by 25, so the
    // first item row (b + 41) starts at 161 without a cashier and at 186 with one.
    int b = 120;
    if (r.cashierName) {
        out += field(10, 120, 20, QStringLiteral("Cashier: ") + *r.cashierName);
        b = 145;
    }
    out += zplRule(b, w);
    out += field(10, b + 8, 18, QStringLiteral("Item"));
    // The number columns are measured from the right edge: on a width of 576 dots they start at
    // 386, 446 and 516. The name column stays at 10.
    out += field(w - 190, b + 8, 18, QStringLiteral("Qty"));
    out += field(w - 130, b + 8, 18, QStringLiteral("Price"));
    out += field(w - 60, b + 8, 18, QStringLiteral("Total"));
    out += zplRule(b + 33, w);

    int d = b + 41;
    for (const ReceiptLineItem &item : r.items) {
        // A name of 25 characters is kept whole; one of 26 becomes 24 plus an ellipsis, so a row
        // shows at most 25.
        const QString name = item.name.size() > 25 ? item.name.left(24) + QChar(0x2026) : item.name;
        out += field(10, d, 18, name);
        out += field(w - 190, d, 18, QString::number(item.qty));
        out += field(w - 130, d, 18, QLatin1Char('$') + zplMoney(item.unitPrice));
        out += field(w - 60, d, 18, QLatin1Char('$') + zplMoney(item.lineTotal));
        if (item.itemDiscountPct && *item.itemDiscountPct > 0) {
            out += field(w - 190, d + 22, 15,
                         QStringLiteral("Disc: %1%").arg(QString::number(*item.itemDiscountPct, 'f', 0)));
            d += 40;
        } else {
            d += 22;
        }
    }
    out += zplRule(d, w);

    // f is the y of the next totals line, moved 28 dots by each line printed. With d = 200, a
    // discount goes at 210, tax at 238 and the total at 266; without both, the total moves up to
    // 210.
    int f = d + 10;
    if (r.discount > 0) {
        out += field(10, f, 22, QStringLiteral("Discount:"));
        out += field(w / 2, f, 22, QStringLiteral("-$") + zplMoney(r.discount));
        f = d + 38;
    }
    if (r.tax > 0) {
        out += field(10, f, 22, QStringLiteral("Tax:"));
        out += field(w / 2, f, 22, QLatin1Char('$') + zplMoney(r.tax));
        f += 28;
    }
    out += field(10, f, 40, QStringLiteral("TOTAL:"));
    out += field(w - 200, f, 40, QLatin1Char('$') + zplMoney(r.total));
    // The total is 40 dots high, hence the larger step of 55 before the payment line.
    out += field(10, f + 55, 22, QStringLiteral("Payment: ") + paymentMethodLabel(r.paymentMethod));
    int g = f + 83;
    if (r.cashReceived) {
        out += field(10, g, 22, QStringLiteral("Received: $") + zplMoney(*r.cashReceived));
        // This is the same 28-dot step, written from f: 83 + 28 = 111.
        g = f + 111;
    }
    if (r.changeGiven) {
        out += field(10, g, 22, QStringLiteral("Change: $") + zplMoney(*r.changeGiven));
        g += 28;
    }
    out += zplRule(g, w);
    out += block(0, g + 8, 20, w, QLatin1Char('C'), QStringLiteral("Thank you for your purchase!"), 2);
    // ^LL comes last because the length depends on the items and optional lines. The two-line
    // closing block starts at g + 8 and takes 40 dots, so g + 58 leaves 10 dots below it.
    out += QStringLiteral("^LL%1\n^XZ\n").arg(g + 58);
    return out.toUtf8();
}

// Unlike the receipt, the page has fixed positions and a fixed length of 400 dots; a field added
// below the last one at y 370 needs a larger ^LL.
QByteArray ZplDriver::testPageBytes(const PrinterConfig &config) const
{
    const PrinterConfig printer = sanitizedForPrinter(config);
    const int w = mmToDots(paperMillimetres(printer.paperWidth), printer.labelDpi);

    QString out;
    out += QStringLiteral("^XA\n^CI28\n^PW%1\n^LL400\n").arg(w);
    out += QStringLiteral("^FO0,10^CF0,40^FB%1,1,,C^FD=== ZPL TEST PAGE ===^FS\n").arg(w);
    out += zplRule(60, w);
    out += field(10, 70, 25, QStringLiteral("Printer: ") + printer.name);
    // The computed dot width is printed beside the paper name, so a wrong paper or dpi setting can
    // be seen on the page.
    out += field(10, 100, 25, QStringLiteral("Paper: ") + enumName(printer.paperWidth) +
                                  QStringLiteral(" (%1 dots)").arg(w));
    out += field(10, 130, 25, QStringLiteral("IP: ") + printer.ipAddress + QLatin1Char(':') +
                                  QString::number(printer.port));
    out += zplRule(165, w);
    out += QStringLiteral("^FO10,175^CF0,20^FDFont: ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz^FS\n");
    out += QStringLiteral("^FO10,200^CF0,20^FD0123456789 !@#$%^&*()^FS\n");
    out += zplRule(230, w);
    // The bars run from y 250 to 330. The printer's own caption is on here (Y), and the rule at
    // 360 leaves room for it.
    out += QStringLiteral("^FO10,250^BY2^BCN,80,Y,N,N^FD12345678^FS\n");
    out += QStringLiteral("^FO280,250^BQN,2,4,M^FDQA,QR123456^FS\n");
    out += zplRule(360, w);
    out += QStringLiteral("^FO0,370^CF0,25^FB%1,1,,C^FDTEST COMPLETE^FS\n").arg(w);
    out += QStringLiteral("^XZ\n");
    return out.toUtf8();
}

} // namespace zv
