/*
 * Holds the revenue view as one of four alternatives. The series and its forecast sit together in
 * each state after the initial one, but only loaded requires a series; loading and error can tell
 * a series that is absent from one that is empty.
 */
#pragma once

#include "feature/analytics/domain/entities/store_analytics_entities.h"

#include <QString>

#include <optional>
#include <variant>

namespace zv {

// Points compare by identity in order (samePoints), the forecast by identity.
struct StoreRevenueInitial {
    QString period;
    bool operator==(const StoreRevenueInitial &) const = default;
};
struct StoreRevenueLoading {
    QString period;
    std::optional<RevenuePoints> points;
    RevenueForecastPtr forecast;
    // Not defaulted, because the points need samePoints in place of their own ==.
    bool operator==(const StoreRevenueLoading &other) const;
};
struct StoreRevenueLoaded {
    QString period;
    RevenuePoints points;
    RevenueForecastPtr forecast;
    bool isRefreshing = false;
    bool operator==(const StoreRevenueLoaded &other) const;
};
struct StoreRevenueError {
    QString period;
    QString message;
    std::optional<RevenuePoints> points;
    RevenueForecastPtr forecast;
    bool operator==(const StoreRevenueError &other) const;
};

using StoreRevenueState = std::variant<StoreRevenueInitial, StoreRevenueLoading, StoreRevenueLoaded, StoreRevenueError>;

QString toString(const StoreRevenueState &state);
const QString &periodOf(const StoreRevenueState &state);

} // namespace zv
