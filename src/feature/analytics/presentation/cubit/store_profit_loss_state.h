/*
 * Gives the profit-and-loss view four alternatives that all carry their period, with the statement
 * held by pointer so that it can be handed from one state to the next without copying the figures.
 */
#pragma once

#include "feature/analytics/domain/entities/store_analytics_entities.h"

#include <QString>

#include <variant>

namespace zv {

// The profitAndLoss compares by identity; a null pointer is an absent profitAndLoss.
struct StoreProfitLossInitial {
    QString period;
    bool operator==(const StoreProfitLossInitial &) const = default;
};
struct StoreProfitLossLoading {
    QString period;
    // Null in the loading states StoreProfitLossCubit emits, since with earlier data it shows a
    // refreshing loaded state instead.
    ProfitAndLossPtr profitAndLoss;
    bool operator==(const StoreProfitLossLoading &) const = default;
};
struct StoreProfitLossLoaded {
    QString period;
    ProfitAndLossPtr profitAndLoss;
    bool isRefreshing = false;
    bool operator==(const StoreProfitLossLoaded &) const = default;
};
struct StoreProfitLossError {
    QString period;
    QString message;
    ProfitAndLossPtr profitAndLoss;
    bool operator==(const StoreProfitLossError &) const = default;
};

using StoreProfitLossState =
    std::variant<StoreProfitLossInitial, StoreProfitLossLoading, StoreProfitLossLoaded, StoreProfitLossError>;

QString toString(const StoreProfitLossState &state);
const QString &periodOf(const StoreProfitLossState &state);

} // namespace zv
