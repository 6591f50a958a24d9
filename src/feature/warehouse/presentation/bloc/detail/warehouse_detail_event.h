/*
 * The requests the warehouse detail bloc accepts, carried as one variant that it dispatches by
 * type.
 */
#pragma once

#include "feature/warehouse/data/models/payloads/warehouse_payloads.h"

#include <QString>

#include <variant>

namespace zv {

// Loads the warehouse and its zones together; it also serves as the retry after a failed load.
struct FetchWarehouseDetails {
    QString id;
    bool operator==(const FetchWarehouseDetails &) const = default;
};

// The warehouse id is needed only here, since later changes address a zone by its own id.
struct CreateZone {
    QString warehouseId;
    warehouse::CreateLocationPayload payload;
    bool operator==(const CreateZone &) const = default;
};

struct UpdateZone {
    QString zoneId;
    warehouse::UpdateLocationPayload payload;
    bool operator==(const UpdateZone &) const = default;
};

struct DeleteZone {
    QString zoneId;
    bool operator==(const DeleteZone &) const = default;
};

using WarehouseDetailEvent = std::variant<FetchWarehouseDetails, CreateZone, UpdateZone, DeleteZone>;

} // namespace zv
