/*
 * Turns stock rows from JSON into a model and on into the domain entity, writes the model back,
 * and defines the count, text and time readers that the movement model uses too. Both parsers
 * share one core reader and differ in where display names and variant options come from: flat
 * keys, or embedded objects with the flat keys as fallback. A failed read leaves by exception, so
 * no half-filled model gets out. The last function goes back to the raw row for two values that
 * the entity holds and the model does not.
 */
#include "feature/inventory/data/models/inventory_models.h"

#include "core/utils/json_read.h"

#include <QJsonValue>

#include <cmath>
#include <limits>

namespace zv {

namespace inventory_json {

namespace {
// Drops the fraction toward zero, so 7.9 gives 7 and -7.9 gives -7. The key serves only the error
// message.
int inventoryTruncated(double value, const char *key)
{
    const double whole = std::trunc(value);
    // This must come before the cast, because converting a double outside the int range is
    // undefined behaviour. The truncated value is what gets tested, so 2147483647.5 passes as
    // 2147483647 while 2147483648 throws. NaN needs the isfinite test, as both comparisons are
    // false for it.
    if (!std::isfinite(whole) || whole > std::numeric_limits<int>::max() || whole < std::numeric_limits<int>::min())
        throw json::JsonReadError(std::string("field \"") + key + "\" is out of range");
    return static_cast<int>(whole);
}
} // namespace

// Reads a double rather than an int, so a fractional count is cut instead of refused.
int requireCount(const QJsonObject &o, const char *key)
{
    return inventoryTruncated(json::requireDouble(o, key), key);
}

std::optional<int> optCount(const QJsonObject &o, const char *key)
{
    const auto value = json::strictDouble(o, key);
    // No value stays apart from zero: a 0 in the JSON comes back as a set optional holding 0.
    if (!value)
        return std::nullopt;
    return inventoryTruncated(*value, key);
}

std::optional<QDateTime> optIsoTime(const QJsonObject &o, const char *key)
{
    const auto text = json::strictString(o, key);
    if (!text)
        return std::nullopt;
    // As it stands: "Z" or an offset gives that zone, no suffix a local time.
    QDateTime time = QDateTime::fromString(*text, Qt::ISODateWithMs);
    // Once a text is there it has to parse; a bad time throws instead of passing for an absent
    // one.
    if (!time.isValid())
        throw json::JsonReadError(std::string("field \"") + key + "\" is not an ISO 8601 time");
    return time;
}

std::optional<QString> optText(const QJsonObject &o, const char *key)
{
    return json::strictString(o, key);
}

// Counterpart of optIsoTime. Milliseconds are written even when zero, so "2024-05-01T10:00:00Z"
// goes back out as "2024-05-01T10:00:00.000Z".
QJsonValue isoTimeValue(const std::optional<QDateTime> &time)
{
    if (!time)
        return QJsonValue(QJsonValue::Null);
    return time->toString(Qt::ISODateWithMs);
}

} // namespace inventory_json

namespace {

using namespace inventory_json;

// Every field that is not one of the "x_" ones.
InventoryItemModel inventoryCoreFields(const QJsonObject &json)
{
    InventoryItemModel m;
    m.id = json::requireString(json, "_id");
    m.storeId = json::requireString(json, "store_id");
    m.productId = json::requireString(json, "product_id");
    m.warehouseId = json::requireString(json, "warehouse_id");
    m.quantity = requireCount(json, "quantity");
    // A missing level becomes 0 and is later written as 0, while the two quantities below keep
    // "not given" apart from zero.
    m.reorderLevel = optCount(json, "reorder_level").value_or(0);
    m.quantityReserved = optCount(json, "quantity_reserved");
    m.quantityIncoming = optCount(json, "quantity_incoming");
    m.lastCountDate = optIsoTime(json, "last_count_date");
    m.variantId = optText(json, "variant_id");
    m.variantSku = optText(json, "variant_sku");
    m.batchNumber = optText(json, "batch_number");
    m.serialNumber = optText(json, "serial_number");
    m.expiryDate = optIsoTime(json, "expiry_date");
    m.binLocation = optText(json, "bin_location");
    m.createdAt = optIsoTime(json, "created_at");
    m.updatedAt = optIsoTime(json, "updated_at");
    return m;
}

// Strict reader for the flat options. Absent or null gives no map, an empty object gives a set but
// empty map, and another kind of value throws.
std::optional<QMap<QString, QString>> inventoryFlatOptions(const QJsonObject &json)
{
    const QJsonValue value = json.value(QLatin1String("x_variant_options"));
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isObject())
        throw json::JsonReadError("field \"x_variant_options\" must be an object");
    QMap<QString, QString> options;
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        // One value that is not a text rejects the whole map and with it the row: {"size": 42}
        // throws here, whereas the embedded form turns the 42 into text.
        if (!it.value().isString())
            throw json::JsonReadError("field \"x_variant_options\" must hold texts");
        options.insert(it.key(), it.value().toString());
    }
    return options;
}

// Any option value as text, as the embedded variant's "options" are turned into texts.
QString inventoryOptionText(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return json::numberText(value.toDouble());
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    // Null turns into the word "null", so its key stays in the map.
    if (value.isNull() || value.isUndefined())
        return QStringLiteral("null");
    // Only arrays and objects get this far. If valueText has no text for one, the option is kept
    // with an empty text.
    return json::valueText(value).value_or(QString());
}

// Absent, null or of another kind all give no value and no error, which callers take as the sign
// to use their fallback.
std::optional<QJsonObject> inventoryEmbedded(const QJsonObject &json, const char *key)
{
    const QJsonValue value = json.value(QLatin1String(key));
    if (value.isObject())
        return value.toObject();
    return std::nullopt;
}

// Lenient on purpose of the fallback in inventoryItemFromApiJson: a code that is missing, not a
// text or blank counts as none. " 6109.10 " gives "6109.10" and "   " gives no value.
std::optional<QString> inventoryTrimmedCode(const std::optional<QJsonObject> &object)
{
    if (!object)
        return std::nullopt;
    const QJsonValue value = object->value(QLatin1String("hs_code"));
    if (!value.isString())
        return std::nullopt;
    const QString code = value.toString().trimmed();
    if (code.isEmpty())
        return std::nullopt;
    return code;
}

} // namespace

InventoryItemModel InventoryItemModel::fromJson(const QJsonObject &json)
{
    InventoryItemModel m = inventoryCoreFields(json);
    m.productName = optText(json, "x_product_name");
    m.productThumbnailUrl = optText(json, "x_product_thumbnail_url");
    m.warehouseName = optText(json, "x_warehouse_name");
    m.variantOptions = inventoryFlatOptions(json);
    return m;
}

InventoryItemModel InventoryItemModel::fromApiJson(const QJsonObject &json)
{
    const auto product = inventoryEmbedded(json, "product");
    const auto warehouse = inventoryEmbedded(json, "warehouse");
    const auto variant = inventoryEmbedded(json, "product_variant");
    InventoryItemModel m = inventoryCoreFields(json);
    // The object's presence decides, not its fields: an embedded product without a name leaves
    // productName empty even if "x_product_name" is set.
    if (product) {
        m.productName = optText(*product, "name");
        m.productThumbnailUrl = optText(*product, "thumbnail_url");
    } else {
        m.productName = optText(json, "x_product_name");
        m.productThumbnailUrl = optText(json, "x_product_thumbnail_url");
    }
    m.warehouseName = warehouse ? optText(*warehouse, "name") : optText(json, "x_warehouse_name");
    // Without a variant this is a null value, which fails the isObject test below just as a
    // variant without options does; both cases then read the flat key.
    const QJsonValue options = variant ? variant->value(QLatin1String("options")) : QJsonValue();
    if (options.isObject()) {
        QMap<QString, QString> texts;
        const QJsonObject object = options.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            texts.insert(it.key(), inventoryOptionText(it.value()));
        m.variantOptions = texts;
    } else {
        m.variantOptions = inventoryFlatOptions(json);
    }
    return m;
}

// The four display fields are left out, so reading the result with fromJson gives them back empty.
json::OrderedObject InventoryItemModel::toJson() const
{
    const auto text = [](const std::optional<QString> &v) { return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null); };
    const auto count = [](const std::optional<int> &v) { return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null); };
    json::OrderedObject out;
    out.insert(QStringLiteral("_id"), id);
    out.insert(QStringLiteral("store_id"), storeId);
    out.insert(QStringLiteral("product_id"), productId);
    out.insert(QStringLiteral("warehouse_id"), warehouseId);
    out.insert(QStringLiteral("quantity"), quantity);
    out.insert(QStringLiteral("reorder_level"), reorderLevel);
    out.insert(QStringLiteral("quantity_reserved"), count(quantityReserved));
    out.insert(QStringLiteral("quantity_incoming"), count(quantityIncoming));
    out.insert(QStringLiteral("last_count_date"), isoTimeValue(lastCountDate));
    out.insert(QStringLiteral("variant_id"), text(variantId));
    out.insert(QStringLiteral("variant_sku"), text(variantSku));
    out.insert(QStringLiteral("batch_number"), text(batchNumber));
    out.insert(QStringLiteral("serial_number"), text(serialNumber));
    out.insert(QStringLiteral("expiry_date"), isoTimeValue(expiryDate));
    out.insert(QStringLiteral("bin_location"), text(binLocation));
    out.insert(QStringLiteral("created_at"), isoTimeValue(createdAt));
    out.insert(QStringLiteral("updated_at"), isoTimeValue(updatedAt));
    return out;
}

// Copies field by field. A field added to the model must be added here too, or the entity silently
// keeps its default.
InventoryItem InventoryItemModel::toEntity() const
{
    InventoryItem item;
    item.id = id;
    item.storeId = storeId;
    item.productId = productId;
    item.warehouseId = warehouseId;
    item.quantity = quantity;
    item.reorderLevel = reorderLevel;
    item.quantityReserved = quantityReserved;
    item.quantityIncoming = quantityIncoming;
    item.lastCountDate = lastCountDate;
    item.variantId = variantId;
    item.variantSku = variantSku;
    item.batchNumber = batchNumber;
    item.serialNumber = serialNumber;
    item.expiryDate = expiryDate;
    item.binLocation = binLocation;
    item.createdAt = createdAt;
    item.updatedAt = updatedAt;
    item.productName = productName;
    item.productThumbnailUrl = productThumbnailUrl;
    item.warehouseName = warehouseName;
    item.variantOptions = variantOptions;
    return item;
}

InventoryItem inventoryItemFromApiJson(const QJsonObject &json)
{
    InventoryItem item = InventoryItemModel::fromApiJson(json).toEntity();
    const auto product = inventoryEmbedded(json, "product");
    const auto variant = inventoryEmbedded(json, "product_variant");
    // The variant's code wins. A blank one counts as missing, so a variant with "  " and a product
    // with "6109" give "6109".
    item.hsCode = inventoryTrimmedCode(variant);
    if (!item.hsCode)
        item.hsCode = inventoryTrimmedCode(product);
    // With no embedded product there is nothing to read a status from, and the field stays as
    // toEntity left it.
    if (product) {
        const QJsonValue status = product->value(QLatin1String("status"));
        item.productStatus = json::valueText(status);
    }
    return item;
}

} // namespace zv
