#pragma once

#include "feature/location/data/models/location_model.h"

#include <QString>

#include <optional>

namespace zv {

enum class LocationFormStatus { initial, loading, success, failure };

struct LocationFormState {
    LocationFormStatus status = LocationFormStatus::initial;
    std::optional<LocationModel> location; // the record of the last successful save
    std::optional<QString> errorMessage;

    bool operator==(const LocationFormState &) const = default;
};

} // namespace zv
