/*
 * Tests InventoryCubit's paging, product search, submissions and closing on a
 * FakeInventoryRepository. A test sets the fake's answers, drives the cubit, then reads the
 * current state and the recorded calls; record() also collects the states published from that
 * point on. Where overlapping requests matter, the gate is closed first and the held answers are
 * released by hand. A released answer reaches the state during the release itself, so the checks
 * follow without a wait.
 */
#include "fake_inventory_repository.h"

#include "core/errors/app_exception.h"
#include "feature/inventory/presentation/bloc/inventory_cubit.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <memory>

namespace zv {
namespace {

using testing::FakeInventoryRepository;
using testing::InventoryListCall;

// Ids are the prefix plus a running number, and the first `drafts` rows are marked DRAFT: (20, 3)
// gives r0 to r19 with r0 to r2 as drafts. Two calls with the same prefix give the same ids.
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
        // The state is copied at each signal, so short-lived states can be checked later. The
        // cubit is the context object, so the connection ends with it.
        QObject::connect(cubit.get(), &InventoryCubit::stateChanged, cubit.get(),
                         [this] { seen.append(cubit->state()); });
    }
};

TEST_F(InventoryCubitTest, DraftRowsAreHiddenAndTheRawCountDecidesWhetherMoreExist)
{
    repo->onList = [](const InventoryListCall &call) { return call.page == 1 ? inventoryRows(20, 3) : inventoryRows(19); };
    testing::await(cubit->loadInventory(false, QStringLiteral("w1")));
    EXPECT_EQ(cubit->state().status, InventoryLoadStatus::success);
    EXPECT_EQ(cubit->state().items.size(), 17);
    // The page is judged by the 20 rows that came, not the 17 shown; judged by 17 it would look
    // like the last page.
    EXPECT_FALSE(cubit->state().hasReachedMax);
    EXPECT_EQ(repo->listCalls.back().warehouseId, QStringLiteral("w1"));

    testing::await(cubit->loadMore());
    // 17 + 19 = 36. The second page repeats ids from the first, so rows are added without being
    // matched by id. Its 19 rows are less than a full page, which ends the list.
    EXPECT_EQ(cubit->state().items.size(), 36);
    EXPECT_EQ(cubit->state().currentPage, 2);
    EXPECT_TRUE(cubit->state().hasReachedMax);
    EXPECT_EQ(repo->listCalls.back().page, 2);
    EXPECT_EQ(repo->listCalls.back().warehouseId, QStringLiteral("w1"));

    const auto calls = repo->listCalls.size();
    testing::await(cubit->loadMore());
    EXPECT_EQ(repo->listCalls.size(), calls);

    // Without a warehouse the next load lists every warehouse.
    testing::await(cubit->loadInventory());
    EXPECT_FALSE(repo->listCalls.back().warehouseId);
    EXPECT_FALSE(cubit->state().warehouseId);
}

TEST_F(InventoryCubitTest, LoadMoreSendsNothingWhileALoadRuns)
{
    repo->onList = [](const InventoryListCall &) { return inventoryRows(20); };
    repo->gate.closed = true;
    auto first = cubit->loadInventory();
    ASSERT_EQ(repo->listCalls.size(), 1u);
    // Recording starts once the first load is under way, so an empty list means loadMore changed
    // nothing.
    record();
    auto during = cubit->loadMore();
    EXPECT_EQ(repo->listCalls.size(), 1u);
    EXPECT_TRUE(seen.isEmpty());
    repo->gate.closed = false;
    repo->gate.releaseOldest();
    ASSERT_EQ(cubit->state().status, InventoryLoadStatus::success);

    repo->gate.closed = true;
    auto more = cubit->loadMore();
    auto again = cubit->loadMore();
    // The first loadMore is the second request; the repeated one is ignored while it runs.
    EXPECT_EQ(repo->listCalls.size(), 2u);
    repo->gate.closed = false;
    repo->gate.releaseOldest();
}

TEST_F(InventoryCubitTest, AFailedFurtherPageKeepsRowsAndPageAndIsAskedForAgain)
{
    bool refuse = true;
    repo->onList = [&refuse](const InventoryListCall &call) {
        if (call.page == 2 && refuse)
            throw NetworkException(ExceptionInfo{QStringLiteral("offline"), {}, {}, {}, {}});
        return inventoryRows(20);
    };
    testing::await(cubit->loadInventory());
    testing::await(cubit->loadMore());
    EXPECT_EQ(cubit->state().status, InventoryLoadStatus::failure);
    EXPECT_TRUE(cubit->state().errorMessage);
    EXPECT_EQ(cubit->state().items.size(), 20);
    // The page number stays at the last page that was read; had it gone to 2 here, the retry would
    // ask for page 3 and skip rows.
    EXPECT_EQ(cubit->state().currentPage, 1);
    refuse = false;
    testing::await(cubit->loadMore());
    EXPECT_EQ(repo->listCalls.back().page, 2);
    EXPECT_EQ(cubit->state().items.size(), 40);
}

TEST_F(InventoryCubitTest, ProductSearchDropsTheWarehouseAndAnEmptyOneAsksForNothing)
{
    repo->onList = [](const InventoryListCall &) { return inventoryRows(2); };
    testing::await(cubit->loadInventory(false, QStringLiteral("w1")));
    testing::await(cubit->loadInventoryByProductIds({QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_FALSE(repo->listCalls.back().warehouseId);
    EXPECT_EQ(repo->listCalls.back().productIds, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_FALSE(cubit->state().warehouseId);

    const auto calls = repo->listCalls.size();
    testing::await(cubit->loadInventoryByProductIds({}));
    EXPECT_EQ(repo->listCalls.size(), calls);
    // An empty id list is answered without a request: success, no rows, nothing more to load.
    // productIds is then an empty list rather than unset, which keeps a search without matches
    // apart from no search.
    EXPECT_EQ(cubit->state().status, InventoryLoadStatus::success);
    EXPECT_TRUE(cubit->state().items.isEmpty());
    EXPECT_TRUE(cubit->state().hasReachedMax);
    EXPECT_EQ(cubit->state().productIds, QStringList());
}

TEST_F(InventoryCubitTest, ASearchDuringTheFirstLoadShowsAndTheLateFirstAnswerIsDropped)
{
    repo->onList = [](const InventoryListCall &call) {
        return call.productIds ? inventoryRows(1, 0, QStringLiteral("found")) : inventoryRows(20);
    };
    repo->gate.closed = true;
    auto first = cubit->loadInventory();
    auto search = cubit->loadInventoryByProductIds({QStringLiteral("p7")});
    ASSERT_EQ(repo->listCalls.size(), 2u);
    // The search, sent last, is answered first. When the 20 rows of the first load come in
    // afterwards they must not replace the one row found.
    repo->gate.releaseNewest();
    ASSERT_EQ(cubit->state().items.size(), 1);
    EXPECT_EQ(cubit->state().items.first().id, QStringLiteral("found0"));
    repo->gate.releaseOldest();
    EXPECT_EQ(cubit->state().items.size(), 1);
    EXPECT_EQ(cubit->state().status, InventoryLoadStatus::success);
}

TEST_F(InventoryCubitTest, ATransferCarriesItsSuccessThenReloadsEveryWarehouse)
{
    repo->onList = [](const InventoryListCall &) { return inventoryRows(3); };
    testing::await(cubit->loadInventory(false, QStringLiteral("w1")));
    record();
    testing::await(cubit->submitTransfer(StockTransfer{QStringLiteral("w1"), QStringLiteral("w2"), QStringLiteral("L1"),
                                                       {{QStringLiteral("p1"), 2, {}}}, {}}));
    ASSERT_GE(seen.size(), 3);
    // The order is: running, done with the message, then a fresh load. The message is gone again
    // by the third state, and w1 is dropped, so the reload covers every warehouse.
    EXPECT_TRUE(seen[0].isSubmitting);
    EXPECT_FALSE(seen[1].isSubmitting);
    EXPECT_EQ(seen[1].submitSuccess, QStringLiteral("Transfer submitted."));
    EXPECT_EQ(seen[2].status, InventoryLoadStatus::loading);
    EXPECT_FALSE(seen[2].submitSuccess);
    EXPECT_FALSE(seen[2].warehouseId);
    EXPECT_TRUE(seen[2].items.isEmpty());
    EXPECT_FALSE(repo->listCalls.back().warehouseId);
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
    EXPECT_EQ(cubit->state().items.size(), 3);
    EXPECT_EQ(repo->listCalls.size(), calls);

    record();
    repo->onAdjustment = [](const StockAdjustment &) {};
    testing::await(cubit->submitAdjustment(StockAdjustment{}));
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_TRUE(seen[0].isSubmitting);
    // The earlier error is still there while the new attempt runs and is gone once that attempt
    // has succeeded.
    EXPECT_TRUE(seen[0].submitError);
    EXPECT_FALSE(cubit->state().submitError);
    EXPECT_EQ(seen[1].submitSuccess, QStringLiteral("Adjustment submitted."));
}

TEST_F(InventoryCubitTest, AClosedHolderIgnoresAnAnswerThatArrivesAfterItIsGone)
{
    repo->onList = [](const InventoryListCall &) { return inventoryRows(3); };
    repo->gate.closed = true;
    auto pending = cubit->loadInventory();
    // The request is still held when the cubit is closed and freed, so its answer resumes work
    // whose owner is gone.
    cubit->close();
    cubit.reset();
    repo->gate.closed = false;
    repo->gate.releaseOldest(); // must not touch the freed holder
    EXPECT_TRUE(repo->gate.waiting.empty());
}

} // namespace
} // namespace zv
