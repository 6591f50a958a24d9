/*
 * Converts warehouse locations and their temperature zones between JSON and typed structs. Reading
 * is strict: a field of the wrong kind throws and no partly filled record is returned. Absent
 * optional fields become empty optionals, an empty list or a default. Writing puts out every key,
 * so absent values come back as null, [] or the default and the output may hold more keys than the
 * input did.
 */
#include "feature/warehouse/data/models/warehouse_location_model.h"

#include "core/network/list_answer.h"
#include "core/utils/json_read.h"
#include "feature/warehouse/data/models/warehouse_model.h"

namespace zv {

using namespace warehouse_json;

TemperatureZone TemperatureZone::fromJson(const QJsonObject &json)
{
    TemperatureZone zone;
    zone.min = json::requireDouble(json, "min");
    zone.max = json::requireDouble(json, "max");
    // optEnum already throws on an unknown text, so the check below is for a unit that is absent.
    // The struct's celsius default never stands in for a missing unit.
    const auto unit = optEnum<TemperatureUnit>(json, "unit");
    if (!unit)
        throw json::JsonReadError("field \"unit\" is required");
    zone.unit = *unit;
    return zone;
}

QJsonObject TemperatureZone::toJson() const
{
    return QJsonObject{{QStringLiteral("min"), min}, {QStringLiteral("max"), max}, {QStringLiteral("unit"), toWire(unit)}};
}

WarehouseLocation WarehouseLocation::fromJson(const QJsonObject &json)
{
    WarehouseLocation l;
    l.id = json::requireString(json, "_id");
    l.warehouseId = json::requireString(json, "warehouse_id");
    l.name = json::requireString(json, "name");
    l.code = json::requireString(json, "code");
    l.type = optEnum<LocationType>(json, "type");
    l.parentId = json::strictString(json, "parent_id");
    l.capacity = json::strictDouble(json, "capacity");
    l.capacityUnit = json::strictString(json, "capacity_unit");
    l.capacityUsed = json::strictDouble(json, "capacity_used");
    // Absent, null and [] all end as an empty list, and toJson writes [] for each of them.
    const QJsonValue restrictions = json.value(QLatin1String("product_type_restrictions"));
    if (!restrictions.isUndefined() && !restrictions.isNull()) {
        if (!restrictions.isArray())
            throw json::JsonReadError("field \"product_type_restrictions\" must be a list");
        for (const QJsonValue &item : restrictions.toArray()) {
            // One item that is not a string rejects the whole location; items are not skipped.
            if (!item.isString())
                throw json::JsonReadError("field \"product_type_restrictions\" must hold texts");
            l.productTypeRestrictions.append(item.toString());
        }
    }
    // The zone is optional, but once an object is there TemperatureZone::fromJson demands all
    // three of its fields, so {"min": 2, "max": 8} throws for the missing unit.
    const QJsonValue zone = json.value(QLatin1String("temperature_zone"));
    if (!zone.isUndefined() && !zone.isNull()) {
        if (!zone.isObject())
            throw json::JsonReadError("field \"temperature_zone\" must be an object");
        l.temperatureZone = TemperatureZone::fromJson(zone.toObject());
    }
    l.binLocation = json::strictString(json, "bin_location");
    // The default covers an absent status alone; an unknown one has already thrown in optEnum.
    l.status = optEnum<Status>(json, "status").value_or(Status::active);
    l.createdAt = untyped(json, "created_at");
    l.updatedAt = untyped(json, "updated_at");
    return l;
}

// Hands each row to fromJson, with the last argument naming the kind of row.
QList<WarehouseLocation> WarehouseLocation::fromJsonList(const QJsonArray &array)
{
    return readListRows(array, [](const QJsonObject &o) { return fromJson(o); }, "warehouse location");
}

QJsonObject WarehouseLocation::toJson() const
{
    return QJsonObject{
        {QStringLiteral("_id"), id},
        {QStringLiteral("warehouse_id"), warehouseId},
        {QStringLiteral("name"), name},
        {QStringLiteral("code"), code},
        {QStringLiteral("type"), type ? QJsonValue(toWire(*type)) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("parent_id"), orNull(parentId)},
        {QStringLiteral("capacity"), orNull(capacity)},
        {QStringLiteral("capacity_unit"), orNull(capacityUnit)},
        {QStringLiteral("capacity_used"), orNull(capacityUsed)},
        {QStringLiteral("product_type_restrictions"), QJsonArray::fromStringList(productTypeRestrictions)},
        {QStringLiteral("temperature_zone"), temperatureZone ? QJsonValue(temperatureZone->toJson()) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("bin_location"), orNull(binLocation)},
        {QStringLiteral("status"), toWire(status)},
        {QStringLiteral("created_at"), createdAt},
        {QStringLiteral("updated_at"), updatedAt},
    };
}

} // namespace zv
