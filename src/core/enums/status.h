#pragma once

#include "core/enums/enum_names.h"

namespace zv {

// Record status of categories, brands, warehouses, locations, stores and products.
enum class Status { active, inactive, pending };

template <> struct EnumNames<Status> {
    static constexpr auto names = std::to_array<EnumName<Status>>({
        {Status::active, "active", "active"},
        {Status::inactive, "inactive", "inactive"},
        {Status::pending, "pending", "pending"},
    });
};

} // namespace zv
