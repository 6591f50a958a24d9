// The receipt printed element by element from a receipt template.
#include "feature/printing/data/services/printer/drivers/esc_pos_driver.h"

#include <algorithm>
#include <cmath>

namespace zv {

namespace {

using Type = ReceiptElementType;

// The enum's own name in capitals goes on paper here, while the TSPL receipt prints
// paymentMethodLabel.
QString paymentCode(PosPaymentMethod method)
{
    return enumName(method).toUpper();
}

// std::round sends halves away from zero, so 2.5 becomes 3 and -2.5 becomes -3.
int roundHalfAway(double value)
{
    return int(std::round(value));
}

// Only a size set on the element is held to 12 to 34, so 40 becomes 34; the fallback is returned
// as given.
double clampedFontSize(const ReceiptTemplateElement &element, double fallback)
{
    return element.fontSize ? std::clamp(*element.fontSize, 12.0, 34.0) : fallback;
}

} // namespace

QByteArray EscPosDriver::buildReceiptBytesFromTemplate(const ReceiptData &receipt, const PrinterConfig &config,
                                                       const ReceiptTemplateEntity &receiptTemplate) const
{
    // Both the elements and the logo switch are read from this completed copy; the caller's
    // template stays as it was.
    const ReceiptTemplateEntity completed = receiptTemplate.withMandatoryMetaHeaders();
    QList<ReceiptTemplateElement> elements = completed.elements;
    // Stable, so elements sharing an order value print in the sequence the template lists them.
    std::stable_sort(elements.begin(), elements.end(),
                     [](const ReceiptTemplateElement &a, const ReceiptTemplateElement &b) {
                         return a.order < b.order;
                     });

    QByteArray out;
    // Initialise goes out first, because in ESC/POS it puts settings such as the code page and
    // line spacing back to their defaults.
    out += cmdInit();
    out += cmdCodePage();
    out += cmdLineSpacing();
    for (const ReceiptTemplateElement &element : std::as_const(elements)) {
        // The template's logo switch decides for the logo, not the element's own flag.
        const bool rendered = element.type == Type::logo ? completed.showLogo : element.visible;
        if (rendered)
            out += buildElementFromTemplate(element, completed, receipt, config);
    }
    // The cutter sits some way past the print head, so the paper is fed on before the cut to keep
    // the last lines on the receipt.
    out += cmdFeed(4);
    out += cmdPartialCut();
    return out;
}

// Each element sets its own alignment, height and bold at the start and clears them at the end, so
// none depends on the one printed before it. An element whose data is missing still sends these
// commands, but no text.
QByteArray EscPosDriver::buildElementFromTemplate(const ReceiptTemplateElement &e,
                                                  const ReceiptTemplateEntity &receiptTemplate,
                                                  const ReceiptData &r, const PrinterConfig &config) const
{
    // w counts characters of the printer's font and d counts dots. As mm is a double, d / mm below
    // is an unrounded number of dots per millimetre.
    const int w = paperCharsPerLine(config.paperWidth);
    const int d = paperDots(config.paperWidth);
    const double mm = paperMillimetres(config.paperWidth);
    const QString input = e.inputValue.value_or(QString());
    const auto line = [](const QString &text) { return cmdText(text + QLatin1Char('\n')); };
    // The amount is never cut; the label gives way.
    const auto amountRow = [w, &line](const QString &label, double amount) {
        // The value gets one column more than it needs and at least 9. On a 32-column line a
        // 5-character amount takes 9 and leaves 23 for the label; a 10-character one takes 11 and
        // leaves 21.
        const QString value = fmtPrice(amount);
        const int valueWidth = std::max(9, charCount(value) + 1);
        return line(col(label, w - valueWidth, true) + col(value, valueWidth));
    };
    // Label and value fill the line; the label column shrinks to the room left. A value
    // holding Khmer is painted, label and value on one row, as the item names are.
    const auto metaRow = [this, w, &line, &config, &e](const QString &label, const QString &value,
                                                        int spare) -> QByteArray {
        if (hasKhmerChars(value))
            return cmdAlign(EscPosAlign::left) + renderRasterRow(config, label, value, 16, e.bold);
        // The row starts at the left whatever the element's alignment. With 48 columns, a
        // 10-character value and spare 1, the label column is 37 wide and the last column stays
        // free.
        return cmdAlign(EscPosAlign::left) + line(col(label, w - charCount(value) - spare, true) + value);
    };

    // ESC ! clears the emphasis, so every size command is followed by the bold one.
    QByteArray out;
    out += cmdAlign(alignFor(e.alignment));
    out += cmdDoubleHeight(e.doubleHeight);
    out += cmdBold(e.bold);

    switch (e.type) {
    case Type::logo: {
        // Millimetres become dots, never fewer than one: 20 mm at 8 dots per millimetre is 160.
        // The paper's full dot width is passed along with the height.
        const int height = std::max(1, roundHalfAway(receiptTemplate.logoHeightMm * d / mm));
        const QByteArray raster = renderImagePathAsRaster(e.imagePath.value_or(QString()), height, d);
        // Without a raster the line feed is dropped too, so a logo that gives no image leaves no
        // gap.
        if (!raster.isEmpty())
            out += raster + '\n';
        break;
    }
    case Type::storeName:
        if (!input.isEmpty()) {
            // The element's font size counts only for a painted name. A name without Khmer uses
            // the printer's font, and doubleHeight alone decides whether it is enlarged.
            if (hasKhmerChars(input)) {
                out += renderKhmerAsImage(config, input, clampedFontSize(e, 26), e.bold, alignFor(e.alignment));
            } else {
                out += cmdDoubleSize(e.doubleHeight);
                out += cmdBold(e.bold);
                out += line(input);
                // Back to normal size before the common closing commands, which reset the double
                // height but not this command.
                out += cmdDoubleSize(false);
            }
        }
        break;
    case Type::storeNameKhmer:
        out += renderTextSmart(config, input, e, 26);
        break;
    case Type::address:
    case Type::addressKhmer:
        out += renderTextSmart(config, input, e, 18);
        break;
    case Type::phone:
        // Tested before the prefix is added, as otherwise an empty phone would print a bare "Tel:
        // ".
        if (!input.isEmpty())
            out += renderTextSmart(config, QStringLiteral("Tel: ") + input, e, 18);
        break;
    case Type::taxId:
        if (!input.isEmpty())
            out += renderTextSmart(config, QStringLiteral("VAT: ") + input, e, 18);
        break;
    case Type::divider:
        // Only the bold style gets the double rule; every other style falls to the thin one.
        out += cmdSeparator(w, e.lineStyle == LineStyle::bold ? QStringLiteral("\u2550") : QStringLiteral("\u2500"));
        break;
    case Type::itemsList: {
        // The columns are worked out once over all items, so the header and each item line share
        // the same widths.
        const ItemColumns columns = itemColumns(r.items, config);
        out += buildItemHeader(columns);
        for (const ReceiptLineItem &item : r.items)
            out += buildItemLine(item, columns, config);
        break;
    }
    case Type::subtotal:
        out += amountRow(QStringLiteral("Subtotal"), r.subtotal);
        break;
    case Type::discountLine:
        out += amountRow(QStringLiteral("Discount"), r.discount);
        break;
    case Type::taxLine:
        out += amountRow(QStringLiteral("Tax"), r.tax);
        break;
    case Type::totalLine:
        // The total is tall and bold whatever the element's flags say. Afterwards bold returns to
        // the element's own setting.
        out += cmdDoubleHeight(true);
        out += cmdBold(true);
        out += amountRow(QStringLiteral("Total"), r.total);
        out += cmdDoubleHeight(false);
        out += cmdBold(e.bold);
        break;
    case Type::khrTotalLine:
        if (r.khrTotal) {
            // The riel sign has no single-byte form, so the whole row goes out as a raster.
            if (e.doubleHeight)
                out += cmdDoubleHeight(true);
            if (e.bold)
                out += cmdBold(true);
            // Without a font size of its own the row is painted at 26 when double height is set
            // and at 18 when not, since printer size commands do not scale a raster.
            out += renderRasterRow(config, QStringLiteral("Total Riels"), fmtKhr(*r.khrTotal),
                                   clampedFontSize(e, e.doubleHeight ? 26 : 18), e.bold);
            if (e.doubleHeight)
                out += cmdDoubleHeight(false);
            if (e.bold)
                out += cmdBold(false);
        }
        break;
    case Type::paymentMethodLine:
        out += line(QStringLiteral("Payment: ") + paymentCode(r.paymentMethod));
        break;
    case Type::cashReceivedLine:
        // The optional is tested and not the amount, so a recorded 0 still prints its line; the
        // change below works the same way.
        if (r.cashReceived)
            out += line(QStringLiteral("Received: ") + fmtPrice(*r.cashReceived));
        break;
    case Type::changeLine:
        if (r.changeGiven)
            out += line(QStringLiteral("Change: ") + fmtPrice(*r.changeGiven));
        break;
    case Type::loyaltyInfo:
        // Either figure is enough for the line. With 5 used and 2 earned it reads "Loyalty: Used:
        // 5 | Earned: 2".
        if (r.loyaltyPointsUsed || r.loyaltyPointsEarned) {
            QStringList parts;
            if (r.loyaltyPointsUsed)
                parts << QStringLiteral("Used: ") + QString::number(*r.loyaltyPointsUsed);
            if (r.loyaltyPointsEarned)
                parts << QStringLiteral("Earned: ") + QString::number(*r.loyaltyPointsEarned);
            out += line(QStringLiteral("Loyalty: ") + parts.join(QStringLiteral(" | ")));
        }
        break;
    case Type::barcode:
        // Centred whatever the element's alignment; the closing commands go back to left. An
        // element without an input value encodes the receipt number, and the QR code below the
        // receipt's id.
        out += cmdAlign(EscPosAlign::center);
        out += cmdBarcode(input.isEmpty() ? r.receiptNumber : input);
        break;
    case Type::qrCode:
        out += cmdAlign(EscPosAlign::center);
        out += cmdQrCode(input.isEmpty() ? r.id : input);
        break;
    case Type::customImage: {
        // An image without a configured size counts as 80 by 30 mm.
        int width = std::max(1, roundHalfAway(e.imageWidthMm.value_or(80.0) * d / mm));
        int height = std::max(1, roundHalfAway(e.imageHeightMm.value_or(30.0) * d / mm));
        if (width > d) {
            // Wider than the paper: scaled down to it, keeping the configured shape.
            height = std::max(1, roundHalfAway(double(height) * d / width));
            // Set after the height, whose scaling still needs the old width: 640 by 240 dots on
            // 576-dot paper become 576 by 216.
            width = d;
        }
        out += renderImagePathAsRaster(e.imagePath.value_or(QString()), height, width);
        out += '\n';
        break;
    }
    case Type::customText: {
        const QString text = e.customText.value_or(QString());
        // Text of nothing but white space is skipped; other text prints untrimmed, so its leading
        // spaces survive.
        if (!text.trimmed().isEmpty())
            out += renderTextSmart(config, text, e, 18);
        break;
    }
    case Type::footer:
        out += renderTextSmart(config, input, e, 18);
        break;
    case Type::blankLine:
        out += cmdFeed(1);
        break;
    case Type::receiptNumber:
        out += metaRow(QStringLiteral("Receipt#"), r.receiptNumber, 1);
        break;
    case Type::transactionDate:
        out += metaRow(QStringLiteral("Date"), r.createdAt.toString(QStringLiteral("dd/MM/yyyy HH:mm")), 0);
        break;
    case Type::transactionId:
        out += metaRow(QStringLiteral("Txn ID"), r.id, 0);
        break;
    case Type::cashierName:
        // A missing name and an empty one both drop the row, so no label stands without a value.
        if (r.cashierName && !r.cashierName->isEmpty())
            out += metaRow(QStringLiteral("Cashier"), *r.cashierName, 0);
        break;
    }

    // Reached from every case, including those that print nothing, so the next element and the
    // final feed start from plain left-aligned text.
    out += cmdBold(false);
    out += cmdDoubleHeight(false);
    out += cmdAlign(EscPosAlign::left);
    return out;
}

} // namespace zv
