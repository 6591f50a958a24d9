/*
 * Defines the states a breakdown load passes through, as a variant of four plain structs. Each
 * alternative carries the period, which lets periodOf answer without knowing which one is held.
 */
#pragma once

#include "feature/analytics/domain/entities/store_analytics_entities.h"

#include <QString>

#include <variant>

namespace zv {

// The breakdown compares by identity; a null pointer is an absent breakdown.
struct StoreBreakdownInitial {
    QString period;
    bool operator==(const StoreBreakdownInitial &) const = default;
};
struct StoreBreakdownLoading {
    QString period;
    // StoreBreakdownCubit::load leaves this null, because a load that has figures to show emits
    // the loaded state instead.
    RevenueBreakdownPtr breakdown;
    bool operator==(const StoreBreakdownLoading &) const = default;
};
struct StoreBreakdownLoaded {
    QString period;
    RevenueBreakdownPtr breakdown;
    // True while a reload of the same query runs over the figures shown.
    bool isRefreshing = false;
    bool operator==(const StoreBreakdownLoaded &) const = default;
};
struct StoreBreakdownError {
    QString period;
    QString message;
    // The figures held before the failed load, or null when there were none.
    RevenueBreakdownPtr breakdown;
    bool operator==(const StoreBreakdownError &) const = default;
};

using StoreBreakdownState =
    std::variant<StoreBreakdownInitial, StoreBreakdownLoading, StoreBreakdownLoaded, StoreBreakdownError>;

QString toString(const StoreBreakdownState &state);
const QString &periodOf(const StoreBreakdownState &state);

} // namespace zv
