#pragma once

#include "core/enums/enum_names.h"

namespace zv {

// A platform-wide category or one of the store's own.
enum class CategoryType { platform, store };

template <> struct EnumNames<CategoryType> {
    static constexpr auto names = std::to_array<EnumName<CategoryType>>({
        {CategoryType::platform, "platform", "platform"},
        {CategoryType::store, "store", "store"},
    });
};

} // namespace zv
