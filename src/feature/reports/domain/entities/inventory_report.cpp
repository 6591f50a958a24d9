/*
 * Turns one stock line of the inventory answer into a record, writes the inventory filter as query
 * parameters, and formats quantities as text. The two formatters share one path: the decimal
 * formatter hands whole and very large values to the whole-number one, so both write those alike.
 */
#include "feature/reports/domain/entities/inventory_report.h"

#include "core/utils/json_read.h"

#include <cmath>

namespace zv {

// Ids and figures fall back to empty text or 0 when absent, while names stay optional so that
// productText and warehouseText can fall back to the id.
InventoryReportRecord InventoryReportRecord::fromJson(const QJsonObject &json)
{
    InventoryReportRecord r;
    r.productId = json::strictString(json, "product_id").value_or(QString());
    r.productName = json::strictString(json, "product_name");
    r.hsCode = json::strictString(json, "hs_code");
    r.variantSku = json::strictString(json, "variant_sku");
    r.warehouseId = json::strictString(json, "warehouse_id").value_or(QString());
    r.warehouseName = json::strictString(json, "warehouse_name");
    r.quantity = json::strictDouble(json, "quantity").value_or(0);
    r.quantityReserved = json::strictDouble(json, "quantity_reserved").value_or(0);
    r.quantityIncoming = json::strictDouble(json, "quantity_incoming").value_or(0);
    r.quantityAvailable = json::strictDouble(json, "quantity_available").value_or(0);
    r.unitCost = json::strictDouble(json, "unit_cost").value_or(0);
    r.extendedValue = json::strictDouble(json, "extended_value").value_or(0);
    r.reorderLevel = json::strictDouble(json, "reorder_level").value_or(0);
    r.isLowStock = json::strictBool(json, "is_low_stock").value_or(false);
    r.expiryDate = json::strictString(json, "expiry_date");
    // Checked, not kept.
    for (const char *key : {"inventory_id", "product_slug", "variant_id", "store_id", "batch_number", "last_count_date"})
        json::strictString(json, key);
    return r;
}

QList<std::pair<QString, QString>> InventoryReportFilter::toQueryParams() const
{
    QList<std::pair<QString, QString>> query{{QStringLiteral("page"), QString::number(page)},
                                             {QStringLiteral("limit"), QString::number(limit)}};
    // None and false both leave the parameter out.
    if (lowStockOnly.value_or(false))
        query.append({QStringLiteral("low_stock_only"), QStringLiteral("true")});
    return query;
}

QString reportWholeNumber(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    const double whole = std::round(value);
    // From about 9.22e18 a double no longer fits qint64 and the cast would be undefined, so larger
    // values are printed directly.
    if (std::fabs(whole) >= 9e18)
        return QString::number(whole, 'f', 0);
    return QString::number(qint64(whole)); // never "-0"
}

QString reportQuantityText(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    const double thousandths = std::round(value * 1000.0);
    // Also catches a product that overflowed to infinity, before llround sees it.
    if (std::fabs(thousandths) >= 9e15)
        return reportWholeNumber(value);
    // -0.0004 rounds to zero thousandths and leaves here as "0".
    if (std::llround(thousandths) % 1000 == 0)
        return reportWholeNumber(thousandths / 1000.0);
    // 57.5 gives 57500 thousandths, then "57.500", then "57.5". Whole values have already
    // returned, so the trimming stops before the point.
    QString text = QString::number(thousandths / 1000.0, 'f', 3);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    return text;
}

} // namespace zv
