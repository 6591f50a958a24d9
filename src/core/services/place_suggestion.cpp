/*
 * Builds a place from one search result's JSON and condenses a place into a one-line label.
 * Address parts that can come under several keys are looked up first and filtered for emptiness
 * afterwards, so an empty text under an earlier key leaves the part unset even when a later key
 * has a value. Wrongly typed parts throw, while coordinates that do not parse become 0.
 */
#include "core/services/place_suggestion.h"

#include "core/utils/json_read.h"

#include <QStringList>

#include <string>

namespace zv {

namespace {

// The first present, non-null entry under the keys; it must be text.
std::optional<QString> placeSuggestionEntry(const QJsonObject &o, std::initializer_list<const char *> keys)
{
    // The order of the keys is their priority: "road" wins over "pedestrian", which wins over
    // "footway".
    for (const char *key : keys) {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull())
            continue;
        if (!v.isString())
            throw json::JsonReadError(std::string("place field \"") + key + "\" must be text");
        return v.toString();
    }
    return std::nullopt;
}

std::optional<QString> placeSuggestionNonEmpty(std::optional<QString> v)
{
    if (v && v->isEmpty())
        return std::nullopt;
    return v;
}

double placeSuggestionCoordinate(const QJsonValue &v)
{
    // A missing value is read as an empty text, which fails to parse like any malformed one; both
    // give 0, the same as a real coordinate of 0.
    bool ok = false;
    const double out = json::valueText(v).value_or(QString()).trimmed().toDouble(&ok);
    return ok ? out : 0;
}

} // namespace

QString PlaceSuggestion::shortLabel() const
{
    QStringList parts;
    for (const auto *part : {&street, &city, &country})
        if (*part && !(*part)->isEmpty())
            parts << **part;
    return parts.isEmpty() ? displayName : parts.join(QStringLiteral(", "));
}

PlaceSuggestion PlaceSuggestion::fromNominatim(const QJsonObject &json)
{
    PlaceSuggestion p;
    const QJsonValue addressValue = json.value(QStringLiteral("address"));
    // An absent or null address is accepted: toObject() then gives an empty object and the parts
    // read from it find no entry.
    if (!addressValue.isUndefined() && !addressValue.isNull() && !addressValue.isObject())
        throw json::JsonReadError("place field \"address\" must be an object");
    const QJsonObject address = addressValue.toObject();
    QStringList street;
    if (const auto number = placeSuggestionNonEmpty(placeSuggestionEntry(address, {"house_number"})))
        street << *number;
    if (const auto road = placeSuggestionNonEmpty(placeSuggestionEntry(address, {"road", "pedestrian", "footway"})))
        street << *road;
    // "12" and "Main Road" give "12 Main Road", a road alone gives no leading blank, and the trim
    // leaves nothing of parts that are only blanks.
    const QString joined = street.join(u' ').trimmed();
    if (!joined.isEmpty())
        p.street = joined;
    p.city = placeSuggestionNonEmpty(placeSuggestionEntry(address, {"city", "town", "village", "municipality"}));
    p.state = placeSuggestionNonEmpty(placeSuggestionEntry(address, {"state", "province"}));
    p.country = json::valueText(address.value(QStringLiteral("country")));
    p.postcode = json::valueText(address.value(QStringLiteral("postcode")));
    p.latitude = placeSuggestionCoordinate(json.value(QStringLiteral("lat")));
    p.longitude = placeSuggestionCoordinate(json.value(QStringLiteral("lon")));
    p.displayName = json::valueText(json.value(QStringLiteral("display_name"))).value_or(QString());
    return p;
}

} // namespace zv
