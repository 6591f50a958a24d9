/*
 * Turns a location's JSON object into a LocationModel and back. fromJson() reads field by field,
 * so the first value it refuses ends the reading and no half-filled record is returned. toJson()
 * writes the same keys again, using the small helpers at the top to put null for unset optionals.
 */
#include "feature/location/data/models/location_model.h"

#include "core/network/list_answer.h"
#include "core/utils/json_read.h"

namespace zv {

namespace {

QJsonValue locationOptText(const std::optional<QString> &v)
{
    return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null);
}

QJsonValue locationOptNumber(const std::optional<double> &v)
{
    return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null);
}

// An absent key gives an undefined value, and QJsonObject drops a key that is set to one. Turning
// it into null keeps created_at and updated_at in the output of toJson().
QJsonValue locationAsReceived(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isUndefined() ? QJsonValue(QJsonValue::Null) : v;
}

} // namespace

LocationModel LocationModel::fromJson(const QJsonObject &json)
{
    LocationModel l;
    l.id = json::requireString(json, "_id");
    l.name = json::requireString(json, "name");
    l.addressLine1 = json::requireString(json, "address_line1");
    l.addressLine2 = json::strictString(json, "address_line2");
    l.city = json::requireString(json, "city");
    l.state = json::requireString(json, "state");
    l.country = json::requireString(json, "country");
    l.postalCode = json::requireString(json, "postal_code");
    l.latitude = json::strictDouble(json, "latitude");
    l.longitude = json::strictDouble(json, "longitude");
    // Without a status the member default, active, stays; a text that fromWire() does not know is
    // refused rather than replaced by that default.
    if (const auto status = json::strictString(json, "status")) {
        const auto value = fromWire<Status>(*status);
        if (!value)
            throw json::JsonReadError("field \"status\" has an unknown value");
        l.status = *value;
    }
    l.contactPerson = json::strictString(json, "contact_person");
    l.contactEmail = json::strictString(json, "contact_email");
    l.contactPhone = json::strictString(json, "contact_phone");
    // Absent and null both leave metadata unset, so toJson() writes null for either; an empty
    // object is kept as an object.
    const QJsonValue metadata = json.value(QLatin1String("metadata"));
    if (!metadata.isUndefined() && !metadata.isNull()) {
        if (!metadata.isObject())
            throw json::JsonReadError("field \"metadata\" must be an object");
        l.metadata = metadata.toObject();
    }
    // Kept as raw JSON with no check of its type, so a text or a number comes out of toJson()
    // unchanged.
    l.createdAt = locationAsReceived(json, "created_at");
    l.updatedAt = locationAsReceived(json, "updated_at");
    return l;
}

// Rows are read through fromJson(), so its rules for required keys and status hold here too.
QList<LocationModel> LocationModel::fromJsonList(const QJsonArray &array)
{
    return readListRows(array, [](const QJsonObject &o) { return fromJson(o); }, "location");
}

QJsonObject LocationModel::toJson() const
{
    return QJsonObject{
        {QStringLiteral("_id"), id},
        {QStringLiteral("name"), name},
        {QStringLiteral("address_line1"), addressLine1},
        {QStringLiteral("address_line2"), locationOptText(addressLine2)},
        {QStringLiteral("city"), city},
        {QStringLiteral("state"), state},
        {QStringLiteral("country"), country},
        {QStringLiteral("postal_code"), postalCode},
        {QStringLiteral("latitude"), locationOptNumber(latitude)},
        {QStringLiteral("longitude"), locationOptNumber(longitude)},
        {QStringLiteral("status"), toWire(status)},
        {QStringLiteral("contact_person"), locationOptText(contactPerson)},
        {QStringLiteral("contact_email"), locationOptText(contactEmail)},
        {QStringLiteral("contact_phone"), locationOptText(contactPhone)},
        {QStringLiteral("metadata"), metadata ? QJsonValue(*metadata) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("created_at"), createdAt},
        {QStringLiteral("updated_at"), updatedAt},
    };
}

} // namespace zv
