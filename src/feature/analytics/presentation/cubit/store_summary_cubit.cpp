/*
 * Loads a store's summary card and its period comparison side by side and publishes both as one
 * state. A load first emits what to show while waiting, either the figures already held or a bare
 * loading state, then awaits both requests. It ends in a loaded state only if both succeeded,
 * otherwise in an error state. The zero figures and the text helpers above serve these emissions
 * and toString.
 */
#include "feature/analytics/presentation/cubit/store_summary_cubit.h"

#include "feature/analytics/domain/repositories/store_analytics_repository.h"
#include "feature/analytics/presentation/cubit/analytics_load.h"

namespace zv {

namespace {

const SummaryCardPtr &zeroCard()
{
    // One shared instance for the whole process: states compare these pointers by identity, so two
    // states that both stand on the zero card stay equal.
    static const SummaryCardPtr zero = std::make_shared<const SummaryCard>();
    return zero;
}

const PeriodComparisonPtr &zeroComparison()
{
    static const PeriodComparisonPtr zero = std::make_shared<const PeriodComparison>();
    return zero;
}

QString storeSummaryCubitDescribe(const SummaryCardPtr &card)
{
    return card ? QStringLiteral("SummaryCard(income: %1, orders: %2)").arg(card->income).arg(card->orders)
                : QStringLiteral("null");
}

QString storeSummaryCubitDescribe(const PeriodComparisonPtr &comparison)
{
    return comparison ? QStringLiteral("PeriodComparison(incomePct: %1)").arg(comparison->incomePct)
                      : QStringLiteral("null");
}

} // namespace

QString toString(const StoreSummaryState &state)
{
    return std::visit(
        [](const auto &s) -> QString {
            using S = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<S, StoreSummaryInitial>)
                return QStringLiteral("StoreSummaryState.initial(period: %1)").arg(s.period);
            else if constexpr (std::is_same_v<S, StoreSummaryLoading>)
                return QStringLiteral("StoreSummaryState.loading(period: %1, card: %2, comparison: %3)")
                    .arg(s.period, storeSummaryCubitDescribe(s.card), storeSummaryCubitDescribe(s.comparison));
            else if constexpr (std::is_same_v<S, StoreSummaryLoaded>)
                return QStringLiteral("StoreSummaryState.loaded(period: %1, card: %2, comparison: %3, isRefreshing: %4)")
                    .arg(s.period, storeSummaryCubitDescribe(s.card), storeSummaryCubitDescribe(s.comparison),
                         s.isRefreshing ? QStringLiteral("true") : QStringLiteral("false"));
            else
                return QStringLiteral("StoreSummaryState.error(period: %1, message: %2, card: %3, comparison: %4)")
                    .arg(s.period, s.message, storeSummaryCubitDescribe(s.card), storeSummaryCubitDescribe(s.comparison));
        },
        state);
}

const QString &periodOf(const StoreSummaryState &state)
{
    // The explicit return type keeps this a reference into the active alternative; a deduced one
    // would return a copy.
    return std::visit([](const auto &s) -> const QString & { return s.period; }, state);
}

StoreSummaryCubit::StoreSummaryCubit(std::shared_ptr<StoreAnalyticsRepository> repository, QObject *parent)
    : Cubit(StoreSummaryInitial{QStringLiteral("today")}, parent), m_repository(std::move(repository))
{
}

Job<> StoreSummaryCubit::load(QString period, SalesQueryType queryType, bool forceRefresh)
{
    // Must run before m_queryType is overwritten, since it compares the new channel with the one
    // of the shown state.
    const bool sameQuery = reloadsShownQuery(state(), period, m_queryType == queryType);
    m_queryType = queryType;
    struct Previous {
        SummaryCardPtr card;
        PeriodComparisonPtr comparison;
    };
    // Empty means a new query, which starts with a loading state. A reload that interrupts a
    // loading one holds two null pointers instead, so it emits a loaded state with zero figures
    // and isRefreshing set.
    std::optional<Previous> previous;
    if (sameQuery) {
        if (const auto *loaded = std::get_if<StoreSummaryLoaded>(&state()))
            previous = Previous{loaded->card, loaded->comparison};
        else if (const auto *error = std::get_if<StoreSummaryError>(&state()))
            previous = Previous{error->card, error->comparison};
        else if (std::holds_alternative<StoreSummaryLoading>(state()))
            previous = Previous{};
    }
    if (previous)
        emit(StoreSummaryLoaded{period, previous->card ? previous->card : zeroCard(),
                                previous->comparison ? previous->comparison : zeroComparison(), true});
    else
        emit(StoreSummaryLoading{period, {}, {}});

    const auto repository = m_repository;
    // Shared by both settle calls so that their finishing order can be compared afterwards.
    const auto finished = std::make_shared<int>(0);
    auto cardTask = settle(this, repository->getSummaryCards(period, queryType, forceRefresh), finished);
    auto comparisonTask = settle(this, repository->getComparison(period, queryType, forceRefresh), finished);
    // Both requests were created above, so awaiting the card first does not delay the comparison.
    const Settled<SummaryCardPtr> card = co_await m_loads.start(std::move(cardTask));
    const Settled<PeriodComparisonPtr> comparison = co_await m_loads.join(std::move(comparisonTask));
    if (card.value && comparison.value) {
        emit(StoreSummaryLoaded{period, *card.value, *comparison.value, false});
        co_return;
    }
    // With two failures the earlier one is reported: if the comparison finished as 0 and the card
    // as 1, the comparison's failure wins. If only one failed, that one is taken.
    std::exception_ptr failure = card.failure;
    if (!failure || (comparison.failure && comparison.finishedAs < card.finishedAs))
        failure = comparison.failure;
    emit(StoreSummaryError{period, analyticsUserMessage(failure), previous ? previous->card : nullptr,
                                 previous ? previous->comparison : nullptr});
}

} // namespace zv
