/*
 * Reads one stock movement from JSON and works out its cost. Costs stay optional on reading,
 * because the cost calculation must tell a total that was not sent from a total of 0.
 */
#include "feature/reports/domain/entities/inventory_transaction_record.h"

#include "core/utils/json_read.h"

#include <cmath>

namespace zv {

InventoryTransactionRecord InventoryTransactionRecord::fromJson(const QJsonObject &json)
{
    InventoryTransactionRecord r;
    r.transactionId = json::strictString(json, "transaction_id").value_or(QString());
    r.date = json::strictString(json, "date").value_or(QString());
    r.productId = json::strictString(json, "product_id").value_or(QString());
    r.productName = json::strictString(json, "product_name");
    r.variantSku = json::strictString(json, "variant_sku");
    r.warehouseId = json::strictString(json, "warehouse_id").value_or(QString());
    r.warehouseName = json::strictString(json, "warehouse_name");
    r.transactionType = json::strictString(json, "transaction_type").value_or(QString());
    r.quantity = json::strictDouble(json, "quantity").value_or(0);
    r.unitCost = json::strictDouble(json, "unit_cost");
    r.totalCost = json::strictDouble(json, "total_cost");
    r.referenceId = json::strictString(json, "reference_id");
    // These fields are read only for their type check; the results are dropped.
    for (const char *key : {"variant_id", "remarks", "batch_number", "performed_by"})
        json::strictString(json, key);
    return r;
}

// A quantity of -3 at a unit cost of 2.5 gives 7.5. A total that was sent is returned unchanged, 0
// included.
double InventoryTransactionRecord::totalCostOf() const
{
    return totalCost ? *totalCost : unitCost.value_or(0.0) * std::fabs(quantity);
}

} // namespace zv
