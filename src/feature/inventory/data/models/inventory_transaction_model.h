#pragma once

#include "core/utils/ordered_json.h"
#include "feature/inventory/domain/entities/inventory_transaction.h"

#include <QJsonObject>

namespace zv {

// The wire form of a stock movement; readers throw json::JsonReadError as the stock row's do.
struct InventoryTransactionModel {
    QString id;
    QString productId;
    QString warehouseId;
    QString transactionType;
    int quantity = 0;
    std::optional<QString> referenceId;
    std::optional<QString> remarks;
    std::optional<QString> variantSku;
    std::optional<QString> variantId;
    std::optional<QString> batchNumber;
    std::optional<QString> serialNumber;
    std::optional<QDateTime> expiryDate;
    std::optional<double> unitCost;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> updatedAt;
    std::optional<QString> productName;
    std::optional<QString> productSku;
    std::optional<QString> productImageUrl;
    std::optional<QString> warehouseName;
    std::optional<QString> warehouseCode;
    std::optional<QString> performedByName;

    static InventoryTransactionModel fromJson(const QJsonObject &json);
    // A listing row whose "product_id", "warehouse_id", "variant_id" and "performed_by" may be
    // embedded objects. The image URL comes only from an embedded product.
    static InventoryTransactionModel fromApiJson(const QJsonObject &json);
    // "_id" to "updated_at" in order, never the "x_" keys.
    json::OrderedObject toJson() const;
    InventoryTransaction toEntity() const;

    bool operator==(const InventoryTransactionModel &) const = default;
};

} // namespace zv
