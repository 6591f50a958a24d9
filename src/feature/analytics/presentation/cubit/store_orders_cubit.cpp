/*
 * Fetches order counts, recent orders and pending orders together and publishes them as one state.
 * load first emits an interim state built from what is already shown, then awaits the three
 * requests, and ends with either a loaded state or an error that carries the earlier data. The
 * timer feeds the same path: a tick takes the period from the current state and goes through
 * refresh into load. The current state and m_queryType are what one load leaves for the next.
 */
#include "feature/analytics/presentation/cubit/store_orders_cubit.h"

#include "feature/analytics/domain/repositories/store_analytics_repository.h"
#include "feature/analytics/presentation/cubit/analytics_load.h"
#include "core/utils/store_clock.h"

#include <QTimer>

namespace zv {

namespace {

// One instance is shared by all callers, because stats compare by pointer and a fresh zero object
// per call would make otherwise equal states differ.
const OrderStatusStatsPtr &zeroOrderStats()
{
    static const OrderStatusStatsPtr zero = std::make_shared<const OrderStatusStats>();
    return zero;
}

// Two absent lists are equal, but an absent list and an empty one are not; the lists are
// dereferenced only once both are known to be present.
template <class T> bool storeOrdersSameOrNone(const std::optional<QList<T>> &a, const std::optional<QList<T>> &b)
{
    return a.has_value() == b.has_value() && (!a || sameList(*a, *b));
}

QString storeOrdersDescribe(const OrderStatusStatsPtr &stats)
{
    return stats ? QStringLiteral("OrderStatusStats(pending: %1)").arg(stats->pending) : QStringLiteral("null");
}

template <class T> QString storeOrdersDescribe(const std::optional<QList<T>> &list)
{
    return list ? QStringLiteral("[%1 orders]").arg(list->size()) : QStringLiteral("null");
}

} // namespace

bool StoreOrdersLoading::operator==(const StoreOrdersLoading &other) const
{
    return period == other.period && stats == other.stats && storeOrdersSameOrNone(recentOrders, other.recentOrders)
        && storeOrdersSameOrNone(pendingOrders, other.pendingOrders);
}

bool StoreOrdersLoaded::operator==(const StoreOrdersLoaded &other) const
{
    return period == other.period && stats == other.stats && sameList(recentOrders, other.recentOrders)
        && sameList(pendingOrders, other.pendingOrders) && isRefreshing == other.isRefreshing
        && lastUpdatedAt == other.lastUpdatedAt;
}

bool StoreOrdersError::operator==(const StoreOrdersError &other) const
{
    return period == other.period && message == other.message && stats == other.stats
        && storeOrdersSameOrNone(recentOrders, other.recentOrders)
        && storeOrdersSameOrNone(pendingOrders, other.pendingOrders);
}

QString toString(const StoreOrdersState &state)
{
    return std::visit(
        [](const auto &s) -> QString {
            using S = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<S, StoreOrdersInitial>)
                return QStringLiteral("StoreOrdersState.initial(period: %1)").arg(s.period);
            else if constexpr (std::is_same_v<S, StoreOrdersLoading>)
                return QStringLiteral("StoreOrdersState.loading(period: %1, stats: %2, recentOrders: %3, pendingOrders: %4)")
                    .arg(s.period, storeOrdersDescribe(s.stats), storeOrdersDescribe(s.recentOrders),
                         storeOrdersDescribe(s.pendingOrders));
            else if constexpr (std::is_same_v<S, StoreOrdersLoaded>)
                return QStringLiteral("StoreOrdersState.loaded(period: %1, stats: %2, recentOrders: %3, "
                                      "pendingOrders: %4, isRefreshing: %5, lastUpdatedAt: %6)")
                    .arg(s.period, storeOrdersDescribe(s.stats), storeOrdersDescribe(std::optional(s.recentOrders)),
                         storeOrdersDescribe(std::optional(s.pendingOrders)),
                         s.isRefreshing ? QStringLiteral("true") : QStringLiteral("false"),
                         s.lastUpdatedAt.toString(Qt::ISODateWithMs));
            else
                return QStringLiteral("StoreOrdersState.error(period: %1, message: %2, stats: %3, recentOrders: %4, "
                                      "pendingOrders: %5)")
                    .arg(s.period, s.message, storeOrdersDescribe(s.stats), storeOrdersDescribe(s.recentOrders),
                         storeOrdersDescribe(s.pendingOrders));
        },
        state);
}

const QString &periodOf(const StoreOrdersState &state)
{
    return std::visit([](const auto &s) -> const QString & { return s.period; }, state);
}

StoreOrdersCubit::StoreOrdersCubit(std::shared_ptr<StoreAnalyticsRepository> repository, Clock clock,
                                   int refreshIntervalMs, QObject *parent)
    : Cubit(StoreOrdersInitial{QStringLiteral("today")}, parent), m_repository(std::move(repository)),
      m_clock(clock ? std::move(clock) : Clock([] { return StoreClock::now(); })),
      m_refreshIntervalMs(refreshIntervalMs)
{
}

Job<> StoreOrdersCubit::load(QString period, SalesQueryType queryType, bool forceRefresh, bool silent)
{
    // Must be evaluated before m_queryType is overwritten below; afterwards the two channels would
    // be equal and a channel change would pass for a reload of the same query.
    const bool sameQuery = reloadsShownQuery(state(), period, m_queryType == queryType);
    m_queryType = queryType;
    struct Previous {
        OrderStatusStatsPtr stats;
        std::optional<RecentOrders> recentOrders;
        std::optional<PendingActionOrders> pendingOrders;
    };
    std::optional<Previous> previous;
    if (sameQuery) {
        if (const auto *loaded = std::get_if<StoreOrdersLoaded>(&state()))
            previous = Previous{loaded->stats, loaded->recentOrders, loaded->pendingOrders};
        else if (const auto *loading = std::get_if<StoreOrdersLoading>(&state()))
            previous = Previous{loading->stats, loading->recentOrders, loading->pendingOrders};
        else if (const auto *error = std::get_if<StoreOrdersError>(&state()))
            previous = Previous{error->stats, error->recentOrders, error->pendingOrders};
    }
    // Without previous data a silent load falls through to plain loading. Members still missing
    // become zero counts or empty lists here, since a loaded state has no optional lists, whereas
    // plain loading passes them on as absent.
    if (silent && previous)
        emit(StoreOrdersLoaded{period, previous->stats ? previous->stats : zeroOrderStats(),
                               previous->recentOrders.value_or(RecentOrders{}),
                               previous->pendingOrders.value_or(PendingActionOrders{}), true, m_clock()});
    else if (previous)
        emit(StoreOrdersLoading{period, previous->stats, previous->recentOrders, previous->pendingOrders});
    else
        emit(StoreOrdersLoading{period, {}, std::nullopt, std::nullopt});

    const auto repository = m_repository;
    // Shared by the three settled requests so that their finishedAs values can be compared with
    // one another.
    const auto finished = std::make_shared<int>(0);
    auto statsTask = settle(this, repository->getOrderStats(period, queryType, forceRefresh), finished);
    auto recentTask = settle(this, repository->getRecentOrders(recentOrdersLimit, queryType, forceRefresh), finished);
    auto pendingTask = settle(this, repository->getPendingActionOrders(forceRefresh), finished);
    // All three tasks exist before the first await, and only the first one goes through start; the
    // others join the same load instead of counting as newer ones.
    const Settled<OrderStatusStatsPtr> stats = co_await m_loads.start(std::move(statsTask));
    const Settled<RecentOrders> recent = co_await m_loads.join(std::move(recentTask));
    const Settled<PendingActionOrders> pending = co_await m_loads.join(std::move(pendingTask));
    // All or nothing: if only the pending orders fail, the fresh counts and recent orders are
    // dropped and the error shows the previous data.
    if (stats.value && recent.value && pending.value) {
        emit(StoreOrdersLoaded{period, *stats.value, *recent.value, *pending.value, false, m_clock()});
        co_return;
    }
    // The first failure to occur is the one shown.
    std::exception_ptr failure;
    int failedAs = 0;
    // Keeps the failure with the lowest finishedAs. If stats failed with 3 and recent with 1 while
    // pending succeeded, stats is taken first, recent replaces it because 1 < 3, and pending is
    // skipped for its null failure.
    const auto consider = [&](const std::exception_ptr &candidate, int finishedAs) {
        if (candidate && (!failure || finishedAs < failedAs)) {
            failure = candidate;
            failedAs = finishedAs;
        }
    };
    consider(stats.failure, stats.finishedAs);
    consider(recent.failure, recent.finishedAs);
    consider(pending.failure, pending.finishedAs);
    // Uses the data captured at the start rather than the interim state, so zero counts filled in
    // for a silent load do not end up in the error.
    emit(StoreOrdersError{period, analyticsUserMessage(failure), previous ? previous->stats : nullptr,
                                previous ? previous->recentOrders : std::nullopt,
                                previous ? previous->pendingOrders : std::nullopt});
}

Job<> StoreOrdersCubit::refresh(QString period)
{
    co_await load(std::move(period), m_queryType, true, true);
}

void StoreOrdersCubit::startAutoRefresh()
{
    // A closed cubit gets no timer, which together with the stop in onClose keeps ticks from
    // coming after close.
    if (isClosed())
        return;
    // Created and connected once; connecting on each start would make a single timeout run tick
    // several times.
    if (!m_timer) {
        m_timer = makeTimer(m_refreshIntervalMs, false);
        connect(m_timer, &QTimer::timeout, this, &StoreOrdersCubit::tick);
    }
    m_timer->stop();
    m_timer->start();
}

void StoreOrdersCubit::stopAutoRefresh()
{
    if (m_timer)
        m_timer->stop();
}

bool StoreOrdersCubit::isAutoRefreshing() const
{
    return m_timer && m_timer->isActive();
}

// A timer slot cannot await, so the job is dropped and its outcome shows only as emitted states.
// The period is copied, since load replaces the state it is read from.
void StoreOrdersCubit::tick()
{
    const QString period =
        std::holds_alternative<StoreOrdersInitial>(state()) ? QStringLiteral("today") : periodOf(state());
    (void)refresh(period);
}

void StoreOrdersCubit::onClose()
{
    if (m_timer)
        m_timer->stop();
}

} // namespace zv
