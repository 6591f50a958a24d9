/*
 * Builds the query items of the location list and the JSON bodies for creating and updating a
 * location. Both payloads go through one template, which writes unset fields as null;
 * locationBodyWithoutNulls() can then strip those from the body.
 */
#include "feature/location/data/models/payloads/location_payloads.h"

namespace zv {

namespace {

QJsonValue locationPayloadText(const std::optional<QString> &v)
{
    return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null);
}

QJsonValue locationPayloadNumber(const std::optional<double> &v)
{
    return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null);
}

// Works for either payload because their field names match. The status comes as its own argument:
// create holds a plain Status, which converts to a set optional, while update may leave it unset
// and then gets null.
template <class Payload> QJsonObject locationPayloadJson(const Payload &p, const std::optional<Status> &status)
{
    return QJsonObject{
        {QStringLiteral("name"), p.name},
        {QStringLiteral("address_line1"), p.addressLine1},
        {QStringLiteral("address_line2"), locationPayloadText(p.addressLine2)},
        {QStringLiteral("city"), p.city},
        {QStringLiteral("state"), p.state},
        {QStringLiteral("country"), p.country},
        {QStringLiteral("postal_code"), p.postalCode},
        {QStringLiteral("latitude"), locationPayloadNumber(p.latitude)},
        {QStringLiteral("longitude"), locationPayloadNumber(p.longitude)},
        {QStringLiteral("status"), status ? QJsonValue(toWire(*status)) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("contact_person"), locationPayloadText(p.contactPerson)},
        {QStringLiteral("contact_email"), locationPayloadText(p.contactEmail)},
        {QStringLiteral("contact_phone"), locationPayloadText(p.contactPhone)},
        {QStringLiteral("metadata"), p.metadata ? QJsonValue(*p.metadata) : QJsonValue(QJsonValue::Null)},
    };
}

} // namespace

QList<std::pair<QString, QString>> LocationQuery::toQueryItems() const
{
    QList<std::pair<QString, QString>> items{{QStringLiteral("page"), QString::number(page)},
                                             {QStringLiteral("limit"), QString::number(limit)}};
    if (status)
        items.append({QStringLiteral("status"), toWire(*status)});
    if (country)
        items.append({QStringLiteral("country"), *country});
    if (city)
        items.append({QStringLiteral("city"), *city});
    // Added as typed, even when blank; trimming serves only the test below.
    if (search)
        items.append({QStringLiteral("search"), *search});
    // A search for "market" without a country gives page, limit, search=market, country=Cambodia,
    // with the country after the search. A country that is set, even to an empty text, blocks this
    // default, so the key never appears twice.
    if (search && !search->trimmed().isEmpty() && !country)
        items.append({QStringLiteral("country"), QStringLiteral("Cambodia")});
    return items;
}

QJsonObject CreateLocationPayload::toJson() const
{
    return locationPayloadJson(*this, status);
}

QJsonObject UpdateLocationPayload::toJson() const
{
    return locationPayloadJson(*this, status);
}

QJsonObject locationBodyWithoutNulls(const QJsonObject &object)
{
    QJsonObject out;
    // Looks at the top level only, so nulls inside metadata stay.
    for (auto it = object.begin(); it != object.end(); ++it)
        if (!it.value().isNull() && !it.value().isUndefined())
            out.insert(it.key(), it.value());
    return out;
}

} // namespace zv
