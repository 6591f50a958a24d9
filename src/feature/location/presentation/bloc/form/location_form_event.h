/*
 * Carries a location to be saved: a create brings only its payload, an update also the id of the
 * record it changes.
 */
#pragma once

#include "feature/location/data/models/payloads/location_payloads.h"

#include <variant>

namespace zv {

struct CreateLocation {
    CreateLocationPayload payload;
};

struct UpdateLocation {
    QString id;
    UpdateLocationPayload payload;
};

using LocationFormEvent = std::variant<CreateLocation, UpdateLocation>;

} // namespace zv
