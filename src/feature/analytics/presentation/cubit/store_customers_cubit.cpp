/*
 * Loads customer statistics and the top customers of a period together and publishes them as one
 * StoreCustomersState. A load keeps what the same period already had, emits a refreshing or
 * loading state, then waits for both requests. Only two successes give a loaded state; otherwise
 * the failure that occurred first becomes the error's message, beside the earlier figures. States
 * compare stats and lists by identity, so an equal but separately built answer counts as a change.
 */
#include "feature/analytics/presentation/cubit/store_customers_cubit.h"

#include "feature/analytics/domain/repositories/store_analytics_repository.h"
#include "feature/analytics/presentation/cubit/analytics_load.h"

namespace zv {

namespace {

// One shared object for every use: stats compare by pointer, so a new zero each time would make
// otherwise equal states differ.
const CustomerStatsPtr &zeroCustomerStats()
{
    static const CustomerStatsPtr zero = std::make_shared<const CustomerStats>();
    return zero;
}

// Absent and empty are different: nullopt equals nullopt but not an empty list.
bool sameCustomersOrNone(const std::optional<TopCustomers> &a, const std::optional<TopCustomers> &b)
{
    return a.has_value() == b.has_value() && (!a || sameList(*a, *b));
}

QString storeCustomersDescribe(const CustomerStatsPtr &stats)
{
    return stats ? QStringLiteral("CustomerStats(total: %1)").arg(stats->total) : QStringLiteral("null");
}

// An absent list reads "null", an empty one "[0 customers]".
QString storeCustomersDescribe(const std::optional<TopCustomers> &customers)
{
    return customers ? QStringLiteral("[%1 customers]").arg(customers->size()) : QStringLiteral("null");
}

} // namespace

// Written out because a defaulted comparison would need TopCustomer to have an operator==, and
// would compare elements where the shared storage is meant.
bool StoreCustomersLoading::operator==(const StoreCustomersLoading &other) const
{
    return period == other.period && stats == other.stats && sameCustomersOrNone(topCustomers, other.topCustomers);
}

bool StoreCustomersLoaded::operator==(const StoreCustomersLoaded &other) const
{
    return period == other.period && stats == other.stats && sameList(topCustomers, other.topCustomers)
        && isRefreshing == other.isRefreshing;
}

bool StoreCustomersError::operator==(const StoreCustomersError &other) const
{
    return period == other.period && message == other.message && stats == other.stats
        && sameCustomersOrNone(topCustomers, other.topCustomers);
}

QString toString(const StoreCustomersState &state)
{
    return std::visit(
        [](const auto &s) -> QString {
            using S = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<S, StoreCustomersInitial>)
                return QStringLiteral("StoreCustomersState.initial(period: %1)").arg(s.period);
            else if constexpr (std::is_same_v<S, StoreCustomersLoading>)
                return QStringLiteral("StoreCustomersState.loading(period: %1, stats: %2, topCustomers: %3)")
                    .arg(s.period, storeCustomersDescribe(s.stats), storeCustomersDescribe(s.topCustomers));
            else if constexpr (std::is_same_v<S, StoreCustomersLoaded>)
                return QStringLiteral("StoreCustomersState.loaded(period: %1, stats: %2, topCustomers: %3, isRefreshing: %4)")
                    .arg(s.period, storeCustomersDescribe(s.stats), storeCustomersDescribe(std::optional(s.topCustomers)),
                         s.isRefreshing ? QStringLiteral("true") : QStringLiteral("false"));
            else
                return QStringLiteral("StoreCustomersState.error(period: %1, message: %2, stats: %3, topCustomers: %4)")
                    .arg(s.period, s.message, storeCustomersDescribe(s.stats), storeCustomersDescribe(s.topCustomers));
        },
        state);
}

const QString &periodOf(const StoreCustomersState &state)
{
    return std::visit([](const auto &s) -> const QString & { return s.period; }, state);
}

StoreCustomersCubit::StoreCustomersCubit(std::shared_ptr<StoreAnalyticsRepository> repository, QObject *parent)
    : Cubit(StoreCustomersInitial{QStringLiteral("today")}, parent), m_repository(std::move(repository))
{
}

Job<> StoreCustomersCubit::load(QString period, bool forceRefresh)
{
    // Customers carry no channel, so the period alone decides.
    const bool sameQuery = reloadsShownQuery(state(), period);
    struct Previous {
        CustomerStatsPtr stats;
        std::optional<TopCustomers> topCustomers;
    };
    // Empty means there is nothing to reload and the loading state is shown. A Previous with null
    // stats and no list still counts as a reload, so the two cases must not be merged.
    std::optional<Previous> previous;
    if (sameQuery) {
        if (const auto *loaded = std::get_if<StoreCustomersLoaded>(&state()))
            previous = Previous{loaded->stats, loaded->topCustomers};
        else if (const auto *error = std::get_if<StoreCustomersError>(&state()))
            previous = Previous{error->stats, error->topCustomers};
        else if (std::holds_alternative<StoreCustomersLoading>(state()))
            previous = Previous{};
    }
    // The loaded state has no way to say that its list is absent, so missing parts are filled with
    // zero stats and an empty list. For example, a second load of "today" while the first is still
    // loading emits loaded with a total of 0, no customers and isRefreshing true.
    if (previous)
        emit(StoreCustomersLoaded{period, previous->stats ? previous->stats : zeroCustomerStats(),
                                  previous->topCustomers.value_or(TopCustomers{}), true});
    else
        emit(StoreCustomersLoading{period, {}, std::nullopt});

    // Keeps the repository alive while the requests are suspended.
    const auto repository = m_repository;
    // Both requests count into the same integer: the first to end gets finishedAs 1, the second 2.
    const auto finished = std::make_shared<int>(0);
    // Both repository calls are made before the first co_await; QCoro tasks start when called, so
    // the second request does not wait for the first one's answer.
    auto statsTask = settle(this, repository->getCustomerStats(period, forceRefresh), finished);
    auto topTask = settle(this, repository->getTopCustomers(period, forceRefresh), finished);
    // The awaits have a fixed order, but finishedAs is set inside settle and so records the real
    // one.
    const Settled<CustomerStatsPtr> stats = co_await m_loads.start(std::move(statsTask));
    const Settled<TopCustomers> top = co_await m_loads.join(std::move(topTask));
    // Both are needed: if one fails, the fresh answer of the other is not shown.
    if (stats.value && top.value) {
        emit(StoreCustomersLoaded{period, *stats.value, *top.value, false});
        co_return;
    }
    // Picks the earliest failure. If both fail with stats finishing as 2 and top as 1, top's is
    // taken; if only stats failed, top.failure is null and the stats failure stays. One of them is
    // set here, which analyticsUserMessage relies on.
    std::exception_ptr failure = stats.failure;
    if (!failure || (top.failure && top.finishedAs < stats.finishedAs))
        failure = top.failure;
    // Uses `previous` and not the current state, so the zeros and empty list filled in for display
    // do not enter the error as if they were answers.
    emit(StoreCustomersError{period, analyticsUserMessage(failure), previous ? previous->stats : nullptr,
                                   previous ? previous->topCustomers : std::nullopt});
}

} // namespace zv
