/*
 * Tests the store and Bakong account cubits without any widgets, against fakes that can fail or
 * hold an answer. The store tests record the sequence of emitted states for loads and saves. The
 * account tests follow the run that checks accounts one by one, what a reload or manual check does
 * to it, and when a password window permits a change. The last test closes or destroys a holder
 * while a request is pending and then lets the answer arrive. Requests are coroutines: await()
 * runs one to its end, while held ones move on when the test releases them.
 */
#include "core/errors/app_exception.h"
#include "feature/store/presentation/cubit/bakong_accounts_cubit.h"
#include "feature/store/presentation/cubit/store_cubit.h"
#include "../../store_fixture.h"
#include "../../store_holders_fakes.h"

#include <QSignalSpy>

#include <functional>

namespace zv {
namespace {

using testing::HeldAnswer;
using testing::heldAccount;
using testing::HeldBakongRepository;
using testing::PasswordOnlyAuthRepository;

// A store repository whose save fails when asked to; it records the states seen.
class ScriptedStoreRepository final : public StoreRepository {
public:
    // What reads return and saves start from. A save answers with a changed copy and leaves this
    // as it was, so a later read still gives the old name.
    StoreModel store;
    bool failSave = false;
    // Counts store reads and saves, including held and failing ones, since it goes up before
    // either can wait or throw. KYC reads are not counted.
    int calls = 0;
    // While set, the store's read and its save wait for it.
    std::shared_ptr<HeldAnswer> hold;
    QCoro::Task<StoreModel> getStore(QString) override
    {
        ++calls;
        // The local copy of the pointer keeps the gate alive while the coroutine is suspended,
        // even if the test changes hold in the meantime.
        if (std::shared_ptr<HeldAnswer> gate = hold)
            co_await testing::waitForRelease(gate);
        const StoreModel copy = store;
        co_return copy;
    }
    // Answers at once with an approved status and ignores hold, so in a held load the store read
    // is the part that waits.
    QCoro::Task<std::optional<KycStatusModel>> getKycStatus(QString) override
    {
        co_return KycStatusModel{QStringLiteral("s1"), KYCStatus::approved, QStringLiteral("2026-01-02"), std::nullopt};
    }
    QCoro::Task<StoreModel> updateStore(QString, UpdateStorePayload payload) override
    {
        ++calls;
        if (std::shared_ptr<HeldAnswer> gate = hold)
            co_await testing::waitForRelease(gate);
        // Checked after the wait, so a held save fails when it is released, not when it is sent.
        if (failSave)
            throw ServerException(ExceptionInfo{QStringLiteral("Store is locked")});
        StoreModel saved = store;
        // Of the payload, the name alone is applied; a payload without one keeps the current name.
        // "Corner" with "Corner Two" gives "Corner Two", and an empty payload gives "Corner"
        // again.
        saved.name = payload.name.value_or(saved.name);
        co_return saved;
    }
};

class StoreCubitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        repo->store.id = QStringLiteral("s1");
        repo->store.name = QStringLiteral("Corner");
        repo->store.code = QStringLiteral("C1");
        // Keeps the part of the state's text before the first bracket, so the tests compare state
        // names and not the data inside them. Recording on each signal also catches states that
        // pass too quickly to be seen from outside.
        QObject::connect(&cubit, &StateHolder::stateChanged, &cubit, [this] { seen.append(storeStateText(cubit.state()).section(u'(', 0, 0)); });
    }
    std::shared_ptr<ScriptedStoreRepository> repo = std::make_shared<ScriptedStoreRepository>();
    StoreCubit cubit{repo};
    QStringList seen;
};

TEST_F(StoreCubitTest, SaveGoesThroughUpdatingAndIsAcknowledgedOnce)
{
    testing::await(cubit.loadStore(QStringLiteral("s1")));
    cubit.acknowledgeUpdate(); // loaded: nothing
    UpdateStorePayload payload;
    payload.name = QStringLiteral("Corner Two");
    testing::await(cubit.updateStore(QStringLiteral("s1"), payload));
    // The pointer looks into the cubit's current state, so it must not be used after
    // acknowledgeUpdate() replaces that state below.
    const auto *updated = std::get_if<StoreUpdated>(&cubit.state());
    ASSERT_TRUE(updated);
    EXPECT_EQ(updated->store.name, QStringLiteral("Corner Two"));
    EXPECT_TRUE(updated->kycStatus.has_value());
    // The first call turns updated into loaded and the second finds nothing to acknowledge.
    // Together with the early call above, three calls add a single entry to the list.
    cubit.acknowledgeUpdate();
    cubit.acknowledgeUpdate();
    EXPECT_EQ(seen, QStringList({QStringLiteral("StoreState.loading"), QStringLiteral("StoreState.loaded"),
                                 QStringLiteral("StoreState.updating"), QStringLiteral("StoreState.updated"),
                                 QStringLiteral("StoreState.loaded")}));
}

TEST_F(StoreCubitTest, FailedSaveShowsTheProfileAgainThenTheError)
{
    testing::await(cubit.loadStore(QStringLiteral("s1")));
    repo->failSave = true;
    seen.clear();
    testing::await(cubit.updateStore(QStringLiteral("s1"), UpdateStorePayload{}));
    // The profile comes back before the error is emitted, so a listener has the loaded data again
    // by the time it hears of the failure.
    EXPECT_EQ(seen, QStringList({QStringLiteral("StoreState.updating"), QStringLiteral("StoreState.loaded"),
                                 QStringLiteral("StoreState.error")}));
    EXPECT_FALSE(std::get<StoreError>(cubit.state()).message.isEmpty());
    // Acknowledging applies to a finished update, so an error must survive it.
    cubit.acknowledgeUpdate();
    EXPECT_TRUE(std::holds_alternative<StoreError>(cubit.state()));

    // From the error state a save has no profile to show: loading, then the error alone.
    seen.clear();
    // This save succeeds, so the sequence ends in updated; the first state is loading, not
    // updating, because the error state carries no profile.
    repo->failSave = false;
    testing::await(cubit.updateStore(QStringLiteral("s1"), UpdateStorePayload{}));
    EXPECT_EQ(seen, QStringList({QStringLiteral("StoreState.loading"), QStringLiteral("StoreState.updated")}));
}

class BakongHolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        repo->accounts = {heldAccount(QStringLiteral("a1"), QStringLiteral("acc_one@aclb")),
                          heldAccount(QStringLiteral("a2"), QStringLiteral("acc_two@aclb")),
                          heldAccount(QStringLiteral("a3"), QStringLiteral("acc_three@aclb"))};
    }
    BakongAccountVerificationStatus rowStatus(int i) const { return cubit.state().accounts.at(i).verificationStatus; }
    // Waits until at least n checks have been sent, answered or not. An exact count is asserted
    // separately where an extra check would be wrong.
    bool waitForChecks(int n)
    {
        return testing::waitUntil([&] { return repo->checked.size() >= n; });
    }

    std::shared_ptr<HeldBakongRepository> repo = std::make_shared<HeldBakongRepository>();
    std::shared_ptr<PasswordOnlyAuthRepository> auth = std::make_shared<PasswordOnlyAuthRepository>();
    QDateTime now = QDateTime::currentDateTimeUtc();
    BakongAccountsCubit cubit{repo, auth, [this] { return now; }};
};

TEST_F(BakongHolderTest, AccountsAreCheckedOneAtATimeInListOrder)
{
    testing::await(cubit.load());
    EXPECT_EQ(cubit.state().status, BakongAccountsStatus::loaded);
    // All three rows show verifying as soon as the list is loaded, although just the first check
    // has been sent.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(rowStatus(i), BakongAccountVerificationStatus::verifying);
    ASSERT_TRUE(waitForChecks(1));
    // Gives the run time to send a second check too early, which would show up in the list
    // compared next.
    testing::spinFor(30);
    EXPECT_EQ(repo->checked, QStringList{QStringLiteral("acc_one@aclb")});

    repo->held.at(0)->release();
    ASSERT_TRUE(waitForChecks(2));
    EXPECT_EQ(rowStatus(0), BakongAccountVerificationStatus::verified);
    // A failed check must mark its own row and let the run go on to the third account.
    repo->held.at(1)->release(true);
    ASSERT_TRUE(waitForChecks(3));
    EXPECT_EQ(rowStatus(1), BakongAccountVerificationStatus::failed);
    EXPECT_TRUE(cubit.state().accounts.at(1).verificationMessage.has_value());
    repo->held.at(2)->release();
    ASSERT_TRUE(testing::waitUntil([&] { return rowStatus(2) == BakongAccountVerificationStatus::verified; }));
    EXPECT_EQ(repo->checked.size(), 3);
}

TEST_F(BakongHolderTest, AReloadDropsTheLateAnswerAndStartsAgainFromTheFirst)
{
    testing::await(cubit.load());
    repo->held.at(0)->release();
    ASSERT_TRUE(waitForChecks(2));
    // The second account's check is still unanswered here. The reload begins a new run, so the
    // third check sent is for the first account again.
    testing::await(cubit.load());
    ASSERT_TRUE(waitForChecks(3));
    EXPECT_EQ(repo->checked.at(2), QStringLiteral("acc_one@aclb"));
    // This is the old run's answer for the second account. Had it been accepted, row 1 would show
    // failed and the old run would go on to send a fourth check.
    repo->held.at(1)->release(true);
    testing::spinFor(50);
    EXPECT_EQ(rowStatus(1), BakongAccountVerificationStatus::verifying);
    EXPECT_EQ(repo->checked.size(), 3);
}

TEST_F(BakongHolderTest, AManualCheckLeavesNoRowVerifyingForEver)
{
    testing::await(cubit.load());
    repo->held.at(0)->release();
    ASSERT_TRUE(waitForChecks(2)); // the run waits on the second account
    bool done = false;
    // The lambda is a coroutine that captures by reference, so it needs a name: a temporary would
    // be gone while the coroutine still used its captures. The flag tells the test when the manual
    // check has fully returned.
    auto manual = [&]() -> QCoro::Task<> {
        co_await cubit.verifyAccount(QStringLiteral("a1"));
        done = true;
    };
    auto running = manual();
    ASSERT_TRUE(waitForChecks(3));
    EXPECT_EQ(rowStatus(0), BakongAccountVerificationStatus::verifying);
    EXPECT_EQ(rowStatus(1), BakongAccountVerificationStatus::unknown);
    EXPECT_EQ(rowStatus(2), BakongAccountVerificationStatus::unknown);
    repo->held.at(1)->release(); // the superseded check's answer is dropped
    repo->held.at(2)->release();
    ASSERT_TRUE(testing::waitUntil([&] { return done; }));
    EXPECT_EQ(rowStatus(0), BakongAccountVerificationStatus::verified);
    EXPECT_EQ(rowStatus(1), BakongAccountVerificationStatus::unknown);
    // The interrupted run must not resume after the manual check: three checks in all, and the
    // second row stays unknown.
    testing::spinFor(30);
    EXPECT_EQ(repo->checked.size(), 3);
}

TEST_F(BakongHolderTest, AFailedListKeepsTheRowsAndChecksNothing)
{
    // An empty list is a valid result that starts no check, so held.at(0) below belongs to the
    // account added afterwards.
    repo->accounts.clear();
    testing::await(cubit.load());
    EXPECT_TRUE(cubit.state().accounts.isEmpty());
    repo->accounts = {heldAccount(QStringLiteral("a1"), QStringLiteral("acc_one@aclb"))};
    testing::await(cubit.load());
    ASSERT_TRUE(waitForChecks(1));
    repo->held.at(0)->release();
    ASSERT_TRUE(testing::waitUntil([&] { return rowStatus(0) == BakongAccountVerificationStatus::verified; }));
    // The failing reload must leave the row and report an error, and it must not start another
    // check of the row it kept.
    repo->failList = true;
    testing::await(cubit.load());
    EXPECT_EQ(cubit.state().accounts.size(), 1);
    EXPECT_TRUE(cubit.state().errorMessage.has_value());
    testing::spinFor(20);
    EXPECT_EQ(repo->checked.size(), 1);
}

TEST_F(BakongHolderTest, PasswordWindowRules)
{
    // With no accounts loaded, no account check can run alongside the password rules tested here.
    repo->accounts.clear();
    testing::await(cubit.load());
    try {
        // Seven characters as typed but five without the spaces, one short of the minimum. The
        // refusal comes before the auth repository is asked.
        testing::await(cubit.verifyPasswordForSensitiveOps(QStringLiteral(" 12345 ")));
        FAIL() << "a short password was accepted";
    } catch (const BakongRefusal &refusal) {
        EXPECT_EQ(refusal.text(), QStringLiteral("Password must be at least 6 characters"));
    }
    EXPECT_TRUE(auth->passwords.isEmpty());

    auth->verified = false;
    try {
        testing::await(cubit.verifyPasswordForSensitiveOps(QStringLiteral("secret1")));
        FAIL() << "an unverified password opened the window";
    } catch (const BakongRefusal &refusal) {
        EXPECT_EQ(refusal.text(), QStringLiteral("Password verification failed"));
    }
    EXPECT_FALSE(cubit.state().sensitiveVerifiedUntil.has_value());
    EXPECT_EQ(cubit.state().status, BakongAccountsStatus::loaded);
    EXPECT_EQ(cubit.state().errorMessage, QStringLiteral("Password verification failed")) << "the card says what failed";

    // Without a window nothing is sent.
    for (bool update : {true, false}) {
        try {
            if (update)
                testing::await(cubit.updateAccount(QStringLiteral("a1"), StoreBakongAccountUpdateBody{}));
            else
                testing::await(cubit.deleteAccount(QStringLiteral("a1")));
            FAIL() << "changed without a window";
        } catch (const BakongRefusal &refusal) {
            EXPECT_EQ(refusal.text(), QStringLiteral("Password verification required"));
        }
    }
    // A create needs the window when the new account is to be the default, just as an update or
    // delete does.
    StoreBakongAccountCreateBody newDefault;
    newDefault.accountId = QStringLiteral("acc_new@aclb");
    newDefault.isDefault = true;
    EXPECT_THROW(testing::await(cubit.createAccount(newDefault)), BakongRefusal);
    EXPECT_EQ(repo->updates + repo->deletes + repo->creates, 0);

    auth->verified = true;
    auth->expiresAt = now.addSecs(300);
    testing::await(cubit.verifyPasswordForSensitiveOps(QStringLiteral(" secret1 ")));
    // Trimming serves to measure the length; the password itself is sent with its spaces, since
    // they may belong to it.
    EXPECT_EQ(auth->passwords.last(), QStringLiteral(" secret1 "));
    EXPECT_TRUE(cubit.canRevealAccountIds());
    // The clock now stands exactly on the expiry. Revealing ids needs a time before it, while a
    // change is still accepted at that very second.
    now = now.addSecs(300);
    EXPECT_FALSE(cubit.canRevealAccountIds()); // at the instant itself a change still passes
    testing::await(cubit.updateAccount(QStringLiteral("a1"), StoreBakongAccountUpdateBody{}));
    EXPECT_EQ(repo->updates, 1);
    // A successful change uses the window up, so the next update is refused and needs a new
    // password.
    EXPECT_FALSE(cubit.state().sensitiveVerifiedUntil.has_value());
    EXPECT_THROW(testing::await(cubit.updateAccount(QStringLiteral("a1"), StoreBakongAccountUpdateBody{})), BakongRefusal);

    // With T as the starting time, this goes from T+300 back to T-300 and sets the expiry to T.
    // Adding 301 then gives T+1, one second too late for a change as well.
    now = now.addSecs(-600);
    auth->expiresAt = now.addSecs(300);
    testing::await(cubit.verifyPasswordForSensitiveOps(QStringLiteral("secret1")));
    now = now.addSecs(301);
    EXPECT_FALSE(cubit.canRevealAccountIds());
    // Time running out does not clear the stored expiry; it is compared with the clock when
    // needed, so a value here does not mean the window is open.
    EXPECT_TRUE(cubit.state().sensitiveVerifiedUntil.has_value());
    EXPECT_THROW(testing::await(cubit.deleteAccount(QStringLiteral("a1"))), BakongRefusal);
}

TEST_F(BakongHolderTest, AFailedCreateKeepsListAndWindow)
{
    repo->accounts.clear();
    testing::await(cubit.load());
    testing::await(cubit.verifyPasswordForSensitiveOps(QStringLiteral("secret1")));
    // Copied before the failing create, so the comparison shows that a failure, unlike a
    // successful update, does not use the window up.
    const auto window = cubit.state().sensitiveVerifiedUntil;
    repo->failCreate = true;
    EXPECT_THROW(testing::await(cubit.createAccount(StoreBakongAccountCreateBody{})), std::runtime_error);
    EXPECT_EQ(cubit.state().status, BakongAccountsStatus::loaded);
    EXPECT_EQ(cubit.state().sensitiveVerifiedUntil, window);
    EXPECT_TRUE(cubit.state().errorMessage.has_value());
}

// Each holder of the settings page closed (as the page closes them when it goes) or destroyed
// while one of its requests is in flight: the late answer or failure emits nothing and sends
// nothing more.
TEST(StoreHoldersGoneInFlight, ALateAnswerChangesNothing)
{
    // One set of fakes and holders for a single run. The holders are declared after the fakes and
    // so are destroyed before them, and the holders sit in unique_ptrs so that a run can destroy
    // one early.
    struct Bench {
        std::shared_ptr<ScriptedStoreRepository> stores = std::make_shared<ScriptedStoreRepository>();
        std::shared_ptr<HeldBakongRepository> accounts = std::make_shared<HeldBakongRepository>();
        std::shared_ptr<PasswordOnlyAuthRepository> auth = std::make_shared<PasswordOnlyAuthRepository>();
        std::unique_ptr<StoreCubit> store = std::make_unique<StoreCubit>(stores);
        std::unique_ptr<BakongAccountsCubit> bakong = std::make_unique<BakongAccountsCubit>(accounts, auth);
        std::shared_ptr<HeldAnswer> hold = std::make_shared<HeldAnswer>();
        // Adds up the requests seen by the three fakes, so one number shows whether anything more
        // was sent.
        int calls() const { return stores->calls + accounts->calls() + int(auth->passwords.size()); }
        void loadOneAccountChecked()
        {
            accounts->accounts = {heldAccount(QStringLiteral("a1"), QStringLiteral("acc_one@aclb"))};
            testing::await(bakong->load());
            ASSERT_EQ(accounts->held.size(), 1);
        }
    };
    // Lets a held answer go and waits until it has been handed over.
    using Release = std::function<void()>;
    // Works on the bare timer so that it serves both HeldAnswer and the auth fake. The open
    // function has to start the timer; the wait then ends when it has fired. Both are captured by
    // value because the result outlives the case that made it.
    const auto releasing = [](std::shared_ptr<QTimer> gate, std::function<void()> open) -> Release {
        return [gate, open] {
            open();
            ASSERT_TRUE(testing::waitUntil([&] { return !gate->isActive(); }));
        };
    };
    const auto held = [releasing](std::shared_ptr<HeldAnswer> answer, bool failing) {
        return releasing(answer->gate, [answer, failing] { answer->release(failing); });
    };
    struct Case {
        const char *name;
        // Starts the request with its answer held; yields its holder and what lets the answer go.
        std::function<std::pair<StateHolder *, Release>(Bench &)> start;
    };
    const Case cases[] = {
        {"store load", [&](Bench &b) -> std::pair<StateHolder *, Release> {
             b.stores->hold = b.hold;
             (void)b.store->loadStore(QStringLiteral("s1"));
             return {b.store.get(), held(b.hold, false)};
         }},
        {"store save", [&](Bench &b) -> std::pair<StateHolder *, Release> {
             // Loaded without a hold first, so the save starts from a loaded profile. The hold and
             // the failure are set afterwards and affect the save alone.
             testing::await(b.store->loadStore(QStringLiteral("s1")));
             b.stores->hold = b.hold;
             b.stores->failSave = true;
             (void)b.store->updateStore(QStringLiteral("s1"), UpdateStorePayload{});
             return {b.store.get(), held(b.hold, false)};
         }},
        {"accounts list", [&](Bench &b) -> std::pair<StateHolder *, Release> {
             b.accounts->accounts = {heldAccount(QStringLiteral("a1"), QStringLiteral("acc_one@aclb"))};
             b.accounts->hold = b.hold;
             (void)b.bakong->load();
             return {b.bakong.get(), held(b.hold, false)};
         }},
        {"account check", [&](Bench &b) -> std::pair<StateHolder *, Release> {
             // The request in flight is the check that the load itself started, and it is released
             // as a failure.
             b.loadOneAccountChecked();
             return {b.bakong.get(), held(b.accounts->held.at(0), true)};
         }},
        {"account create", [&](Bench &b) -> std::pair<StateHolder *, Release> {
             b.loadOneAccountChecked();
             // Releases the account check at once, so the create is the one request left pending
             // when the holder goes.
             held(b.accounts->held.at(0), false)();
             b.accounts->hold = b.hold;
             (void)b.bakong->createAccount(StoreBakongAccountCreateBody{});
             return {b.bakong.get(), held(b.hold, false)};
         }},
        {"password check", [&](Bench &b) -> std::pair<StateHolder *, Release> {
             auto gate = std::make_shared<QTimer>();
             gate->setSingleShot(true);
             b.auth->hold = gate;
             (void)b.bakong->verifyPasswordForSensitiveOps(QStringLiteral("secret1"));
             return {b.bakong.get(), releasing(gate, [gate] { gate->start(0); })};
         }},
    };
    for (const Case &c : cases) {
        // Each of the six cases runs twice, once closed and once destroyed, and each run gets a
        // new Bench because the first one uses it up.
        for (const bool destroy : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (destroy ? ", destroyed" : ", closed"));
            Bench bench;
            const auto [holder, release] = c.start(bench);
            // Taken while the request is pending, so that request is already counted and a higher
            // number later means another one was sent.
            const int calls = bench.calls();
            // Attached before the holder is closed or destroyed, so a state emitted by the closing
            // itself would be counted too. After a reset the holder pointer is no longer valid,
            // and only the spy is read.
            QSignalSpy changes(holder, &StateHolder::stateChanged);
            if (!destroy)
                holder->close();
            else if (holder == bench.store.get())
                bench.store.reset();
            else
                bench.bakong.reset();
            release();
            // Lets any work queued by the late answer run before the counts are compared.
            QCoreApplication::processEvents();
            EXPECT_EQ(changes.count(), 0);
            EXPECT_EQ(bench.calls(), calls) << "nothing is sent after the dropped answer";
        }
    }
}

} // namespace
} // namespace zv
