/*
 * Tests the inventory state holders on a FakeInventoryRepository: InventoryCubit's paging, search,
 * submissions and change following, and, together with the history, stock-in and stock-out cubits,
 * what happens to an answer that arrives after its holder has closed or gone. InventoryListRaces
 * adapts the stock list to the shared race checks by keeping the gate closed and naming rows after
 * the query that fetched them. After a transfer the list is reread because of the change notices
 * sent, so the test that expects that reread has to announce the changes itself and wait.
 */
#include "../../fake_inventory_repository.h"

#include "core/errors/app_exception.h"
#include "core/services/change_notice.h"
#include "feature/inventory/presentation/bloc/inventory_cubit.h"
#include "feature/inventory/presentation/bloc/stock_in/stock_in_cubit.h"
#include "feature/inventory/presentation/bloc/stock_out/stock_out_cubit.h"
#include "feature/inventory/presentation/bloc/transaction_history/transaction_history_cubit.h"
#include "support/paged_list_races.h"
#include "support/wait.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace zv {
namespace {

using testing::FakeInventoryRepository;
using testing::InventoryListCall;

// Apart from the drafts, rows differ by id and productId alone: inventoryRows(1, 0, "found") gives
// one row with the id found0.
QList<InventoryItem> inventoryRows(int count, int drafts = 0, const QString &prefix = QStringLiteral("r"))
{
    QList<InventoryItem> rows;
    for (int i = 0; i < count; ++i) {
        InventoryItem row;
        row.id = prefix + QString::number(i);
        row.productId = QStringLiteral("p") + QString::number(i);
        if (i < drafts)
            row.productStatus = QStringLiteral("DRAFT");
        rows.append(row);
    }
    return rows;
}

class InventoryCubitTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeInventoryRepository> repo = std::make_shared<FakeInventoryRepository>();
    std::unique_ptr<InventoryCubit> cubit = std::make_unique<InventoryCubit>(repo);
    QList<InventoryState> seen;

    void record()
    {
        // Copies the state at each signal, since a state such as isSubmitting is soon replaced.
        // Call record() after the setup whose states are of no interest.
        QObject::connect(cubit.get(), &InventoryCubit::stateChanged, cubit.get(),
                         [this] { seen.append(cubit->state()); });
    }
};

TEST_F(InventoryCubitTest, DraftRowsAreHiddenAndTheRawCountDecidesWhetherMoreExist)
{
    repo->onList = [](const InventoryListCall &call) { return call.page == 1 ? inventoryRows(20, 3) : inventoryRows(19); };
    testing::await(cubit->loadInventory(false, QStringLiteral("w1")));
    EXPECT_EQ(cubit->state().status, InventoryLoadStatus::success);
    EXPECT_EQ(cubit->state().items().size(), 17);
    // 20 rows arrive and 3 drafts are hidden, which leaves 17. hasReachedMax follows the 20
    // received, so hiding drafts does not end the paging early.
    EXPECT_FALSE(cubit->state().hasReachedMax());
    EXPECT_EQ(repo->listCalls.back().warehouseId, QStringLiteral("w1"));

    testing::await(cubit->loadMore());
    // The 19 rows of page 2 are added to the 17 although several ids are the same; 19 is short of
    // the page size of 20, so no third page is asked for.
    EXPECT_EQ(cubit->state().items().size(), 36);
    EXPECT_EQ(cubit->state().currentPage(), 2);
    EXPECT_TRUE(cubit->state().hasReachedMax());
    EXPECT_EQ(repo->listCalls.back().page, 2);
    EXPECT_EQ(repo->listCalls.back().warehouseId, QStringLiteral("w1"));

    const auto calls = repo->listCalls.size();
    testing::await(cubit->loadMore());
    EXPECT_EQ(repo->listCalls.size(), calls);

    // Without a warehouse the next load lists every warehouse.
    testing::await(cubit->loadInventory());
    EXPECT_FALSE(repo->listCalls.back().warehouseId);
    EXPECT_FALSE(cubit->state().warehouseId());
}

TEST_F(InventoryCubitTest, LoadMoreSendsNothingWhileALoadRuns)
{
    repo->onList = [](const InventoryListCall &) { return inventoryRows(20); };
    repo->gate.closed = true;
    auto first = cubit->loadInventory();
    ASSERT_EQ(repo->listCalls.size(), 1u);
    record();
    auto during = cubit->loadMore();
    EXPECT_EQ(repo->listCalls.size(), 1u);
    EXPECT_TRUE(seen.isEmpty());
    repo->gate.closed = false;
    repo->gate.releaseOldest();
    ASSERT_EQ(cubit->state().status, InventoryLoadStatus::success);

    repo->gate.closed = true;
    auto more = cubit->loadMore();
    // The second of these two calls sends nothing, so the count stops at 2: the first load and one
    // further page.
    auto again = cubit->loadMore();
    EXPECT_EQ(repo->listCalls.size(), 2u);
    repo->gate.closed = false;
    repo->gate.releaseOldest();
}

// The stock list under the shared table of races: a search is a product search, the filter a
// warehouse, and the refresh the page's pull.
class InventoryListRaces final : public testing::PagedListRaceSubject {
public:
    InventoryListRaces()
    {
        // The gate stays closed, so a request waits until answer() names it.
        repo->gate.closed = true;
        repo->onList = [](const InventoryListCall &call) {
            // A full page each time, so there is a next page to ask for. Page 2 of the w2 filter
            // has the ids "warehouse w2#2#0", "warehouse w2#2#1" and so on.
            return inventoryRows(InventoryRepository::pageSize, 0, keyOf(call) + u'#' + QString::number(call.page) + u'#');
        };
    }
    // Turns a call into text that tells queries apart; the row ids and queryOf() build on it, so a
    // row can be matched to its request. Product ids win over a warehouse, and no warehouse reads
    // as "all".
    static QString keyOf(const InventoryListCall &call)
    {
        if (call.productIds)
            return QStringLiteral("products ") + call.productIds->join(u',');
        return QStringLiteral("warehouse ") + call.warehouseId.value_or(QStringLiteral("all"));
    }
    // The returned job is dropped here and in the calls below, because it cannot finish until
    // answer() releases the request.
    void open() override { (void)cubit.loadInventory(); }
    void search(const QString &text) override { (void)cubit.loadInventoryByProductIds({text}); }
    void filter() override { (void)cubit.loadInventory(false, QStringLiteral("w2")); }
    void loadMore() override { (void)cubit.loadMore(); }
    // The warehouse is passed again because a load without one lists every warehouse.
    void refresh() override { (void)cubit.loadInventory(true, cubit.state().warehouseId()); }
    void answer(int index) override
    {
        // Fails and returns before releaseHeld, which would throw on a request that was not held.
        ASSERT_GT(repo->gate.held.size(), std::size_t(index));
        repo->gate.releaseHeld(std::size_t(index));
        testing::spinFor(5);
    }
    int requests() const override { return int(repo->listCalls.size()); }
    QString queryOf(int index) const override { return keyOf(repo->listCalls.at(std::size_t(index))); }
    int pageOf(int index) const override { return repo->listCalls.at(std::size_t(index)).page; }
    QStringList rows() const override
    {
        QStringList out;
        // Cuts the row number off: "warehouse w2#2#5" becomes "warehouse w2#2", which leaves the
        // query and page the row came from.
        for (const InventoryItem &item : cubit.state().items())
            out.append(item.id.section(u'#', 0, 1));
        return out;
    }
    int page() const override { return cubit.state().list.page; }
    bool settled() const override
    {
        // Success alone is not enough, since the list may be busy with a request while the status
        // still says success.
        return cubit.state().status == InventoryLoadStatus::success && !cubit.state().list.isBusy();
    }
    int pageSize() const override { return InventoryRepository::pageSize; }

    std::shared_ptr<FakeInventoryRepository> repo = std::make_shared<FakeInventoryRepository>();
    InventoryCubit cubit{repo};
};

TEST(InventoryListRacesTest, OnlyTheNewestQuerysRowsRemainAndNoPageIsSkipped)
{
    testing::expectOnlyTheNewestQueryRemains([] { return std::make_unique<InventoryListRaces>(); });
}

TEST_F(InventoryCubitTest, AFailedFurtherPageKeepsRowsAndPageAndIsAskedForAgain)
{
    bool refuse = true;
    repo->onList = [&refuse](const InventoryListCall &call) {
        // Refuses page 2 alone, until the local flag is cleared; it is not the fake's own refuse,
        // which would fail the first page too.
        if (call.page == 2 && refuse)
            throw NetworkException(ExceptionInfo{QStringLiteral("offline"), {}, {}, {}, {}});
        return inventoryRows(20);
    };
    testing::await(cubit->loadInventory());
    testing::await(cubit->loadMore());
    EXPECT_EQ(cubit->state().status, InventoryLoadStatus::failure);
    EXPECT_TRUE(cubit->state().errorMessage);
    EXPECT_EQ(cubit->state().items().size(), 20);
    // Staying at page 1 is what makes the retry ask for page 2 again; the 20 rows kept plus 20 new
    // ones give 40.
    EXPECT_EQ(cubit->state().currentPage(), 1);
    refuse = false;
    testing::await(cubit->loadMore());
    EXPECT_EQ(repo->listCalls.back().page, 2);
    EXPECT_EQ(cubit->state().items().size(), 40);
}

TEST_F(InventoryCubitTest, ProductSearchDropsTheWarehouseAndAnEmptyOneAsksForNothing)
{
    repo->onList = [](const InventoryListCall &) { return inventoryRows(2); };
    testing::await(cubit->loadInventory(false, QStringLiteral("w1")));
    testing::await(cubit->loadInventoryByProductIds({QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_FALSE(repo->listCalls.back().warehouseId);
    EXPECT_EQ(repo->listCalls.back().productIds, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_FALSE(cubit->state().warehouseId());

    const auto calls = repo->listCalls.size();
    testing::await(cubit->loadInventoryByProductIds({}));
    EXPECT_EQ(repo->listCalls.size(), calls);
    EXPECT_EQ(cubit->state().status, InventoryLoadStatus::success);
    EXPECT_TRUE(cubit->state().items().isEmpty());
    EXPECT_TRUE(cubit->state().hasReachedMax());
    // An empty list, not an unset value: the state still tells that a product search was made.
    EXPECT_EQ(cubit->state().productIds(), QStringList());
}

TEST_F(InventoryCubitTest, ASearchDuringTheFirstLoadShowsAndTheLateFirstAnswerIsDropped)
{
    repo->onList = [](const InventoryListCall &call) {
        // Whether ids were given decides the answer, so found0 can have come from the search
        // alone.
        return call.productIds ? inventoryRows(1, 0, QStringLiteral("found")) : inventoryRows(20);
    };
    repo->gate.closed = true;
    auto first = cubit->loadInventory();
    auto search = cubit->loadInventoryByProductIds({QStringLiteral("p7")});
    ASSERT_EQ(repo->listCalls.size(), 2u);
    repo->gate.releaseNewest();
    ASSERT_EQ(cubit->state().items().size(), 1);
    EXPECT_EQ(cubit->state().items().first().id, QStringLiteral("found0"));
    repo->gate.releaseOldest();
    EXPECT_EQ(cubit->state().items().size(), 1);
    EXPECT_EQ(cubit->state().status, InventoryLoadStatus::success);
}

TEST_F(InventoryCubitTest, ATransferCarriesItsSuccessAndTheListFollowsItUnderTheSameQuery)
{
    repo->onList = [](const InventoryListCall &) { return inventoryRows(3); };
    // What the service's repository does once the transfer went through.
    repo->onTransfer = [](const StockTransfer &t) {
        // Two notices, one for w1 and one for w2, yet the list below is read once.
        announceChange(RecordKind::stock, t.sourceWarehouseId, ChangeType::updated, {QStringLiteral("quantity")});
        announceChange(RecordKind::stock, t.destinationWarehouseId, ChangeType::updated, {QStringLiteral("quantity")});
    };
    testing::await(cubit->loadInventory(false, QStringLiteral("w1")));
    const auto calls = repo->listCalls.size();
    record();
    testing::await(cubit->submitTransfer(StockTransfer{QStringLiteral("w1"), QStringLiteral("w2"), QStringLiteral("L1"),
                                                       {{QStringLiteral("p1"), 2, {}}}, {}}));
    ASSERT_GE(seen.size(), 2);
    EXPECT_TRUE(seen[0].isSubmitting);
    EXPECT_FALSE(seen[1].isSubmitting);
    EXPECT_EQ(seen[1].submitSuccess, QStringLiteral("Transfer submitted."));
    // The reread may still be running when submitTransfer's job ends, so it has to be waited for;
    // followingChange() tells when it is over.
    ASSERT_TRUE(testing::waitUntil([&] { return repo->listCalls.size() == calls + 1 && !cubit->followingChange(); }));
    EXPECT_EQ(repo->listCalls.back().warehouseId, std::optional<QString>(QStringLiteral("w1"))) << "the same warehouse, once";
    for (const InventoryState &state : seen)
        EXPECT_NE(state.status, InventoryLoadStatus::loading) << "the reread is quiet";
    EXPECT_EQ(cubit->state().warehouseId(), std::optional<QString>(QStringLiteral("w1")));
    EXPECT_EQ(cubit->state().items().size(), 3);
}

TEST_F(InventoryCubitTest, ARefusedSubmissionOnlySetsItsErrorAndKeepsTheEarlierOneWhileRunning)
{
    repo->onList = [](const InventoryListCall &) { return inventoryRows(3); };
    testing::await(cubit->loadInventory());
    repo->onAdjustment = [](const StockAdjustment &) {
        throw ServerException(ExceptionInfo{QStringLiteral("no"), {}, {}, {}, {}});
    };
    const auto calls = repo->listCalls.size();
    testing::await(cubit->submitAdjustment(StockAdjustment{}));
    EXPECT_FALSE(cubit->state().isSubmitting);
    ASSERT_TRUE(cubit->state().submitError);
    EXPECT_EQ(cubit->state().items().size(), 3);
    EXPECT_EQ(repo->listCalls.size(), calls);

    record();
    repo->onAdjustment = [](const StockAdjustment &) {};
    testing::await(cubit->submitAdjustment(StockAdjustment{}));
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_TRUE(seen[0].isSubmitting);
    // submitError outlives the start of the next attempt; once that attempt has succeeded it is
    // gone.
    EXPECT_TRUE(seen[0].submitError);
    EXPECT_FALSE(cubit->state().submitError);
    EXPECT_EQ(seen[1].submitSuccess, QStringLiteral("Adjustment submitted."));
}

TEST_F(InventoryCubitTest, AClosedHolderIgnoresAnAnswerThatArrivesAfterItIsGone)
{
    repo->onList = [](const InventoryListCall &) { return inventoryRows(3); };
    repo->gate.closed = true;
    auto pending = cubit->loadInventory();
    // close() first, then the free, with the request held throughout; the release below then
    // resumes the coroutine without its cubit.
    cubit->close();
    cubit.reset();
    repo->gate.closed = false;
    repo->gate.releaseOldest(); // must not touch the freed holder
    EXPECT_TRUE(repo->gate.waiting.empty());
}

// Sets ended once the job has finished. The job is held in this coroutine's frame, while ended
// belongs to the caller and has to outlive it. If the job ended in an exception the flag would
// stay false, so a refusal must be dealt with inside the holder.
QCoro::Task<> noteEnd(Job<> job, bool &ended)
{
    co_await job;
    ended = true;
}

// Each holder's request is in flight when the holder closes or goes; its answer, a value or a
// refusal, then publishes nothing, asks for nothing more and ends the work where it waited.
TEST(InventoryHolders, AnAnswerAfterTheHolderClosesOrGoesPublishesNothing)
{
    using Repository = std::shared_ptr<FakeInventoryRepository>;
    using Out = std::unique_ptr<StateHolder>;
    // A stock list with a further page, loaded before the request under test.
    const auto stock = [](const Repository &r, Out &out) {
        // A full page, so loadMore has something to ask for and really sends a request.
        r->onList = [](const InventoryListCall &) { return inventoryRows(InventoryRepository::pageSize); };
        auto cubit = std::make_unique<InventoryCubit>(r);
        testing::await(cubit->loadInventory());
        // Taken before the move: out then owns the cubit, and the pointer stays valid because the
        // move passes on ownership without moving the object.
        InventoryCubit *shown = cubit.get();
        out = std::move(cubit);
        r->gate.closed = true;
        return shown;
    };
    const struct {
        const char *name;
        std::function<Job<>(const Repository &, Out &)> start;
    } cases[] = {
        {"stock first page", [&](const Repository &r, Out &out) { return stock(r, out)->loadInventory(true); }},
        {"stock next page", [&](const Repository &r, Out &out) { return stock(r, out)->loadMore(); }},
        {"stock of products",
         [&](const Repository &r, Out &out) { return stock(r, out)->loadInventoryByProductIds({QStringLiteral("p1")}); }},
        {"transfer", [&](const Repository &r, Out &out) { return stock(r, out)->submitTransfer(StockTransfer{}); }},
        {"adjustment", [&](const Repository &r, Out &out) { return stock(r, out)->submitAdjustment(StockAdjustment{}); }},
        {"history first page",
         [](const Repository &r, Out &out) {
             auto cubit = std::make_unique<TransactionHistoryCubit>(r);
             r->gate.closed = true;
             // The job is started before the cubit moves into out; its request is at the gate when
             // load returns.
             Job<> job = cubit->load(TransactionListQuery{});
             out = std::move(cubit);
             return job;
         }},
        {"history next page",
         [](const Repository &r, Out &out) {
             // 20 items and a page count of 2 make a further page exist, so loadMore is not a
             // no-op.
             r->onTransactions = [](const TransactionListQuery &) {
                 InventoryTransactionPage first;
                 first.items.resize(20);
                 first.meta.totalPages = 2;
                 return first;
             };
             auto cubit = std::make_unique<TransactionHistoryCubit>(r);
             testing::await(cubit->load(TransactionListQuery{}));
             r->gate.closed = true;
             Job<> job = cubit->loadMore();
             out = std::move(cubit);
             return job;
         }},
        {"stock in",
         [](const Repository &r, Out &out) {
             auto cubit = std::make_unique<StockInCubit>(r);
             r->gate.closed = true;
             // No earlier load is needed, so the gate is closed before the submit, which is the
             // first request.
             Job<> job = cubit->submit(StockInRequest{});
             out = std::move(cubit);
             return job;
         }},
        {"stock out",
         [](const Repository &r, Out &out) {
             auto cubit = std::make_unique<StockOutCubit>(r);
             r->gate.closed = true;
             Job<> job = cubit->submit(StockOutRequest{});
             out = std::move(cubit);
             return job;
         }},
    };
    for (const auto &c : cases) {
        // Nine cases, closed or destroyed, answered or refused: 36 runs, each with its own
        // repository.
        for (const bool destroy : {false, true}) {
            for (const bool refused : {false, true}) {
                SCOPED_TRACE(::testing::Message() << c.name << (destroy ? " destroyed" : " closed") << (refused ? " refused" : ""));
                auto repository = std::make_shared<FakeInventoryRepository>();
                Out holder;
                bool ended = false;
                auto watching = noteEnd(c.start(repository, holder), ended);
                // Without a held request the checks below would pass without testing anything.
                ASSERT_EQ(repository->gate.waiting.size(), 1u) << "the request is held";
                // Attached once the request is under way, so states published at the start are not
                // counted.
                QSignalSpy changes(holder.get(), &StateHolder::stateChanged);
                // The fake counts a call before it waits, so a reload that was sent would raise
                // this number.
                const int calls = repository->calls;
                if (destroy)
                    holder.reset();
                else
                    holder->close();
                // refuse is read when the held call resumes, so it still decides this request's
                // outcome.
                repository->refuse = refused;
                repository->gate.closed = false;
                repository->gate.releaseAll();
                // The job has to end even though its holder is closed or gone; one left hanging
                // fails here.
                ASSERT_TRUE(testing::waitUntil([&] { return ended; }));
                EXPECT_EQ(changes.count(), 0);
                EXPECT_EQ(repository->calls, calls) << "no reload after a write";
            }
        }
    }
}

} // namespace
} // namespace zv
