/*
 * Tests the order list holder, the holders' behaviour once closed or destroyed, and the collecting
 * and marking behind printing all orders. They run against the in-memory repository, whose
 * recorded queries show what was asked and whose held answers let a test choose the order in which
 * replies arrive. Generated ids name the query, page or position they came from, so a stale or
 * missing page shows up in the rows themselves. Where answers are held, a test waits for the call
 * to be recorded before releasing it.
 */
#include "../../../fake_order_repository.h"

#include "feature/order/data/services/order_print_all.h"
#include "feature/order/presentation/bloc/order_detail/order_detail_cubit.h"
#include "feature/order/presentation/bloc/order_list/order_list_cubit.h"
#include "feature/order/presentation/pages/order_detail_page.h"
#include "feature/order/presentation/pages/order_list_page.h"
#include "support/paged_list_races.h"
#include "support/wait.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

namespace zv {
namespace {

using testing::FakeOrderRepository;
using testing::fakeOrderModels;

TEST(OrderListCubitTest, PagesAppendUntilAShortPage)
{
    auto repo = std::make_shared<FakeOrderRepository>();
    // Page 1 is exactly the page size of 20, so it cannot be told from a list that goes on; only
    // the empty page 2 ends it.
    repo->onGetOrders = [](const OrderListQuery &q) { return q.page == 1 ? fakeOrderModels(1, 20) : QList<SaleOrderModel>(); };
    auto cubit = std::make_shared<OrderListCubit>(repo);
    testing::await(cubit->filterByStatus(QStringLiteral("posted")));
    EXPECT_EQ(cubit->state().status(), OrderListStatus::success);
    EXPECT_TRUE(cubit->state().hasMore());
    // After a full page 1 this already counts one page beyond it, and it stays 2 once page 2 turns
    // out empty.
    EXPECT_EQ(cubit->state().totalPages(), 2);
    testing::await(cubit->loadMoreOrders());
    EXPECT_FALSE(cubit->state().hasMore());
    EXPECT_EQ(cubit->state().orders().size(), 20);
    EXPECT_EQ(cubit->state().page(), 2);
    EXPECT_EQ(cubit->state().totalPages(), 2);
    // Nothing more to ask for.
    testing::await(cubit->loadMoreOrders());
    // Three loads were asked for but two were sent: the last is dropped because hasMore is false.
    ASSERT_EQ(repo->orderQueries.size(), 2);
    EXPECT_EQ(repo->orderQueries[1].page, 2);
    EXPECT_EQ(repo->orderQueries[1].status, QStringLiteral("posted"));
    EXPECT_EQ(repo->orderQueries[1].limit, 20);
}

TEST(OrderListCubitTest, SearchTrimsAndFiltersStayForRefreshes)
{
    auto repo = std::make_shared<FakeOrderRepository>();
    auto cubit = std::make_shared<OrderListCubit>(repo);
    testing::await(cubit->filterByProvince(QStringLiteral("Kampot")));
    testing::await(cubit->search(QStringLiteral(" ORD-7 ")));
    testing::await(cubit->refreshOrders());
    testing::await(cubit->search(QStringLiteral("   ")));
    // In order: the province filter, the search, the refresh and the blank search, which are
    // indexes 0 to 3 below.
    ASSERT_EQ(repo->orderQueries.size(), 4);
    EXPECT_EQ(repo->orderQueries[1].orderNumber, QStringLiteral("ORD-7"));
    EXPECT_EQ(repo->orderQueries[2].orderNumber, QStringLiteral("ORD-7"));
    EXPECT_EQ(repo->orderQueries[2].shippingProvince, QStringLiteral("Kampot"));
    // Trimming leaves nothing of the three spaces, and an empty search is sent as no order number
    // at all rather than as an empty one.
    EXPECT_FALSE(repo->orderQueries[3].orderNumber.has_value());
    EXPECT_FALSE(cubit->state().searchQuery().has_value());
    EXPECT_EQ(cubit->state().status(), OrderListStatus::success);
}

TEST(OrderListCubitTest, FailureKeepsTheOrdersAndReadsTheMessage)
{
    auto repo = std::make_shared<FakeOrderRepository>();
    bool fail = false;
    // Reads `fail` by reference, so flipping the local variable changes the next answer without
    // replacing the script.
    repo->onGetOrders = [&fail](const OrderListQuery &) -> QList<SaleOrderModel> {
        if (fail)
            throw ServerException(ExceptionInfo{QStringLiteral("The service is down")});
        return fakeOrderModels(1, 20);
    };
    auto cubit = std::make_shared<OrderListCubit>(repo);
    testing::await(cubit->refreshOrders());
    fail = true;
    testing::await(cubit->loadMoreOrders());
    EXPECT_EQ(cubit->state().status(), OrderListStatus::failure);
    // The first page survives the failed request for the second.
    EXPECT_EQ(cubit->state().orders().size(), 20);
    ASSERT_TRUE(cubit->state().errorMessage().has_value());
    EXPECT_FALSE(cubit->state().errorMessage()->isEmpty());

    // A status filter starts over: loading, no orders, page 1, no error; the search stays.
    fail = false;
    testing::await(cubit->search(QStringLiteral("A1")));
    std::optional<OrderListState> first;
    QObject::connect(cubit.get(), &StateHolder::stateChanged, cubit.get(), [&] {
        if (!first)
            first = cubit->state();
    });
    fail = true;
    // Fails on purpose so that the state holds an error just before the filter, which has to clear
    // it.
    testing::await(cubit->loadMoreOrders());
    fail = false;
    // The failed load above has already filled `first`; emptying it here makes the next emission
    // captured the filter's own.
    first.reset();
    testing::await(cubit->filterByStatus(QStringLiteral("approved")));
    ASSERT_TRUE(first.has_value());
    // The first emission is checked because the later one, after the answer, could no longer show
    // that the old orders were cleared straight away.
    EXPECT_EQ(first->status(), OrderListStatus::loading);
    EXPECT_TRUE(first->orders().isEmpty());
    EXPECT_EQ(first->page(), 1);
    EXPECT_FALSE(first->errorMessage().has_value());
    EXPECT_EQ(first->searchQuery(), QStringLiteral("A1"));
    EXPECT_EQ(repo->orderQueries.last().status, QStringLiteral("approved"));
}

TEST(OrderListCubitTest, LoadMoreIsRefusedWhileALoadRuns)
{
    auto repo = std::make_shared<FakeOrderRepository>();
    // Page 1 gives o100 to o119 and page 2 gives o200 to o219, so the ids of the two pages never
    // overlap.
    repo->onGetOrders = [](const OrderListQuery &q) { return fakeOrderModels(q.page * 100, 20); };
    auto cubit = std::make_shared<OrderListCubit>(repo);
    testing::await(cubit->refreshOrders());
    // Set only after the first page has loaded, since that load would otherwise wait for a release
    // too.
    repo->holdAnswers = true;
    auto first = cubit->loadMoreOrders();
    ASSERT_TRUE(testing::waitUntil([&] { return repo->orderQueries.size() == 2; }));
    EXPECT_EQ(cubit->state().status(), OrderListStatus::loadingMore);
    testing::await(cubit->loadMoreOrders());
    // The refused call also returns at once; had it been sent, it would be waiting on a gate of
    // its own.
    EXPECT_EQ(repo->orderQueries.size(), 2);
    repo->release();
    testing::await(std::move(first));
    // 20 from each page; the page asked for twice was appended once.
    EXPECT_EQ(cubit->state().orders().size(), 40);
}

// Orders whose ids tell the query they answer: "A1".."A3" for "A", a page of 20 "M.." for more.
QList<SaleOrderModel> ordersForQuery(const OrderListQuery &q)
{
    QList<SaleOrderModel> out;
    const QString prefix = q.page > 1 ? QStringLiteral("M") : q.orderNumber.value_or(QStringLiteral("all"));
    // The condition covers both parts before the `?`: a later page or a query without an order
    // number gives 20, otherwise 3. Twenty is a full page and keeps hasMore true, which
    // loadMoreOrders needs; three is a short page and ends the list.
    for (int i = 1; i <= (q.page > 1 || !q.orderNumber ? 20 : 3); ++i)
        out.append(testing::fakeOrderModel(prefix + QString::number(i)));
    return out;
}

QStringList orderIds(const OrderListCubit &cubit)
{
    QStringList out;
    for (const SaleOrderEntity &order : cubit.state().orders())
        out.append(order.id);
    return out;
}

// A later query wins whichever answer comes first, and a page more asked under the query it
// replaced is dropped.
TEST(OrderListCubitTest, TheNewestQueryWinsWhicheverAnswersFirst)
{
    for (const bool newerFirst : {false, true}) {
        SCOPED_TRACE(newerFirst ? "newer answers first" : "older answers first");
        auto repo = std::make_shared<FakeOrderRepository>();
        repo->onGetOrders = ordersForQuery;
        repo->holdAnswers = true;
        auto cubit = std::make_shared<OrderListCubit>(repo);
        auto older = cubit->search(QStringLiteral("A"));
        auto newer = cubit->search(QStringLiteral("B"));
        // Held calls are numbered as they arrive, so 0 is the search for A and 1 the search for B.
        ASSERT_TRUE(testing::waitUntil([&] { return repo->heldCalls() == 2; }));
        for (const qsizetype call : newerFirst ? QList<qsizetype>{1, 0} : QList<qsizetype>{0, 1}) {
            const int before = repo->answered();
            repo->releaseCall(call);
            // Waiting for each answer before releasing the next fixes the order; with both gates
            // opened together, the fake's timers would decide it.
            ASSERT_TRUE(testing::waitUntil([&] { return repo->answered() == before + 1; }));
        }
        testing::await(std::move(older));
        testing::await(std::move(newer));
        EXPECT_EQ(cubit->state().status(), OrderListStatus::success);
        EXPECT_EQ(cubit->state().searchQuery(), QStringLiteral("B"));
        EXPECT_EQ(orderIds(*cubit), (QStringList{QStringLiteral("B1"), QStringLiteral("B2"), QStringLiteral("B3")}));
    }

    auto repo = std::make_shared<FakeOrderRepository>();
    repo->onGetOrders = ordersForQuery;
    auto cubit = std::make_shared<OrderListCubit>(repo);
    // Answered freely, so the first page takes no gate and the page more below becomes held call
    // 0.
    testing::await(cubit->refreshOrders());
    ASSERT_TRUE(cubit->state().hasMore());
    repo->holdAnswers = true;
    auto more = cubit->loadMoreOrders();
    ASSERT_TRUE(testing::waitUntil([&] { return repo->heldCalls() == 1; }));
    auto search = cubit->search(QStringLiteral("A"));
    ASSERT_TRUE(testing::waitUntil([&] { return repo->heldCalls() == 2; }));
    // The search, call 1, answers first, and the older page comes in on top of its result.
    repo->releaseCall(1);
    ASSERT_TRUE(testing::waitUntil([&] { return repo->answered() == 1; }));
    repo->releaseCall(0);
    ASSERT_TRUE(testing::waitUntil([&] { return repo->answered() == 2; }));
    testing::await(std::move(more));
    testing::await(std::move(search));
    EXPECT_EQ(orderIds(*cubit), (QStringList{QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("A3")}))
        << "the page more of the earlier list is not appended";
    // The dropped page 2 must not move the page number either, or the next load more would skip a
    // page of the new query.
    EXPECT_EQ(cubit->state().page(), 1);
}

// An order tab's holder under the races of the shared table: each answer is a full page whose
// ids name the query and page it answers.
class OrderListRaces final : public testing::PagedListRaceSubject {
public:
    OrderListRaces()
    {
        repo->holdAnswers = true;
        repo->onGetOrders = [](const OrderListQuery &q) {
            QList<SaleOrderModel> out;
            // Always a full page, so there is more to load under every query. Searching for A
            // gives ids from "-/A/-#1#0" to "-/A/-#1#19" on page 1 with a limit of 20.
            for (int i = 0; i < q.limit; ++i)
                out.append(testing::fakeOrderModel(keyOf(q) + u'#' + QString::number(q.page) + u'#' + QString::number(i)));
            return out;
        };
    }
    static QString keyOf(const OrderListQuery &q)
    {
        // Stands for a filter that is not set, so the key has three parts whichever filters are in
        // use.
        const QString none = QStringLiteral("-");
        return q.status.value_or(none) + u'/' + q.orderNumber.value_or(none) + u'/' + q.shippingProvince.value_or(none);
    }

    // The returned task is dropped here and in the calls below; a QCoro coroutine runs on without
    // it, and answer() decides when it gets its result.
    void open() override { (void)cubit.filterByStatus(std::nullopt); }
    void search(const QString &text) override { (void)cubit.search(text); }
    void filter() override { (void)cubit.filterByProvince(QStringLiteral("Kandal")); }
    void loadMore() override { (void)cubit.loadMoreOrders(); }
    void refresh() override { (void)cubit.refreshOrders(); }
    void answer(int index) override
    {
        // The request may not have reached the repository yet, and releaseCall needs a gate at
        // this index. A failed ASSERT leaves only this method, not the test.
        ASSERT_TRUE(testing::waitUntil([&] { return repo->heldCalls() > index; }));
        const int before = repo->answered();
        repo->releaseCall(index);
        ASSERT_TRUE(testing::waitUntil([&] { return repo->answered() == before + 1; }));
        // Leaves time for whatever the holder does after an answer, such as sending a next
        // request, before anything is checked.
        testing::spinFor(10);
    }
    int requests() const override { return int(repo->orderQueries.size()); }
    QString queryOf(int index) const override { return keyOf(repo->orderQueries.at(index)); }
    int pageOf(int index) const override { return repo->orderQueries.at(index).page; }
    QStringList rows() const override
    {
        QStringList out;
        for (const SaleOrderEntity &o : cubit.state().orders())
            out.append(o.id.section(u'#', 0, 1));
        // Keeps the query and page and cuts the row number: "-/A/-#2#7" becomes "-/A/-#2".
        return out;
    }
    int page() const override { return cubit.state().page(); }
    bool settled() const override
    {
        // Success alone is not enough, since the list may still be busy with another request.
        return cubit.state().status() == OrderListStatus::success && !cubit.state().list.isBusy();
    }
    int pageSize() const override { return OrderListCubit::pageSize; }

    // Has to stay above `cubit`: members are initialized in the order of declaration, and
    // cubit{repo} needs the pointer already set.
    std::shared_ptr<FakeOrderRepository> repo = std::make_shared<FakeOrderRepository>();
    OrderListCubit cubit{repo};
};

TEST(OrderListCubitTest, OnlyTheNewestQuerysOrdersRemainAndNoPageIsSkipped)
{
    // Hands over a factory because a subject keeps its requests and held calls, which would shift
    // the indexes if it were used for a second race.
    testing::expectOnlyTheNewestQueryRemains([] { return std::make_unique<OrderListRaces>(); });
}

// Each holder of the order pages closed, or gone with its page, while a request is in flight:
// the late answer emits nothing, sends nothing more and reaches no widget.
TEST(OrderHoldersGoneInFlight, ALateAnswerChangesNothing)
{
    struct Bench {
        // Declared first, so it outlives the holders and page below when a bench is destroyed.
        std::shared_ptr<FakeOrderRepository> repo = std::make_shared<FakeOrderRepository>();
        std::unique_ptr<OrderListCubit> list;
        std::unique_ptr<OrderDetailCubit> detail;
        std::unique_ptr<QWidget> page;
        // Sums the three kinds of call, so one number works for list and detail holders alike.
        // Each case reads it once its request has been recorded, and again at the end.
        qsizetype calls() const { return repo->orderQueries.size() + repo->detailIds.size() + repo->statusCalls.size(); }
    };
    struct Case {
        const char *name;
        // Starts the request with its answer held; yields the holder.
        std::function<StateHolder *(Bench &)> start;
    };
    const Case cases[] = {
        {"orders page", [](Bench &b) -> StateHolder * {
             // The test starts no load here; the page does so itself, so holding must be on before
             // it exists.
             b.repo->holdAnswers = true;
             auto *page = new OrderListPage(nullptr, b.repo);
             b.page.reset(page);
             return page->tabHolder(0);
         }},
        {"order search", [](Bench &b) -> StateHolder * {
             b.list = std::make_unique<OrderListCubit>(b.repo);
             b.repo->holdAnswers = true;
             (void)b.list->search(QStringLiteral("A"));
             return b.list.get();
         }},
        {"more orders", [](Bench &b) -> StateHolder * {
             b.list = std::make_unique<OrderListCubit>(b.repo);
             // The first page has to arrive unheld: it gives loadMoreOrders something to continue
             // from, and awaiting a held call here would never get its release.
             testing::await(b.list->refreshOrders());
             b.repo->holdAnswers = true;
             (void)b.list->loadMoreOrders();
             return b.list.get();
         }},
        {"order detail page", [](Bench &b) -> StateHolder * {
             b.repo->holdAnswers = true;
             auto *page = new OrderDetailPage(QStringLiteral("o1"), nullptr, b.repo);
             b.page.reset(page);
             return page->holder();
         }},
        {"order load", [](Bench &b) -> StateHolder * {
             b.detail = std::make_unique<OrderDetailCubit>(b.repo);
             b.repo->holdAnswers = true;
             (void)b.detail->loadOrder(QStringLiteral("o1"));
             return b.detail.get();
         }},
        {"order confirm", [](Bench &b) -> StateHolder * {
             b.detail = std::make_unique<OrderDetailCubit>(b.repo);
             // confirmOrder sends nothing without a loaded order, so this load must finish before
             // answers are held.
             testing::await(b.detail->loadOrder(QStringLiteral("o1")));
             b.repo->holdAnswers = true;
             (void)b.detail->confirmOrder(QStringLiteral("o1"));
             return b.detail.get();
         }},
    };
    for (const Case &c : cases) {
        for (const bool destroy : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (destroy ? ", destroyed" : ", closed"));
            Bench bench;
            bench.repo->onGetOrders = ordersForQuery;
            bench.repo->details.insert(QStringLiteral("o1"), testing::fakeOrderModel(QStringLiteral("o1"), true).toEntity());
            StateHolder *holder = c.start(bench);
            ASSERT_TRUE(testing::waitUntil([&] { return bench.repo->heldCalls() == 1; }));
            const qsizetype calls = bench.calls();
            // Attached after the request went out, so the emissions that announce loading or
            // processing are not counted. The spy can still be read once the holder is destroyed.
            QSignalSpy changes(holder, &StateHolder::stateChanged);
            // Closing leaves the holder and its page alive; destroying resets whichever of page,
            // list or detail the case filled, and a page takes its holder with it.
            if (!destroy)
                holder->close();
            else if (bench.page)
                bench.page.reset();
            else if (bench.list)
                bench.list.reset();
            else
                bench.detail.reset();
            // The bench still owns the repository, so the waiting call finishes although nobody is
            // left to take its answer.
            bench.repo->release();
            ASSERT_TRUE(testing::waitUntil([&] { return bench.repo->answered() == 1; }));
            // Runs events that the answer may have queued, so that a late emission or request
            // shows up in the checks below.
            QCoreApplication::processEvents();
            EXPECT_EQ(changes.count(), 0);
            // For the confirm case the count is 2, one detail load and one status call; a reload
            // after the dropped answer would make it 3.
            EXPECT_EQ(bench.calls(), calls) << "nothing is sent after the dropped answer";
        }
    }
}

struct PrintAllCase {
    int unprinted;
    // Counts the request that finds the end as well, so it can be one more than the pages that
    // held orders.
    int pagesAsked;
    int collected;
};

TEST(OrderPrintAllTest, CollectsTheOldestUnprintedInPagesOfFifty)
{
    // 230 stops at the limit of 200 after four full pages. 120 ends on a short third page (50 + 50
    // + 20). 50 needs a second, empty page because the first was full, and 0 ends on its first.
    for (const PrintAllCase c : {PrintAllCase{230, 4, 200}, PrintAllCase{120, 3, 120}, PrintAllCase{50, 2, 50}, PrintAllCase{0, 1, 0}}) {
        SCOPED_TRACE(c.unprinted);
        auto repo = std::make_shared<FakeOrderRepository>();
        repo->onGetOrders = [&c](const OrderListQuery &q) {
            const int first = (q.page - 1) * q.limit;
            // With 120 unprinted, page 3 starts at 100 and gets 20. A page past the end would give
            // a negative count, which the clamp turns into 0.
            return fakeOrderModels(first, std::clamp(c.unprinted - first, 0, q.limit), true);
        };
        const QList<SaleOrderEntity> orders = testing::await(collectUnprintedOrders(*repo));
        EXPECT_EQ(orders.size(), c.collected);
        ASSERT_EQ(repo->orderQueries.size(), c.pagesAsked);
        for (const OrderListQuery &q : repo->orderQueries) {
            EXPECT_EQ(q.limit, 50);
            EXPECT_EQ(q.unprinted, true);
            EXPECT_EQ(q.excludeStatuses, (QStringList{QStringLiteral("draft"), QStringLiteral("cancelled")}));
            EXPECT_EQ(q.sortOrder, QStringLiteral("asc"));
        }
        // These orders came with their lines, so no detail had to be fetched.
        EXPECT_TRUE(repo->detailIds.isEmpty());
        if (c.collected > 0)
            EXPECT_EQ(orders.first().id, QStringLiteral("o0"));
    }
}

TEST(OrderPrintAllTest, FetchesLinelessOrdersSkipsGoneOnesAndMarksInChunks)
{
    auto repo = std::make_shared<FakeOrderRepository>();
    repo->onGetOrders = [](const OrderListQuery &q) {
        QList<SaleOrderModel> page = q.page == 1 ? fakeOrderModels(1, 3, true) : QList<SaleOrderModel>();
        if (q.page == 1) {
            // Page 1 is now o1, o2 without lines, o3, and "gone", which never had any.
            page[1].lines.reset();
            page.append(testing::fakeOrderModel(QStringLiteral("gone")));
        }
        return page;
    };
    SaleOrderEntity full = testing::fakeOrderModel(QStringLiteral("o2"), true).toEntity();
    // Differs from the list's "ORD-o2", so the result shows which of the two copies was kept.
    full.orderNumber = QStringLiteral("FULL");
    repo->details.insert(QStringLiteral("o2"), full);
    repo->goneIds.insert(QStringLiteral("gone"));
    const QList<SaleOrderEntity> orders = testing::await(collectUnprintedOrders(*repo));
    ASSERT_EQ(orders.size(), 3);
    EXPECT_EQ(orders[1].orderNumber, QStringLiteral("FULL"));
    // Only the two orders without lines are looked up, in list order; o1 and o3 are taken as
    // listed.
    EXPECT_EQ(repo->detailIds, (QStringList{QStringLiteral("o2"), QStringLiteral("gone")}));

    repo->failDetail = true;
    repo->goneIds.clear();
    // Only a not-found answer skips an order. Any other failure, here already on o2, ends the
    // whole collection instead of returning part of it.
    EXPECT_THROW(testing::await(collectUnprintedOrders(*repo)), ServerException);

    QList<SaleOrderEntity> many;
    for (const SaleOrderModel &m : fakeOrderModels(1, 450))
        many.append(m.toEntity());
    testing::await(markOrdersPrinted(*repo, many));
    // 450 ids go out as 200 + 200 + 50. The last chunk ending in o450 shows that the order of the
    // ids is kept.
    ASSERT_EQ(repo->markedChunks.size(), 3);
    EXPECT_EQ(repo->markedChunks[0].size(), 200);
    EXPECT_EQ(repo->markedChunks[2].size(), 50);
    EXPECT_EQ(repo->markedChunks[2].last(), QStringLiteral("o450"));
}

} // namespace
} // namespace zv
