#pragma once

#include "feature/printing/domain/entities/clearable_arg.h"
#include "feature/printing/domain/entities/enum_names.h"

#include <QString>

#include <optional>

namespace zv {

// The label stocks.
enum class LabelSize { size50x80, size3x2, size48x48, size38x25, size32x25, size50x25, size32x19 };
// The label symbologies.
enum class BarcodeLabelType { code128, code39, ean13, upcA, qrCode };

template <>
struct EnumNames<LabelSize> {
    static constexpr const char *type = "LabelSize";
    static constexpr auto names = std::to_array<EnumName<LabelSize>>({
        {LabelSize::size50x80, "size50x80", "size50x80"},
        {LabelSize::size3x2, "size3x2", "size3x2"},
        {LabelSize::size48x48, "size48x48", "size48x48"},
        {LabelSize::size38x25, "size38x25", "size38x25"},
        {LabelSize::size32x25, "size32x25", "size32x25"},
        {LabelSize::size50x25, "size50x25", "size50x25"},
        {LabelSize::size32x19, "size32x19", "size32x19"},
    });
};
template <>
struct EnumNames<BarcodeLabelType> {
    static constexpr const char *type = "BarcodeLabelType";
    static constexpr auto names = std::to_array<EnumName<BarcodeLabelType>>({
        {BarcodeLabelType::code128, "code128", "code128"},
        {BarcodeLabelType::code39, "code39", "code39"},
        {BarcodeLabelType::ean13, "ean13", "ean13"},
        {BarcodeLabelType::upcA, "upcA", "upcA"},
        {BarcodeLabelType::qrCode, "qrCode", "qrCode"},
    });
};

double labelWidthMm(LabelSize size);
double labelHeightMm(LabelSize size);
// The display label ("50×80 mm").
QString labelSizeLabel(LabelSize size);
// The margin suggested for a stock: 1.0 above 25 mm of height, else 0.5.
double defaultMarginMm(LabelSize size);

struct ProductLabelDataChanges {
    std::optional<QString> barcode{};
    ClearableArg<QString> sku{};
};

// What one label says about one product.
struct ProductLabelData {
    // For a variant, the product and variant names.
    QString name;
    // US dollars.
    double price = 0.0;
    QString currencySymbol = QStringLiteral("$");
    // May be empty.
    QString barcode;
    std::optional<QString> sku;
    std::optional<QString> brand;
    std::optional<QString> weight;
    std::optional<QString> origin;
    std::optional<QString> storeName;
    std::optional<QString> imageUrl;

    bool operator==(const ProductLabelData &) const = default;

    ProductLabelData copyWith(const ProductLabelDataChanges &changes = {}) const;

    // The barcode text that `type` can carry (upper-cased for Code 39, with the check
    // digit for EAN-13 and UPC-A), or none when it cannot carry it.
    std::optional<QString> effectiveBarcodeData(BarcodeLabelType type) const;
};

} // namespace zv
