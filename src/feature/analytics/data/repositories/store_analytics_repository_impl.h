/*
 * Declares the coroutine source of the store's analytics figures behind the
 * StoreAnalyticsRepository interface. Each read has a lifetime constant of its own, from 30
 * seconds for the order lists to 15 minutes for the forecast. The reads share one
 * StoreAnalyticsTtlCache and one session counter, and the counter tells an answer requested before
 * a sign-out from a current one.
 */
#pragma once

#include "feature/analytics/data/services/store_analytics_ttl_cache.h"
#include "feature/analytics/domain/repositories/store_analytics_repository.h"

#include <QObject>

#include <memory>

namespace zv {

class ApiClient;
class AuthService;

// The analytics answers over ApiClient, each cached for its time to live. The cache belongs
// to the signed-in account: a sign-out empties it, and an answer to a request that was sent
// before the sign-out is handed back but not stored.
class StoreAnalyticsRepositoryImpl final : public QObject, public StoreAnalyticsRepository {
    Q_OBJECT
public:
    // Lifetimes are in milliseconds, the unit StoreAnalyticsTtlCache::set adds to its clock:
    // 120'000 keeps an entry for two minutes.
    static constexpr qint64 summaryTtlMs = 120'000;
    static constexpr qint64 comparisonTtlMs = 120'000;
    static constexpr qint64 revenueTtlMs = 300'000;
    static constexpr qint64 forecastTtlMs = 900'000;
    static constexpr qint64 breakdownTtlMs = 300'000;
    static constexpr qint64 profitAndLossTtlMs = 120'000;
    static constexpr qint64 orderStatsTtlMs = 120'000;
    static constexpr qint64 recentOrdersTtlMs = 30'000;
    static constexpr qint64 pendingActionTtlMs = 30'000;
    static constexpr qint64 customerStatsTtlMs = 120'000;
    static constexpr qint64 topCustomersTtlMs = 120'000;
    static constexpr qint64 stockLevelTtlMs = 120'000;
    // getTopCustomers takes no limit from its caller, unlike getRecentOrders, so the count is
    // fixed here.
    static constexpr int topCustomersLimit = 5;

    // An empty `clock` makes the cache use the current UTC time; passing one lets a caller move
    // past an expiry without waiting for it.
    StoreAnalyticsRepositoryImpl(std::shared_ptr<ApiClient> client, std::shared_ptr<AuthService> auth,
                                 StoreAnalyticsTtlCache::Clock clock = {}, QObject *parent = nullptr);

    QCoro::Task<SummaryCardPtr> getSummaryCards(QString period, SalesQueryType queryType, bool forceRefresh) override;
    QCoro::Task<PeriodComparisonPtr> getComparison(QString period, SalesQueryType queryType,
                                                   bool forceRefresh) override;
    QCoro::Task<RevenuePoints> getRevenue(QString period, SalesQueryType queryType, bool forceRefresh) override;
    QCoro::Task<RevenueForecastPtr> getRevenueForecast(SalesQueryType queryType, bool forceRefresh) override;
    QCoro::Task<RevenueBreakdownPtr> getRevenueBreakdown(QString period, SalesQueryType queryType,
                                                         bool forceRefresh) override;
    QCoro::Task<ProfitAndLossPtr> getProfitAndLoss(QString period, SalesQueryType queryType,
                                                   bool forceRefresh) override;
    QCoro::Task<OrderStatusStatsPtr> getOrderStats(QString period, SalesQueryType queryType,
                                                   bool forceRefresh) override;
    QCoro::Task<RecentOrders> getRecentOrders(int limit, SalesQueryType queryType, bool forceRefresh) override;
    QCoro::Task<PendingActionOrders> getPendingActionOrders(bool forceRefresh) override;
    QCoro::Task<CustomerStatsPtr> getCustomerStats(QString period, bool forceRefresh) override;
    QCoro::Task<TopCustomers> getTopCustomers(QString period, bool forceRefresh) override;
    QCoro::Task<StockLevelPtr> getInventoryStockLevel(bool forceRefresh) override;

    // The live cache, not a copy: what is set or cleared through the reference is what later reads
    // find, and it must not outlive the repository.
    StoreAnalyticsTtlCache &cache() { return m_cache; }

private:
    // Emptying the cache is not enough by itself: a request still in flight could put the old
    // account's answer back, which m_session prevents.
    void clearForSignOut();

    std::shared_ptr<ApiClient> m_client;
    std::shared_ptr<AuthService> m_auth;
    // The cache takes no lock, so reads, stores and the clear at sign-out must stay on one thread.
    StoreAnalyticsTtlCache m_cache;
    // Bumped at every sign-out; a request started under an older one stores nothing.
    quint64 m_session = 0;
};

} // namespace zv
