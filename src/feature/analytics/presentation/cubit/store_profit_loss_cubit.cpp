/*
 * Loads one profit-and-loss statement per period and channel and publishes each stage as a state.
 * load decides from the current state whether earlier data may stay in view, emits that or a bare
 * loading state, awaits the single request and ends in loaded or error. Because an error carries
 * the earlier statement along, the next load of the same query can bring it back into view.
 */
#include "feature/analytics/presentation/cubit/store_profit_loss_cubit.h"

#include "feature/analytics/domain/repositories/store_analytics_repository.h"
#include "feature/analytics/presentation/cubit/analytics_load.h"

namespace zv {

namespace {

QString storeProfitLossDescribe(const ProfitAndLossPtr &profitAndLoss)
{
    return profitAndLoss ? QStringLiteral("ProfitAndLoss(netProfit: %1, segments: %2)")
                               .arg(profitAndLoss->summary.netProfit)
                               .arg(profitAndLoss->pie.segments.size())
                     : QStringLiteral("null");
}

} // namespace

QString toString(const StoreProfitLossState &state)
{
    return std::visit(
        [](const auto &s) -> QString {
            using S = std::decay_t<decltype(s)>;
            // The multi-argument arg fills its markers in one pass, so a percent sign inside a
            // period or message is not taken for a marker.
            if constexpr (std::is_same_v<S, StoreProfitLossInitial>)
                return QStringLiteral("StoreProfitLossState.initial(period: %1)").arg(s.period);
            else if constexpr (std::is_same_v<S, StoreProfitLossLoading>)
                return QStringLiteral("StoreProfitLossState.loading(period: %1, profitAndLoss: %2)")
                    .arg(s.period, storeProfitLossDescribe(s.profitAndLoss));
            else if constexpr (std::is_same_v<S, StoreProfitLossLoaded>)
                return QStringLiteral("StoreProfitLossState.loaded(period: %1, profitAndLoss: %2, isRefreshing: %3)")
                    .arg(s.period, storeProfitLossDescribe(s.profitAndLoss),
                         s.isRefreshing ? QStringLiteral("true") : QStringLiteral("false"));
            else
                return QStringLiteral("StoreProfitLossState.error(period: %1, message: %2, profitAndLoss: %3)")
                    .arg(s.period, s.message, storeProfitLossDescribe(s.profitAndLoss));
        },
        state);
}

const QString &periodOf(const StoreProfitLossState &state)
{
    return std::visit([](const auto &s) -> const QString & { return s.period; }, state);
}

StoreProfitLossCubit::StoreProfitLossCubit(std::shared_ptr<StoreAnalyticsRepository> repository, QObject *parent)
    : Cubit(StoreProfitLossInitial{QStringLiteral("today")}, parent), m_repository(std::move(repository))
{
}

Job<> StoreProfitLossCubit::load(QString period, SalesQueryType queryType, bool forceRefresh)
{
    // Compared before the assignment below, which would otherwise make every channel look
    // unchanged.
    const bool sameQuery = reloadsShownQuery(state(), period, m_queryType == queryType);
    m_queryType = queryType;
    ProfitAndLossPtr previous;
    // A loading state is not consulted, because the one emitted here never holds a statement; a
    // second load during the first therefore shows loading again.
    if (sameQuery) {
        if (const auto *loaded = std::get_if<StoreProfitLossLoaded>(&state()))
            previous = loaded->profitAndLoss;
        else if (const auto *error = std::get_if<StoreProfitLossError>(&state()))
            previous = error->profitAndLoss;
    }
    // An error that followed a failed first load has no statement, so retrying it shows loading.
    if (previous)
        emit(StoreProfitLossLoaded{period, previous, true});
    else
        emit(StoreProfitLossLoading{period, {}});

    const auto repository = m_repository;
    const auto finished = std::make_shared<int>(0);
    const Settled<ProfitAndLossPtr> profitAndLoss =
        co_await m_loads.start(settle(this, repository->getProfitAndLoss(period, queryType, forceRefresh), finished));
    // Tests whether the request succeeded, not whether the statement pointer inside is null.
    if (profitAndLoss.value)
        emit(StoreProfitLossLoaded{period, *profitAndLoss.value, false});
    else
        emit(StoreProfitLossError{period, analyticsUserMessage(profitAndLoss.failure), previous});
}

} // namespace zv
