/*
 * A variant holds the customers view in one of four states, each of which carries its period, so a
 * caller can read the period whichever state is active. Loading and error keep the customer list
 * optional, while loaded must hold one.
 */
#pragma once

#include "feature/analytics/domain/entities/store_analytics_entities.h"

#include <QString>

#include <optional>
#include <variant>

namespace zv {

// Stats compare by identity, the customer list by sameList; absent members are null or none.
struct StoreCustomersInitial {
    QString period;
    bool operator==(const StoreCustomersInitial &) const = default;
};
struct StoreCustomersLoading {
    QString period;
    CustomerStatsPtr stats;
    std::optional<TopCustomers> topCustomers;
    // Written out rather than defaulted, since a defaulted comparison would use the list's own ==
    // instead of sameList.
    bool operator==(const StoreCustomersLoading &other) const;
};
struct StoreCustomersLoaded {
    QString period;
    CustomerStatsPtr stats;
    TopCustomers topCustomers;
    bool isRefreshing = false;
    bool operator==(const StoreCustomersLoaded &other) const;
};
struct StoreCustomersError {
    QString period;
    QString message;
    CustomerStatsPtr stats;
    std::optional<TopCustomers> topCustomers;
    bool operator==(const StoreCustomersError &other) const;
};

using StoreCustomersState =
    std::variant<StoreCustomersInitial, StoreCustomersLoading, StoreCustomersLoaded, StoreCustomersError>;

QString toString(const StoreCustomersState &state);
const QString &periodOf(const StoreCustomersState &state);

} // namespace zv
