/*
 * Ties the verification states to their wire names; any other text, an empty one included, reads
 * as none, not as pending.
 */
#pragma once

#include "core/enums/enum_names.h"

namespace zv {

// Identity verification of a store.
enum class KYCStatus { pending, approved, rejected };

template <> struct EnumNames<KYCStatus> {
    static constexpr auto names = std::to_array<EnumName<KYCStatus>>({
        {KYCStatus::pending, "pending", "pending"},
        {KYCStatus::approved, "approved", "approved"},
        {KYCStatus::rejected, "rejected", "rejected"},
    });
};

} // namespace zv
