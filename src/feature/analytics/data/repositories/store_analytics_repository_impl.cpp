#include "feature/analytics/data/repositories/store_analytics_repository_impl.h"

#include "core/network/api_client.h"
#include "core/services/auth_service.h"
#include "core/utils/api_date_time.h"
#include "core/utils/json_read.h"
#include "feature/analytics/data/models/store_analytics_models.h"

namespace zv {

namespace {

// Reads an answer's data object as Model; a data value of another kind, or a format error
// inside it, fails the call as UnknownException with the error's text.
template <class Model> FromJson<Model> objectReader()
{
    return [](const QJsonValue &data) -> Model {
        try {
            if (!data.isObject())
                throw json::JsonReadError("the analytics answer must be an object");
            return Model::fromJson(data.toObject());
        } catch (const json::JsonReadError &e) {
            throw UnknownException(ExceptionInfo{QString::fromUtf8(e.what()), {}, {}, {}, {}});
        }
    };
}

QueryItems periodQuery(const QString &period, SalesQueryType queryType)
{
    return {{QStringLiteral("period"), period},
            {QStringLiteral("query_type"), salesQueryTypeText(queryType)},
            {QStringLiteral("tz"), currentTzOffset()}};
}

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
    if (!forceRefresh) {
        if (auto hit = cache.get<T>(key))
            co_return *hit;
    }
    const quint64 started = session;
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
    if (m_auth) {
        connect(m_auth.get(), &AuthService::userChanged, this, [this](const std::optional<User> &user) {
            if (!user)
                clearForSignOut();
        });
    }
}

void StoreAnalyticsRepositoryImpl::clearForSignOut()
{
    ++m_session;
    m_cache.clear();
}

QCoro::Task<SummaryCardPtr> StoreAnalyticsRepositoryImpl::getSummaryCards(QString period, SalesQueryType queryType,
                                                                          bool forceRefresh)
{
    auto fetch = [client = m_client, query = periodQuery(period, queryType)]() -> QCoro::Task<SummaryCardPtr> {
        const auto response = co_await client->getOrdered<SummaryCardModel>(
            QStringLiteral("stores/overview/summary-cards"), query, objectReader<SummaryCardModel>());
        co_return std::make_shared<const SummaryCard>(response.data ? response.data->toEntity() : SummaryCard{});
    };
    SummaryCardPtr result = co_await cachedRead<SummaryCardPtr>(
        m_cache, m_session, periodKey("summary_cards", period, queryType), summaryTtlMs, forceRefresh, fetch);
    co_return result;
}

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

QCoro::Task<RevenueForecastPtr> StoreAnalyticsRepositoryImpl::getRevenueForecast(SalesQueryType queryType,
                                                                                 bool forceRefresh)
{
    const QueryItems query{{QStringLiteral("query_type"), salesQueryTypeText(queryType)},
                           {QStringLiteral("tz"), currentTzOffset()}};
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

} // namespace zv
