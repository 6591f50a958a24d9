/*
 * Loads the revenue breakdown for one period and channel and publishes each stage as a
 * StoreBreakdownState. A load first decides whether it repeats the query on screen, then emits
 * either the old figures marked as refreshing or an empty loading state. It then awaits the
 * repository through settle, which turns a thrown failure into a value, and ends in loaded or
 * error.
 */
#include "feature/analytics/presentation/cubit/store_breakdown_cubit.h"

#include "feature/analytics/domain/repositories/store_analytics_repository.h"
#include "feature/analytics/presentation/cubit/analytics_load.h"

namespace zv {

namespace {

// Gives slice counts only, so two different breakdowns of equal sizes read the same in the text.
QString storeBreakdownDescribe(const RevenueBreakdownPtr &breakdown)
{
    return breakdown ? QStringLiteral("RevenueBreakdown(byPaymentMethod: %1, byOrderType: %2, bySource: %3)")
                           .arg(breakdown->byPaymentMethod.size())
                           .arg(breakdown->byOrderType.size())
                           .arg(breakdown->bySource.size())
                     : QStringLiteral("null");
}

} // namespace

QString toString(const StoreBreakdownState &state)
{
    return std::visit(
        [](const auto &s) -> QString {
            using S = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<S, StoreBreakdownInitial>)
                return QStringLiteral("StoreBreakdownState.initial(period: %1)").arg(s.period);
            else if constexpr (std::is_same_v<S, StoreBreakdownLoading>)
                return QStringLiteral("StoreBreakdownState.loading(period: %1, breakdown: %2)")
                    .arg(s.period, storeBreakdownDescribe(s.breakdown));
            else if constexpr (std::is_same_v<S, StoreBreakdownLoaded>)
                return QStringLiteral("StoreBreakdownState.loaded(period: %1, breakdown: %2, isRefreshing: %3)")
                    .arg(s.period, storeBreakdownDescribe(s.breakdown),
                         s.isRefreshing ? QStringLiteral("true") : QStringLiteral("false"));
            else
                return QStringLiteral("StoreBreakdownState.error(period: %1, message: %2, breakdown: %3)")
                    .arg(s.period, s.message, storeBreakdownDescribe(s.breakdown));
        },
        state);
}

// The reference points into `state` and is valid only while that state is neither replaced nor
// destroyed.
const QString &periodOf(const StoreBreakdownState &state)
{
    return std::visit([](const auto &s) -> const QString & { return s.period; }, state);
}

StoreBreakdownCubit::StoreBreakdownCubit(std::shared_ptr<StoreAnalyticsRepository> repository, QObject *parent)
    : Cubit(StoreBreakdownInitial{QStringLiteral("today")}, parent), m_repository(std::move(repository))
{
}

// `period` is taken by value because it is used again after the co_await, when a caller's string
// may be gone.
Job<> StoreBreakdownCubit::load(QString period, SalesQueryType queryType, bool forceRefresh)
{
    // Must run before m_queryType is overwritten, or the channel would always match. With "today"
    // and all on screen, a load of "today" and online gives false and starts from nothing.
    const bool sameQuery = reloadsShownQuery(state(), period, m_queryType == queryType);
    m_queryType = queryType;
    // Stays null for another query and also when the state is initial or loading, since neither
    // has figures to keep; a loading state is then emitted again.
    RevenueBreakdownPtr previous;
    if (sameQuery) {
        if (const auto *loaded = std::get_if<StoreBreakdownLoaded>(&state()))
            previous = loaded->breakdown;
        else if (const auto *error = std::get_if<StoreBreakdownError>(&state()))
            previous = error->breakdown;
    }
    if (previous)
        emit(StoreBreakdownLoaded{period, previous, true});
    else
        emit(StoreBreakdownLoading{period, {}});

    // The local copy keeps the repository alive across the suspension, independently of the
    // member.
    const auto repository = m_repository;
    // With a single request the finishing order decides nothing here; settle still needs the
    // counter.
    const auto finished = std::make_shared<int>(0);
    const Settled<RevenueBreakdownPtr> breakdown =
        co_await m_loads.start(settle(this, repository->getRevenueBreakdown(period, queryType, forceRefresh), finished));
    // Tests whether the request returned, not whether the pointer it returned is set. On failure
    // the figures held before the load go into the error, so the next load of the same query can
    // show them again.
    if (breakdown.value)
        emit(StoreBreakdownLoaded{period, *breakdown.value, false});
    else
        emit(StoreBreakdownError{period, analyticsUserMessage(breakdown.failure), previous});
}

} // namespace zv
