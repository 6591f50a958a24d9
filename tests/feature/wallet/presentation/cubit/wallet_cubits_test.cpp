/*
 * Drives the store wallet and admin withdrawals cubits directly against a
 * ScriptedWalletRepository, without building a page. The repository logs each call when it is
 * made, takes lists of calls that are to fail or lose their connection, and has a gate that holds
 * answers back while closed. Tests close the gate to overlap a second operation with one in
 * flight, release it, then compare the cubit's state and the log. The last test does the same with
 * the cubit closed or destroyed before the answer comes.
 */
#include "../../wallet_fixture.h"

#include "feature/wallet/presentation/cubit/admin_withdrawals_cubit.h"
#include "feature/wallet/presentation/cubit/store_wallet_cubit.h"

#include <QSignalSpy>

#include <functional>

namespace zv {
namespace {

using testing::ScriptedWalletRepository;

class WalletCubits : public ::testing::Test {
protected:
    // The cubits share this object, so a test can change the script or read the log while a cubit
    // is using it. GoogleTest builds a new fixture for each test, so no log or gate state carries
    // over.
    std::shared_ptr<ScriptedWalletRepository> repo = std::make_shared<ScriptedWalletRepository>();
};

TEST_F(WalletCubits, ALoadAsksForTheLedgerAndTheRequestsTogether)
{
    StoreWalletCubit cubit(repo);
    // With the gate shut no answer can arrive, so both names can be in the log only if load() asks
    // for the requests without first waiting for the ledger.
    repo->gate.open = false;
    auto loading = cubit.load();
    EXPECT_EQ(repo->calls, (QStringList{QStringLiteral("wallet 1"), QStringLiteral("mine")}));
    EXPECT_TRUE(cubit.state().loading());
    repo->gate.release();
    testing::await(std::move(loading));
    EXPECT_FALSE(cubit.state().loading());
    ASSERT_TRUE(cubit.state().wallet);
    EXPECT_TRUE(cubit.state().hasMore());

    // Only the requests half is refused. That is enough for the whole load to report an error,
    // while the wallet from the earlier load stays in the state.
    repo->failing = {QStringLiteral("mine")};
    testing::await(cubit.load());
    EXPECT_EQ(cubit.state().error, QStringLiteral("The service refused mine"));
    EXPECT_TRUE(cubit.state().wallet) << "a failed reload keeps the tabs";
}

TEST_F(WalletCubits, NextPagesAppendOnlyWhileThereAreMore)
{
    // With page 1 loaded, a total of 0 or of 1 leaves no next page, so loadMore() has to finish
    // without asking for page 2.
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
    // Changed between the two pages, so the 7 checked below can only have come with the second
    // answer.
    repo->available = 7;
    testing::await(cubit.loadMore());
    EXPECT_EQ(cubit.state().page(), 2);
    ASSERT_EQ(cubit.state().transactions().size(), 2);
    EXPECT_EQ(cubit.state().transactions()[1].id, QStringLiteral("t2"));
    EXPECT_EQ(cubit.state().wallet->available, 7) << "each page's balances replace the card's";
}

TEST_F(WalletCubits, APageAskedBeforeAFullLoadIsDropped)
{
    StoreWalletCubit cubit(repo);
    testing::await(cubit.load());
    // Page 2 is asked for first and the full load second, with both answers outstanding at the
    // same time.
    repo->gate.open = false;
    auto more = cubit.loadMore();
    auto reload = cubit.load();
    // Both answers are let go before either is awaited. The entry of page 2 belongs to the list
    // from before the reload; appended, it would leave two entries and page 2 where the checks
    // want one entry and page 1.
    repo->gate.release(true, true);
    testing::await(std::move(reload));
    testing::await(std::move(more));
    // A dropped page still has to clear its own loading flag.
    EXPECT_FALSE(cubit.state().loadingMore());
    ASSERT_EQ(cubit.state().transactions().size(), 1);
    EXPECT_EQ(cubit.state().page(), 1);
}

TEST_F(WalletCubits, OneWithdrawalActionAtATime)
{
    StoreWalletCubit cubit(repo);
    testing::await(cubit.load());
    repo->gate.open = false;
    auto first = cubit.requestWithdrawal(1250, QStringLiteral("rent"));
    // The flag is set before requestWithdrawal() first waits, which is how the two calls below can
    // be turned away while the first is held.
    EXPECT_TRUE(cubit.state().submitting);
    // A turned-away action answers false by itself. It is awaited with the gate closed, so it must
    // not depend on an answer from the repository.
    EXPECT_FALSE(testing::await(cubit.requestWithdrawal(1250, QStringLiteral("rent"))));
    EXPECT_FALSE(testing::await(cubit.cancelWithdrawal(QStringLiteral("w1"))));
    repo->gate.release();
    EXPECT_TRUE(testing::await(std::move(first)));
    EXPECT_EQ(repo->calls.filter(QStringLiteral("request")).size(), 1);
    EXPECT_EQ(repo->calls.filter(QStringLiteral("cancel")).size(), 0);
    EXPECT_FALSE(cubit.state().submitting);
    // Two in all: the load at the start of the test and the one after the accepted request.
    EXPECT_EQ(repo->calls.count(QStringLiteral("wallet 1")), 2) << "a success reloads";
}

TEST_F(WalletCubits, AFailedSendReloadsOnlyWhenItMayHaveArrived)
{
    StoreWalletCubit cubit(repo);
    testing::await(cubit.load());
    repo->failing = {QStringLiteral("request")};
    // Emptied after the first load, so the exact comparison below would show a reload as an extra
    // entry.
    repo->calls.clear();
    // A refusal is a definite answer: the request was not taken and the lists are still right, so
    // nothing is reloaded. The dash in the log stands for the missing note.
    EXPECT_THROW(testing::await(cubit.requestWithdrawal(500, std::nullopt)), ServerException);
    EXPECT_EQ(repo->calls, QStringList{QStringLiteral("request 500 -")});
    EXPECT_FALSE(cubit.state().submitting);

    repo->failing.clear();
    // A dropped connection leaves open whether the cancel arrived, so both lists are asked for
    // again. The exception still reaches the caller, and the reload is already in the log by then.
    repo->dropping = {QStringLiteral("cancel")};
    repo->calls.clear();
    EXPECT_THROW(testing::await(cubit.cancelWithdrawal(QStringLiteral("w1"))), NetworkException);
    EXPECT_EQ(repo->calls, (QStringList{QStringLiteral("cancel w1"), QStringLiteral("wallet 1"), QStringLiteral("mine")}));
}

TEST_F(WalletCubits, TheQueueKeepsTheNewestLoadAndOneActionAtATime)
{
    // One pending request against two paid ones, so the number of items tells which load won.
    repo->queue.insert(QStringLiteral("pending"), {testing::walletRequestOf(QStringLiteral("p1"), QStringLiteral("pending"))});
    repo->queue.insert(QStringLiteral("paid"), {testing::walletRequestOf(QStringLiteral("d1"), QStringLiteral("paid")),
                                                testing::walletRequestOf(QStringLiteral("d2"), QStringLiteral("paid"))});
    AdminWithdrawalsCubit cubit(repo);
    repo->gate.open = false;
    auto pending = cubit.load();
    // Started while the first load is still held. The later load decides the state, whichever
    // status the earlier one asked for.
    auto paid = cubit.load(QStringLiteral("paid"));
    repo->gate.release(true, true);
    testing::await(std::move(paid));
    testing::await(std::move(pending));
    EXPECT_EQ(cubit.state().status, QStringLiteral("paid"));
    ASSERT_EQ(cubit.state().items.size(), 2);
    EXPECT_FALSE(cubit.state().loading);

    testing::await(cubit.load(QString()));
    EXPECT_TRUE(repo->calls.contains(QStringLiteral("queue *")));

    repo->gate.open = false;
    repo->calls.clear();
    auto approving = cubit.approve(QStringLiteral("p1"));
    // Reject, mark paid and a second approve are all turned away while the approval is out, so the
    // three actions share one guard.
    EXPECT_FALSE(testing::await(cubit.reject(QStringLiteral("p1"), std::nullopt)));
    EXPECT_FALSE(testing::await(cubit.markPaid(QStringLiteral("p1"), std::nullopt)));
    EXPECT_FALSE(testing::await(cubit.approve(QStringLiteral("p1"))));
    repo->gate.release();
    const std::optional<StoreWithdrawal> approved = testing::await(std::move(approving));
    ASSERT_TRUE(approved);
    // The action hands back the approved request itself, so the caller has its QR text without
    // searching the reloaded queue.
    EXPECT_EQ(approved->qrString, QStringLiteral("QR-p1"));
    // The reload repeats "queue *", the load made last, so an action keeps the filter that was
    // chosen.
    EXPECT_EQ(repo->calls, (QStringList{QStringLiteral("approve p1"), QStringLiteral("queue *")}));

    repo->failing = {QStringLiteral("reject")};
    repo->calls.clear();
    EXPECT_THROW(testing::await(cubit.reject(QStringLiteral("p1"), QStringLiteral("late"))), ServerException);
    EXPECT_EQ(repo->calls, QStringList{QStringLiteral("reject p1 late")}) << "no reload after a refusal";
    EXPECT_FALSE(cubit.state().submitting);
}

// Each holder's request is in flight when the holder closes or goes; its answer, a success or a
// refusal, then changes nothing and sends nothing more (no reload after an action).
TEST_F(WalletCubits, AnAnswerAfterTheHolderClosesOrGoesTouchesNothing)
{
    using Start = std::function<std::unique_ptr<StateHolder>(const std::shared_ptr<ScriptedWalletRepository> &)>;
    // Returns a loaded cubit with the gate closed behind it, so the next call a case makes stays
    // in flight.
    const auto storeWallet = [](const std::shared_ptr<ScriptedWalletRepository> &repository) {
        auto cubit = std::make_unique<StoreWalletCubit>(repository);
        testing::await(cubit->load());
        repository->gate.open = false;
        return cubit;
    };
    const auto queue = [](const std::shared_ptr<ScriptedWalletRepository> &repository) {
        repository->queue.insert(QStringLiteral("pending"), {testing::walletRequestOf(QStringLiteral("p1"), QStringLiteral("pending"))});
        auto cubit = std::make_unique<AdminWithdrawalsCubit>(repository);
        testing::await(cubit->load());
        repository->gate.open = false;
        return cubit;
    };
    // The failing field is the name under which a refusal is scripted. Each start leaves a request
    // waiting and returns the cubit as a StateHolder, so one loop can close or destroy either
    // kind.
    const struct {
        const char *name;
        const char *failing;
        Start start;
    } cases[] = {
        {"ledger and requests", "wallet",
         [&](const auto &r) -> std::unique_ptr<StateHolder> {
             // The task that load() returns is discarded, here and in the cases below, so the
             // request has to live on without anyone awaiting it.
             auto c = storeWallet(r);
             (void)c->load();
             return c;
         }},
        {"next ledger page", "wallet",
         [&](const auto &r) -> std::unique_ptr<StateHolder> {
             auto c = storeWallet(r);
             (void)c->loadMore();
             return c;
         }},
        {"withdrawal request", "request",
         [&](const auto &r) -> std::unique_ptr<StateHolder> {
             auto c = storeWallet(r);
             (void)c->requestWithdrawal(1250, std::nullopt);
             return c;
         }},
        {"withdrawal cancel", "cancel",
         [&](const auto &r) -> std::unique_ptr<StateHolder> {
             auto c = storeWallet(r);
             (void)c->cancelWithdrawal(QStringLiteral("w1"));
             return c;
         }},
        {"queue", "queue",
         [&](const auto &r) -> std::unique_ptr<StateHolder> {
             auto c = queue(r);
             (void)c->load(QStringLiteral("paid"));
             return c;
         }},
        {"approve", "approve",
         [&](const auto &r) -> std::unique_ptr<StateHolder> {
             auto c = queue(r);
             (void)c->approve(QStringLiteral("p1"));
             return c;
         }},
        {"reject", "reject",
         [&](const auto &r) -> std::unique_ptr<StateHolder> {
             auto c = queue(r);
             (void)c->reject(QStringLiteral("p1"), QStringLiteral("late"));
             return c;
         }},
        {"paid", "paid",
         [&](const auto &r) -> std::unique_ptr<StateHolder> {
             auto c = queue(r);
             (void)c->markPaid(QStringLiteral("p1"), std::nullopt);
             return c;
         }},
    };
    for (const auto &c : cases) {
        for (const bool destroy : {false, true}) {
            for (const bool refused : {false, true}) {
                SCOPED_TRACE(::testing::Message() << c.name << (destroy ? " destroyed" : " closed") << (refused ? " refused" : ""));
                auto repository = std::make_shared<ScriptedWalletRepository>();
                std::unique_ptr<StateHolder> holder = c.start(repository);
                // Without a request in flight the checks below would pass and prove nothing.
                ASSERT_FALSE(repository->gate.waiting.empty());
                // The spy and the copy of the log are taken after the request started, so the
                // changes made by starting it are not counted.
                QSignalSpy changes(holder.get(), &StateHolder::stateChanged);
                const QStringList sent = repository->calls;
                if (destroy)
                    holder.reset();
                else
                    holder->close();
                // Set only now, because the load inside start may use the same call name and would
                // have been refused too.
                if (refused)
                    repository->failing = {QString::fromLatin1(c.failing)};
                repository->gate.release();
                // Runs whatever the release queued, so that a late state change or reload would
                // happen before the checks.
                QCoreApplication::processEvents();
                EXPECT_EQ(changes.count(), 0);
                EXPECT_EQ(repository->calls, sent);
            }
        }
    }
}

} // namespace
} // namespace zv
