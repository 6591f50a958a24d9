#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace zv {

// A place found by the place-search service.
struct PlaceSuggestion {
    double latitude = 0;
    double longitude = 0;
    QString displayName; // may be empty
    std::optional<QString> street; // house number and road
    std::optional<QString> city;
    std::optional<QString> state;
    std::optional<QString> country;
    std::optional<QString> postcode;

    // The non-empty ones of street, city and country joined with ", "; the display name
    // when all three are empty.
    QString shortLabel() const;

    bool operator==(const PlaceSuggestion &) const = default;

    // One result object of the service. Throws json::JsonReadError when "address" is not an
    // object or the house number, road, city or state it uses is not text.
    static PlaceSuggestion fromNominatim(const QJsonObject &json);
};

} // namespace zv
