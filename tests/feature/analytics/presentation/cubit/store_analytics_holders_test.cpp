/*
 * Checks the state holders behind the store analytics sections: which states they publish on a
 * load, a refresh, a failure, and when a newer load overtakes an older one. They run on a fake
 * repository that notes its calls as text and lets a test make one answer fail or hold it back
 * behind a gate. A recorder keeps the published states in order, so the tests compare them by
 * index and an extra or missing state shifts what follows. The tests at the end run two scenarios
 * across several holder types: an answer that comes after the holder has closed or gone, and one
 * that comes after a newer load.
 */
#include "feature/analytics/presentation/cubit/store_breakdown_cubit.h"
#include "feature/analytics/presentation/cubit/store_customers_cubit.h"
#include "feature/analytics/presentation/cubit/store_orders_cubit.h"
#include "feature/analytics/presentation/cubit/store_profit_loss_cubit.h"
#include "feature/analytics/presentation/cubit/store_revenue_cubit.h"
#include "feature/analytics/presentation/cubit/store_stock_level_cubit.h"
#include "feature/analytics/presentation/cubit/store_summary_cubit.h"
#include "feature/analytics/store_analytics_fakes.h"
#include "support/wait.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace zv {
namespace {

using testing::FakeAnalytics;
using testing::openGate;
using testing::StateRecorder;

// Every load here publishes two states, one at the start and one at the end, so the indexes run in
// pairs: 0 and 1 for the forced load, 2 and 3 for the failing one, 4 and 5 for the recovery, 6 and
// 7 for the other period.
TEST(StoreBreakdownCubit, AReloadShowsLoadingWithoutABreakdownAndRefreshesOverOne)
{
    auto repo = std::make_shared<FakeAnalytics>();
    StoreBreakdownCubit cubit(repo);
    // The failure serves one call only; the next load succeeds unless it is queued again.
    FakeAnalytics::fail(repo->breakdown, QStringLiteral("Offline"));
    testing::await(cubit.load());
    ASSERT_TRUE(std::holds_alternative<StoreBreakdownError>(cubit.state()));
    EXPECT_FALSE(std::get<StoreBreakdownError>(cubit.state()).breakdown);

    // Attached after the first failed load, so index 0 is the start of the second load.
    StateRecorder<StoreBreakdownCubit, StoreBreakdownState> seen(cubit);
    testing::await(cubit.load(QStringLiteral("7d"), SalesQueryType::pos, true));
    EXPECT_EQ(cubit.queryType(), SalesQueryType::pos);
    ASSERT_EQ(seen.states.size(), 2);
    // The error before it kept no breakdown, so there is nothing to refresh over and the start is
    // a bare loading.
    EXPECT_EQ(seen.states[0], StoreBreakdownState(StoreBreakdownLoading{QStringLiteral("7d"), {}}));
    const auto loaded = std::get<StoreBreakdownLoaded>(seen.states[1]);
    ASSERT_TRUE(loaded.breakdown);

    FakeAnalytics::fail(repo->breakdown, QStringLiteral("Offline"));
    testing::await(cubit.load(QStringLiteral("7d"), SalesQueryType::pos));
    ASSERT_EQ(seen.states.size(), 4);
    // The same breakdown stays in view, marked as refreshing, and the error that follows carries
    // it on.
    EXPECT_EQ(seen.states[2], StoreBreakdownState(StoreBreakdownLoaded{QStringLiteral("7d"), loaded.breakdown, true}));
    EXPECT_EQ(seen.states[3],
              StoreBreakdownState(StoreBreakdownError{QStringLiteral("7d"), QStringLiteral("Offline"), loaded.breakdown}));

    // From an error that kept its breakdown the next load of that query refreshes over it.
    testing::await(cubit.load(QStringLiteral("7d"), SalesQueryType::pos));
    EXPECT_EQ(seen.states[4], StoreBreakdownState(StoreBreakdownLoaded{QStringLiteral("7d"), loaded.breakdown, true}));
    // Another period starts from nothing: 7 days' breakdown never stands under 30 days.
    FakeAnalytics::fail(repo->breakdown, QStringLiteral("Offline"));
    testing::await(cubit.load(QStringLiteral("30d"), SalesQueryType::pos));
    ASSERT_EQ(seen.states.size(), 8);
    EXPECT_EQ(seen.states[6], StoreBreakdownState(StoreBreakdownLoading{QStringLiteral("30d"), {}}));
    EXPECT_EQ(seen.states[7], StoreBreakdownState(StoreBreakdownError{QStringLiteral("30d"), QStringLiteral("Offline"), {}}));
    // The exclamation mark notes a forced call. Only the second load asked for one.
    EXPECT_EQ(repo->calls, (QStringList{QStringLiteral("breakdown:today"), QStringLiteral("breakdown:7d!"),
                                        QStringLiteral("breakdown:7d"), QStringLiteral("breakdown:7d"),
                                        QStringLiteral("breakdown:30d")}));
}

// The first load waits at its gate while a second, for another period, runs to its end. When the
// gate opens, the first load's failure must leave the newer result alone.
TEST(StoreProfitLossCubit, AnOverTakenLoadPublishesNothing)
{
    auto repo = std::make_shared<FakeAnalytics>();
    StoreProfitLossCubit cubit(repo);
    StateRecorder<StoreProfitLossCubit, StoreProfitLossState> seen(cubit);
    // With a message the held answer turns into a failure once its gate opens; without one it is a
    // normal value.
    auto slow = FakeAnalytics::hold(repo->profitAndLoss, QStringLiteral("too late"));
    bool firstDone = false;
    auto firstBody = [&]() -> QCoro::Task<> {
        co_await cubit.load(QStringLiteral("today"));
        firstDone = true;
    };
    // The coroutine runs at once up to the held answer, so the first load is under way before the
    // second starts.
    auto first = firstBody();
    testing::await(cubit.load(QStringLiteral("7d")));
    openGate(slow);
    ASSERT_TRUE(testing::waitUntil([&] { return firstDone; }));
    // Loading for today, loading for 7 days and loaded for 7 days. A fourth state would come from
    // the overtaken load.
    ASSERT_EQ(seen.states.size(), 3);
    EXPECT_TRUE(std::holds_alternative<StoreProfitLossLoading>(seen.states[1]));
    EXPECT_EQ(std::get<StoreProfitLossLoaded>(cubit.state()).period, QStringLiteral("7d"));
}

TEST(StoreCustomersCubit, AReloadDuringLoadingRefreshesOverZeroStatsAndNoCustomers)
{
    auto repo = std::make_shared<FakeAnalytics>();
    StoreCustomersCubit cubit(repo);
    StateRecorder<StoreCustomersCubit, StoreCustomersState> seen(cubit);
    auto slow = FakeAnalytics::hold(repo->customerStats);
    bool firstDone = false;
    auto firstBody = [&]() -> QCoro::Task<> {
        co_await cubit.load();
        firstDone = true;
    };
    auto first = firstBody();
    ASSERT_TRUE(std::holds_alternative<StoreCustomersLoading>(cubit.state()));
    // This load finds the holder still loading with nothing to show. It publishes a refreshing
    // state over zero stats and an empty list instead of a second loading.
    testing::await(cubit.load(QStringLiteral("today"), true));
    openGate(slow);
    ASSERT_TRUE(testing::waitUntil([&] { return firstDone; }));
    // Loading, the interim state and the final one; the first load's late answer adds none.
    ASSERT_EQ(seen.states.size(), 3);
    const auto interim = std::get<StoreCustomersLoaded>(seen.states[1]);
    EXPECT_TRUE(interim.isRefreshing);
    // The stats are an object with zeros here, not a null pointer, so a reader of the interim
    // state finds something to show.
    ASSERT_TRUE(interim.stats);
    EXPECT_EQ(interim.stats->total, 0);
    EXPECT_TRUE(interim.topCustomers.isEmpty());
    const auto last = std::get<StoreCustomersLoaded>(seen.states[2]);
    EXPECT_EQ(last.topCustomers.size(), 1);

    // Only the list of top customers fails, yet the error carries both the stats and the customers
    // of the last loaded state.
    FakeAnalytics::fail(repo->top, QStringLiteral("Offline"));
    testing::await(cubit.load(QStringLiteral("today")));
    const auto error = std::get<StoreCustomersError>(cubit.state());
    EXPECT_EQ(error.stats, last.stats);
    ASSERT_TRUE(error.topCustomers);
    EXPECT_TRUE(sameList(*error.topCustomers, last.topCustomers));
}

TEST(StoreStockLevelCubit, EveryLoadShowsTheBareLoadingOnceAndAnErrorKeepsOnlyItsMessage)
{
    auto repo = std::make_shared<FakeAnalytics>();
    StoreStockLevelCubit cubit(repo);
    StateRecorder<StoreStockLevelCubit, StoreStockLevelState> seen(cubit);
    auto slow = FakeAnalytics::hold(repo->stock);
    bool firstDone = false;
    auto firstBody = [&]() -> QCoro::Task<> {
        co_await cubit.load();
        firstDone = true;
    };
    auto first = firstBody();
    // Queued only after the first load has taken the held answer, so that the failure falls to the
    // second load.
    FakeAnalytics::fail(repo->stock, QStringLiteral("Offline"));
    testing::await(cubit.load(true));
    openGate(slow);
    ASSERT_TRUE(testing::waitUntil([&] { return firstDone; }));
    // The second loading equals the first and is not published again; the newer load decides.
    ASSERT_EQ(seen.states.size(), 2);
    EXPECT_EQ(toString(seen.states[0]), QStringLiteral("StoreStockLevelState.loading()"));
    EXPECT_EQ(seen.states[1], StoreStockLevelState(StoreStockLevelError{QStringLiteral("Offline")}));
    // The error held no level to refresh over, so the next load goes through the bare loading
    // again at index 2 and is loaded at index 3.
    testing::await(cubit.load());
    EXPECT_TRUE(std::holds_alternative<StoreStockLevelLoading>(seen.states[2]));
    EXPECT_TRUE(std::get<StoreStockLevelLoaded>(seen.states[3]).level);
}

class StoreOrdersCubitTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeAnalytics> repo = std::make_shared<FakeAnalytics>();
    // The holders get a lambda that reads this value, so a test moves their time by changing it.
    QDateTime now = QDateTime(QDate(2026, 12, 16), QTime(9, 0));
};

// A load sends three requests and publishes two states. Three rounds therefore give the states 0
// to 5, and the calls of the silent round start at index 6.
TEST_F(StoreOrdersCubitTest, SilentReloadsKeepTheListsInViewAndStampTheTime)
{
    StoreOrdersCubit cubit(repo, [this] { return now; });
    StateRecorder<StoreOrdersCubit, StoreOrdersState> seen(cubit);
    testing::await(cubit.load(QStringLiteral("7d"), SalesQueryType::online));
    ASSERT_EQ(seen.states.size(), 2);
    // The first loading has neither stats nor lists: a null pointer and two empty optionals, which
    // differ from lists that are loaded but empty.
    EXPECT_EQ(seen.states[0], StoreOrdersState(StoreOrdersLoading{QStringLiteral("7d"), {}, std::nullopt, std::nullopt}));
    const auto first = std::get<StoreOrdersLoaded>(seen.states[1]);
    EXPECT_EQ(first.lastUpdatedAt, now);
    EXPECT_EQ(repo->calls, (QStringList{QStringLiteral("orderStats:7d"), QStringLiteral("recent:10"),
                                        QStringLiteral("pending")}));

    // Not silent: loading that still carries the lists.
    now = now.addSecs(5);
    testing::await(cubit.load(QStringLiteral("7d"), SalesQueryType::online));
    const auto loading = std::get<StoreOrdersLoading>(seen.states[2]);
    EXPECT_EQ(loading.stats, first.stats);
    ASSERT_TRUE(loading.recentOrders);
    EXPECT_TRUE(sameList(*loading.recentOrders, first.recentOrders));
    const auto second = std::get<StoreOrdersLoaded>(seen.states[3]);

    // Silent and failing: refreshing with the time of the start, then the error with the old lists.
    now = now.addSecs(5);
    FakeAnalytics::fail(repo->pending, QStringLiteral("Offline"));
    // A refresh names only the period. The channel stays the one of the last load, as the check of
    // `queryType` below shows, and all three calls are forced.
    testing::await(cubit.refresh(QStringLiteral("7d")));
    ASSERT_EQ(seen.states.size(), 6);
    const auto refreshing = std::get<StoreOrdersLoaded>(seen.states[4]);
    EXPECT_TRUE(refreshing.isRefreshing);
    EXPECT_EQ(refreshing.lastUpdatedAt, now);
    // The stats and lists come from the second load. Although only the pending orders fail,
    // nothing new from this round reaches the error state.
    EXPECT_EQ(refreshing.stats, second.stats);
    EXPECT_TRUE(sameList(refreshing.pendingOrders, second.pendingOrders));
    const auto error = std::get<StoreOrdersError>(seen.states[5]);
    EXPECT_EQ(error.message, QStringLiteral("Offline"));
    EXPECT_EQ(error.stats, second.stats);
    ASSERT_TRUE(error.recentOrders);
    EXPECT_TRUE(sameList(*error.recentOrders, second.recentOrders));
    EXPECT_EQ(cubit.queryType(), SalesQueryType::online);
    EXPECT_EQ(repo->calls.mid(6), (QStringList{QStringLiteral("orderStats:7d!"), QStringLiteral("recent:10!"),
                                               QStringLiteral("pending!")}));
}

TEST_F(StoreOrdersCubitTest, TicksRefreshSilentlyAndForcedUntilClose)
{
    // The last argument shortens the interval between ticks, so that several fall within the test.
    StoreOrdersCubit cubit(repo, [this] { return now; }, 50);
    StateRecorder<StoreOrdersCubit, StoreOrdersState> seen(cubit);
    cubit.startAutoRefresh();
    EXPECT_TRUE(cubit.isAutoRefreshing());
    // A tick while still initial loads "today".
    ASSERT_TRUE(testing::waitUntil([&] { return seen.states.size() >= 2; }));
    EXPECT_EQ(seen.states[0], StoreOrdersState(StoreOrdersLoading{QStringLiteral("today"), {}, std::nullopt, std::nullopt}));
    EXPECT_EQ(repo->calls.first(), QStringLiteral("orderStats:today!"));
    // Six calls are two rounds of three, so index 3 is the first call of the second tick.
    ASSERT_TRUE(testing::waitUntil([&] { return repo->calls.size() >= 6; }));
    EXPECT_EQ(repo->calls[3], QStringLiteral("orderStats:today!"));

    cubit.close();
    EXPECT_FALSE(cubit.isAutoRefreshing());
    // Counted after the close, so that any growth during the wait below could only come from a
    // tick or an answer that outlived it.
    const auto calls = repo->calls.size();
    const auto states = seen.states.size();
    testing::spinFor(200);
    EXPECT_EQ(repo->calls.size(), calls);
    EXPECT_EQ(seen.states.size(), states);
}

using StartLoad = std::function<Job<>(const std::shared_ptr<FakeAnalytics> &, std::unique_ptr<StateHolder> &)>;

// Hides the holder's type, so that one table can start any of them. The load begins before the
// holder is handed out, and the job is returned apart from it, so the caller can destroy the
// holder and still wait for the job to end.
template <class Holder> StartLoad loadOf()
{
    return [](const std::shared_ptr<FakeAnalytics> &repository, std::unique_ptr<StateHolder> &out) {
        auto holder = std::make_unique<Holder>(repository);
        Job<> job = holder->load();
        out = std::move(holder);
        return job;
    };
}

// The job is taken by value and so lives in the coroutine's own frame. `ended` is a reference, and
// the caller's flag has to outlive the coroutine.
QCoro::Task<> noteEnd(Job<> job, bool &ended)
{
    co_await job;
    ended = true;
}

// Each holder's load waits on one of its requests when the holder closes or goes: that answer,
// a value or a failure, publishes nothing, and the load ends where it waited.
TEST(StoreAnalyticsHolders, AnAnswerAfterTheHolderClosesOrGoesPublishesNothing)
{
    const struct {
        const char *name;
        // A pointer to member names the queue to hold on whichever fake repository the run
        // creates. It must be a request the holder's load sends, or the load would not wait.
        FakeAnalytics::Queue FakeAnalytics::*held;
        StartLoad start;
    } cases[] = {
        {"summary", &FakeAnalytics::summary, loadOf<StoreSummaryCubit>()},
        {"revenue", &FakeAnalytics::forecast, loadOf<StoreRevenueCubit>()},
        {"breakdown", &FakeAnalytics::breakdown, loadOf<StoreBreakdownCubit>()},
        {"profit and loss", &FakeAnalytics::profitAndLoss, loadOf<StoreProfitLossCubit>()},
        {"orders", &FakeAnalytics::recent, loadOf<StoreOrdersCubit>()},
        {"customers", &FakeAnalytics::top, loadOf<StoreCustomersCubit>()},
        {"stock level", &FakeAnalytics::stock, loadOf<StoreStockLevelCubit>()},
    };
    // Seven holders, closed or destroyed, with a value or a failure: 28 runs, each with a
    // repository and holder of its own.
    for (const auto &c : cases) {
        for (const bool destroy : {false, true}) {
            for (const bool refused : {false, true}) {
                SCOPED_TRACE(::testing::Message() << c.name << (destroy ? " destroyed" : " closed") << (refused ? " refused" : ""));
                auto repo = std::make_shared<FakeAnalytics>();
                // Held before the load starts, since the load takes its answer as soon as it sends
                // the request.
                auto gate = FakeAnalytics::hold((*repo).*c.held, refused ? std::optional(QStringLiteral("Offline")) : std::nullopt);
                std::unique_ptr<StateHolder> holder;
                bool ended = false;
                auto watching = noteEnd(c.start(repo, holder), ended);
                // Connected after the start, so the loading state is not counted. The spy can
                // still be read after the holder is destroyed.
                QSignalSpy changes(holder.get(), &StateHolder::stateChanged);
                if (destroy)
                    holder.reset();
                else
                    holder->close();
                openGate(gate);
                // The load must also end and not hang, even when its holder no longer exists.
                ASSERT_TRUE(testing::waitUntil([&] { return ended; }));
                EXPECT_EQ(changes.count(), 0);
            }
        }
    }
}

// A load overtaken while two of its requests are out: the first answer ends it, the later one
// still counts into the load's bookkeeping, and neither publishes anything.
template <class Holder> void expectOvertakenLoadChangesNothing(std::initializer_list<FakeAnalytics::Queue FakeAnalytics::*> held)
{
    auto repo = std::make_shared<FakeAnalytics>();
    Holder holder(repo);
    std::vector<std::shared_ptr<QPromise<void>>> gates;
    // Each gate holds one answer only. The first load takes them all, which leaves the second load
    // free to finish.
    for (const auto queue : held)
        gates.push_back(FakeAnalytics::hold((*repo).*queue));
    bool firstEnded = false;
    auto first = noteEnd(holder.load(), firstEnded);
    testing::await(holder.load());
    // By now the newer load has ended, so a change counted from here on can only come from the
    // overtaken one.
    QSignalSpy changes(&holder, &StateHolder::stateChanged);
    // The gates open in the order of the list, which decides which answer ends the load and which
    // one comes late.
    for (const auto &gate : gates)
        openGate(gate);
    ASSERT_TRUE(testing::waitUntil([&] { return firstEnded; }));
    testing::spinFor(20); // the later answer arrives
    EXPECT_EQ(changes.count(), 0);
}

// Only holders whose load has two requests out at the same time are listed, each with two of them
// held.
TEST(StoreAnalyticsHolders, AnOvertakenLoadWhoseRequestsAnswerLateChangesNothing)
{
    {
        SCOPED_TRACE("summary");
        expectOvertakenLoadChangesNothing<StoreSummaryCubit>({&FakeAnalytics::summary, &FakeAnalytics::comparison});
    }
    {
        SCOPED_TRACE("revenue");
        expectOvertakenLoadChangesNothing<StoreRevenueCubit>({&FakeAnalytics::revenue, &FakeAnalytics::forecast});
    }
    {
        SCOPED_TRACE("customers");
        expectOvertakenLoadChangesNothing<StoreCustomersCubit>({&FakeAnalytics::customerStats, &FakeAnalytics::top});
    }
    {
        SCOPED_TRACE("orders");
        expectOvertakenLoadChangesNothing<StoreOrdersCubit>({&FakeAnalytics::orderStats, &FakeAnalytics::pending});
    }
}

} // namespace
} // namespace zv
