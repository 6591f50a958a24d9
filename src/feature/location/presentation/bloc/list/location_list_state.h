#pragma once

#include "feature/location/data/models/location_model.h"
#include "shared/bloc/paged_list.h"

#include <QList>
#include <QString>

#include <optional>
#include <variant>

namespace zv {

enum class LocationListStatus { initial, loading, success, failure };

// The search of a location list's first page, reused for its further pages.
struct LocationListQuery {
    std::optional<QString> search;
    bool operator==(const LocationListQuery &) const = default;
};

struct LocationListState {
    LocationListStatus status = LocationListStatus::initial;
    PagedList<LocationModel, LocationListQuery> list;
    int totalCount = 0; // locations held after the last successful fetch
    std::optional<QString> errorMessage;

    const QList<LocationModel> &locations() const { return list.rows; }
    int currentPage() const { return list.page; }
    bool hasReachedMax() const { return list.phase == PagedPhase::loaded && !list.hasMore; }
    bool isFetchingMore() const { return list.isLoadingMore(); }
    const std::optional<QString> &activeSearch() const { return list.query.search; }

    bool operator==(const LocationListState &) const = default;
};

} // namespace zv
