#pragma once

#include "feature/inventory/domain/entities/inventory.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace zv {

// One stock movement of the movements report. The type stays as sent; comparisons upper-case
// it, so "in" and "IN" are one type. Strict like the other report records.
struct InventoryTransactionRecord {
    QString transactionId;
    QString date; // as sent
    QString productId;
    std::optional<QString> productName;
    std::optional<QString> variantSku;
    QString warehouseId;
    std::optional<QString> warehouseName;
    QString transactionType;
    double quantity = 0;
    std::optional<double> unitCost;
    std::optional<double> totalCost;
    std::optional<QString> referenceId;

    static InventoryTransactionRecord fromJson(const QJsonObject &json);
    QString productText() const { return productName.value_or(productId); }
    QString warehouseText() const { return warehouseName.value_or(warehouseId); }
    bool isType(InventoryTransactionType type) const { return transactionType.toUpper() == toWire(type); }
    // The total cost as sent, else the unit cost (0 without one) times the quantity's size.
    double totalCostOf() const;
    bool operator==(const InventoryTransactionRecord &) const = default;
};

// The movement filter pages like the other report filters.
inline InventoryTransactionFilter reportFilterWithPage(const InventoryTransactionFilter &filter, int page)
{
    InventoryTransactionFilter next = filter.copyWith(page);
    next.limit = 20;
    return next;
}

} // namespace zv
