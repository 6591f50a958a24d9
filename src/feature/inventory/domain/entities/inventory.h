#pragma once

#include "core/enums/enum_names.h"
#include "core/utils/ordered_json.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace zv {

enum class AdjustmentType { count, damage, expired, transfer, sample, found };

template <> struct EnumNames<AdjustmentType> {
    static constexpr auto names = std::to_array<EnumName<AdjustmentType>>({
        {AdjustmentType::count, "count", "count"},
        {AdjustmentType::damage, "damage", "damage"},
        {AdjustmentType::expired, "expired", "expired"},
        {AdjustmentType::transfer, "transfer", "transfer"},
        {AdjustmentType::sample, "sample", "sample"},
        {AdjustmentType::found, "found", "found"},
    });
};

enum class StockOutReason { sale, damaged, expired, count_adjustment, other };

template <> struct EnumNames<StockOutReason> {
    static constexpr auto names = std::to_array<EnumName<StockOutReason>>({
        {StockOutReason::sale, "sale", "sale"},
        {StockOutReason::damaged, "damaged", "damaged"},
        {StockOutReason::expired, "expired", "expired"},
        {StockOutReason::count_adjustment, "count_adjustment", "count_adjustment"},
        {StockOutReason::other, "other", "other"},
    });
};

// The label the stock-out form shows for a reason.
QString stockOutReasonLabel(StockOutReason reason);

struct StockInRequest {
    QString productId;
    QString warehouseId;
    int quantity = 0;
    std::optional<QString> remarks;
    std::optional<double> unitCost;
    std::optional<QString> batchNumber;
    std::optional<QString> expiryDate; // sent as given
    std::optional<QString> variantSku;
    std::optional<QString> variantId;

    // The three required keys, then each optional one only when present.
    json::OrderedObject toJson() const;
    bool operator==(const StockInRequest &) const = default;
};

struct StockOutRequest {
    QString productId;
    QString warehouseId;
    int quantity = 0;
    QString reason; // a StockOutReason wire value
    std::optional<QString> remarks;
    std::optional<QString> variantSku;
    std::optional<QString> variantId;

    // "remarks" is always written (null when absent); the variant keys only when present.
    json::OrderedObject toJson() const;
    bool operator==(const StockOutRequest &) const = default;
};

struct StockAdjustment {
    QString id; // not sent
    QString inventoryItemId;
    AdjustmentType type = AdjustmentType::count;
    int quantityChange = 0;
    QString reason;
    std::optional<QString> referenceNumber;
    QStringList proofImageUrls;
    QDateTime timestamp;
    QString userId;

    bool operator==(const StockAdjustment &) const = default;
};

struct StockTransferItem {
    QString productId;
    int quantity = 0;
    std::optional<QString> productVariantId;

    bool operator==(const StockTransferItem &) const = default;
};

struct StockTransfer {
    QString sourceWarehouseId;
    QString destinationWarehouseId;
    QString locationId; // the bin of the source the goods leave from; must not be blank
    QList<StockTransferItem> items;
    std::optional<QString> remarks;

    bool operator==(const StockTransfer &) const = default;
};

// One page of the movement history.
struct TransactionListQuery {
    int page = 1;
    int limit = 20;
    std::optional<QString> warehouseId;
    std::optional<QString> transactionType;
    std::optional<QString> fromDate;
    std::optional<QString> toDate;

    TransactionListQuery copyWith(int newPage) const;
    bool operator==(const TransactionListQuery &) const = default;
};

struct PaginationMeta {
    int total = 0;
    int page = 1;
    int limit = 20;
    int totalPages = 1;

    bool operator==(const PaginationMeta &) const = default;
};

enum class InventoryTransactionType { IN, OUT, TRANSFER, ADJUST };

template <> struct EnumNames<InventoryTransactionType> {
    static constexpr auto names = std::to_array<EnumName<InventoryTransactionType>>({
        {InventoryTransactionType::IN, "IN", "IN"},
        {InventoryTransactionType::OUT, "OUT", "OUT"},
        {InventoryTransactionType::TRANSFER, "TRANSFER", "TRANSFER"},
        {InventoryTransactionType::ADJUST, "ADJUST", "ADJUST"},
    });
};

// The filter and paging of the reports' movement list.
struct InventoryTransactionFilter {
    std::optional<InventoryTransactionType> transactionType;
    std::optional<QString> dateFrom; // "yyyy-MM-dd"
    std::optional<QString> dateTo;
    int page = 1;
    int limit = 20;

    InventoryTransactionFilter copyWith(int newPage) const;
    // "page", "limit", then each set filter; "tz" (the local offset) whenever a date is set.
    QList<std::pair<QString, QString>> toQueryParams() const;
    bool operator==(const InventoryTransactionFilter &) const = default;
};

} // namespace zv
