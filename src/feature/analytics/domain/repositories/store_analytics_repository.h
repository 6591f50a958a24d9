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
    virtual QCoro::Task<RevenueBreakdownPtr> getRevenueBreakdown(QString period, SalesQueryType queryType,
                                                                 bool forceRefresh) = 0;
    virtual QCoro::Task<ProfitAndLossPtr> getProfitAndLoss(QString period, SalesQueryType queryType,
                                                           bool forceRefresh) = 0;
    virtual QCoro::Task<OrderStatusStatsPtr> getOrderStats(QString period, SalesQueryType queryType,
                                                           bool forceRefresh) = 0;
    virtual QCoro::Task<RecentOrders> getRecentOrders(int limit, SalesQueryType queryType, bool forceRefresh) = 0;
    // Unconfirmed orders first, then those with a dispute open; an answer without data is not kept.
    virtual QCoro::Task<PendingActionOrders> getPendingActionOrders(bool forceRefresh) = 0;
    // Customers and stock carry no channel.
    virtual QCoro::Task<CustomerStatsPtr> getCustomerStats(QString period, bool forceRefresh) = 0;
    // The five best customers of the period.
    virtual QCoro::Task<TopCustomers> getTopCustomers(QString period, bool forceRefresh) = 0;
    virtual QCoro::Task<StockLevelPtr> getInventoryStockLevel(bool forceRefresh) = 0;
};

} // namespace zv
