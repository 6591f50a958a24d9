#include "core/services/place_suggestion.h"

#include "core/utils/json_number.h"

#include <QStringList>

namespace zv {

namespace {

std::optional<QString> text(const QJsonObject &o, std::initializer_list<const char *> keys)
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
    p.displayName = text(json, {"display_name"});
    const QJsonObject address = json.value(QStringLiteral("address")).toObject();
    QStringList street;
    if (const auto number = text(address, {"house_number"}))
        street << *number;
    if (const auto road = text(address, {"road", "pedestrian", "footway"}))
        street << *road;
    if (!street.isEmpty())
        p.street = street.join(u' ');
    p.city = text(address, {"city", "town", "village", "municipality"});
    p.state = text(address, {"state", "province"});
    p.country = text(address, {"country"});
    p.postcode = text(address, {"postcode"});
    return p;
}

} // namespace zv
