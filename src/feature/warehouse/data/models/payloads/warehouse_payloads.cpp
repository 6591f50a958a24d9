/*
 * Builds the JSON bodies and query parameters that the warehouse requests send. The small helpers
 * turn an unset optional into JSON null, so each toJson yields a fixed set of keys. withoutNulls
 * then strips those nulls before sending, which makes an unset field an absent key. An empty text
 * or empty list is a value, not a null, and therefore stays in the body.
 * UpdateLocationPayload::body is the one place that puts a null back on purpose.
 */
#include "feature/warehouse/data/models/payloads/warehouse_payloads.h"

#include <QJsonArray>

namespace zv {

namespace {

// Serves the optional enums through their toWire overloads; unset gives null.
template <class E> QJsonValue payloadWire(const std::optional<E> &value)
{
    return value ? QJsonValue(toWire(*value)) : QJsonValue(QJsonValue::Null);
}

// A set but empty text becomes "" and survives withoutNulls, so it is sent, unlike an unset one.
QJsonValue payloadText(const std::optional<QString> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

// Unset and empty differ here: unset gives null, which is later dropped, while an empty list gives
// [], which is sent.
QJsonValue payloadHandling(const std::optional<QList<SpecialHandlingType>> &value)
{
    if (!value)
        return QJsonValue(QJsonValue::Null);
    QJsonArray out;
    for (SpecialHandlingType h : *value)
        out.append(toWire(h));
    return out;
}

// Keeps the same difference between unset and empty as payloadHandling. Each entry is written by
// OperatingHours::toJson, so an unset isClosed leaves a null inside the array.
QJsonValue payloadHours(const std::optional<QList<OperatingHours>> &value)
{
    if (!value)
        return QJsonValue(QJsonValue::Null);
    QJsonArray out;
    for (const OperatingHours &h : *value)
        out.append(h.toJson());
    return out;
}

QJsonValue payloadZone(const std::optional<TemperatureZonePayload> &value)
{
    return value ? QJsonValue(value->toJson()) : QJsonValue(QJsonValue::Null);
}

QJsonValue payloadRestrictions(const std::optional<QStringList> &value)
{
    return value ? QJsonValue(QJsonArray::fromStringList(*value)) : QJsonValue(QJsonValue::Null);
}

} // namespace

QJsonObject TemperatureZonePayload::toJson() const
{
    return QJsonObject{{QStringLiteral("min"), min}, {QStringLiteral("max"), max}, {QStringLiteral("unit"), toWire(unit)}};
}

// Name, location_id and type are plain members and so are present in every body; the remaining
// keys may be null until withoutNulls removes them.
QJsonObject CreateWarehousePayload::toJson() const
{
    return QJsonObject{
        {QStringLiteral("name"), name},
        {QStringLiteral("location_id"), locationId},
        {QStringLiteral("code"), payloadText(code)},
        {QStringLiteral("type"), toWire(type)},
        {QStringLiteral("capacity"), warehouse_json::orNull(capacity)},
        {QStringLiteral("capacity_unit"), payloadWire(capacityUnit)},
        {QStringLiteral("is_default"), warehouse_json::orNull(isDefault)},
        {QStringLiteral("status"), payloadWire(status)},
        {QStringLiteral("contact_name"), payloadText(contactName)},
        {QStringLiteral("phone"), payloadText(phone)},
        {QStringLiteral("special_handling"), payloadHandling(specialHandling)},
        {QStringLiteral("operating_hours"), payloadHours(operatingHours)},
    };
}

// Every field is optional here, so after withoutNulls the body holds just the fields the caller
// set. Unlike the create payload it has no code.
QJsonObject UpdateWarehousePayload::toJson() const
{
    return QJsonObject{
        {QStringLiteral("name"), payloadText(name)},
        {QStringLiteral("location_id"), payloadText(locationId)},
        {QStringLiteral("type"), payloadWire(type)},
        {QStringLiteral("capacity"), warehouse_json::orNull(capacity)},
        {QStringLiteral("capacity_unit"), payloadWire(capacityUnit)},
        {QStringLiteral("is_default"), warehouse_json::orNull(isDefault)},
        {QStringLiteral("status"), payloadWire(status)},
        {QStringLiteral("contact_name"), payloadText(contactName)},
        {QStringLiteral("phone"), payloadText(phone)},
        {QStringLiteral("special_handling"), payloadHandling(specialHandling)},
        {QStringLiteral("operating_hours"), payloadHours(operatingHours)},
    };
}

namespace warehouse {

// The capacity unit is free text for a location, hence payloadText, where the warehouse payloads
// write an enum through payloadWire.
QJsonObject CreateLocationPayload::toJson() const
{
    return QJsonObject{
        {QStringLiteral("name"), name},
        {QStringLiteral("code"), code},
        {QStringLiteral("bin_location"), payloadText(binLocation)},
        {QStringLiteral("type"), payloadWire(type)},
        {QStringLiteral("parent_id"), payloadText(parentId)},
        {QStringLiteral("capacity"), warehouse_json::orNull(capacity)},
        {QStringLiteral("capacity_unit"), payloadText(capacityUnit)},
        {QStringLiteral("product_type_restrictions"), payloadRestrictions(productTypeRestrictions)},
        {QStringLiteral("temperature_zone"), payloadZone(temperatureZone)},
    };
}

QJsonObject UpdateLocationPayload::toJson() const
{
    return QJsonObject{
        {QStringLiteral("name"), payloadText(name)},
        {QStringLiteral("code"), payloadText(code)},
        {QStringLiteral("bin_location"), payloadText(binLocation)},
        {QStringLiteral("type"), payloadWire(type)},
        {QStringLiteral("parent_id"), payloadText(parentId)},
        {QStringLiteral("capacity"), warehouse_json::orNull(capacity)},
        {QStringLiteral("capacity_unit"), payloadText(capacityUnit)},
        {QStringLiteral("product_type_restrictions"), payloadRestrictions(productTypeRestrictions)},
        {QStringLiteral("temperature_zone"), payloadZone(temperatureZone)},
        {QStringLiteral("status"), payloadWire(status)},
    };
}

// The null has to go in after withoutNulls has run, or it would be stripped with the others. With
// name "A1", removeTemperatureZone true and no zone, the result is {"name": "A1",
// "temperature_zone": null}.
QJsonObject UpdateLocationPayload::body() const
{
    QJsonObject out = withoutNulls(toJson());
    // A zone that is set wins over the flag, so the new range is sent and not a null.
    if (removeTemperatureZone && !temperatureZone)
        out.insert(QStringLiteral("temperature_zone"), QJsonValue(QJsonValue::Null));
    return out;
}

} // namespace warehouse

QJsonObject WarehouseListQuery::toJson() const
{
    return QJsonObject{
        {QStringLiteral("page"), page},
        {QStringLiteral("limit"), limit},
        {QStringLiteral("store_id"), payloadText(storeId)},
        {QStringLiteral("search"), payloadText(search)},
        {QStringLiteral("type"), payloadWire(type)},
        {QStringLiteral("status"), payloadWire(status)},
    };
}

// Uses a list of pairs because a QJsonObject keeps its keys sorted and would lose this order. Page
// and limit are written even at their defaults: a default query gives page=1 and limit=20 alone.
QList<std::pair<QString, QString>> WarehouseListQuery::toQueryItems() const
{
    QList<std::pair<QString, QString>> items{{QStringLiteral("page"), QString::number(page)},
                                            {QStringLiteral("limit"), QString::number(limit)}};
    // Tests whether a value is set, not whether it is empty: an empty search text still adds a
    // search item.
    if (storeId)
        items.append({QStringLiteral("store_id"), *storeId});
    if (search)
        items.append({QStringLiteral("search"), *search});
    if (type)
        items.append({QStringLiteral("type"), toWire(*type)});
    if (status)
        items.append({QStringLiteral("status"), toWire(*status)});
    return items;
}

// Builds a new object and leaves the argument as it is. Nulls inside nested objects or arrays
// stay, such as is_closed within operating_hours.
QJsonObject withoutNulls(const QJsonObject &object)
{
    QJsonObject out;
    for (auto it = object.begin(); it != object.end(); ++it)
        if (!it.value().isNull() && !it.value().isUndefined())
            out.insert(it.key(), it.value());
    return out;
}

} // namespace zv
