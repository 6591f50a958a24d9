#pragma once

#include "feature/warehouse/data/models/warehouse_model.h"

#include <QString>

#include <optional>

namespace zv {

enum class WarehouseFormStatus { initial, loading, success, failure };

struct WarehouseFormState {
    WarehouseFormStatus status = WarehouseFormStatus::initial;
    // What the service returned after the last successful save.
    std::optional<Warehouse> createdWarehouse;
    // The last failure's text; a later save does not clear it.
    std::optional<QString> errorMessage;

    bool operator==(const WarehouseFormState &) const = default;
};

} // namespace zv
