/*
 * The states a stock receipt passes through, held one at a time in a variant that starts as
 * StockInInitial when default-constructed.
 */
#pragma once

#include "feature/inventory/domain/entities/inventory_item.h"

#include <QString>

#include <variant>

namespace zv {

struct StockInInitial {
    bool operator==(const StockInInitial &) const = default;
};
struct StockInSubmitting {
    bool operator==(const StockInSubmitting &) const = default;
};
struct StockInSuccess {
    // The item the repository answered with, moved in by StockInCubit::submit().
    InventoryItem item;
    bool operator==(const StockInSuccess &) const = default;
};
struct StockInFailure {
    QString message;
    bool operator==(const StockInFailure &) const = default;
};

using StockInState = std::variant<StockInInitial, StockInSubmitting, StockInSuccess, StockInFailure>;

} // namespace zv
