/*
 * Reads the store's analytics from the service, turns each JSON answer into entities and keeps the
 * results for a limited time. A public read builds its query and cache key, wraps the request in a
 * fetch closure and hands both to cachedRead, which decides between the cache and the network;
 * getPendingActionOrders goes through the same steps by itself. The reader functions run on the
 * answer's data and turn format errors into the exception callers see. All reads share m_cache and
 * m_session, and a sign-out clears the first and advances the second. Reads touch both members
 * again after they resume, so the repository must outlive the reads it has started.
 */
#include "feature/analytics/data/repositories/store_analytics_repository_impl.h"
#include "core/network/list_answer.h"

#include "core/network/api_client.h"
#include "core/services/auth_service.h"
#include "core/utils/api_date_time.h"
#include "core/utils/json_read.h"
#include "core/utils/store_clock.h"
#include "feature/analytics/data/models/store_analytics_models.h"

namespace zv {

namespace {

// Reads an answer's data object as Model; a data value of another kind, or a format error
// inside it, fails the call as UnknownException with the error's text.
template <class Model> FromJson<Model> objectReader()
{
    // The lambda captures nothing, so it can be copied and kept for as long as the request runs.
    return [](const QJsonValue &data) -> Model {
        try {
            // The kind is checked first because toObject() on any other kind gives an empty
            // object, which would then read as a valid answer full of defaults.
            if (!data.isObject())
                throw json::JsonReadError("the analytics answer must be an object");
            return Model::fromJson(data.toObject());
        } catch (const json::JsonReadError &e) {
            // Only format errors are translated here; any other exception leaves the reader
            // unchanged.
            throw UnknownException(ExceptionInfo{QString::fromUtf8(e.what()), {}, {}, {}, {}});
        }
    };
}

// Reads a list answer of RecentOrderItemModel: elements that are not objects are skipped.
FromJson<RecentOrders> recentOrdersReader()
{
    // Rows become entities already inside the reader, so getRecentOrders has nothing left to
    // convert.
    return [](const QJsonValue &data) -> RecentOrders {
        try {
            // Without this check toArray() would turn a wrong kind into an empty list, and a
            // malformed answer would look like a store with no orders.
            if (!data.isArray())
                throw json::JsonReadError("the recent orders answer must be a list");
            // The clock is read once for the whole list, so all rows without a creation time get
            // the same moment instead of slightly different ones.
            const QDateTime now = StoreClock::now();
            return readListRows(
                data.toArray(),
                [&now](const QJsonObject &row) { return RecentOrderItemModel::fromJson(row).toEntity(now); },
                "recent order");
        } catch (const json::JsonReadError &e) {
            throw UnknownException(ExceptionInfo{QString::fromUtf8(e.what()), {}, {}, {}, {}});
        }
    };
}

// A fetch of one object answer mapped to its entity, the zero entity when there is no data.
template <class Model, class Entity>
auto entityFetch(std::shared_ptr<ApiClient> client, QString path, QueryItems query)
{
    // The closure owns its client, path and query, so it depends on neither the repository nor the
    // caller's arguments. A coroutine lambda reaches its captures through the closure object,
    // which therefore has to stay alive until the task ends; cachedRead sees to that by holding
    // its own copy.
    return [client = std::move(client), path = std::move(path),
            query = std::move(query)]() -> QCoro::Task<std::shared_ptr<const Entity>> {
        const auto response = co_await client->getOrdered<Model>(path, query, objectReader<Model>());
        // The pointer is never null, so callers can read the entity without a check. The zero
        // entity goes back to cachedRead like any other result and is cached too.
        co_return std::make_shared<const Entity>(response.data ? response.data->toEntity() : Entity{});
    };
}

// The query shared by the reads that take both a period and a sales type; the time zone offset is
// taken at the moment of the call.
QueryItems periodQuery(const QString &period, SalesQueryType queryType)
{
    return {{QStringLiteral("period"), period},
            {QStringLiteral("query_type"), salesQueryTypeText(queryType)},
            {QStringLiteral("tz"), StoreClock::tzOffset()}};
}

// Joins the parts with colons: operation "order_stats", period "7d" and a type text T give
// "order_stats:7d:T". Operation names must differ between reads, because results of different
// types live in the one cache and are fetched back by type.
QString periodKey(const char *operation, const QString &period, SalesQueryType queryType)
{
    return QLatin1String(operation) + QLatin1Char(':') + period + QLatin1Char(':') + salesQueryTypeText(queryType);
}

// A read through the cache: a fresh entry answers unless refresh is forced; an answer to a
// request started before a sign-out (the session moved on) is returned but not kept.
template <class T, class Fetch>
QCoro::Task<T> cachedRead(StoreAnalyticsTtlCache &cache, const quint64 &session, QString key, qint64 ttlMs,
                          bool forceRefresh, Fetch fetch)
{
    // A forced read skips only the lookup; its result is still stored below and replaces the older
    // entry for later reads.
    if (!forceRefresh) {
        if (auto hit = cache.get<T>(key))
            co_return *hit;
    }
    // session is a reference to the repository's counter, so the value has to be copied before the
    // wait to have something to compare with. Example: started is 3, a sign-out during the request
    // raises the counter to 4, and 3 no longer equals 4, so nothing is stored.
    const quint64 started = session;
    // If the fetch throws, the exception passes to the caller before the store, so a failed
    // refresh leaves an existing entry as it was.
    T result = co_await fetch();
    if (started == session)
        cache.set(key, result, ttlMs);
    co_return result;
}

} // namespace

StoreAnalyticsRepositoryImpl::StoreAnalyticsRepositoryImpl(std::shared_ptr<ApiClient> client,
                                                           std::shared_ptr<AuthService> auth,
                                                           StoreAnalyticsTtlCache::Clock clock, QObject *parent)
    : QObject(parent), m_client(std::move(client)), m_auth(std::move(auth)), m_cache(std::move(clock))
{
    // auth may be null; the repository then works the same, but nothing clears its cache on
    // sign-out.
    if (m_auth) {
        // Passing this as the context object ends the connection when the repository is destroyed.
        // Only a change to no user counts as a sign-out.
        connect(m_auth.get(), &AuthService::userChanged, this, [this](const std::optional<User> &user) {
            if (!user)
                clearForSignOut();
        });
    }
}

// Both steps are needed: clearing removes what is already stored, while the new session number
// keeps requests still under way from putting the previous user's data back afterwards.
void StoreAnalyticsRepositoryImpl::clearForSignOut()
{
    ++m_session;
    m_cache.clear();
}

// The arguments are taken by value because a coroutine may resume after the caller's own variables
// are gone.
QCoro::Task<SummaryCardPtr> StoreAnalyticsRepositoryImpl::getSummaryCards(QString period, SalesQueryType queryType,
                                                                          bool forceRefresh)
{
    // Captures the client itself rather than this, so the request holds shared ownership of it.
    auto fetch = [client = m_client, query = periodQuery(period, queryType)]() -> QCoro::Task<SummaryCardPtr> {
        const auto response = co_await client->getOrdered<SummaryCardModel>(
            QStringLiteral("stores/overview/summary-cards"), query, objectReader<SummaryCardModel>());
        co_return std::make_shared<const SummaryCard>(response.data ? response.data->toEntity() : SummaryCard{});
    };
    SummaryCardPtr result = co_await cachedRead<SummaryCardPtr>(
        m_cache, m_session, periodKey("summary_cards", period, queryType), summaryTtlMs, forceRefresh, fetch);
    co_return result;
}

// The model is reduced to its comparison entity before caching, so a cache hit needs no further
// calculation.
QCoro::Task<PeriodComparisonPtr> StoreAnalyticsRepositoryImpl::getComparison(QString period, SalesQueryType queryType,
                                                                             bool forceRefresh)
{
    auto fetch = [client = m_client, query = periodQuery(period, queryType)]() -> QCoro::Task<PeriodComparisonPtr> {
        const auto response = co_await client->getOrdered<ComparisonDataModel>(
            QStringLiteral("stores/overview/comparison"), query, objectReader<ComparisonDataModel>());
        co_return std::make_shared<const PeriodComparison>(response.data ? response.data->toEntity()
                                                                         : PeriodComparison{});
    };
    PeriodComparisonPtr result = co_await cachedRead<PeriodComparisonPtr>(
        m_cache, m_session, periodKey("comparison", period, queryType), comparisonTtlMs, forceRefresh, fetch);
    co_return result;
}

// Returns just the points, in the order the service sent them; the answer's groupBy is dropped. An
// answer without data gives an empty list, which is cached like any other.
QCoro::Task<RevenuePoints> StoreAnalyticsRepositoryImpl::getRevenue(QString period, SalesQueryType queryType,
                                                                    bool forceRefresh)
{
    auto fetch = [client = m_client, query = periodQuery(period, queryType)]() -> QCoro::Task<RevenuePoints> {
        const auto response = co_await client->getOrdered<RevenueDataModel>(QStringLiteral("stores/revenue"), query,
                                                                            objectReader<RevenueDataModel>());
        RevenuePoints points;
        if (response.data) {
            points.reserve(response.data->data.size());
            for (const RevenuePointModel &point : response.data->data)
                points.append(point.toEntity());
        }
        co_return points;
    };
    RevenuePoints result = co_await cachedRead<RevenuePoints>(
        m_cache, m_session, periodKey("revenue", period, queryType), revenueTtlMs, forceRefresh, fetch);
    co_return result;
}

// Takes no period, so neither the query nor the key has one and there is one entry per sales type.
QCoro::Task<RevenueForecastPtr> StoreAnalyticsRepositoryImpl::getRevenueForecast(SalesQueryType queryType,
                                                                                 bool forceRefresh)
{
    const QueryItems query{{QStringLiteral("query_type"), salesQueryTypeText(queryType)},
                           {QStringLiteral("tz"), StoreClock::tzOffset()}};
    auto fetch = [client = m_client, query]() -> QCoro::Task<RevenueForecastPtr> {
        const auto response = co_await client->getOrdered<RevenueForecastModel>(
            QStringLiteral("stores/revenue/forecast"), query, objectReader<RevenueForecastModel>());
        co_return std::make_shared<const RevenueForecast>(response.data ? response.data->toEntity()
                                                                        : RevenueForecast{});
    };
    const QString key = QStringLiteral("revenue_forecast:") + salesQueryTypeText(queryType);
    RevenueForecastPtr result =
        co_await cachedRead<RevenueForecastPtr>(m_cache, m_session, key, forecastTtlMs, forceRefresh, fetch);
    co_return result;
}

QCoro::Task<RevenueBreakdownPtr> StoreAnalyticsRepositoryImpl::getRevenueBreakdown(QString period,
                                                                                   SalesQueryType queryType,
                                                                                   bool forceRefresh)
{
    // Both template types are spelled out since neither can be deduced from the arguments.
    auto fetch = entityFetch<RevenueBreakdownModel, RevenueBreakdown>(m_client, QStringLiteral("stores/revenue/breakdown"),
                                                                      periodQuery(period, queryType));
    RevenueBreakdownPtr result =
        co_await cachedRead<RevenueBreakdownPtr>(m_cache, m_session, periodKey("revenue_breakdown", period, queryType),
                                                 breakdownTtlMs, forceRefresh, fetch);
    co_return result;
}

QCoro::Task<ProfitAndLossPtr> StoreAnalyticsRepositoryImpl::getProfitAndLoss(QString period, SalesQueryType queryType,
                                                                             bool forceRefresh)
{
    auto fetch = entityFetch<ProfitAndLossModel, ProfitAndLoss>(m_client, QStringLiteral("stores/profit-and-loss"),
                                                                periodQuery(period, queryType));
    ProfitAndLossPtr result =
        co_await cachedRead<ProfitAndLossPtr>(m_cache, m_session, periodKey("profit_and_loss", period, queryType),
                                              profitAndLossTtlMs, forceRefresh, fetch);
    co_return result;
}

QCoro::Task<OrderStatusStatsPtr> StoreAnalyticsRepositoryImpl::getOrderStats(QString period, SalesQueryType queryType,
                                                                             bool forceRefresh)
{
    auto fetch = entityFetch<OrderStatusStatsModel, OrderStatusStats>(m_client, QStringLiteral("stores/orders/stats"),
                                                                      periodQuery(period, queryType));
    OrderStatusStatsPtr result =
        co_await cachedRead<OrderStatusStatsPtr>(m_cache, m_session, periodKey("order_stats", period, queryType),
                                                 orderStatsTtlMs, forceRefresh, fetch);
    co_return result;
}

// The limit is sent as given, with no range check here.
QCoro::Task<RecentOrders> StoreAnalyticsRepositoryImpl::getRecentOrders(int limit, SalesQueryType queryType,
                                                                        bool forceRefresh)
{
    const QueryItems query{{QStringLiteral("limit"), QString::number(limit)},
                           {QStringLiteral("query_type"), salesQueryTypeText(queryType)}};
    auto fetch = [client = m_client, query]() -> QCoro::Task<RecentOrders> {
        const auto response =
            co_await client->getOrdered<RecentOrders>(QStringLiteral("stores/orders/recent"), query, recentOrdersReader());
        co_return response.data.value_or(RecentOrders{});
    };
    // The limit belongs in the key because lists of different lengths are different answers:
    // limits 5 and 10 are kept as "recent_orders:5:T" and "recent_orders:10:T" for a type text T.
    const QString key = QStringLiteral("recent_orders:%1:%2").arg(limit).arg(salesQueryTypeText(queryType));
    RecentOrders result =
        co_await cachedRead<RecentOrders>(m_cache, m_session, key, recentOrdersTtlMs, forceRefresh, fetch);
    co_return result;
}

// Does not use cachedRead, which would also store the empty list made from an answer without data.
// The lookup, the session check and the store are repeated here instead, so a change to those
// rules in cachedRead has to be made here as well.
QCoro::Task<PendingActionOrders> StoreAnalyticsRepositoryImpl::getPendingActionOrders(bool forceRefresh)
{
    const QString key = QStringLiteral("pending_action_orders");
    if (!forceRefresh) {
        if (auto hit = m_cache.get<PendingActionOrders>(key))
            co_return *hit;
    }
    const quint64 started = m_session;
    // A local copy keeps the client alive across the wait.
    const auto client = m_client;
    const auto response = co_await client->getOrdered<PendingActionDataModel>(
        QStringLiteral("stores/orders/pending-action"), {}, objectReader<PendingActionDataModel>());
    // No data is no answer yet: ask again next time.
    if (!response.data)
        co_return PendingActionOrders{};
    // Merges the two lists into one, unconfirmed orders first: 3 unconfirmed and 2 disputed orders
    // reserve 5 places and fill positions 0 to 2 and 3 to 4.
    PendingActionOrders orders;
    orders.reserve(response.data->unconfirmed.size() + response.data->disputeOpen.size());
    // Iterates over copies because the response is const and the type is overwritten.
    for (PendingActionOrderModel order : response.data->unconfirmed) {
        // The list an order came in decides its type, whatever the row itself said; after the
        // merge this is what tells the two groups apart.
        order.type = QStringLiteral("unconfirmed");
        orders.append(order.toEntity());
    }
    for (PendingActionOrderModel order : response.data->disputeOpen) {
        order.type = QStringLiteral("dispute_open");
        orders.append(order.toEntity());
    }
    // The same session guard as in cachedRead: orders requested before a sign-out are returned but
    // not stored.
    if (started == m_session)
        m_cache.set(key, orders, pendingActionTtlMs);
    co_return orders;
}

// Customer figures are not split by sales type, so the period alone tells the entries apart.
QCoro::Task<CustomerStatsPtr> StoreAnalyticsRepositoryImpl::getCustomerStats(QString period, bool forceRefresh)
{
    auto fetch = entityFetch<CustomerStatsModel, CustomerStats>(
        m_client, QStringLiteral("stores/customers/stats"),
        QueryItems{{QStringLiteral("period"), period}, {QStringLiteral("tz"), StoreClock::tzOffset()}});
    CustomerStatsPtr result = co_await cachedRead<CustomerStatsPtr>(
        m_cache, m_session, QStringLiteral("customer_stats:") + period, customerStatsTtlMs, forceRefresh, fetch);
    co_return result;
}

QCoro::Task<TopCustomers> StoreAnalyticsRepositoryImpl::getTopCustomers(QString period, bool forceRefresh)
{
    const QueryItems query{{QStringLiteral("period"), period},
                           {QStringLiteral("limit"), QString::number(topCustomersLimit)},
                           {QStringLiteral("tz"), StoreClock::tzOffset()}};
    auto fetch = [client = m_client, query]() -> QCoro::Task<TopCustomers> {
        const auto response = co_await client->getOrdered<TopCustomersDataModel>(
            QStringLiteral("stores/customers/top"), query, objectReader<TopCustomersDataModel>());
        TopCustomers customers;
        if (response.data) {
            customers.reserve(response.data->topCustomers.size());
            for (const TopCustomerModel &customer : response.data->topCustomers)
                customers.append(customer.toEntity());
        }
        co_return customers;
    };
    // The limit is a constant, yet it is part of the key, so the key names the same request that
    // the query describes.
    const QString key = QStringLiteral("top_customers:%1:%2").arg(period).arg(topCustomersLimit);
    TopCustomers result =
        co_await cachedRead<TopCustomers>(m_cache, m_session, key, topCustomersTtlMs, forceRefresh, fetch);
    co_return result;
}

// Has no parameters, so a single fixed key covers it and the query is empty.
QCoro::Task<StockLevelPtr> StoreAnalyticsRepositoryImpl::getInventoryStockLevel(bool forceRefresh)
{
    auto fetch =
        entityFetch<StockLevelModel, StockLevel>(m_client, QStringLiteral("stores/inventory/stock-level"), {});
    StockLevelPtr result = co_await cachedRead<StockLevelPtr>(m_cache, m_session, QStringLiteral("inventory_stock_level"),
                                                              stockLevelTtlMs, forceRefresh, fetch);
    co_return result;
}

} // namespace zv
