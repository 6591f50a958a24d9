/*
 * Declares plain value structs that sit between the service's JSON and the domain entities. An
 * answer enters through the static fromJson or fromJsonList and leaves through toEntity, which
 * does not change the model. Statuses and types that toEntity has to interpret are held as raw
 * text, so a model still shows what the service sent. Product and variant prices are whole cents,
 * while the other amounts are doubles as read.
 */
#pragma once

#include "core/utils/money.h"
#include "feature/pos/domain/entities/pos_entities.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// Read-only records of the "pos" answers. Readers are tolerant about numbers and missing
// keys; text and truth fields are strict: a value of another kind throws
// json::JsonReadError and the record is unreadable.
namespace zv {

struct PosShiftModel {
    QString id{};
    QString terminalId{};
    QString cashierId{};
    double openingFloat = 0.0;
    // Empty until the service reports a closing amount; an empty value and 0 are different states.
    std::optional<double> closingCash{};
    // The service's own text, or "OPEN" if it sent none; toEntity interprets it without regard to
    // case.
    QString rawStatus{};
    QDateTime openedAt{};
    std::optional<QDateTime> closedAt{};
    std::optional<QString> notes{};

    // Compares the raw fields, so shifts with status "open" and "OPEN" differ here although both
    // convert to an open shift.
    bool operator==(const PosShiftModel &) const = default;
    static PosShiftModel fromJson(const QJsonObject &json);
    PosShiftEntity toEntity() const;
};

struct PosTerminalModel {
    QString id{};
    QString name{};
    std::optional<QString> code{};
    std::optional<QString> warehouseId{};
    // This default only serves a model built by hand; fromJson always assigns the status.
    PosTerminalStatus status = PosTerminalStatus::active;
    std::optional<QDateTime> lastSeenAt{};
    std::optional<QDateTime> createdAt{};
    std::optional<QDateTime> updatedAt{};

    bool operator==(const PosTerminalModel &) const = default;
    static PosTerminalModel fromJson(const QJsonObject &json);
    static QList<PosTerminalModel> fromJsonList(const QJsonArray &list);
    PosTerminalEntity toEntity() const;
};

struct PosVariantModel {
    QString id{};
    // Never taken over blank if there is something better: fromJson builds it from the attributes,
    // or else from the sku.
    QString name{};
    std::optional<QString> sku{};
    // Whole cents, rounded as the price is read.
    money::Cents priceCents = 0;
    qint64 stockQty = 0;
    // Pairs of key and text, sorted by key when read from JSON; a null value is held as the text
    // "null".
    PosAttributes attributes{};
    // A price was given but is no amount of cents (not finite, too large): priceCents is 0.
    bool priceUnreadable = false;

    bool operator==(const PosVariantModel &) const = default;
    static PosVariantModel fromJson(const QJsonObject &json);
    PosVariantEntity toEntity() const;
};

struct PosProductModel {
    QString id{};
    QString name{};
    std::optional<QString> barcode{};
    std::optional<QString> sku{};
    // Whole cents, rounded as the price is read; see priceUnreadable.
    money::Cents priceCents = 0;
    bool priceUnreadable = false;
    // Derived from the inventory rows when the answer has them, and only otherwise taken from the
    // product's own stock keys. With variants it is the base stock plus the stock of the listed
    // variants.
    qint64 stockQty = 0;
    std::optional<QString> categoryId{};
    std::optional<QString> imageUrl{};
    // The service's has_variants if given, otherwise whether the variants list has entries. It can
    // therefore be true with an empty list.
    bool hasVariants = false;
    QList<PosVariantModel> variants{};
    // Set only when the answer carries a "variant" object. It is read separately and need not
    // equal an entry of variants, since its stock may have been filled in from the product.
    std::optional<PosVariantModel> scannedVariant{};

    bool operator==(const PosProductModel &) const = default;
    static PosProductModel fromJson(const QJsonObject &json);
    static QList<PosProductModel> fromJsonList(const QJsonArray &list);
    PosProductEntity toEntity() const;
};

struct PosPromotionModel {
    QString id{};
    QString name{};
    // Kept as sent, or "fixed" when missing; toEntity maps unknown types to fixed as well.
    QString rawType{};
    double value = 0.0;
    double minPurchase = 0.0;
    // Empty when the answer has no list of ids.
    QList<QString> applicableProductIds{};

    bool operator==(const PosPromotionModel &) const = default;
    static PosPromotionModel fromJson(const QJsonObject &json);
    PosPromotionEntity toEntity() const;
};

struct PosCustomerModel {
    QString id{};
    QString name{};
    std::optional<QString> phone{};
    std::optional<QString> email{};
    std::optional<QString> tier{};
    qint64 loyaltyPoints = 0;
    double pointsValue = 0.0;

    bool operator==(const PosCustomerModel &) const = default;
    static PosCustomerModel fromJson(const QJsonObject &json);
    static QList<PosCustomerModel> fromJsonList(const QJsonArray &list);
    PosCustomerEntity toEntity() const;
};

struct PosSaleModel {
    QString id{};
    // Read from sale_id, falling back to _id, so it can differ from id.
    QString saleId{};
    QString receiptNumber{};
    double total = 0.0;
    // Comes from the payment object, then from the flat payment_method, then "cash". It is kept
    // beside payment because toEntity derives the enum from this text.
    QString rawPaymentMethod{};
    std::optional<PosSalePaymentEntity> payment{};
    qint64 coinsEarned = 0;
    QDateTime createdAt{};

    bool operator==(const PosSaleModel &) const = default;
    static PosSaleModel fromJson(const QJsonObject &json);
    static QList<PosSaleModel> fromJsonList(const QJsonArray &list);
    PosSaleEntity toEntity() const;
};

struct PosTopProductModel {
    QString productId{};
    QString productName{};
    qint64 qtySold = 0;
    double revenue = 0.0;

    bool operator==(const PosTopProductModel &) const = default;
    static PosTopProductModel fromJson(const QJsonObject &json);
    PosTopProductEntity toEntity() const;
};

struct PosHourlySaleModel {
    qint64 hour = 0;
    qint64 count = 0;
    double revenue = 0.0;

    bool operator==(const PosHourlySaleModel &) const = default;
    static PosHourlySaleModel fromJson(const QJsonObject &json);
    PosHourlySaleEntity toEntity() const;
};

// Figures of a shift summary. Missing numbers are 0 and missing lists are empty, so a report built
// from a sparse answer has no field marked as absent.
struct PosZReportModel {
    qint64 totalSalesCount = 0;
    double totalRevenue = 0.0;
    double cashSales = 0.0;
    double cardSales = 0.0;
    double qrSales = 0.0;
    double totalDiscountsGiven = 0.0;
    double totalTaxCollected = 0.0;
    double openingFloat = 0.0;
    double closingCash = 0.0;
    double cashVariance = 0.0;
    QList<PosTopProductModel> topProducts{};
    QList<PosHourlySaleModel> hourlySales{};

    bool operator==(const PosZReportModel &) const = default;
    static PosZReportModel fromJson(const QJsonObject &json);
    PosZReportEntity toEntity() const;
};

} // namespace zv
