/*
 * Describes what the orders view can show at one moment as one of four alternatives. Loading and
 * error may lack counts or lists, and whatever they do hold lets StoreOrdersCubit keep earlier
 * data across the next load of the same query.
 */
#pragma once

#include "feature/analytics/domain/entities/store_analytics_entities.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <variant>

namespace zv {

// Stats compare by identity, the lists by sameList, the time by value; absent members are
// null or none.
struct StoreOrdersInitial {
    QString period;
    bool operator==(const StoreOrdersInitial &) const = default;
};
struct StoreOrdersLoading {
    QString period;
    OrderStatusStatsPtr stats;
    std::optional<RecentOrders> recentOrders;
    std::optional<PendingActionOrders> pendingOrders;
    bool operator==(const StoreOrdersLoading &other) const;
};
struct StoreOrdersLoaded {
    QString period;
    OrderStatusStatsPtr stats;
    RecentOrders recentOrders;
    PendingActionOrders pendingOrders;
    bool isRefreshing = false;
    // Read from the cubit's clock at emission, also for a refreshing state that still shows
    // earlier data.
    QDateTime lastUpdatedAt;
    bool operator==(const StoreOrdersLoaded &other) const;
};
struct StoreOrdersError {
    QString period;
    QString message;
    OrderStatusStatsPtr stats;
    std::optional<RecentOrders> recentOrders;
    std::optional<PendingActionOrders> pendingOrders;
    bool operator==(const StoreOrdersError &other) const;
};

using StoreOrdersState = std::variant<StoreOrdersInitial, StoreOrdersLoading, StoreOrdersLoaded, StoreOrdersError>;

QString toString(const StoreOrdersState &state);
// Refers into the state passed in; copy the period before that state is replaced.
const QString &periodOf(const StoreOrdersState &state);

} // namespace zv
