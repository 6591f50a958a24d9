#pragma once

#include "feature/analytics/domain/entities/store_analytics_entities.h"

#include <QCoro/QCoroTask>

namespace zv {

// The store's analytics answers, each cached for its own time; `forceRefresh` skips the cache
// read (the fresh answer is still stored). Failures are the client's, passed on unchanged.
class StoreAnalyticsRepository {
public:
    virtual ~StoreAnalyticsRepository() = default;

    virtual QCoro::Task<SummaryCardPtr> getSummaryCards(QString period, SalesQueryType queryType,
                                                        bool forceRefresh) = 0;
    virtual QCoro::Task<PeriodComparisonPtr> getComparison(QString period, SalesQueryType queryType,
                                                           bool forceRefresh) = 0;
    virtual QCoro::Task<RevenuePoints> getRevenue(QString period, SalesQueryType queryType, bool forceRefresh) = 0;
    // One forecast per channel, whatever the period.
    virtual QCoro::Task<RevenueForecastPtr> getRevenueForecast(SalesQueryType queryType, bool forceRefresh) = 0;
};

} // namespace zv
