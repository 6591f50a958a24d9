/*
 * The requests the warehouse list bloc accepts. The fetch event doubles as the query that the
 * paged list remembers.
 */
#pragma once

#include "core/enums/status.h"
#include "core/enums/warehouse_enums.h"

#include <QString>

#include <optional>
#include <variant>

namespace zv {

struct FetchWarehouses {
    int page = 1;
    int limit = 20; // the holder always asks for 20
    std::optional<QString> storeId;
    std::optional<QString> search;
    std::optional<WarehouseType> type;
    std::optional<Status> status;

    // Decides between a refresh in place and a new list, so a filter added as a field takes part
    // in that choice by itself.
    bool operator==(const FetchWarehouses &) const = default;
};

struct DeleteWarehouse {
    QString id;
    bool operator==(const DeleteWarehouse &) const = default;
};

struct SetDefaultWarehouse {
    QString id;
    bool operator==(const SetDefaultWarehouse &) const = default;
};

using WarehouseListEvent = std::variant<FetchWarehouses, DeleteWarehouse, SetDefaultWarehouse>;

} // namespace zv
