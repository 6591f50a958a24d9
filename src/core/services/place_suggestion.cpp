#include "core/services/place_suggestion.h"

#include <QStringList>

namespace zv {

namespace {

double coordinate(const QJsonValue &v)
{
    if (v.isDouble())
        return v.toDouble();
    if (v.isString()) {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        return ok ? d : 0;
    }
    return 0;
}

std::optional<QString> placeSuggestionText(const QJsonObject &o, std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isString() && !v.toString().isEmpty())
            return v.toString();
    }
    return std::nullopt;
}

} // namespace

PlaceSuggestion PlaceSuggestion::fromNominatim(const QJsonObject &json)
{
    PlaceSuggestion p;
    p.latitude = coordinate(json.value(QStringLiteral("lat")));
    p.longitude = coordinate(json.value(QStringLiteral("lon")));
    p.displayName = placeSuggestionText(json, {"display_name"});
    const QJsonObject address = json.value(QStringLiteral("address")).toObject();
    QStringList street;
    if (const auto number = placeSuggestionText(address, {"house_number"}))
        street << *number;
    if (const auto road = placeSuggestionText(address, {"road", "pedestrian", "footway"}))
        street << *road;
    if (!street.isEmpty())
        p.street = street.join(u' ');
    p.city = placeSuggestionText(address, {"city", "town", "village", "municipality"});
    p.state = placeSuggestionText(address, {"state", "province"});
    p.country = placeSuggestionText(address, {"country"});
    p.postcode = placeSuggestionText(address, {"postcode"});
    return p;
}

} // namespace zv
