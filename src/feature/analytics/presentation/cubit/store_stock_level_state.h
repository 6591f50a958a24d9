/*
 * Lists the four states a stock level load can be in as one std::variant, so a reader picks the
 * active one with std::get_if.
 */
#pragma once

#include "feature/analytics/domain/entities/store_analytics_entities.h"

#include <QString>

#include <variant>

namespace zv {

// The level compares by identity.
struct StoreStockLevelInitial {
    bool operator==(const StoreStockLevelInitial &) const = default;
};
struct StoreStockLevelLoading {
    bool operator==(const StoreStockLevelLoading &) const = default;
};
struct StoreStockLevelLoaded {
    // May be null; the overview page then draws a default StockLevel in its place.
    StockLevelPtr level;
    bool operator==(const StoreStockLevelLoaded &) const = default;
};
struct StoreStockLevelError {
    QString message;
    bool operator==(const StoreStockLevelError &) const = default;
};

using StoreStockLevelState =
    std::variant<StoreStockLevelInitial, StoreStockLevelLoading, StoreStockLevelLoaded, StoreStockLevelError>;

QString toString(const StoreStockLevelState &state);

} // namespace zv
