#pragma once

#include "feature/warehouse/data/models/warehouse_model.h"

#include <optional>

namespace zv {

enum class WarehouseListStatus { initial, loading, success, failure };

struct WarehouseListState {
    WarehouseListStatus status = WarehouseListStatus::initial;
    QList<Warehouse> warehouses;
    std::optional<QString> errorMessage;
    int currentPage = 1;
    int limit = 20;
    int totalCount = 0; // loaded by the last successful fetch
    bool hasReachedMax = false;
    bool isFetchingMore = false;
    std::optional<QString> activeSearch;
    std::optional<WarehouseType> activeTypeFilter;
    std::optional<Status> activeStatusFilter;

    bool operator==(const WarehouseListState &) const = default;
};

} // namespace zv
