/*
 * Loads a revenue series and a forecast side by side and publishes fresh results only as a pair.
 * load keeps what the current state shows if the query is unchanged, emits a refreshing or loading
 * state, then waits for both requests. Two successes give a loaded state; otherwise the error
 * holds the message of the failure that came first and the data captured at the start. The
 * forecast is requested for the channel alone, so the period affects only the series.
 */
#include "feature/analytics/presentation/cubit/store_revenue_cubit.h"

#include "feature/analytics/domain/repositories/store_analytics_repository.h"
#include "feature/analytics/presentation/cubit/analytics_load.h"

namespace zv {

namespace {

// A single object serves wherever a forecast is missing, so that refreshing states built without
// one compare equal by pointer.
const RevenueForecastPtr &zeroForecast()
{
    static const RevenueForecastPtr zero = std::make_shared<const RevenueForecast>();
    return zero;
}

// An absent series equals only another absent one, so loading without points differs from loading
// with an empty series.
bool samePointsOrNone(const std::optional<RevenuePoints> &a, const std::optional<RevenuePoints> &b)
{
    return a.has_value() == b.has_value() && (!a || samePoints(*a, *b));
}

QString describe(const std::optional<RevenuePoints> &points)
{
    return points ? QStringLiteral("[%1 points]").arg(points->size()) : QStringLiteral("null");
}

QString describe(const RevenueForecastPtr &forecast)
{
    return forecast ? QStringLiteral("RevenueForecast(next7Days: %1, next30Days: %2)")
                          .arg(forecast->next7Days)
                          .arg(forecast->next30Days)
                    : QStringLiteral("null");
}

} // namespace

bool StoreRevenueLoading::operator==(const StoreRevenueLoading &other) const
{
    return period == other.period && samePointsOrNone(points, other.points) && forecast == other.forecast;
}

bool StoreRevenueLoaded::operator==(const StoreRevenueLoaded &other) const
{
    return period == other.period && samePoints(points, other.points) && forecast == other.forecast
        && isRefreshing == other.isRefreshing;
}

bool StoreRevenueError::operator==(const StoreRevenueError &other) const
{
    return period == other.period && message == other.message && samePointsOrNone(points, other.points)
        && forecast == other.forecast;
}

QString toString(const StoreRevenueState &state)
{
    return std::visit(
        [](const auto &s) -> QString {
            using S = std::decay_t<decltype(s)>;
            // Any alternative not named above the final else is printed as an error, so a new
            // state needs a branch of its own.
            if constexpr (std::is_same_v<S, StoreRevenueInitial>)
                return QStringLiteral("StoreRevenueState.initial(period: %1)").arg(s.period);
            else if constexpr (std::is_same_v<S, StoreRevenueLoading>)
                return QStringLiteral("StoreRevenueState.loading(period: %1, points: %2, forecast: %3)")
                    .arg(s.period, describe(s.points), describe(s.forecast));
            else if constexpr (std::is_same_v<S, StoreRevenueLoaded>)
                return QStringLiteral("StoreRevenueState.loaded(period: %1, points: %2, forecast: %3, isRefreshing: %4)")
                    .arg(s.period, describe(std::optional(s.points)), describe(s.forecast),
                         s.isRefreshing ? QStringLiteral("true") : QStringLiteral("false"));
            else
                return QStringLiteral("StoreRevenueState.error(period: %1, message: %2, points: %3, forecast: %4)")
                    .arg(s.period, s.message, describe(s.points), describe(s.forecast));
        },
        state);
}

const QString &periodOf(const StoreRevenueState &state)
{
    return std::visit([](const auto &s) -> const QString & { return s.period; }, state);
}

StoreRevenueCubit::StoreRevenueCubit(std::shared_ptr<StoreAnalyticsRepository> repository, QObject *parent)
    : Cubit(StoreRevenueInitial{QStringLiteral("today")}, parent), m_repository(std::move(repository))
{
}

Job<> StoreRevenueCubit::load(QString period, SalesQueryType queryType, bool forceRefresh)
{
    // Reads the channel of the last load, so it has to stay ahead of the assignment.
    const bool sameQuery = reloadsShownQuery(state(), period, m_queryType == queryType);
    m_queryType = queryType;
    struct Previous {
        std::optional<RevenuePoints> points;
        RevenueForecastPtr forecast;
    };
    std::optional<Previous> previous;
    // A loading state counts as a reload with nothing kept: repeating the query before the first
    // answer shows a refreshing loaded state with no points and the zero forecast. An initial
    // state leaves previous empty and gives plain loading.
    if (sameQuery) {
        if (const auto *loaded = std::get_if<StoreRevenueLoaded>(&state()))
            previous = Previous{loaded->points, loaded->forecast};
        else if (const auto *error = std::get_if<StoreRevenueError>(&state()))
            previous = Previous{error->points, error->forecast};
        else if (std::holds_alternative<StoreRevenueLoading>(state()))
            previous = Previous{};
    }
    if (previous)
        emit(StoreRevenueLoaded{period, previous->points.value_or(RevenuePoints{}),
                                previous->forecast ? previous->forecast : zeroForecast(), true});
    else
        emit(StoreRevenueLoading{period, std::nullopt, {}});

    const auto repository = m_repository;
    const auto finished = std::make_shared<int>(0);
    // Both requests are made before the first await; the shared counter orders their completions.
    auto pointsTask = settle(this, repository->getRevenue(period, queryType, forceRefresh), finished);
    auto forecastTask = settle(this, repository->getRevenueForecast(queryType, forceRefresh), finished);
    const Settled<RevenuePoints> points = co_await m_loads.start(std::move(pointsTask));
    const Settled<RevenueForecastPtr> forecast = co_await m_loads.join(std::move(forecastTask));
    if (points.value && forecast.value) {
        emit(StoreRevenueLoaded{period, *points.value, *forecast.value, false});
        co_return;
    }
    // With points failing at 2 and the forecast at 1, the forecast's failure wins. The check on
    // forecast.failure keeps a forecast that succeeded first from replacing a real failure with
    // null.
    std::exception_ptr failure = points.failure;
    if (!failure || (forecast.failure && forecast.finishedAs < points.finishedAs))
        failure = forecast.failure;
    // Missing members stay absent here and are not replaced by the zero forecast or an empty
    // series.
    emit(StoreRevenueError{period, analyticsUserMessage(failure),
                                 previous ? previous->points : std::nullopt, previous ? previous->forecast : nullptr});
}

} // namespace zv
