#include "core/services/place_suggestion.h"

#include "core/utils/json_number.h"

#include <QStringList>

namespace zv {

namespace {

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
    p.latitude = json::decimalOrZero(json.value(QStringLiteral("lat")));
    p.longitude = json::decimalOrZero(json.value(QStringLiteral("lon")));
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
