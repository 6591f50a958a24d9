#pragma once

#include "core/utils/ordered_json.h"
#include "feature/inventory/domain/entities/inventory_item.h"

#include <QJsonObject>

namespace zv {

// The wire form of a stock row. Readers throw json::JsonReadError on a missing required key,
// a value of the wrong kind or a time that is not ISO 8601.
struct InventoryItemModel {
    QString id;
    QString storeId;
    QString productId;
    QString warehouseId;
    int quantity = 0;
    int reorderLevel = 0;
    std::optional<int> quantityReserved;
    std::optional<int> quantityIncoming;
    std::optional<QDateTime> lastCountDate;
    std::optional<QString> variantId;
    std::optional<QString> variantSku;
    std::optional<QString> batchNumber;
    std::optional<QString> serialNumber;
    std::optional<QDateTime> expiryDate;
    std::optional<QString> binLocation;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> updatedAt;
    std::optional<QString> productName;
    std::optional<QString> productThumbnailUrl;
    std::optional<QString> warehouseName;
    std::optional<QMap<QString, QString>> variantOptions;

    // The flat form, "x_" keys included.
    static InventoryItemModel fromJson(const QJsonObject &json);
    // A listing row with "product", "warehouse" and "product_variant" embedded; what they
    // carry replaces the flat "x_" keys of the same meaning.
    static InventoryItemModel fromApiJson(const QJsonObject &json);
    // "_id" to "updated_at" in order, nulls included, never the "x_" keys.
    json::OrderedObject toJson() const;
    InventoryItem toEntity() const;

    bool operator==(const InventoryItemModel &) const = default;
};

// A listing row as the entity, with the customs code (variant's, else product's) and the
// product's catalogue status.
InventoryItem inventoryItemFromApiJson(const QJsonObject &json);

namespace inventory_json {
// Readers shared by the stock and movement models.
int requireCount(const QJsonObject &o, const char *key);
std::optional<int> optCount(const QJsonObject &o, const char *key);
std::optional<QDateTime> optIsoTime(const QJsonObject &o, const char *key);
std::optional<QString> optText(const QJsonObject &o, const char *key);
QJsonValue isoTimeValue(const std::optional<QDateTime> &time);
} // namespace inventory_json

} // namespace zv
