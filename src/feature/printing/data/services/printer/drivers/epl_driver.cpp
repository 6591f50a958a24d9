#include "feature/printing/data/services/printer/drivers/epl_driver.h"

#include "feature/printing/data/services/printer/barcode_fit.h"
#include "feature/printing/data/services/printer/drivers/esc_pos_driver.h"
#include "feature/printing/data/services/printer/printer_text_sanitizer.h"

namespace zv {

namespace {

// Text between double quotes cannot hold one.
QString escEpl(const QString &text)
{
    QString out = text;
    out.replace(QLatin1Char('"'), QLatin1Char('\''));
    return out;
}

QString eplDriverMoney(double value)
{
    return QString::number(value, 'f', 2);
}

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

QByteArray eplDriverEncode(const QString &commands)
{
    return EscPosDriver::cmdText(commands);
}

} // namespace

double LineLabelFrame::cappedMarginMm(const ProductLabelConfig &label)
{
    const double widthMm = labelWidthMm(label.size);
    const double heightMm = labelHeightMm(label.size);
    double cap = -1;
    if (heightMm <= 19 || (widthMm <= 32 && heightMm <= 25))
        cap = 0.5;
    else if (heightMm <= 25)
        cap = 1.0;
    return cap >= 0 ? qMin(label.marginMm, cap) : label.marginMm;
}

LineLabelFrame LineLabelFrame::of(const ProductLabelConfig &label, const PrinterConfig &config)
{
    const int dpi = config.labelDpi;
    LineLabelFrame f;
    f.width = mmToDots(labelWidthMm(label.size), dpi);
    f.height = mmToDots(labelHeightMm(label.size), dpi);
    f.margin = mmToDots(cappedMarginMm(label), dpi);
    f.contentWidth = f.width - 2 * f.margin;
    f.contentHeight = f.height - 2 * f.margin;
    f.inlinePrice = label.showProductName && label.showPrice && f.contentWidth >= mmToDots(38, dpi);
    f.compact = labelHeightMm(label.size) < 30;
    f.barcodeData = label.barcodeData.value_or(QStringLiteral("00000000"));
    f.priceText = label.priceText.value_or(QStringLiteral("$0.00"));
    f.productName = label.productName.value_or(QStringLiteral("Product"));
    return f;
}

int LineLabelFrame::barcodeHeight(const ProductLabelConfig &label, int nameAdvance, int priceAdvance) const
{
    int h = contentHeight;
    if (label.showProductName)
        h -= nameAdvance;
    if (label.showPrice && !inlinePrice)
        h -= priceAdvance;
    if (label.showBarcodeText)
        h -= 20;
    return qBound(1, h, qMax(1, contentHeight));
}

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
    const ProductLabelConfig label = sanitizedForPrinter(rawLabel);
    const int dpi = config.labelDpi;
    const LineLabelFrame f = LineLabelFrame::of(label, config);
    const int m = f.margin;

    const int nameFont = f.compact ? 2 : 3;
    const int nameAdvance = f.compact ? 25 : 35;
    const int priceFont = f.compact ? 3 : 4;
    const int priceAdvance = f.compact ? 35 : 45;
    const int inlineCharDots = f.compact ? 10 : 15;
    const int barHeight = f.barcodeHeight(label, nameAdvance, priceAdvance);

    QString out;
    out += QStringLiteral("N\nq%1\nQ%2,24\n").arg(f.width).arg(f.height + 24);
    int y = m;
    if (label.showProductName) {
        out += eplDriverText(m, m, nameFont, f.productName);
        y = f.inlinePrice ? m : m + nameAdvance;
    }
    if (f.inlinePrice) {
        out += eplDriverText(f.width - m - int(f.priceText.size()) * inlineCharDots, y, priceFont, f.priceText);
        y += priceAdvance;
    }
    if (label.showBarcode) {
        if (label.barcodeType == BarcodeLabelType::qrCode) {
            const QrBarcodeFit fit = fitQrBarcodeAdaptive(barHeight, f.contentWidth, f.barcodeData, dpi, m, y, 6.35);
            out += QStringLiteral("b%1,%2,Q,m2,cH,d0%3,\"")
                       .arg(fit.xDots)
                       .arg(fit.yDots)
                       .arg(qBound(1, fit.moduleDots, 9)) +
                   escEpl(f.barcodeData) + QStringLiteral("\"\n");
            if (label.showBarcodeText) {
                const QString caption = f.barcodeData.left(f.contentWidth / 10);
                const int x = qMax(m, m + (f.contentWidth - 10 * int(caption.size())) / 2);
                out += eplDriverText(x, fit.yDots + fit.sizeDots + 4, 2, caption);
            }
            y += barHeight + 5;
        } else {
            const BarcodeLabelType type = label.barcodeType;
            const LinearBarcodeFit fit =
                type == BarcodeLabelType::code128
                    ? fitLinearBarcodeAdaptive(barHeight, f.barcodeData, dpi, m, y, type, f.contentWidth, 2)
                    : fitLinearBarcode(barHeight, f.barcodeData, dpi, m, y, type, f.contentWidth,
                                       type == BarcodeLabelType::code39 ? 3 : 2);
            out += QStringLiteral("B%1,%2,0,%3,%4,%5,%6,%7,\"")
                       .arg(fit.xDots)
                       .arg(fit.yDots)
                       .arg(eplType(type))
                       .arg(fit.moduleDots)
                       .arg(fit.wideDots)
                       .arg(fit.heightDots)
                       .arg(label.showBarcodeText ? QStringLiteral("B") : QStringLiteral("N")) +
                   escEpl(f.barcodeData) + QStringLiteral("\"\n");
            y += barHeight + (label.showBarcodeText ? 20 : 0) + 5;
        }
    }
    if (label.showPrice && !f.inlinePrice)
        out += eplDriverText(m, y, priceFont, f.priceText);
    out += QStringLiteral("P1\n");
    return eplDriverEncode(out);
}

QByteArray EplDriver::receiptBytes(const ReceiptData &receipt, const PrinterConfig &config) const
{
    const ReceiptData r = sanitizedForPrinter(receipt);
    const PrinterConfig printer = sanitizedForPrinter(config);
    const int w = mmToDots(paperMillimetres(printer.paperWidth), printer.labelDpi);

    QString out;
    out += QStringLiteral("N\nq%1\n").arg(w);
    out += eplDriverText(10, 5, 4, printer.name, 2);
    out += rule(40, w);
    out += eplDriverText(10, 45, 2, QStringLiteral("Receipt: ") + r.receiptNumber);
    out += eplDriverText(10, 65, 2, QStringLiteral("Date: ") + r.createdAt.toString(QStringLiteral("dd/MM/yyyy HH:mm")));
    int b = 85;
    if (r.cashierName) {
        out += eplDriverText(10, 85, 2, QStringLiteral("Cashier: ") + *r.cashierName);
        b = 105;
    }
    out += rule(b, w);

    int c = b + 5;
    for (const ReceiptLineItem &item : r.items) {
        const QString name = item.name.size() > 20 ? item.name.left(19) + QLatin1Char('.') : item.name;
        out += eplDriverText(10, c, 2, name);
        out += eplDriverText(10, c + 18, 1,
                    QStringLiteral("  %1x $%2 = $%3").arg(item.qty).arg(eplDriverMoney(item.unitPrice), eplDriverMoney(item.lineTotal)));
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
        g = e + 75;
    }
    if (r.changeGiven) {
        out += eplDriverText(10, g, 2, QStringLiteral("Change: $") + eplDriverMoney(*r.changeGiven));
        g += 20;
    }
    out += rule(g, w);
    out += eplDriverText(10, g + 5, 2, QStringLiteral("Thank you for your purchase!"));
    out += QStringLiteral("Q%1,24\nP1\n").arg(g + 50);
    return eplDriverEncode(out);
}

QByteArray EplDriver::testPageBytes(const PrinterConfig &config) const
{
    const PrinterConfig printer = sanitizedForPrinter(config);
    const int paperMm = paperMillimetres(printer.paperWidth);
    const int w = mmToDots(paperMm, printer.labelDpi);

    QString out;
    out += QStringLiteral("N\nq%1\nQ300,24\n").arg(w);
    out += eplDriverText(10, 10, 4, QStringLiteral("=EPL2 TEST PAGE="), 2);
    out += rule(50, w);
    out += eplDriverText(10, 55, 2, QStringLiteral("Printer: ") + printer.name);
    out += eplDriverText(10, 75, 2,
                QStringLiteral("Paper: ") + enumName(printer.paperWidth) + QStringLiteral(" (%1mm)").arg(paperMm));
    out += eplDriverText(10, 95, 2, QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
    out += eplDriverText(10, 115, 2, QStringLiteral("0123456789 !@#$%^&*()"));
    out += rule(140, w);
    out += QStringLiteral("B10,145,0,1,3,6,80,B,\"12345678\"\n");
    out += QStringLiteral("b280,145,Q,m2,cM,d04,\"QR123456\"\n");
    out += rule(240, w);
    out += eplDriverText(10, 245, 3, QStringLiteral("TEST COMPLETE"));
    out += QStringLiteral("P1\n");
    return eplDriverEncode(out);
}

} // namespace zv
