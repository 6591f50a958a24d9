#pragma once

#include "feature/warehouse/data/models/warehouse_location_model.h"
#include "feature/warehouse/data/models/warehouse_model.h"

#include <QList>
#include <QString>

#include <optional>

namespace zv {

enum class WarehouseDetailStatus { initial, loading, success, failure };

struct WarehouseDetailState {
    WarehouseDetailStatus status = WarehouseDetailStatus::initial;
    std::optional<Warehouse> warehouse;
    QList<WarehouseLocation> zones; // flat, in the service's order; new zones last
    bool isZoneMutating = false;
    std::optional<QString> errorMessage;     // the last load's failure
    std::optional<QString> zoneErrorMessage; // the last zone change's failure

    bool operator==(const WarehouseDetailState &) const = default;
};

} // namespace zv
