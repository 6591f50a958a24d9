#pragma once

#include "feature/printing/domain/entities/clearable_arg.h"
#include "feature/printing/domain/entities/enum_names.h"
#include "feature/printing/domain/entities/printing_json.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace zv {

enum class ReceiptElementType {
    logo,
    storeName,
    storeNameKhmer,
    address,
    addressKhmer,
    phone,
    taxId,
    divider,
    itemsList,
    subtotal,
    discountLine,
    taxLine,
    totalLine,
    khrTotalLine,
    paymentMethodLine,
    cashReceivedLine,
    changeLine,
    loyaltyInfo,
    barcode,
    qrCode,
    customImage,
    customText,
    footer,
    blankLine,
    receiptNumber,
    transactionDate,
    transactionId,
    cashierName,
};

enum class TextAlignLabel { left, center, right, justify };
enum class LineStyle { solid, dashed, dotted, bold };
enum class QrDataSource { transactionId, receiptNumber, storeUrl, custom };

template <>
struct EnumNames<ReceiptElementType> {
    static constexpr const char *type = "ReceiptElementType";
    static constexpr auto names = std::to_array<EnumName<ReceiptElementType>>({
        {ReceiptElementType::logo, "logo", "logo"},
        {ReceiptElementType::storeName, "storeName", "storeName"},
        {ReceiptElementType::storeNameKhmer, "storeNameKhmer", "storeNameKhmer"},
        {ReceiptElementType::address, "address", "address"},
        {ReceiptElementType::addressKhmer, "addressKhmer", "addressKhmer"},
        {ReceiptElementType::phone, "phone", "phone"},
        {ReceiptElementType::taxId, "taxId", "taxId"},
        {ReceiptElementType::divider, "divider", "divider"},
        {ReceiptElementType::itemsList, "itemsList", "itemsList"},
        {ReceiptElementType::subtotal, "subtotal", "subtotal"},
        {ReceiptElementType::discountLine, "discountLine", "discountLine"},
        {ReceiptElementType::taxLine, "taxLine", "taxLine"},
        {ReceiptElementType::totalLine, "totalLine", "totalLine"},
        {ReceiptElementType::khrTotalLine, "khrTotalLine", "khrTotalLine"},
        {ReceiptElementType::paymentMethodLine, "paymentMethodLine", "paymentMethodLine"},
        {ReceiptElementType::cashReceivedLine, "cashReceivedLine", "cashReceivedLine"},
        {ReceiptElementType::changeLine, "changeLine", "changeLine"},
        {ReceiptElementType::loyaltyInfo, "loyaltyInfo", "loyaltyInfo"},
        {ReceiptElementType::barcode, "barcode", "barcode"},
        {ReceiptElementType::qrCode, "qrCode", "qrCode"},
        {ReceiptElementType::customImage, "customImage", "customImage"},
        {ReceiptElementType::customText, "customText", "customText"},
        {ReceiptElementType::footer, "footer", "footer"},
        {ReceiptElementType::blankLine, "blankLine", "blankLine"},
        {ReceiptElementType::receiptNumber, "receiptNumber", "receiptNumber"},
        {ReceiptElementType::transactionDate, "transactionDate", "transactionDate"},
        {ReceiptElementType::transactionId, "transactionId", "transactionId"},
        {ReceiptElementType::cashierName, "cashierName", "cashierName"},
    });
};
template <>
struct EnumNames<TextAlignLabel> {
    static constexpr const char *type = "TextAlignLabel";
    static constexpr auto names = std::to_array<EnumName<TextAlignLabel>>({
        {TextAlignLabel::left, "left", "left"},
        {TextAlignLabel::center, "center", "center"},
        {TextAlignLabel::right, "right", "right"},
        {TextAlignLabel::justify, "justify", "justify"},
    });
};
template <>
struct EnumNames<LineStyle> {
    static constexpr const char *type = "LineStyle";
    static constexpr auto names = std::to_array<EnumName<LineStyle>>({
        {LineStyle::solid, "solid", "solid"},
        {LineStyle::dashed, "dashed", "dashed"},
        {LineStyle::dotted, "dotted", "dotted"},
        {LineStyle::bold, "bold", "bold"},
    });
};
template <>
struct EnumNames<QrDataSource> {
    static constexpr const char *type = "QrDataSource";
    static constexpr auto names = std::to_array<EnumName<QrDataSource>>({
        {QrDataSource::transactionId, "transactionId", "transactionId"},
        {QrDataSource::receiptNumber, "receiptNumber", "receiptNumber"},
        {QrDataSource::storeUrl, "storeUrl", "storeUrl"},
        {QrDataSource::custom, "custom", "custom"},
    });
};

// The display name of an element kind in the template designer ("Store Name").
QString receiptElementLabel(ReceiptElementType type);
// The designer's name of a QR content choice ("Transaction ID").
QString qrDataSourceLabel(QrDataSource source);

// Arguments of ReceiptTemplateElement::copyWith; the clearable ones accept std::nullopt.
struct ReceiptTemplateElementChanges {
    std::optional<bool> visible{};
    ClearableArg<QString> inputValue{};
    ClearableArg<QString> customText{};
    ClearableArg<QString> imagePath{};
    std::optional<TextAlignLabel> alignment{};
    std::optional<bool> bold{};
    std::optional<bool> doubleHeight{};
    std::optional<int> order{};
    ClearableArg<double> fontSize{};
    ClearableArg<QString> fontFamily{};
    ClearableArg<QString> fontColor{};
    ClearableArg<double> letterSpacing{};
    ClearableArg<double> lineSpacing{};
    std::optional<LineStyle> lineStyle{};
    std::optional<QrDataSource> qrDataSource{};
    std::optional<double> qrSizeMm{};
    ClearableArg<QString> qrCustomData{};
    ClearableArg<double> imageWidthMm{};
    ClearableArg<double> imageHeightMm{};
};

// One block of a receipt template.
struct ReceiptTemplateElement {
    ReceiptElementType type = ReceiptElementType::customText;
    bool visible = true;
    // The element's own text (store name, address, footer ...), or the content of a
    // barcode or QR code in place of the receipt's own value.
    std::optional<QString> inputValue;
    std::optional<QString> customText;
    std::optional<QString> imagePath;
    TextAlignLabel alignment = TextAlignLabel::left;
    bool bold = false;
    bool doubleHeight = false;
    int order = 0;
    std::optional<double> fontSize;
    std::optional<QString> fontFamily;
    // "#RRGGBB".
    std::optional<QString> fontColor;
    std::optional<double> letterSpacing;
    std::optional<double> lineSpacing;
    LineStyle lineStyle = LineStyle::solid;
    QrDataSource qrDataSource = QrDataSource::transactionId;
    double qrSizeMm = 25.0;
    std::optional<QString> qrCustomData;
    // None means 80 mm wide and 30 mm high.
    std::optional<double> imageWidthMm;
    std::optional<double> imageHeightMm;

    bool operator==(const ReceiptTemplateElement &) const = default;

    // The type never changes.
    ReceiptTemplateElement copyWith(const ReceiptTemplateElementChanges &changes = {}) const;
    // False for the kinds a template must keep.
    bool isDeletable() const;

    printing_json::OrderedObject toJson() const;
    // Throws JsonReadError on a value of the wrong kind; unknown names fall back.
    static ReceiptTemplateElement fromJson(const QJsonObject &json);
};

// What a receipt shows, in which order and with which emphasis.
struct ReceiptTemplateEntity {
    // In stored order, not necessarily sorted by `order`.
    QList<ReceiptTemplateElement> elements;
    bool showLogo = false;
    double logoHeightMm = 20.0;

    bool operator==(const ReceiptTemplateEntity &) const = default;

    // The thirty-element template a new printer profile starts from.
    static ReceiptTemplateEntity defaults();

    ReceiptTemplateEntity copyWith(QList<ReceiptTemplateElement> newElements) const;

    // A copy that carries the four meta rows (receipt number, date, transaction id,
    // cashier) before the items list; unchanged when all four are there already.
    ReceiptTemplateEntity withMandatoryMetaHeaders() const;

    printing_json::OrderedObject toJson() const;
    // Throws JsonReadError when "elements" is not a list of valid element objects.
    static ReceiptTemplateEntity fromJson(const QJsonObject &json);
};

} // namespace zv
