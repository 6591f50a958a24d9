/*
 * Defines a label design as a plain value with defaults, together with the enumerations it uses
 * and the set of changes copyWith accepts. A design is made new, read with fromJson or derived
 * with copyWith, and labelPrintConfig then adds the texts of one product before a print. The
 * EnumNames specializations tie the enumerations to the text used for them in JSON. The stored
 * fields and the three per-print texts live side by side in one struct, and storedFields marks
 * which of them count for equality.
 */
#pragma once

#include "feature/printing/domain/entities/clearable_arg.h"
#include "feature/printing/domain/entities/enum_names.h"
#include "feature/printing/domain/entities/printing_json.h"
#include "feature/printing/domain/entities/product_label_data.h"

#include <QJsonObject>
#include <QString>

#include <optional>
#include <tuple>

namespace zv {

// A stored layout choice; nothing reads it.
enum class LabelLayout { standard, compact, detailed };
enum class LabelFontWeight { normal, bold, extraBold };
enum class LabelTextAlign { left, center, right };
enum class LabelVerticalAlign { top, center, bottom };

// One row per enumerator, pairing it with its text. The texts end up in stored designs, so
// changing one makes designs saved earlier read back as the fallback of fromJson, without an
// error.
template <>
struct EnumNames<LabelLayout> {
    static constexpr const char *type = "LabelLayout";
    static constexpr auto names = std::to_array<EnumName<LabelLayout>>({
        {LabelLayout::standard, "standard", "standard"},
        {LabelLayout::compact, "compact", "compact"},
        {LabelLayout::detailed, "detailed", "detailed"},
    });
};
template <>
struct EnumNames<LabelFontWeight> {
    static constexpr const char *type = "LabelFontWeight";
    static constexpr auto names = std::to_array<EnumName<LabelFontWeight>>({
        {LabelFontWeight::normal, "normal", "normal"},
        {LabelFontWeight::bold, "bold", "bold"},
        {LabelFontWeight::extraBold, "extraBold", "extraBold"},
    });
};
template <>
struct EnumNames<LabelTextAlign> {
    static constexpr const char *type = "LabelTextAlign";
    static constexpr auto names = std::to_array<EnumName<LabelTextAlign>>({
        {LabelTextAlign::left, "left", "left"},
        {LabelTextAlign::center, "center", "center"},
        {LabelTextAlign::right, "right", "right"},
    });
};
// "center" also occurs in LabelTextAlign. The two do not clash, because a name is looked up only
// within the enumeration asked for.
template <>
struct EnumNames<LabelVerticalAlign> {
    static constexpr const char *type = "LabelVerticalAlign";
    static constexpr auto names = std::to_array<EnumName<LabelVerticalAlign>>({
        {LabelVerticalAlign::top, "top", "top"},
        {LabelVerticalAlign::center, "center", "center"},
        {LabelVerticalAlign::bottom, "bottom", "bottom"},
    });
};

// Arguments of ProductLabelConfig::copyWith; the three per-print texts accept
// std::nullopt to clear them.
struct ProductLabelConfigChanges {
    // An empty optional keeps the design's value. The fields must stay in this order for callers
    // that use designated initializers, as labelPrintConfig does, and the {} initializers let them
    // leave out the rest.
    std::optional<LabelSize> size{};
    std::optional<BarcodeLabelType> barcodeType{};
    std::optional<bool> showBarcode{};
    std::optional<bool> showBarcodeText{};
    std::optional<bool> showPrice{};
    std::optional<double> marginMm{};
    std::optional<int> barcodeHeightDots{};
    std::optional<bool> showProductName{};
    std::optional<LabelTextAlign> globalHorizontalAlign{};
    std::optional<LabelVerticalAlign> globalVerticalAlign{};
    std::optional<bool> useManualAlignment{};
    std::optional<double> manualHorizontalOffsetMm{};
    std::optional<double> manualVerticalOffsetMm{};
    ClearableArg<QString> barcodeData{};
    ClearableArg<QString> priceText{};
    ClearableArg<QString> productName{};
};

// The label design, plus the three texts of the print at hand.
struct ProductLabelConfig {
    // These initializers describe a new design. They are separate from the fallbacks in fromJson,
    // so changing one here does not change how a stored design with a missing key is read.
    LabelSize size = LabelSize::size50x80;
    BarcodeLabelType barcodeType = BarcodeLabelType::qrCode;
    LabelLayout layout = LabelLayout::standard;
    bool showBarcode = true;
    // A stored design without this key reads as true instead. showSku, showStoreName and
    // showAlignmentGuides differ in the same way, and marginMm reads as 3.0 where a new design has
    // 2.0.
    bool showBarcodeText = false;
    bool showPrice = true;
    bool showUsdPrice = true;
    bool showKhrPrice = false;
    double usdToKhrRate = 4100.0;
    bool showSku = false;
    bool showWeight = false;
    bool showStoreName = false;
    bool showExpiry = false;
    bool showOrigin = false;
    bool showAlignmentGuides = false;
    double marginMm = 2.0;
    int barcodeHeightDots = 80;
    bool showProductName = true;
    LabelFontWeight priceFontWeight = LabelFontWeight::bold;
    LabelTextAlign priceTextAlign = LabelTextAlign::right;
    LabelFontWeight nameFontWeight = LabelFontWeight::normal;
    LabelTextAlign nameTextAlign = LabelTextAlign::left;
    int nameMaxLines = 2;
    LabelTextAlign globalHorizontalAlign = LabelTextAlign::center;
    LabelVerticalAlign globalVerticalAlign = LabelVerticalAlign::center;
    bool useManualAlignment = false;
    double manualHorizontalOffsetMm = 0.0;
    double manualVerticalOffsetMm = 0.0;

    // Per print, never stored or compared.
    std::optional<QString> barcodeData;
    // The formatted text, such as "$12.50", not a number.
    std::optional<QString> priceText;
    std::optional<QString> productName;

    // Equal when the twenty-eight stored fields are equal.
    bool operator==(const ProductLabelConfig &other) const;

    // Leaves this design untouched and returns the changed copy; without arguments it is a plain
    // copy.
    ProductLabelConfig copyWith(const ProductLabelConfigChanges &changes = {}) const;

    // Holds the stored fields only, so a config filled in for a print comes back from fromJson
    // without its three texts.
    printing_json::OrderedObject toJson() const;
    // Absent or null keys give the reading fallbacks, which differ from a new design in
    // five fields; a value of the wrong kind throws JsonReadError.
    static ProductLabelConfig fromJson(const QJsonObject &json);

private:
    // The tuple holds references to this object's members and must not outlive it. Both sides of a
    // comparison use this one list, so a field left out here is ignored by operator==. The
    // sequence matches the keys of toJson, which makes the two easy to check against each other.
    auto storedFields() const
    {
        return std::tie(size, barcodeType, layout, showBarcode, showBarcodeText, showPrice, showUsdPrice,
                        showKhrPrice, usdToKhrRate, showSku, showWeight, showStoreName, showExpiry, showOrigin,
                        showAlignmentGuides, marginMm, barcodeHeightDots, showProductName, priceFontWeight,
                        priceTextAlign, nameFontWeight, nameTextAlign, nameMaxLines, globalHorizontalAlign,
                        globalVerticalAlign, useManualAlignment, manualHorizontalOffsetMm, manualVerticalOffsetMm);
    }
};

// The price as labels print it, as every receipt writes amounts: "$12.50", "$3.00".
QString labelPriceText(const ProductLabelData &content);
// The design with the content's barcode, price and name texts filled in, as a print gets it.
ProductLabelConfig labelPrintConfig(const ProductLabelData &content, const ProductLabelConfig &design);

} // namespace zv
