/*
 * Drives the store wallet cubit and the withdrawals queue cubit against a scripted repository and
 * checks their state and the repository's call log. Closing the gate parks repository calls after
 * they are logged, so a test can look at the state in flight, start a competing call and choose
 * which answer lands first. The log and the failure lists live in the repository and carry over
 * between the steps of a test, so they are reset before an exact comparison.
 */
#include "wallet_fixture.h"

#include "feature/wallet/presentation/cubit/admin_withdrawals_cubit.h"
#include "feature/wallet/presentation/cubit/store_wallet_cubit.h"

namespace zv {
namespace {

using testing::ScriptedWalletRepository;

class WalletCubits : public ::testing::Test {
protected:
    std::shared_ptr<ScriptedWalletRepository> repo = std::make_shared<ScriptedWalletRepository>();
};

TEST_F(WalletCubits, ALoadAsksForTheLedgerAndTheRequestsTogether)
{
    StoreWalletCubit cubit(repo);
    // QCoro tasks start running as soon as they are called, so with the gate closed load() returns
    // with its requests logged and unanswered.
    repo->gate.open = false;
    QCoro::Task<> loading = cubit.load();
    // Both names are logged before either is answered. Asking for one after the other would show
    // only "wallet 1" here.
    EXPECT_EQ(repo->calls, (QStringList{QStringLiteral("wallet 1"), QStringLiteral("mine")}));
    EXPECT_TRUE(cubit.state().loading);
    repo->gate.release();
    testing::await(std::move(loading));
    EXPECT_FALSE(cubit.state().loading);
    ASSERT_TRUE(cubit.state().wallet);
    EXPECT_EQ(cubit.state().totalPages, 3);

    // Only the withdrawals half fails. load() does not throw; the message ends up in the state,
    // and the wallet from the first load stays beside it.
    repo->failing = {QStringLiteral("mine")};
    testing::await(cubit.load());
    EXPECT_EQ(cubit.state().error, QStringLiteral("The service refused mine"));
    EXPECT_TRUE(cubit.state().wallet) << "a failed reload keeps the tabs";
}

TEST_F(WalletCubits, NextPagesAppendOnlyWhileThereAreMore)
{
    // With 0 or 1 total pages, page 1 is already the last, so loadMore() must not ask for page 2.
    for (int pages : {0, 1}) {
        repo->totalPages = pages;
        repo->calls.clear();
        StoreWalletCubit cubit(repo);
        testing::await(cubit.load());
        testing::await(cubit.loadMore());
        EXPECT_EQ(repo->calls.count(QStringLiteral("wallet 2")), 0) << pages;
    }
    repo->totalPages = 3;
    StoreWalletCubit cubit(repo);
    testing::await(cubit.load());
    // Page 1 was answered with the default 25, so finding 7 afterwards proves the balance came
    // with page 2.
    repo->available = 7;
    testing::await(cubit.loadMore());
    EXPECT_EQ(cubit.state().page, 2);
    ASSERT_EQ(cubit.state().transactions.size(), 2);
    EXPECT_EQ(cubit.state().transactions[1].id, QStringLiteral("t2"));
    EXPECT_EQ(cubit.state().wallet->available, 7) << "each page's balances replace the card's";
}

TEST_F(WalletCubits, APageAskedBeforeAFullLoadIsDropped)
{
    StoreWalletCubit cubit(repo);
    testing::await(cubit.load());
    repo->gate.open = false;
    QCoro::Task<> more = cubit.loadMore();
    QCoro::Task<> reload = cubit.load();
    // The waiting calls are page 2, then page 1 and the withdrawals of the reload. Newest first
    // lets the reload finish before the older page 2 arrives.
    repo->gate.release(true, true);
    testing::await(std::move(reload));
    testing::await(std::move(more));
    // Page 2 is thrown away, but its in-flight flag must still be cleared. Only "t1" from the
    // reload remains.
    EXPECT_FALSE(cubit.state().loadingMore);
    ASSERT_EQ(cubit.state().transactions.size(), 1);
    EXPECT_EQ(cubit.state().page, 1);
}

TEST_F(WalletCubits, OneWithdrawalActionAtATime)
{
    StoreWalletCubit cubit(repo);
    testing::await(cubit.load());
    repo->gate.open = false;
    QCoro::Task<std::optional<StoreWithdrawal>> first = cubit.requestWithdrawal(1250, QStringLiteral("rent"));
    EXPECT_TRUE(cubit.state().submitting);
    // The gate is still closed, so these awaits can finish only because the cubit turns the calls
    // away before they reach the repository.
    EXPECT_FALSE(testing::await(cubit.requestWithdrawal(1250, QStringLiteral("rent"))));
    EXPECT_FALSE(testing::await(cubit.cancelWithdrawal(QStringLiteral("w1"))));
    repo->gate.release();
    EXPECT_TRUE(testing::await(std::move(first)));
    // filter() matches part of an entry, which is needed because the entry also carries the amount
    // and the note.
    EXPECT_EQ(repo->calls.filter(QStringLiteral("request")).size(), 1);
    EXPECT_EQ(repo->calls.filter(QStringLiteral("cancel")).size(), 0);
    EXPECT_FALSE(cubit.state().submitting);
    EXPECT_EQ(repo->calls.count(QStringLiteral("wallet 1")), 2) << "a success reloads";
}

TEST_F(WalletCubits, AFailedSendReloadsOnlyWhenItMayHaveArrived)
{
    StoreWalletCubit cubit(repo);
    testing::await(cubit.load());
    // A refusal is an answer from the service, so nothing changed there and the log must hold the
    // request alone, with "-" for the absent note.
    repo->failing = {QStringLiteral("request")};
    repo->calls.clear();
    EXPECT_THROW(testing::await(cubit.requestWithdrawal(500, std::nullopt)), ServerException);
    EXPECT_EQ(repo->calls, QStringList{QStringLiteral("request 500 -")});
    EXPECT_FALSE(cubit.state().submitting);

    repo->failing.clear();
    // A dropped connection leaves it unknown whether the cancel was applied. The cubit reloads to
    // find out, and the caller still gets the exception.
    repo->dropping = {QStringLiteral("cancel")};
    repo->calls.clear();
    EXPECT_THROW(testing::await(cubit.cancelWithdrawal(QStringLiteral("w1"))), NetworkException);
    EXPECT_EQ(repo->calls, (QStringList{QStringLiteral("cancel w1"), QStringLiteral("wallet 1"), QStringLiteral("mine")}));
}

TEST_F(WalletCubits, TheQueueKeepsTheNewestLoadAndOneActionAtATime)
{
    repo->queue.insert(QStringLiteral("pending"), {testing::walletRequestOf(QStringLiteral("p1"), QStringLiteral("pending"))});
    // Two rows here against one under "pending", so the size shows whose answer the state holds.
    repo->queue.insert(QStringLiteral("paid"), {testing::walletRequestOf(QStringLiteral("d1"), QStringLiteral("paid")),
                                                testing::walletRequestOf(QStringLiteral("d2"), QStringLiteral("paid"))});
    AdminWithdrawalsCubit cubit(repo);
    repo->gate.open = false;
    QCoro::Task<> pending = cubit.load();
    QCoro::Task<> paid = cubit.load(QStringLiteral("paid"));
    // Newest first answers "paid" and then the older load, whose late result must not replace it.
    repo->gate.release(true, true);
    testing::await(std::move(paid));
    testing::await(std::move(pending));
    EXPECT_EQ(cubit.state().status, QStringLiteral("paid"));
    ASSERT_EQ(cubit.state().items.size(), 2);
    EXPECT_FALSE(cubit.state().loading);

    // A null QString reaches the repository as no status at all, since the log writes "*" only for
    // nullopt.
    testing::await(cubit.load(QString()));
    EXPECT_TRUE(repo->calls.contains(QStringLiteral("queue *")));

    repo->gate.open = false;
    repo->calls.clear();
    QCoro::Task<std::optional<StoreWithdrawal>> approving = cubit.approve(QStringLiteral("p1"));
    // One action blocks all three kinds, a repeat of itself included. The log below therefore
    // holds one approve and the reload, which keeps the filter of the last load.
    EXPECT_FALSE(testing::await(cubit.reject(QStringLiteral("p1"), std::nullopt)));
    EXPECT_FALSE(testing::await(cubit.markPaid(QStringLiteral("p1"), std::nullopt)));
    EXPECT_FALSE(testing::await(cubit.approve(QStringLiteral("p1"))));
    repo->gate.release();
    const std::optional<StoreWithdrawal> approved = testing::await(std::move(approving));
    ASSERT_TRUE(approved);
    EXPECT_EQ(approved->qrString, QStringLiteral("QR-p1"));
    EXPECT_EQ(repo->calls, (QStringList{QStringLiteral("approve p1"), QStringLiteral("queue *")}));

    repo->failing = {QStringLiteral("reject")};
    repo->calls.clear();
    EXPECT_THROW(testing::await(cubit.reject(QStringLiteral("p1"), QStringLiteral("late"))), ServerException);
    EXPECT_EQ(repo->calls, QStringList{QStringLiteral("reject p1 late")}) << "no reload after a refusal";
    EXPECT_FALSE(cubit.state().submitting);
}

} // namespace
} // namespace zv
