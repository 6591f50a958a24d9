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
    const QString key = periodKey("summary_cards", period, queryType);
    if (!forceRefresh) {
        if (auto hit = m_cache.get<SummaryCardPtr>(key))
            co_return *hit;
    }
    const quint64 session = m_session;
    const auto response = co_await m_client->getOrdered<SummaryCardModel>(
        QStringLiteral("stores/overview/summary-cards"), periodQuery(period, queryType), objectReader<SummaryCardModel>());
    auto result = std::make_shared<const SummaryCard>(response.data ? response.data->toEntity() : SummaryCard{});
    if (session == m_session)
        m_cache.set(key, SummaryCardPtr(result), summaryTtlMs);
    co_return result;
}

QCoro::Task<PeriodComparisonPtr> StoreAnalyticsRepositoryImpl::getComparison(QString period, SalesQueryType queryType,
                                                                             bool forceRefresh)
{
    const QString key = periodKey("comparison", period, queryType);
    if (!forceRefresh) {
        if (auto hit = m_cache.get<PeriodComparisonPtr>(key))
            co_return *hit;
    }
    const quint64 session = m_session;
    const auto response = co_await m_client->getOrdered<ComparisonDataModel>(
        QStringLiteral("stores/overview/comparison"), periodQuery(period, queryType),
        objectReader<ComparisonDataModel>());
    auto result =
        std::make_shared<const PeriodComparison>(response.data ? response.data->toEntity() : PeriodComparison{});
    if (session == m_session)
        m_cache.set(key, PeriodComparisonPtr(result), comparisonTtlMs);
    co_return result;
}

QCoro::Task<RevenuePoints> StoreAnalyticsRepositoryImpl::getRevenue(QString period, SalesQueryType queryType,
                                                                    bool forceRefresh)
{
    const QString key = periodKey("revenue", period, queryType);
    if (!forceRefresh) {
        if (auto hit = m_cache.get<RevenuePoints>(key))
            co_return *hit;
    }
    const quint64 session = m_session;
    const auto response = co_await m_client->getOrdered<RevenueDataModel>(
        QStringLiteral("stores/revenue"), periodQuery(period, queryType), objectReader<RevenueDataModel>());
    RevenuePoints points;
    if (response.data) {
        points.reserve(response.data->data.size());
        for (const RevenuePointModel &point : response.data->data)
            points.append(point.toEntity());
    }
    if (session == m_session)
        m_cache.set(key, points, revenueTtlMs);
    co_return points;
}

QCoro::Task<RevenueForecastPtr> StoreAnalyticsRepositoryImpl::getRevenueForecast(SalesQueryType queryType,
                                                                                 bool forceRefresh)
{
    const QString key = QStringLiteral("revenue_forecast:") + salesQueryTypeText(queryType);
    if (!forceRefresh) {
        if (auto hit = m_cache.get<RevenueForecastPtr>(key))
            co_return *hit;
    }
    const quint64 session = m_session;
    const QueryItems query{{QStringLiteral("query_type"), salesQueryTypeText(queryType)},
                           {QStringLiteral("tz"), currentTzOffset()}};
    const auto response = co_await m_client->getOrdered<RevenueForecastModel>(
        QStringLiteral("stores/revenue/forecast"), query, objectReader<RevenueForecastModel>());
    auto result =
        std::make_shared<const RevenueForecast>(response.data ? response.data->toEntity() : RevenueForecast{});
    if (session == m_session)
        m_cache.set(key, RevenueForecastPtr(result), forecastTtlMs);
    co_return result;
}

} // namespace zv
