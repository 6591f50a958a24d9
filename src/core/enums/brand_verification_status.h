/*
 * Converts a brand's verification state to and from its wire text; matching is exact, so
 * "Verified" gives none instead of falling back to unverified.
 */
#pragma once

#include "core/enums/enum_names.h"

namespace zv {

enum class BrandVerificationStatus { unverified, verified, restricted };

template <> struct EnumNames<BrandVerificationStatus> {
    static constexpr auto names = std::to_array<EnumName<BrandVerificationStatus>>({
        {BrandVerificationStatus::unverified, "unverified", "unverified"},
        {BrandVerificationStatus::verified, "verified", "verified"},
        {BrandVerificationStatus::restricted, "restricted", "restricted"},
    });
};

} // namespace zv
