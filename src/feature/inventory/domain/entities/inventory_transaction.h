#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace zv {

// One stock movement; `transactionType` is "IN", "OUT", "TRANSFER" or "ADJUST".
struct InventoryTransaction {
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
    std::optional<QString> productName;
    std::optional<QString> productSku;
    std::optional<QString> productImageUrl;
    std::optional<QString> warehouseName;
    std::optional<QString> warehouseCode;
    std::optional<QString> performedByName;

    bool operator==(const InventoryTransaction &) const = default;
};

} // namespace zv

// Its members move as plain bytes (Qt's strings, maps and times, and optionals of them), so that
// a long list of rows grows by a page without moving each row held one by one.
Q_DECLARE_TYPEINFO(zv::InventoryTransaction, Q_RELOCATABLE_TYPE);
