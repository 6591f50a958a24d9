/*
 * Reads warehouses and their opening hours from JSON, writes them back, and holds the
 * warehouse_json helpers that the location model and the payloads also use. Warehouse::fromJson
 * goes field by field: required ones throw when missing, optional ones stay empty or take a
 * default, and list items are checked one at a time. The first bad value ends the read with a
 * JsonReadError, so a caller gets a complete record or none.
 */
#include "feature/warehouse/data/models/warehouse_model.h"

#include "core/network/list_answer.h"
#include "core/utils/json_read.h"

#include <cmath>
#include <limits>
#include <string>

namespace zv {

namespace warehouse_json {

// Works in two steps: strictString fetches the text, then fromWire maps it to the enum. No text
// gives an empty optional, while a text that fromWire does not know throws, so a caller's value_or
// default can't hide an unknown value.
template <class E> std::optional<E> optEnum(const QJsonObject &o, const char *key)
{
    const auto text = json::strictString(o, key);
    if (!text)
        return std::nullopt;
    const auto value = fromWire<E>(*text);
    if (!value)
        throw json::JsonReadError(std::string("field \"") + key + "\" has an unknown value");
    return value;
}

// The template body lives in this file, so other files can link only against the enums
// instantiated here. Using optEnum with a further enum type needs another line in this list.
template std::optional<WarehouseType> optEnum<WarehouseType>(const QJsonObject &, const char *);
template std::optional<WarehouseCapacityUnit> optEnum<WarehouseCapacityUnit>(const QJsonObject &, const char *);
template std::optional<Status> optEnum<Status>(const QJsonObject &, const char *);
template std::optional<LocationType> optEnum<LocationType>(const QJsonObject &, const char *);
template std::optional<TemperatureUnit> optEnum<TemperatureUnit>(const QJsonObject &, const char *);

// Drops the fraction toward zero: 12.9 gives 12 and -3.7 gives -3.
int truncatedCount(double value, const char *key)
{
    const double whole = std::trunc(value);
    // The range is tested on the truncated value, so 2147483647.5 still passes as 2147483647,
    // while 3000000000 throws. The isfinite test is needed for NaN, for which both comparisons are
    // false. Casting a double that does not fit in an int is undefined behaviour, so this must
    // come before the cast.
    if (!std::isfinite(whole) || whole > std::numeric_limits<int>::max() || whole < std::numeric_limits<int>::min())
        throw json::JsonReadError(std::string("field \"") + key + "\" is out of range");
    return static_cast<int>(whole);
}

// Turns an undefined value into null. Inserting an undefined value into a QJsonObject removes the
// key, so without this toJson would lose created_at and updated_at when they were absent.
QJsonValue untyped(const QJsonObject &o, const char *key)
{
    const QJsonValue value = o.value(QLatin1String(key));
    return value.isUndefined() ? QJsonValue(QJsonValue::Null) : value;
}

} // namespace warehouse_json

namespace {

using namespace warehouse_json;

// Treats an absent or null list as empty, so the loops in Warehouse::fromJson need no check of
// their own; any other kind that is not an array throws.
QJsonArray warehouseListAt(const QJsonObject &o, const char *key)
{
    const QJsonValue value = o.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isArray())
        throw json::JsonReadError(std::string("field \"") + key + "\" must be a list");
    return value.toArray();
}

} // namespace

// The three texts are required even for a closed day; is_closed alone may be missing and then
// stays unset, not false.
OperatingHours OperatingHours::fromJson(const QJsonObject &json)
{
    return OperatingHours{json::requireString(json, "day"), json::requireString(json, "open"),
                          json::requireString(json, "close"), json::strictBool(json, "is_closed")};
}

QJsonObject OperatingHours::toJson() const
{
    return QJsonObject{{QStringLiteral("day"), day},
                       {QStringLiteral("open"), open},
                       {QStringLiteral("close"), close},
                       {QStringLiteral("is_closed"), orNull(isClosed)}};
}

Warehouse Warehouse::fromJson(const QJsonObject &json)
{
    Warehouse w;
    w.id = json::requireString(json, "_id");
    w.name = json::requireString(json, "name");
    w.code = json::requireString(json, "code");
    w.storeId = json::requireString(json, "store_id");
    w.locationId = json::strictString(json, "location_id");
    w.type = optEnum<WarehouseType>(json, "type");
    w.capacity = json::strictDouble(json, "capacity");
    w.capacityUnit = optEnum<WarehouseCapacityUnit>(json, "capacity_unit");
    w.capacityUsed = json::strictDouble(json, "capacity_used");
    w.isDefault = json::strictBool(json, "is_default").value_or(false);
    w.status = optEnum<Status>(json, "status").value_or(Status::active);
    w.contactName = json::strictString(json, "contact_name");
    w.phone = json::strictString(json, "phone");
    // An item that is not a string is handled like an unknown text: both leave value empty and
    // throw.
    for (const QJsonValue &item : warehouseListAt(json, "special_handling")) {
        const auto value = item.isString() ? fromWire<SpecialHandlingType>(item.toString()) : std::nullopt;
        if (!value)
            throw json::JsonReadError("field \"special_handling\" holds an unknown value");
        w.specialHandling.append(*value);
    }
    for (const QJsonValue &item : warehouseListAt(json, "operating_hours")) {
        if (!item.isObject())
            throw json::JsonReadError("field \"operating_hours\" must hold objects");
        w.operatingHours.append(OperatingHours::fromJson(item.toObject()));
    }
    // The count is read as a double first and then narrowed, so 5.0 is accepted as 5; an absent
    // count becomes 0.
    w.totalSkuCount = truncatedCount(json::strictDouble(json, "total_sku_count").value_or(0), "total_sku_count");
    w.totalInventoryValue = json::strictDouble(json, "total_inventory_value").value_or(0.0);
    w.locationCount = truncatedCount(json::strictDouble(json, "location_count").value_or(0), "location_count");
    w.createdAt = untyped(json, "created_at");
    w.updatedAt = untyped(json, "updated_at");
    return w;
}

QList<Warehouse> Warehouse::fromJsonList(const QJsonArray &array)
{
    return readListRows(array, [](const QJsonObject &o) { return fromJson(o); }, "warehouse");
}

// The two lists are built beforehand and written as [] when empty, and unset optionals become
// null, so every key is present.
QJsonObject Warehouse::toJson() const
{
    QJsonArray handling;
    for (SpecialHandlingType h : specialHandling)
        handling.append(toWire(h));
    QJsonArray hours;
    for (const OperatingHours &h : operatingHours)
        hours.append(h.toJson());
    return QJsonObject{
        {QStringLiteral("_id"), id},
        {QStringLiteral("name"), name},
        {QStringLiteral("code"), code},
        {QStringLiteral("store_id"), storeId},
        {QStringLiteral("location_id"), orNull(locationId)},
        {QStringLiteral("type"), type ? QJsonValue(toWire(*type)) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("capacity"), orNull(capacity)},
        {QStringLiteral("capacity_unit"), capacityUnit ? QJsonValue(toWire(*capacityUnit)) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("capacity_used"), orNull(capacityUsed)},
        {QStringLiteral("is_default"), isDefault},
        {QStringLiteral("status"), toWire(status)},
        {QStringLiteral("contact_name"), orNull(contactName)},
        {QStringLiteral("phone"), orNull(phone)},
        {QStringLiteral("special_handling"), handling},
        {QStringLiteral("operating_hours"), hours},
        {QStringLiteral("total_sku_count"), totalSkuCount},
        {QStringLiteral("total_inventory_value"), totalInventoryValue},
        {QStringLiteral("location_count"), locationCount},
        {QStringLiteral("created_at"), createdAt},
        {QStringLiteral("updated_at"), updatedAt},
    };
}

} // namespace zv
