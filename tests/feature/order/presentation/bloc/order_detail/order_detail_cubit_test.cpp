/*
 * Drives an OrderDetailCubit over the in-memory repository and checks the exact sequence of states
 * it emits, not just the last one. SetUp loads an approved order o1 and then empties the trace, so
 * each test sees only what its own actions emit. The tests cover which actions reload through the
 * loading phase and which refetch quietly, how failures are reported beside the kept order, and
 * that a second action is refused while one is running.
 */
#include "../../../fake_order_repository.h"

#include "feature/order/presentation/bloc/order_detail/order_detail_cubit.h"
#include "support/wait.h"

#include <gtest/gtest.h>

namespace zv {
namespace {

using P = OrderDetailPhase;
using S = SaleOrderStatus;
using testing::FakeOrderRepository;

// The phases the holder went through, with the loaded states' flags.
struct OrderDetailTrace {
    P phase;
    bool processing;
    // A translation key such as "order.action.mark_posted_success", whereas `error` carries the
    // text of the exception as it came.
    std::optional<QString> success;
    std::optional<QString> error;
    // Compares all four members, so an unexpected message or a flag left set fails a trace check
    // just as a wrong phase does.
    bool operator==(const OrderDetailTrace &) const = default;
};

class OrderDetailCubitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        repo = std::make_shared<FakeOrderRepository>();
        SaleOrderEntity order;
        order.id = QStringLiteral("o1");
        order.orderNumber = QStringLiteral("ORD-1");
        order.status = S::approved;
        repo->details.insert(order.id, order);
        cubit = std::make_unique<OrderDetailCubit>(repo);
        QObject::connect(cubit.get(), &StateHolder::stateChanged, [this] {
            const OrderDetailState &s = cubit->state();
            trace.append({s.phase, s.isProcessing, s.successMessageKey, s.actionError});
        });
        testing::await(cubit->loadOrder(QStringLiteral("o1")));
        // The load's own emissions were recorded too; without this they would sit in front of
        // every expected sequence.
        trace.clear();
    }

    std::shared_ptr<FakeOrderRepository> repo;
    std::unique_ptr<OrderDetailCubit> cubit;
    QList<OrderDetailTrace> trace;
};

TEST_F(OrderDetailCubitTest, ConfirmAndCancelReloadWhileStatusUpdatesRefetch)
{
    // While an action runs the phase stays `loaded`, so the order remains in place; only a full
    // reload passes through `loading`.
    const OrderDetailTrace processing{P::loaded, true, {}, {}};
    const OrderDetailTrace loading{P::loading, false, {}, {}};
    const OrderDetailTrace loaded{P::loaded, false, {}, {}};
    testing::await(cubit->confirmOrder(QStringLiteral("o1")));
    EXPECT_EQ(trace, (QList<OrderDetailTrace>{processing, loading, loaded})) << "no toast after confirming";
    trace.clear();
    // No `loading` entry is expected between the two: the order is fetched again behind the
    // processing state and arrives together with the success key.
    testing::await(cubit->updateStatus(QStringLiteral("o1"), S::posted));
    EXPECT_EQ(trace, (QList<OrderDetailTrace>{processing, {P::loaded, false, QStringLiteral("order.action.mark_posted_success"), {}}}));
    // The fake writes the new status into `details` before the refetch reads it.
    EXPECT_EQ(cubit->state().order.status, S::posted) << "the fetched order";
    trace.clear();
    testing::await(cubit->updateStatus(QStringLiteral("o1"), S::partiallyShipped, QStringList{QStringLiteral("k1")}));
    EXPECT_EQ(trace.last().success, QStringLiteral("order.action.mark_partially_shipped_success"));
    trace.clear();
    testing::await(cubit->updateStatus(QStringLiteral("o1"), S::completed));
    EXPECT_EQ(trace, (QList<OrderDetailTrace>{processing, loaded})) << "completing shows no toast";
    trace.clear();
    // The fake's cancelOrder leaves the stored status alone, so this checks the phases and not a
    // cancelled status.
    testing::await(cubit->cancelOrder(QStringLiteral("o1"), QStringLiteral("Out of stock")));
    EXPECT_EQ(trace, (QList<OrderDetailTrace>{processing, loading, loaded}));
    trace.clear();
    testing::await(cubit->markPrinted(QStringLiteral("o1")));
    EXPECT_EQ(trace.last().success, QStringLiteral("order.print.marked_printed"));
    EXPECT_EQ(repo->markedChunks.last(), QStringList{QStringLiteral("o1")});
    // The brackets appear only where images were passed, which shows k1 reached the repository and
    // the other updates sent none. Printing is recorded in markedChunks and so is absent here.
    EXPECT_EQ(repo->statusCalls,
              QStringList({QStringLiteral("confirm o1"), QStringLiteral("status o1 posted"),
                           QStringLiteral("status o1 partially_shipped [k1]"), QStringLiteral("status o1 completed"),
                           QStringLiteral("cancel o1 Out of stock")}));
}

TEST_F(OrderDetailCubitTest, AFailedActionKeepsTheOrderAndEveryEmissionArrives)
{
    // The fake throws after recording the call but before changing `details`, so the stored order
    // stays approved as well.
    repo->failStatus = 403;
    testing::await(cubit->updateStatus(QStringLiteral("o1"), S::posted));
    ASSERT_EQ(trace.size(), 2);
    EXPECT_EQ(trace.last(), (OrderDetailTrace{P::loaded, false, {}, QStringLiteral("Not allowed to change this order")}));
    EXPECT_EQ(cubit->state().order.status, S::approved);
    // The same failure again is a new emission, so the view tells it again.
    testing::await(cubit->updateStatus(QStringLiteral("o1"), S::posted));
    // Two emissions for each attempt, processing and then the failed result: 2 + 2 = 4.
    EXPECT_EQ(trace.size(), 4);

    // A refetch that fails after the change is reported the same way.
    repo->failStatus.reset();
    repo->failDetail = true;
    trace.clear();
    testing::await(cubit->updateStatus(QStringLiteral("o1"), S::posted));
    EXPECT_EQ(trace.last().error, QStringLiteral("down"));
    // The update itself went through and the fake's stored order is already posted, but the holder
    // keeps the copy it had because the refetch failed.
    EXPECT_EQ(cubit->state().order.status, S::approved);
}

TEST_F(OrderDetailCubitTest, OneActionAtATimeAndNoneBeforeALoad)
{
    repo->holdAnswers = true;
    auto first = cubit->updateStatus(QStringLiteral("o1"), S::posted);
    ASSERT_TRUE(testing::waitUntil([&] { return repo->statusCalls.size() == 1; }));
    // These two return without reaching the repository; had they been sent, they would be held
    // like the first.
    testing::await(cubit->updateStatus(QStringLiteral("o1"), S::posted));
    testing::await(cubit->confirmOrder(QStringLiteral("o1")));
    EXPECT_EQ(repo->statusCalls.size(), 1) << "a second press while one runs sends nothing";
    repo->release();
    // SetUp's load was the first detail call, so 2 means the refetch after the update has arrived.
    // The wait has to come before the second release(): each newly held call clears the released
    // flag, so releasing too early would leave the refetch held.
    ASSERT_TRUE(testing::waitUntil([&] { return repo->detailIds.size() == 2; }));
    repo->release();
    testing::await(std::move(first));
    EXPECT_FALSE(cubit->state().isProcessing);

    repo->holdAnswers = false;
    OrderDetailCubit fresh(repo);
    // retry() has no order id to go by before a load, and confirmOrder has no loaded order, so
    // both leave the phase at `initial`.
    testing::await(fresh.retry());
    testing::await(fresh.confirmOrder(QStringLiteral("o1")));
    EXPECT_EQ(fresh.state().phase, P::initial);
    EXPECT_EQ(repo->statusCalls.size(), 1);
    repo->failDetail = true;
    testing::await(fresh.loadOrder(QStringLiteral("o1")));
    EXPECT_EQ(fresh.state().phase, P::error);
    EXPECT_EQ(fresh.state().message, QStringLiteral("down"));
    repo->failDetail = false;
    // Takes no id: the one given to the failed loadOrder is still remembered.
    testing::await(fresh.retry());
    EXPECT_EQ(fresh.state().phase, P::loaded);
}

} // namespace
} // namespace zv
