/*
 * Gives each tax class one table row holding the member, its identifier and its wire name, which
 * coincide here.
 */
#pragma once

#include "core/enums/enum_names.h"

namespace zv {

enum class TaxClass { standard, reduced, zero };

template <> struct EnumNames<TaxClass> {
    static constexpr auto names = std::to_array<EnumName<TaxClass>>({
        {TaxClass::standard, "standard", "standard"},
        {TaxClass::reduced, "reduced", "reduced"},
        {TaxClass::zero, "zero", "zero"},
    });
};

} // namespace zv
