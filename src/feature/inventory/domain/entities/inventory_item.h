#pragma once

#include <QDateTime>
#include <QMap>
#include <QString>

#include <optional>

namespace zv {

// The stock of one product, or one product variant, in one warehouse.
struct InventoryItem {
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
    std::optional<QString> productStatus;
    std::optional<QString> hsCode;
    std::optional<QString> warehouseName;
    std::optional<QMap<QString, QString>> variantOptions;

    // Whole days from `now` to the expiry, truncated toward zero, within 0..30: a batch that
    // expired less than a day ago still counts.
    bool isExpiringSoon(const QDateTime &now = QDateTime::currentDateTime()) const;
    bool isDraftProduct() const;

    bool operator==(const InventoryItem &) const = default;
};

} // namespace zv

// Its members move as plain bytes (Qt's strings, maps and times, and optionals of them), so that
// a long list of rows grows by a page without moving each row held one by one.
Q_DECLARE_TYPEINFO(zv::InventoryItem, Q_RELOCATABLE_TYPE);
