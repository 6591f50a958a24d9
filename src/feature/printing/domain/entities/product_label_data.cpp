/*
 * Gives the measurements of the label stocks and turns a product's barcode into text that a chosen
 * symbology can carry. The size functions all read one table through info. effectiveBarcodeData
 * checks the characters itself for Code 128 and Code 39, and hands EAN-13 and UPC-A to
 * withCheckDigit, which filters the digits and then adds or verifies the last one. An unusable
 * barcode gives std::nullopt, not an exception.
 */
#include "feature/printing/domain/entities/product_label_data.h"

namespace zv {

namespace {

struct SizeInfo {
    double widthMm;
    double heightMm;
    const char *label;
};

const SizeInfo &info(LabelSize size)
{
    // Indexed by the enumerator's position, so the rows must follow the order of LabelSize. The
    // inch stock is 3 × 25.4 = 76.2 by 2 × 25.4 = 50.8 mm; its label rounds these.
    static const SizeInfo sizes[] = {
        {50.0, 80.0, "50\u00D780 mm"},
        {76.2, 50.8, "3\u00D72 in (76\u00D751 mm)"},
        {48.0, 48.0, "48\u00D748 mm"},
        {38.0, 25.0, "38\u00D725 mm"},
        {32.0, 25.0, "32\u00D725 mm"},
        {50.0, 25.0, "50\u00D725 mm"},
        {32.0, 19.0, "32\u00D719 mm (Micro)"},
    };
    return sizes[int(size)];
}

// Accepts ASCII digits only, since checkDigit subtracts '0' from each character.
QString digitsOnly(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            out += c;
    }
    return out;
}

// (10 − (sum mod 10)) mod 10 over `count` digits, weights alternating from the left.
int checkDigit(const QString &digits, int count, int evenWeight, int oddWeight)
{
    int sum = 0;
    for (int i = 0; i < count; ++i)
        sum += (digits.at(i).unicode() - '0') * (i % 2 == 0 ? evenWeight : oddWeight);
    // The outer % 10 turns 10 into 0 when the sum is a multiple of ten.
    return (10 - sum % 10) % 10;
}

std::optional<QString> withCheckDigit(const QString &barcode, int payload, int evenWeight, int oddWeight)
{
    const QString digits = digitsOnly(barcode);
    // For EAN-13, "123456789012" sums to 92 with weights 1 and 3, so 8 is appended.
    if (digits.size() == payload)
        return digits + QChar(char16_t(u'0' + checkDigit(digits, payload, evenWeight, oddWeight)));
    // A full-length code is kept only if its last digit is right; any other length gives none.
    if (digits.size() == payload + 1) {
        if (digits.at(payload).unicode() - '0' == checkDigit(digits, payload, evenWeight, oddWeight))
            return digits;
    }
    return std::nullopt;
}

} // namespace

double labelWidthMm(LabelSize size)
{
    return info(size).widthMm;
}

double labelHeightMm(LabelSize size)
{
    return info(size).heightMm;
}

QString labelSizeLabel(LabelSize size)
{
    return QString::fromUtf8(info(size).label);
}

double defaultMarginMm(LabelSize size)
{
    // Stocks exactly 25.0 mm high get 0.5.
    return labelHeightMm(size) > 25.0 ? 1.0 : 0.5;
}

ProductLabelData ProductLabelData::copyWith(const ProductLabelDataChanges &c) const
{
    ProductLabelData out = *this;
    out.barcode = c.barcode.value_or(barcode);
    c.sku.applyTo(out.sku);
    return out;
}

std::optional<QString> ProductLabelData::effectiveBarcodeData(BarcodeLabelType type) const
{
    if (barcode.isEmpty())
        return std::nullopt;
    switch (type) {
    case BarcodeLabelType::code128:
        for (const QChar c : barcode) {
            if (c.unicode() < 0x20 || c.unicode() > 0x7E)
                return std::nullopt;
        }
        return barcode;
    case BarcodeLabelType::code39: {
        // Upper-casing comes before the check, so "ab-12" passes as "AB-12".
        const QString upper = barcode.toUpper();
        static const QString extra = QStringLiteral(" -.$/+%");
        for (const QChar c : upper) {
            const char16_t u = c.unicode();
            const bool ok = (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || extra.contains(c);
            if (!ok)
                return std::nullopt;
        }
        return upper;
    }
    case BarcodeLabelType::ean13:
        return withCheckDigit(barcode, 12, 1, 3);
    case BarcodeLabelType::upcA:
        return withCheckDigit(barcode, 11, 3, 1);
    case BarcodeLabelType::qrCode:
        return barcode;
    }
    return std::nullopt;
}

} // namespace zv
