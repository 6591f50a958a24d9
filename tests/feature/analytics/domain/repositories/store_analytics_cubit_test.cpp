/*
 * Drives the summary and revenue cubits over a fake repository and checks the run of states they
 * publish. A load that is neither superseded nor closed publishes an interim state and then a
 * loaded or error state; what the interim state shows depends on the state before it and on
 * whether the query changed. The fake can fail a request or hold it behind a gate, which lets the
 * tests fix the order in which answers arrive. The last case covers the text shown to users for a
 * failure.
 */
#include "core/errors/app_exception.h"
#include "feature/analytics/domain/repositories/store_analytics_repository.h"
#include "feature/analytics/presentation/cubit/analytics_load.h"
#include "feature/analytics/presentation/cubit/store_revenue_cubit.h"
#include "feature/analytics/presentation/cubit/store_summary_cubit.h"
#include "feature/analytics/store_analytics_fakes.h"
#include "support/wait.h"

#include <QCoro/QCoroFuture>
#include <QPromise>

#include <gtest/gtest.h>

#include <deque>
#include <stdexcept>

namespace zv {
namespace {

using testing::FakeAnalytics;
using testing::StateRecorder;

void open(const std::shared_ptr<QPromise<void>> &gate)
{
    testing::openGate(gate);
}

template <class Holder, class State> using Recorder = StateRecorder<Holder, State>;

TEST(StoreSummaryCubit, AReloadKeepsTheFiguresWhileRefreshingAndAnotherQueryStartsFromNothing)
{
    auto repo = std::make_shared<FakeAnalytics>();
    StoreSummaryCubit cubit(repo);
    Recorder<StoreSummaryCubit, StoreSummaryState> seen(cubit);
    EXPECT_EQ(toString(cubit.state()), QStringLiteral("StoreSummaryState.initial(period: today)"));
    testing::await(cubit.load());
    // The recorder collects published states only; the initial state is not among them, so a load
    // adds two entries: the interim state and the result.
    ASSERT_EQ(seen.states.size(), 2);
    EXPECT_TRUE(std::holds_alternative<StoreSummaryLoading>(seen.states[0]));
    const auto first = std::get<StoreSummaryLoaded>(seen.states[1]);
    EXPECT_FALSE(first.isRefreshing);
    EXPECT_EQ(repo->calls, (QStringList{QStringLiteral("summary:today"), QStringLiteral("comparison:today")}));

    testing::await(cubit.load(QStringLiteral("today"), SalesQueryType::all, true));
    ASSERT_EQ(seen.states.size(), 4);
    const auto refreshing = std::get<StoreSummaryLoaded>(seen.states[2]);
    EXPECT_TRUE(refreshing.isRefreshing);
    EXPECT_EQ(refreshing.period, QStringLiteral("today"));
    EXPECT_EQ(refreshing.card, first.card);
    const auto second = std::get<StoreSummaryLoaded>(seen.states[3]);
    EXPECT_NE(second.card, first.card);

    // Today's figures never stand under another period or channel.
    testing::await(cubit.load(QStringLiteral("7d"), SalesQueryType::all));
    ASSERT_EQ(seen.states.size(), 6);
    // Changing the period or channel gives a plain loading state with no card or comparison, where
    // the same query gave the old figures marked as refreshing.
    EXPECT_EQ(seen.states[4], StoreSummaryState(StoreSummaryLoading{QStringLiteral("7d"), {}, {}}));
    testing::await(cubit.load(QStringLiteral("7d"), SalesQueryType::pos));
    EXPECT_EQ(cubit.queryType(), SalesQueryType::pos);
    ASSERT_EQ(seen.states.size(), 8);
    EXPECT_EQ(seen.states[6], StoreSummaryState(StoreSummaryLoading{QStringLiteral("7d"), {}, {}}));
    EXPECT_NE(std::get<StoreSummaryLoaded>(seen.states[7]).card, second.card);
}

TEST(StoreSummaryCubit, AFailedRequestDropsTheOtherResultAndKeepsTheFiguresFromBefore)
{
    auto repo = std::make_shared<FakeAnalytics>();
    StoreSummaryCubit cubit(repo);
    testing::await(cubit.load());
    const auto before = std::get<StoreSummaryLoaded>(cubit.state());
    FakeAnalytics::fail(repo->comparison, QStringLiteral("Request failed"));
    // Only the comparison fails this time, yet no new card is shown: the error carries the card
    // and comparison of the earlier load, so the two still belong together.
    testing::await(cubit.load());
    const auto *error = std::get_if<StoreSummaryError>(&cubit.state());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message, QStringLiteral("Request failed"));
    EXPECT_EQ(error->card, before.card);
    EXPECT_EQ(error->comparison, before.comparison);

    // From an error without figures a first failure keeps none.
    StoreSummaryCubit fresh(repo);
    FakeAnalytics::fail(repo->summary, QStringLiteral("Offline"));
    testing::await(fresh.load());
    const auto *bare = std::get_if<StoreSummaryError>(&fresh.state());
    ASSERT_TRUE(bare);
    EXPECT_FALSE(bare->card);
}

TEST(StoreSummaryCubit, TheFirstFailureToOccurIsTheOneShown)
{
    auto repo = std::make_shared<FakeAnalytics>();
    StoreSummaryCubit cubit(repo);
    // The held summary request fails with late only once the gate is opened, whereas the
    // comparison fails without a gate.
    auto late = FakeAnalytics::hold(repo->summary, QStringLiteral("late"));
    FakeAnalytics::fail(repo->comparison, QStringLiteral("early"));
    bool done = false;
    auto taskBody = [&]() -> QCoro::Task<> {
        co_await cubit.load();
        done = true;
    };
    auto task = taskBody();
    // Running the event loop for 20 ms lets the early failure happen before the gate opens;
    // opening at once could blur which came first.
    testing::spinFor(20);
    open(late);
    ASSERT_TRUE(testing::waitUntil([&] { return done; }));
    EXPECT_EQ(std::get<StoreSummaryError>(cubit.state()).message, QStringLiteral("early"));
}

TEST(StoreRevenueCubit, ASupersededLoadPublishesNothingAndASecondLoadDuringLoadingShowsZeroFigures)
{
    auto repo = std::make_shared<FakeAnalytics>();
    StoreRevenueCubit cubit(repo);
    Recorder<StoreRevenueCubit, StoreRevenueState> seen(cubit);
    auto slow = FakeAnalytics::hold(repo->revenue);
    bool firstDone = false;
    auto firstBody = [&]() -> QCoro::Task<> {
        co_await cubit.load(QStringLiteral("today"));
        firstDone = true;
    };
    // The task runs up to the held request at once, so its loading state is out before the second
    // load begins.
    auto first = firstBody();
    testing::await(cubit.load(QStringLiteral("today"), SalesQueryType::all, true));
    open(slow);
    ASSERT_TRUE(testing::waitUntil([&] { return firstDone; }));
    // Three states for two loads: loading from the first, then refreshing and loaded from the
    // second. The first answer arrives last, when the gate opens, and adds nothing.
    ASSERT_EQ(seen.states.size(), 3);
    EXPECT_TRUE(std::holds_alternative<StoreRevenueLoading>(seen.states[0]));
    const auto interim = std::get<StoreRevenueLoaded>(seen.states[1]);
    EXPECT_TRUE(interim.isRefreshing);
    EXPECT_TRUE(interim.points.isEmpty());
    EXPECT_DOUBLE_EQ(interim.forecast->next7Days, 0);
    const auto last = std::get<StoreRevenueLoaded>(seen.states[2]);
    EXPECT_EQ(last.period, QStringLiteral("today"));
    ASSERT_EQ(last.points.size(), 1);
    EXPECT_EQ(last.points[0].label, QStringLiteral("today"));
}

TEST(StoreRevenueCubit, AReloadFromAnErrorWithoutPointsRefreshesOverAnEmptySeries)
{
    auto repo = std::make_shared<FakeAnalytics>();
    StoreRevenueCubit cubit(repo);
    FakeAnalytics::fail(repo->forecast, QStringLiteral("Exception: no forecast"));
    testing::await(cubit.load());
    const auto *error = std::get_if<StoreRevenueError>(&cubit.state());
    ASSERT_TRUE(error);
    // Only the forecast failed, but the error carries no points either.
    EXPECT_FALSE(error->points);
    EXPECT_EQ(error->message, QStringLiteral("Exception: no forecast")); // a service text stays as it is
    Recorder<StoreRevenueCubit, StoreRevenueState> seen(cubit);
    testing::await(cubit.load());
    // An error counts as something to refresh over, so a loaded state with an empty series comes
    // out instead of a loading one. The failure was used up by the first load, so this one
    // succeeds.
    ASSERT_EQ(seen.states.size(), 2);
    EXPECT_TRUE(std::get<StoreRevenueLoaded>(seen.states[0]).isRefreshing);
    EXPECT_TRUE(std::get<StoreRevenueLoaded>(seen.states[0]).points.isEmpty());
    EXPECT_FALSE(std::get<StoreRevenueLoaded>(seen.states[1]).isRefreshing);
}

TEST(StoreAnalyticsHolders, AClosedHolderPublishesNothingMore)
{
    auto repo = std::make_shared<FakeAnalytics>();
    StoreRevenueCubit cubit(repo);
    auto gate = FakeAnalytics::hold(repo->revenue);
    bool done = false;
    auto taskBody = [&]() -> QCoro::Task<> {
        co_await cubit.load();
        done = true;
    };
    auto task = taskBody();
    // Closing happens while the load waits at the gate. The load still runs to its end, as done
    // shows, but the state stays at loading.
    cubit.close();
    open(gate);
    ASSERT_TRUE(testing::waitUntil([&] { return done; }));
    EXPECT_TRUE(std::holds_alternative<StoreRevenueLoading>(cubit.state()));
}

TEST(StoreAnalyticsHolders, UserMessagesKeepServiceTextsAndStripTheExceptionPrefixOfOthers)
{
    // A ServerException keeps its text. For other exceptions the first "Exception: " is removed
    // wherever it stands, and the ends are trimmed: "Bad Exception: twice Exception: x" loses one
    // of its two.
    struct Case {
        std::exception_ptr failure;
        QString expected;
    } cases[] = {
        {std::make_exception_ptr(ServerException(ExceptionInfo{QStringLiteral("Request failed"), {}, {}, {}, {}})),
         QStringLiteral("Request failed")},
        {std::make_exception_ptr(std::runtime_error("Exception:  timed out  ")), QStringLiteral("timed out")},
        {std::make_exception_ptr(std::runtime_error("Bad Exception: twice Exception: x")),
         QStringLiteral("Bad twice Exception: x")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(analyticsUserMessage(c.failure), c.expected);
}

} // namespace
} // namespace zv
