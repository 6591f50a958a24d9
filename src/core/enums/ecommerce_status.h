#pragma once

#include "core/enums/enum_names.h"

namespace zv {

// Marketplace listing status of a product.
// "public" is a C++ keyword, so that member is spelt public_.
enum class EcommerceStatus { pending, requested, public_, rejected, suspended };

template <> struct EnumNames<EcommerceStatus> {
    static constexpr auto names = std::to_array<EnumName<EcommerceStatus>>({
        {EcommerceStatus::pending, "pending", "pending"},
        {EcommerceStatus::requested, "requested", "requested"},
        {EcommerceStatus::public_, "public", "public"},
        {EcommerceStatus::rejected, "rejected", "rejected"},
        {EcommerceStatus::suspended, "suspended", "suspended"},
    });
};

} // namespace zv
