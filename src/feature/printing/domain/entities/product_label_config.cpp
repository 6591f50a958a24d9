/*
 * Copies, compares, stores and reloads label designs, and fills a design in for one print.
 * labelPrintConfig takes the barcode, price and name texts from a ProductLabelData and lays them
 * over the design through copyWith, while toJson and fromJson handle just the design. Comparison
 * and JSON leave those three texts out, so a filled-in copy still equals its design and is stored
 * the same way. A stored field therefore has to appear in storedFields, toJson and fromJson alike,
 * or it is lost in a comparison or in a save and reload.
 */
#include "feature/printing/domain/entities/product_label_config.h"

#include "core/utils/money.h"

namespace zv {

namespace pj = printing_json;

// Both tuples hold references into live objects, so nothing is copied. Decimals are compared
// exactly, with no tolerance: margins of 2.0 and 2.01 make two different designs.
bool ProductLabelConfig::operator==(const ProductLabelConfig &other) const
{
    return storedFields() == other.storedFields();
}

ProductLabelConfig ProductLabelConfig::copyWith(const ProductLabelConfigChanges &c) const
{
    // Starting from a full copy carries over the fields that the changes cannot name, such as
    // layout, usdToKhrRate and nameMaxLines. For the others only an empty optional keeps the old
    // value; false and 0 count as given, so a marginMm of 0.0 replaces 2.0.
    ProductLabelConfig out = *this;
    out.size = c.size.value_or(size);
    out.barcodeType = c.barcodeType.value_or(barcodeType);
    out.showBarcode = c.showBarcode.value_or(showBarcode);
    out.showBarcodeText = c.showBarcodeText.value_or(showBarcodeText);
    out.showPrice = c.showPrice.value_or(showPrice);
    out.marginMm = c.marginMm.value_or(marginMm);
    out.barcodeHeightDots = c.barcodeHeightDots.value_or(barcodeHeightDots);
    out.showProductName = c.showProductName.value_or(showProductName);
    out.globalHorizontalAlign = c.globalHorizontalAlign.value_or(globalHorizontalAlign);
    out.globalVerticalAlign = c.globalVerticalAlign.value_or(globalVerticalAlign);
    out.useManualAlignment = c.useManualAlignment.value_or(useManualAlignment);
    out.manualHorizontalOffsetMm = c.manualHorizontalOffsetMm.value_or(manualHorizontalOffsetMm);
    out.manualVerticalOffsetMm = c.manualVerticalOffsetMm.value_or(manualVerticalOffsetMm);
    // The three texts are optionals themselves, so value_or could not tell "keep it" from "clear
    // it"; ClearableArg carries that difference.
    c.barcodeData.applyTo(out.barcodeData);
    c.priceText.applyTo(out.priceText);
    c.productName.applyTo(out.productName);
    return out;
}

// The order of the calls is the order of the keys in the stored text. Enumerations go out by name,
// and the four decimals go through addDecimal so that a margin of 2 is written as "2.0" and not as
// an integer.
pj::OrderedObject ProductLabelConfig::toJson() const
{
    pj::OrderedObject o;
    o.add(QStringLiteral("size"), enumName(size))
        .add(QStringLiteral("barcodeType"), enumName(barcodeType))
        .add(QStringLiteral("layout"), enumName(layout))
        .add(QStringLiteral("showBarcode"), showBarcode)
        .add(QStringLiteral("showBarcodeText"), showBarcodeText)
        .add(QStringLiteral("showPrice"), showPrice)
        .add(QStringLiteral("showUsdPrice"), showUsdPrice)
        .add(QStringLiteral("showKhrPrice"), showKhrPrice)
        .addDecimal(QStringLiteral("usdToKhrRate"), usdToKhrRate)
        .add(QStringLiteral("showSku"), showSku)
        .add(QStringLiteral("showWeight"), showWeight)
        .add(QStringLiteral("showStoreName"), showStoreName)
        .add(QStringLiteral("showExpiry"), showExpiry)
        .add(QStringLiteral("showOrigin"), showOrigin)
        .add(QStringLiteral("showAlignmentGuides"), showAlignmentGuides)
        .addDecimal(QStringLiteral("marginMm"), marginMm)
        .add(QStringLiteral("barcodeHeightDots"), barcodeHeightDots)
        .add(QStringLiteral("showProductName"), showProductName)
        .add(QStringLiteral("priceFontWeight"), enumName(priceFontWeight))
        .add(QStringLiteral("priceTextAlign"), enumName(priceTextAlign))
        .add(QStringLiteral("nameFontWeight"), enumName(nameFontWeight))
        .add(QStringLiteral("nameTextAlign"), enumName(nameTextAlign))
        .add(QStringLiteral("nameMaxLines"), nameMaxLines)
        .add(QStringLiteral("globalHorizontalAlign"), enumName(globalHorizontalAlign))
        .add(QStringLiteral("globalVerticalAlign"), enumName(globalVerticalAlign))
        .add(QStringLiteral("useManualAlignment"), useManualAlignment)
        .addDecimal(QStringLiteral("manualHorizontalOffsetMm"), manualHorizontalOffsetMm)
        .addDecimal(QStringLiteral("manualVerticalOffsetMm"), manualVerticalOffsetMm);
    return o;
}

ProductLabelConfig ProductLabelConfig::fromJson(const QJsonObject &o)
{
    // An absent or null key gives the fallback, but a value of the wrong kind throws out of
    // fromJson, and no partly read design is returned.
    const auto flag = [&o](const char *key, bool fallback) { return json::strictBool(o, key).value_or(fallback); };
    const auto number = [&o](const char *key, double fallback) {
        return json::strictDouble(o, key).value_or(fallback);
    };
    ProductLabelConfig c;
    // Enumerations are more lenient than flags and numbers: an unknown name, or a value that is
    // not text, quietly becomes the fallback given here.
    c.size = pj::enumValue(o, "size", LabelSize::size50x80);
    c.barcodeType = pj::enumValue(o, "barcodeType", BarcodeLabelType::qrCode);
    c.layout = pj::enumValue(o, "layout", LabelLayout::standard);
    c.showBarcode = flag("showBarcode", true);
    c.showBarcodeText = flag("showBarcodeText", true);
    c.showPrice = flag("showPrice", true);
    c.showUsdPrice = flag("showUsdPrice", true);
    c.showKhrPrice = flag("showKhrPrice", false);
    c.usdToKhrRate = number("usdToKhrRate", 4100.0);
    c.showSku = flag("showSku", true);
    c.showWeight = flag("showWeight", false);
    c.showStoreName = flag("showStoreName", true);
    c.showExpiry = flag("showExpiry", false);
    c.showOrigin = flag("showOrigin", false);
    c.showAlignmentGuides = flag("showAlignmentGuides", true);
    c.marginMm = number("marginMm", 3.0);
    // Whole numbers only: 80.5 throws instead of being rounded.
    c.barcodeHeightDots = pj::strictInt(o, "barcodeHeightDots").value_or(80);
    c.showProductName = flag("showProductName", true);
    c.priceFontWeight = pj::enumValue(o, "priceFontWeight", LabelFontWeight::bold);
    c.priceTextAlign = pj::enumValue(o, "priceTextAlign", LabelTextAlign::right);
    c.nameFontWeight = pj::enumValue(o, "nameFontWeight", LabelFontWeight::normal);
    c.nameTextAlign = pj::enumValue(o, "nameTextAlign", LabelTextAlign::left);
    c.nameMaxLines = pj::strictInt(o, "nameMaxLines").value_or(2);
    c.globalHorizontalAlign = pj::enumValue(o, "globalHorizontalAlign", LabelTextAlign::center);
    c.globalVerticalAlign = pj::enumValue(o, "globalVerticalAlign", LabelVerticalAlign::center);
    c.useManualAlignment = flag("useManualAlignment", false);
    c.manualHorizontalOffsetMm = number("manualHorizontalOffsetMm", 0.0);
    c.manualVerticalOffsetMm = number("manualVerticalOffsetMm", 0.0);
    return c;
}

// The amount goes through whole cents before it is formatted. The content's currencySymbol plays
// no part.
QString labelPriceText(const ProductLabelData &content)
{
    // Label prices are always dollars.
    return money::usdText(money::centsFromDollars(content.price));
}

ProductLabelConfig labelPrintConfig(const ProductLabelData &content, const ProductLabelConfig &design)
{
    // Designated initializers must follow the declaration order of ProductLabelConfigChanges. A
    // barcode that the symbology cannot carry arrives as std::nullopt and clears barcodeData, so
    // no text from an earlier print stays behind.
    return design.copyWith({.barcodeType = design.barcodeType,
                            .barcodeData = ClearableArg<QString>(content.effectiveBarcodeData(design.barcodeType)),
                            .priceText = ClearableArg<QString>(labelPriceText(content)),
                            .productName = ClearableArg<QString>(content.name)});
}

} // namespace zv
