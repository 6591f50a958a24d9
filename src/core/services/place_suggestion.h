#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace zv {

// A place found by the place-search service.
struct PlaceSuggestion {
    double latitude = 0;
    double longitude = 0;
    std::optional<QString> displayName;
    std::optional<QString> street; // house number and road
    std::optional<QString> city;
    std::optional<QString> state;
    std::optional<QString> country;
    std::optional<QString> postcode;

    bool operator==(const PlaceSuggestion &) const = default;

    // One result object of the service; missing or odd keys never fail it.
    static PlaceSuggestion fromNominatim(const QJsonObject &json);
};

} // namespace zv
