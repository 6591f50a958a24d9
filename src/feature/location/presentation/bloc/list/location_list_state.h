#pragma once

#include "feature/location/data/models/location_model.h"

#include <QList>
#include <QString>

#include <optional>
#include <variant>

namespace zv {

enum class LocationListStatus { initial, loading, success, failure };

struct LocationListState {
    LocationListStatus status = LocationListStatus::initial;
    QList<LocationModel> locations;
    int currentPage = 1;
    int totalCount = 0; // locations held after the last successful fetch
    bool hasReachedMax = false;
    bool isFetchingMore = false;
    std::optional<QString> errorMessage;
    std::optional<QString> activeSearch; // reused for further pages

    bool operator==(const LocationListState &) const = default;
};

} // namespace zv
