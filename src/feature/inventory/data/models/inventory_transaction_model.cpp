/*
 * Reads stock movements from JSON in a flat form and in a listing form whose related records may
 * be embedded, writes them back, and hands them on as entities. One helper fills the plain fields
 * for both forms. The parsers then settle each relation by itself, taking its id and names from
 * the embedded object or from the plain id and the flat keys. Counts, texts and times go through
 * the stock row's readers, so both kinds of row follow the same rules.
 */
#include "feature/inventory/data/models/inventory_transaction_model.h"

#include "core/utils/json_read.h"
#include "feature/inventory/data/models/inventory_models.h"

#include <QJsonValue>

namespace zv {

namespace {

using namespace inventory_json;

// Every field but the ids that may be embedded and the "x_" ones.
void movementPlainFields(InventoryTransactionModel &m, const QJsonObject &json)
{
    m.id = json::requireString(json, "_id");
    m.transactionType = json::requireString(json, "transaction_type");
    m.quantity = requireCount(json, "quantity");
    m.referenceId = optText(json, "reference_id");
    m.remarks = optText(json, "remarks");
    m.variantSku = optText(json, "variant_sku");
    m.batchNumber = optText(json, "batch_number");
    m.serialNumber = optText(json, "serial_number");
    m.expiryDate = optIsoTime(json, "expiry_date");
    // Kept as a double, not cut like a count: a cost of 12.75 stays 12.75, while a quantity of
    // 12.75 becomes 12.
    m.unitCost = json::strictDouble(json, "unit_cost");
    m.createdAt = optIsoTime(json, "created_at");
    m.updatedAt = optIsoTime(json, "updated_at");
}

// An embedded record's id: "_id", else "id".
QString movementEmbeddedId(const QJsonObject &object, const char *key)
{
    // The chosen id is wrapped under the row's own key, so that requireString checks it as, say,
    // "product_id" and not as the inner "_id".
    QJsonObject wrapped;
    const QJsonValue id = object.value(QLatin1String("_id"));
    // Only an absent or null "_id" gives way to "id". An "_id" of the wrong kind, such as the
    // number 5, is kept and refused by requireString.
    const bool hasUnderscore = !id.isUndefined() && !id.isNull();
    // If "id" is absent as well, the inserted value is undefined. QJsonObject then holds no such
    // key, and the required read fails as for a missing field.
    wrapped.insert(QLatin1String(key), hasUnderscore ? id : object.value(QLatin1String("id")));
    return json::requireString(wrapped, key);
}

// A plain id is not an error here: it gives no value, and the caller reads the same key again as a
// text.
std::optional<QJsonObject> movementObjectAt(const QJsonObject &json, const char *key)
{
    const QJsonValue value = json.value(QLatin1String(key));
    if (value.isObject())
        return value.toObject();
    return std::nullopt;
}

} // namespace

// The flat form needs plain ids, so an embedded object under "product_id" fails. The image URL has
// a flat key here, which the listing form does not read.
InventoryTransactionModel InventoryTransactionModel::fromJson(const QJsonObject &json)
{
    InventoryTransactionModel m;
    movementPlainFields(m, json);
    m.productId = json::requireString(json, "product_id");
    m.warehouseId = json::requireString(json, "warehouse_id");
    m.variantId = optText(json, "variant_id");
    m.productName = optText(json, "x_product_name");
    m.productSku = optText(json, "x_product_sku");
    m.productImageUrl = optText(json, "x_product_image_url");
    m.warehouseName = optText(json, "x_warehouse_name");
    m.warehouseCode = optText(json, "x_warehouse_code");
    m.performedByName = optText(json, "x_performed_by_name");
    return m;
}

InventoryTransactionModel InventoryTransactionModel::fromApiJson(const QJsonObject &json)
{
    // Unlike the stock row, a movement has one key for both shapes: "product_id" holds either the
    // id or the whole record.
    const auto product = movementObjectAt(json, "product_id");
    const auto warehouse = movementObjectAt(json, "warehouse_id");
    const auto variant = movementObjectAt(json, "variant_id");
    const auto performer = movementObjectAt(json, "performed_by");
    InventoryTransactionModel m;
    movementPlainFields(m, json);
    // For {"_id": "p1", "name": "Tea"} the id is "p1" and the name "Tea"; for a bare "p1" the id
    // is the same and the name comes from "x_product_name".
    m.productId = product ? movementEmbeddedId(*product, "product_id") : json::requireString(json, "product_id");
    m.warehouseId =
        warehouse ? movementEmbeddedId(*warehouse, "warehouse_id") : json::requireString(json, "warehouse_id");
    // The variant is optional, so an embedded one without "_id" leaves the id empty, where a
    // product or warehouse without an id throws.
    m.variantId = variant ? optText(*variant, "_id") : optText(json, "variant_id");
    if (product) {
        m.productName = optText(*product, "name");
        m.productSku = optText(*product, "sku");
        m.productImageUrl = optText(*product, "thumbnail_url");
    } else {
        m.productName = optText(json, "x_product_name");
        m.productSku = optText(json, "x_product_sku");
        // Always replaced: a plain product id leaves no image.
        m.productImageUrl = std::nullopt;
    }
    // Name and code come from the same source; a field missing in the embedded warehouse is not
    // filled from the flat keys.
    if (warehouse) {
        m.warehouseName = optText(*warehouse, "name");
        m.warehouseCode = optText(*warehouse, "code");
    } else {
        m.warehouseName = optText(json, "x_warehouse_name");
        m.warehouseCode = optText(json, "x_warehouse_code");
    }
    // Of the performer only the name is kept; the model has no field for the id.
    m.performedByName = performer ? optText(*performer, "name") : optText(json, "x_performed_by_name");
    return m;
}

// Relations go out as plain ids, even if they were read from embedded records, and unset optionals
// go out as null.
json::OrderedObject InventoryTransactionModel::toJson() const
{
    const auto text = [](const std::optional<QString> &v) { return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null); };
    json::OrderedObject out;
    out.insert(QStringLiteral("_id"), id);
    out.insert(QStringLiteral("product_id"), productId);
    out.insert(QStringLiteral("warehouse_id"), warehouseId);
    out.insert(QStringLiteral("transaction_type"), transactionType);
    out.insert(QStringLiteral("quantity"), quantity);
    out.insert(QStringLiteral("reference_id"), text(referenceId));
    out.insert(QStringLiteral("remarks"), text(remarks));
    out.insert(QStringLiteral("variant_sku"), text(variantSku));
    out.insert(QStringLiteral("variant_id"), text(variantId));
    out.insert(QStringLiteral("batch_number"), text(batchNumber));
    out.insert(QStringLiteral("serial_number"), text(serialNumber));
    out.insert(QStringLiteral("expiry_date"), isoTimeValue(expiryDate));
    out.insert(QStringLiteral("unit_cost"), unitCost ? QJsonValue(*unitCost) : QJsonValue(QJsonValue::Null));
    out.insert(QStringLiteral("created_at"), isoTimeValue(createdAt));
    out.insert(QStringLiteral("updated_at"), isoTimeValue(updatedAt));
    return out;
}

InventoryTransaction InventoryTransactionModel::toEntity() const
{
    // The values are matched by position, so the order must follow the entity's members. Many
    // neighbours share a type, and swapping two of them would still compile. updatedAt is not
    // handed over.
    return InventoryTransaction{id,          productId,    warehouseId,   transactionType, quantity,
                                referenceId, remarks,      variantSku,    variantId,       batchNumber,
                                serialNumber, expiryDate,  unitCost,      createdAt,       productName,
                                productSku,  productImageUrl, warehouseName, warehouseCode, performedByName};
}

} // namespace zv
