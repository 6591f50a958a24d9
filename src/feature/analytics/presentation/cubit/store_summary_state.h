/*
 * Holds the states of the summary load as a std::variant in which each alternative carries the
 * period it belongs to, so periodOf needs no special case.
 */
#pragma once

#include "feature/analytics/domain/entities/store_analytics_entities.h"

#include <QString>

#include <variant>

namespace zv {

// Entities compare by identity; a null pointer is an absent member.
struct StoreSummaryInitial {
    QString period;
    bool operator==(const StoreSummaryInitial &) const = default;
};
struct StoreSummaryLoading {
    QString period;
    SummaryCardPtr card;
    PeriodComparisonPtr comparison;
    bool operator==(const StoreSummaryLoading &) const = default;
};
struct StoreSummaryLoaded {
    QString period;
    SummaryCardPtr card;
    PeriodComparisonPtr comparison;
    bool isRefreshing = false;
    bool operator==(const StoreSummaryLoaded &) const = default;
};
// The pointers are the figures kept from before the failed load, or null if none were kept.
struct StoreSummaryError {
    QString period;
    QString message;
    SummaryCardPtr card;
    PeriodComparisonPtr comparison;
    bool operator==(const StoreSummaryError &) const = default;
};

using StoreSummaryState = std::variant<StoreSummaryInitial, StoreSummaryLoading, StoreSummaryLoaded, StoreSummaryError>;

QString toString(const StoreSummaryState &state);
// The reference points into the given state and is valid only while that state lives unchanged.
const QString &periodOf(const StoreSummaryState &state);

} // namespace zv
