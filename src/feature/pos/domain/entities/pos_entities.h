#pragma once

#include "core/services/pos_shift_entity.h"
#include "core/utils/money.h"
#include "feature/printing/domain/entities/enum_names.h"
#include "core/enums/pos_payment_method.h"

#include <QDateTime>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QtNumeric>

#include <optional>
#include <utility>
#include <vector>

namespace zv {

enum class PosTerminalStatus { active, inactive };
enum class PosPromotionType { percentage, fixed, buyXGetY };
enum class PosReceiptFormat { json };

template <>
struct EnumNames<PosTerminalStatus> {
    static constexpr const char *type = "PosTerminalStatus";
    static constexpr auto names = std::to_array<EnumName<PosTerminalStatus>>({
        {PosTerminalStatus::active, "active", "active"},
        {PosTerminalStatus::inactive, "inactive", "inactive"},
    });
};
template <>
struct EnumNames<PosShiftStatus> {
    static constexpr const char *type = "PosShiftStatus";
    static constexpr auto names = std::to_array<EnumName<PosShiftStatus>>({
        {PosShiftStatus::open, "open", "open"},
        {PosShiftStatus::closed, "closed", "closed"},
    });
};
template <>
struct EnumNames<PosPromotionType> {
    static constexpr const char *type = "PosPromotionType";
    static constexpr auto names = std::to_array<EnumName<PosPromotionType>>({
        {PosPromotionType::percentage, "percentage", "percentage"},
        {PosPromotionType::fixed, "fixed", "fixed"},
        {PosPromotionType::buyXGetY, "buyXGetY", "buyXGetY"},
    });
};
template <>
struct EnumNames<PosReceiptFormat> {
    static constexpr const char *type = "PosReceiptFormat";
    static constexpr auto names = std::to_array<EnumName<PosReceiptFormat>>({
        {PosReceiptFormat::json, "json", "json"},
    });
};

// "inactive" in any letter case is inactive; anything else, none included, is active.
PosTerminalStatus posTerminalStatusFromString(const std::optional<QString> &text);
// The method's name in upper case, as lists and receipts show it.
QString posPaymentMethodLabel(PosPaymentMethod method);

// A till or register; never compared by value.
struct PosTerminalEntity {
    QString id{};
    QString name{};
    std::optional<QString> code{};
    std::optional<QString> warehouseId{};
    PosTerminalStatus status = PosTerminalStatus::active;
    std::optional<QDateTime> lastSeenAt{};
    std::optional<QDateTime> createdAt{};
    std::optional<QDateTime> updatedAt{};
};

// The ordered option name to value pairs of a variant.
using PosAttributes = QList<std::pair<QString, QString>>;

struct PosVariantEntity {
    QString id{};
    QString name{};
    std::optional<QString> sku{};
    money::Cents priceCents = 0;
    qint64 stockQty = 0;
    PosAttributes attributes{};
    // The service gave a price that is no amount of cents: never sold (at 0 or otherwise).
    bool priceUnreadable = false;

    bool operator==(const PosVariantEntity &) const = default;
};

struct PosProductEntity {
    QString id{};
    QString name{};
    std::optional<QString> barcode{};
    std::optional<QString> sku{};
    money::Cents priceCents = 0;
    qint64 stockQty = 0;
    std::optional<QString> categoryId{};
    std::optional<QString> imageUrl{};
    bool hasVariants = false;
    QList<PosVariantEntity> variants{};
    std::optional<PosVariantEntity> scannedVariant{};
    // The service gave a price that is no amount of cents: never sold (at 0 or otherwise).
    bool priceUnreadable = false;

    bool operator==(const PosProductEntity &) const = default;
};

struct PosPromotionEntity {
    QString id{};
    QString name{};
    PosPromotionType type = PosPromotionType::fixed;
    double value = 0.0;
    double minPurchase = 0.0;
    QList<QString> applicableProductIds{};

    bool operator==(const PosPromotionEntity &) const = default;
};

struct PosCartItemEntity {
    QString productId{};
    std::optional<QString> variantId{};
    QString name{};
    std::optional<QString> variantName{};
    std::optional<QString> sku{};
    qint64 qty = 0;
    money::Cents unitPriceCents = 0;
    double discountPct = 0.0;
    // Quantity times unit price less the line's discount, rounded once to the cent.
    money::Cents lineTotalCents = 0;
    std::optional<QString> imageUrl{};

    bool operator==(const PosCartItemEntity &) const = default;

    // What the line costs before its discount (0 when that does not fit in cents), and the
    // discount it takes: its gross less its total.
    money::Cents grossCents() const
    {
        money::Cents gross = 0;
        return qMulOverflow(unitPriceCents, money::Cents(qty), &gross) ? 0 : gross;
    }
    money::Cents discountCents() const { return grossCents() - lineTotalCents; }

    PosCartItemEntity copyWith(money::Cents newLineTotal, std::optional<qint64> newQty = std::nullopt,
                               std::optional<double> newDiscountPct = std::nullopt) const;
};

struct PosCustomerEntity {
    QString id{};
    QString name{};
    std::optional<QString> phone{};
    std::optional<QString> email{};
    std::optional<QString> tier{};
    qint64 loyaltyPoints = 0;
    double pointsValue = 0.0;

    bool operator==(const PosCustomerEntity &) const = default;
};

// One part of a split payment.
struct PosSplitPaymentLine {
    PosPaymentMethod method = PosPaymentMethod::cash;
    double amount = 0.0;

    bool operator==(const PosSplitPaymentLine &) const = default;
};

// The payment details of a recorded sale, as the service reports them.
struct PosSalePaymentEntity {
    std::optional<double> cashReceived{};
    std::optional<double> changeGiven{};
    std::optional<QString> cardLast4{};
    std::optional<QString> cardAuthCode{};
    std::optional<QString> bakongPaymentId{};
    std::optional<QString> bakongTransactionId{};
    std::optional<QString> md5{};
    std::optional<double> paidAmount{};
    std::optional<QString> paidCurrency{};
    std::optional<QString> paymentStatus{};
    std::optional<QList<PosSplitPaymentLine>> splitPayments{};

    bool operator==(const PosSalePaymentEntity &) const = default;

    // None unless the value is a JSON object. A split line whose "method" is present and not
    // text throws json::JsonReadError (the sale is unreadable).
    static std::optional<PosSalePaymentEntity> tryParse(const QJsonValue &value);

    // The second line of a sale in the sale history: parts joined with " · ".
    QString buildListSubtitle(PosPaymentMethod method, const QString &timeText) const;
    // Label and value pairs of the payment section of the sale details.
    QList<std::pair<QString, QString>> detailRows(PosPaymentMethod method) const;

    // "4100 KHR", "1.50": whole amounts without decimals; none without an amount.
    std::optional<QString> paidAmountLabel() const;
    // The trimmed transaction id, shortened to "…" and its last 8 characters past 10.
    std::optional<QString> transactionHint() const;
};

struct PosSaleEntity {
    QString id{};
    QString saleId{};
    QString receiptNumber{};
    double total = 0.0;
    PosPaymentMethod paymentMethod = PosPaymentMethod::cash;
    std::optional<PosSalePaymentEntity> payment{};
    qint64 coinsEarned = 0;
    QDateTime createdAt{};

    bool operator==(const PosSaleEntity &) const = default;

    QString paymentListSubtitle(const QString &timeText) const;
};

struct PosTopProductEntity {
    QString productId{};
    QString productName{};
    qint64 qtySold = 0;
    double revenue = 0.0;

    bool operator==(const PosTopProductEntity &) const = default;
};

struct PosHourlySaleEntity {
    qint64 hour = 0;
    qint64 count = 0;
    double revenue = 0.0;

    bool operator==(const PosHourlySaleEntity &) const = default;
};

struct PosZReportEntity {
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
    QList<PosTopProductEntity> topProducts{};
    QList<PosHourlySaleEntity> hourlySales{};

    bool operator==(const PosZReportEntity &) const = default;
};

} // namespace zv
