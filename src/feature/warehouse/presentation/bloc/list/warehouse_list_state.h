/*
 * What the warehouse list shows: the paged rows, plus a status that also covers failed deletes and
 * default changes.
 */
#pragma once

#include "feature/warehouse/data/models/warehouse_model.h"
#include "feature/warehouse/presentation/bloc/list/warehouse_list_event.h"
#include "shared/bloc/paged_list.h"

#include <optional>

namespace zv {

enum class WarehouseListStatus { initial, loading, success, failure };

struct WarehouseListState {
    WarehouseListStatus status = WarehouseListStatus::initial;
    // The query is the first page's fetch event (page 1).
    PagedList<Warehouse, FetchWarehouses> list;
    // To be read together with the failure status, since a later success leaves the text in place.
    std::optional<QString> errorMessage;
    int limit = 20;

    bool operator==(const WarehouseListState &) const = default;
};

} // namespace zv
