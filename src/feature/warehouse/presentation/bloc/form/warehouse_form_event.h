/*
 * The two kinds of save the form bloc accepts, as one variant.
 */
#pragma once

#include "feature/warehouse/data/models/payloads/warehouse_payloads.h"

#include <QString>

#include <variant>

namespace zv {

struct CreateWarehouse {
    CreateWarehousePayload payload;
    bool operator==(const CreateWarehouse &) const = default;
};

// The id travels beside the payload because it selects the record and is passed to the repository
// separately.
struct UpdateWarehouse {
    QString id;
    UpdateWarehousePayload payload;
    bool operator==(const UpdateWarehouse &) const = default;
};

using WarehouseFormEvent = std::variant<CreateWarehouse, UpdateWarehouse>;

} // namespace zv
