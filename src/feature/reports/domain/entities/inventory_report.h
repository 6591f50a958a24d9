#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace zv {

// One stock line: a product or variant in one warehouse. Strict: a value of the wrong kind
// fails the whole page. Whether a line is low belongs to the service.
struct InventoryReportRecord {
    QString productId;
    std::optional<QString> productName;
    std::optional<QString> hsCode;
    std::optional<QString> variantSku;
    QString warehouseId;
    std::optional<QString> warehouseName;
    double quantity = 0; // on hand
    double quantityReserved = 0;
    double quantityIncoming = 0;
    double quantityAvailable = 0;
    double unitCost = 0;
    double extendedValue = 0;
    double reorderLevel = 0;
    bool isLowStock = false;
    std::optional<QString> expiryDate; // as sent

    static InventoryReportRecord fromJson(const QJsonObject &json);
    // The product's name, else its id; the warehouse's name, else its id.
    QString productText() const { return productName.value_or(productId); }
    QString warehouseText() const { return warehouseName.value_or(warehouseId); }
    bool operator==(const InventoryReportRecord &) const = default;
};

struct InventoryReportFilter {
    static constexpr int pageSize = 20;

    std::optional<bool> lowStockOnly; // true or none, never false
    int page = 1;
    int limit = pageSize;

    InventoryReportFilter withPage(int next) const { return {lowStockOnly, next, pageSize}; }
    // page, limit, then low_stock_only=true only when asked.
    QList<std::pair<QString, QString>> toQueryParams() const;
    bool operator==(const InventoryReportFilter &) const = default;
};

// A quantity as a whole number, rounded half away from zero: 2.5 reads "3".
QString reportWholeNumber(double value);
// A stock quantity as the service gives it, for files: "57.5", "58", up to three decimals,
// never "-0", so a file's quantity and value agree.
QString reportQuantityText(double value);

} // namespace zv
