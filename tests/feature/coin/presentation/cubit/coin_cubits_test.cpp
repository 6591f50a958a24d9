/*
 * Tests the administrator and seller cubits against a scripted repository that logs each call and
 * can hold back or refuse its answers. A call is logged first, then waits at a gate, then fails or
 * returns the scripted value. With the gate closed a test can inspect the loading state and the
 * calls in flight, change the script, and then release the answers by hand. The tests cover loads
 * that run together, reloads after writes, errors, and answers that arrive after a holder is gone.
 */
#include "core/services/translator.h"
#include "feature/coin/presentation/cubit/admin_coin_cubit.h"
#include "feature/coin/presentation/cubit/seller_coin_cubit.h"
#include "support/wait.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <coroutine>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace zv {
namespace {

// Holds the answers back until the test releases them, so a test sees what is in flight.
struct CoinGate {
    // Starts open, so a test that never touches the gate gets its answers without suspending.
    bool open = true;
    // Handles are borrowed, not owned: the gate resumes them and never destroys them. A test that
    // closes the gate has to release it for the calls to finish.
    std::vector<std::coroutine_handle<>> waiting;

    // Refers to the gate rather than copying it, so the gate must outlive the co_await that uses
    // this.
    struct Awaiter {
        CoinGate &gate;
        // True means the coroutine carries on at once; only a closed gate reaches await_suspend.
        bool await_ready() const { return gate.open; }
        void await_suspend(std::coroutine_handle<> handle) { gate.waiting.push_back(handle); }
        void await_resume() const {}
    };
    Awaiter wait() { return Awaiter{*this}; }
    // Lets the waiting answers go; with `keepOpen` false, later ones wait again.
    void release(bool keepOpen = true)
    {
        // Set before anything resumes, because a resumed coroutine may ask for its next answer
        // inside resume() and must meet the new setting.
        open = keepOpen;
        // The handles are moved out first because resuming one can append to waiting. Looping over
        // the member itself would then run over a vector that is changing, and would also release
        // calls meant for the next round.
        const auto handles = std::move(waiting);
        waiting.clear();
        for (auto handle : handles)
            handle.resume();
    }
};

// Every call is logged as "name argument"; a name listed in `failing` throws after the gate.
class ScriptedCoinRepository final : public CoinRepository {
public:
    // Shared by all calls of this repository, so one release lets every waiting answer go.
    CoinGate gate;
    // In order of asking, not of answering, since the entry is written before the gate.
    QStringList calls;
    // Entries match as prefixes of the logged text, so "getCashouts" also refuses "getCashouts
    // pending".
    QStringList failing;
    // Serves both as the economy's coins in circulation and as the seller's available balance, so
    // changing it shows whether a reload was applied.
    qint64 circulation = 1000;
    QList<CoinCashout> cashouts;
    QList<CoinPromotion> promotions;
    QList<CoinReward> rewards;
    QString lastBody;

    QCoro::Task<CoinConfig> getConfig() override
    {
        // The result is built after this wait, so scripted values changed while the call is in
        // flight are the ones returned.
        co_await step(QStringLiteral("getConfig"));
        co_return CoinConfig{QJsonObject{{QStringLiteral("redeem_rate"), 100}}, {}, {}};
    }
    QCoro::Task<CoinConfig> updateConfig(json::OrderedObject) override
    {
        co_await step(QStringLiteral("updateConfig"));
        // Differs from the 100 that getConfig returns, so the two answers can be told apart.
        co_return CoinConfig{QJsonObject{{QStringLiteral("redeem_rate"), 120}}, {}, {}};
    }
    QCoro::Task<CoinEconomyStats> getEconomy() override
    {
        co_await step(QStringLiteral("getEconomy"));
        CoinEconomyStats stats;
        stats.inCirculation = circulation;
        co_return stats;
    }
    QCoro::Task<QJsonObject> issueCoins(QString userId, qint64 coins, QString) override
    {
        co_await step(QStringLiteral("issueCoins ") + userId + u' ' + QString::number(coins));
        co_return QJsonObject{{QStringLiteral("new_balance"), coins}};
    }
    QCoro::Task<QJsonObject> burnCoins(QString userId, qint64, QString) override
    {
        co_await step(QStringLiteral("burnCoins ") + userId);
        co_return QJsonObject{};
    }
    QCoro::Task<QList<CoinCashout>> getCashouts(QString status) override
    {
        co_await step(QStringLiteral("getCashouts ") + status);
        co_return cashouts;
    }
    QCoro::Task<CoinCashout> processCashout(QString id, QString action, QString reason) override
    {
        // The reason is appended only when given, so a call without one logs as "processCashout c1
        // paid" with no trailing space.
        co_await step(QStringLiteral("processCashout ") + id + u' ' + action + (reason.isEmpty() ? QString() : u' ' + reason));
        co_return CoinCashout{};
    }
    QCoro::Task<CoinFraudDashboard> getFraudDashboard() override
    {
        co_await step(QStringLiteral("getFraudDashboard"));
        co_return CoinFraudDashboard{};
    }
    QCoro::Task<QList<CoinRiskEvent>> getRiskEvents(std::optional<QString> band, int limit) override
    {
        // A missing band is logged as "-", so an unfiltered call reads "getRiskEvents - 50".
        co_await step(QStringLiteral("getRiskEvents %1 %2").arg(band.value_or(QStringLiteral("-"))).arg(limit));
        co_return QList<CoinRiskEvent>{CoinRiskEvent{}};
    }
    QCoro::Task<void> resolveRiskEvent(QString id, QString decision, std::optional<QString>, bool) override
    {
        co_await step(QStringLiteral("resolveRiskEvent ") + id + u' ' + decision);
    }
    QCoro::Task<CoinSellerActivity> getSellerActivity(QString) override
    {
        co_await step(QStringLiteral("getSellerActivity"));
        co_return CoinSellerActivity{};
    }
    QCoro::Task<CoinSellerPolicyView> getSellerPolicy(QString) override
    {
        co_await step(QStringLiteral("getSellerPolicy"));
        co_return CoinSellerPolicyView{};
    }
    QCoro::Task<void> setSellerPolicy(QString, json::OrderedObject) override { co_await step(QStringLiteral("setSellerPolicy")); }
    QCoro::Task<CoinBalance> getSellerBalance() override
    {
        co_await step(QStringLiteral("getSellerBalance"));
        CoinBalance balance;
        balance.available = circulation;
        co_return balance;
    }
    QCoro::Task<QList<CoinPromotion>> getPromotions() override
    {
        co_await step(QStringLiteral("getPromotions"));
        co_return promotions;
    }
    QCoro::Task<CoinPromotion> createPromotion(json::OrderedObject) override
    {
        co_await step(QStringLiteral("createPromotion"));
        co_return CoinPromotion{};
    }
    QCoro::Task<CoinPromotion> updatePromotion(QString id, json::OrderedObject body) override
    {
        // Taken before the gate, so the body is on record even when the call is refused.
        lastBody = QString::fromUtf8(body.toJson());
        co_await step(QStringLiteral("updatePromotion ") + id);
        co_return CoinPromotion{};
    }
    QCoro::Task<void> deletePromotion(QString id) override { co_await step(QStringLiteral("deletePromotion ") + id); }
    QCoro::Task<QList<CoinReward>> getRewards() override
    {
        co_await step(QStringLiteral("getRewards"));
        co_return rewards;
    }
    QCoro::Task<QJsonObject> awardReward(QString customerId, qint64 coins, QString) override
    {
        co_await step(QStringLiteral("awardReward ") + customerId + u' ' + QString::number(coins));
        co_return QJsonObject{{QStringLiteral("remaining_today"), 40}};
    }
    QCoro::Task<CustomerCoinView> viewCustomerCoins(QString) override
    {
        co_await step(QStringLiteral("viewCustomerCoins"));
        co_return CustomerCoinView{};
    }

private:
    // The common path of every method above: log, wait, then refuse or return. The text is taken
    // by value because the coroutine still needs it after it has been suspended.
    QCoro::Task<> step(QString call)
    {
        calls << call;
        co_await gate.wait();
        // Checked after the gate, so a test may decide on a refusal while the call is already
        // waiting.
        for (const QString &name : failing)
            if (call.startsWith(name))
                throw std::runtime_error("refused");
    }
};

// Gives each test a fresh repository with an open gate and an empty log. The repository is shared
// with the cubits and outlives them, so the gate and log can still be used after a cubit is
// destroyed. The aliases below only give the tests separate suite names.
class CoinHolderTest : public ::testing::Test {
protected:
    std::shared_ptr<ScriptedCoinRepository> repo = std::make_shared<ScriptedCoinRepository>();
};

using AdminCoinCubitTest = CoinHolderTest;

TEST_F(AdminCoinCubitTest, LoadAllAsksForThreeThingsAtOnceAndShowsThemTogether)
{
    AdminCoinCubit cubit(repo);
    // Closed before the load, so the three calls stop at the gate and the log shows them all asked
    // before any is answered.
    repo->gate.open = false;
    auto loading = cubit.loadAll();
    EXPECT_EQ(repo->calls, (QStringList{QStringLiteral("getEconomy"), QStringLiteral("getConfig"), QStringLiteral("getCashouts pending")}));
    EXPECT_TRUE(cubit.state().loading);
    // Allowed while the load is in flight, since the list is read only after the release.
    repo->cashouts = {CoinCashout{}};
    repo->gate.release();
    testing::await(std::move(loading));
    EXPECT_FALSE(cubit.state().loading);
    ASSERT_TRUE(cubit.state().economy);
    EXPECT_EQ(cubit.state().economy->inCirculation, 1000);
    ASSERT_TRUE(cubit.state().config);
    EXPECT_FALSE(cubit.state().error);

    // A failing cash-out read sets the error and applies none of the answers.
    AdminCoinCubit failing(repo);
    // The gate was left open by the release above, so this load runs straight through to its
    // refusal.
    repo->failing = {QStringLiteral("getCashouts")};
    testing::await(failing.loadAll());
    EXPECT_FALSE(failing.state().loading);
    EXPECT_EQ(failing.state().error, t("error.generic"));
    // The economy and configuration calls succeeded, but the three answers are applied together or
    // not at all.
    EXPECT_FALSE(failing.state().economy);
    EXPECT_FALSE(failing.state().config);
}

TEST_F(AdminCoinCubitTest, FraudFilterFollowsEachLoadAndTheResolveReloadsIt)
{
    AdminCoinCubit cubit(repo);
    testing::await(cubit.loadFraud(QStringLiteral("block")));
    EXPECT_EQ(cubit.state().riskBandFilter, u"block");
    // Loading without a band drops the earlier filter instead of keeping it.
    testing::await(cubit.loadFraud());
    EXPECT_FALSE(cubit.state().riskBandFilter);
    // Each load logs two calls, so the two entries from index 2 belong to the second load.
    EXPECT_EQ(repo->calls.mid(2, 2), (QStringList{QStringLiteral("getFraudDashboard"), QStringLiteral("getRiskEvents - 50")}));

    testing::await(cubit.loadFraud(QStringLiteral("review")));
    repo->calls.clear();
    testing::await(cubit.resolveRiskEvent(QStringLiteral("e1"), QStringLiteral("cleared"), std::nullopt, false));
    // The reload after a resolve takes the band from the state: "review" comes from the last load,
    // not from an argument.
    EXPECT_EQ(repo->calls, (QStringList{QStringLiteral("resolveRiskEvent e1 cleared"), QStringLiteral("getFraudDashboard"),
                                        QStringLiteral("getRiskEvents review 50")}));
    EXPECT_FALSE(cubit.state().fraudLoading);
    EXPECT_EQ(cubit.state().riskEvents.size(), 1);
}

TEST_F(AdminCoinCubitTest, ProcessingACashoutRefreshesBothAndKeepsTheEconomyWhenItsReloadFails)
{
    AdminCoinCubit cubit(repo);
    testing::await(cubit.loadAll());
    repo->cashouts = {CoinCashout{}, CoinCashout{}};
    // Only the economy reload is refused; circulation is changed as well, so a value of 5 below
    // would mean that the refused answer got through.
    repo->failing = {QStringLiteral("getEconomy")};
    repo->circulation = 5;
    EXPECT_NO_THROW(testing::await(cubit.processCashout(QStringLiteral("c1"), QStringLiteral("paid"))));
    EXPECT_EQ(cubit.state().cashouts.size(), 2);
    EXPECT_EQ(cubit.state().economy->inCirculation, 1000);
    // The write itself succeeded, so a failed economy reload stays silent and the old figure of
    // 1000 remains.
    EXPECT_FALSE(cubit.state().error);

    // Started together, both reloads land on the state current when each answer arrives.
    repo->failing.clear();
    repo->cashouts = {};
    repo->gate.open = false;
    auto processing = cubit.processCashout(QStringLiteral("c2"), QStringLiteral("approve"));
    // The gate closes again before the write resumes, so both reloads that follow it are caught
    // and can be seen waiting side by side.
    repo->gate.release(false); // the processing itself
    ASSERT_GE(repo->calls.size(), 2);
    EXPECT_EQ(repo->calls.mid(repo->calls.size() - 2),
              (QStringList{QStringLiteral("getCashouts pending"), QStringLiteral("getEconomy")}));
    repo->gate.release(); // both reloads, in flight together
    testing::await(std::move(processing));
    EXPECT_TRUE(cubit.state().cashouts.isEmpty());
    EXPECT_EQ(cubit.state().economy->inCirculation, 5);
}

TEST_F(AdminCoinCubitTest, FailedWritesThrowAndReloadNothing)
{
    AdminCoinCubit cubit(repo);
    repo->failing = {QStringLiteral("issueCoins")};
    EXPECT_THROW(testing::await(cubit.issueCoins(QStringLiteral("u1"), 5, QStringLiteral("r"))), std::runtime_error);
    // One entry only: the refused write was not followed by an economy reload.
    EXPECT_EQ(repo->calls, QStringList{QStringLiteral("issueCoins u1 5")});
    repo->failing.clear();
    const QJsonObject answer = testing::await(cubit.issueCoins(QStringLiteral("u1"), 7, QStringLiteral("r")));
    EXPECT_EQ(answer.value(QStringLiteral("new_balance")).toInt(), 7);
    // After a successful write the economy is read again, which is also the first time this cubit
    // has one.
    EXPECT_TRUE(repo->calls.endsWith(QStringLiteral("getEconomy")));
    EXPECT_EQ(cubit.state().economy->inCirculation, 1000);
}

// Each holder request, answered only after its holder was closed or destroyed: the answer
// emits nothing and starts none of the reloads that would follow it.
TEST_F(CoinHolderTest, AnAnswerAfterTheHolderClosedOrWentIsDropped)
{
    using Start = std::function<std::unique_ptr<StateHolder>(std::shared_ptr<CoinRepository>)>;
    // Wraps a request on the concrete cubit into a factory that builds the cubit, starts the
    // request and returns it as a StateHolder, so both cubit kinds fit in one table.
    auto admin = [](auto request) -> Start {
        return [request](std::shared_ptr<CoinRepository> r) {
            auto cubit = std::make_unique<AdminCoinCubit>(std::move(r));
            request(*cubit);
            return std::unique_ptr<StateHolder>(std::move(cubit));
        };
    };
    auto seller = [](auto request) -> Start {
        return [request](std::shared_ptr<CoinRepository> r) {
            auto cubit = std::make_unique<SellerCoinCubit>(std::move(r));
            request(*cubit);
            return std::unique_ptr<StateHolder>(std::move(cubit));
        };
    };
    // The returned tasks are discarded on purpose; the calls go on waiting at the gate without
    // anyone holding the task.
    const std::pair<const char *, Start> requests[] = {
        {"admin loadAll", admin([](AdminCoinCubit &c) { (void)c.loadAll(); })},
        {"admin loadFraud", admin([](AdminCoinCubit &c) { (void)c.loadFraud(QStringLiteral("block")); })},
        {"admin refreshCashouts", admin([](AdminCoinCubit &c) { (void)c.refreshCashouts(); })},
        {"admin processCashout", admin([](AdminCoinCubit &c) { (void)c.processCashout(QStringLiteral("c1"), QStringLiteral("paid")); })},
        {"admin resolveRiskEvent",
         admin([](AdminCoinCubit &c) { (void)c.resolveRiskEvent(QStringLiteral("e1"), QStringLiteral("cleared"), std::nullopt, false); })},
        {"admin issueCoins", admin([](AdminCoinCubit &c) { (void)c.issueCoins(QStringLiteral("u1"), 5, QStringLiteral("r")); })},
        {"admin updateConfig", admin([](AdminCoinCubit &c) { (void)c.updateConfig(json::OrderedObject()); })},
        {"seller loadAll", seller([](SellerCoinCubit &c) { (void)c.loadAll(); })},
        {"seller refreshPromotions", seller([](SellerCoinCubit &c) { (void)c.refreshPromotions(); })},
        {"seller refreshRewards", seller([](SellerCoinCubit &c) { (void)c.refreshRewards(); })},
        {"seller createPromotion", seller([](SellerCoinCubit &c) { (void)c.createPromotion(json::OrderedObject()); })},
        {"seller deletePromotion", seller([](SellerCoinCubit &c) { (void)c.deletePromotion(QStringLiteral("p1")); })},
        {"seller awardReward", seller([](SellerCoinCubit &c) { (void)c.awardReward(10, QStringLiteral("k1"), QStringLiteral("r")); })},
    };
    // Every request runs twice, once closing the holder and once destroying it while the answer is
    // still held back.
    for (const auto &[name, start] : requests)
        for (const bool destroy : {false, true}) {
            SCOPED_TRACE(std::string(name) + (destroy ? " destroyed" : " closed"));
            repo->calls.clear();
            // Needed in each round, because the release at the end of the previous one left the
            // gate open.
            repo->gate.open = false;
            std::unique_ptr<StateHolder> holder = start(repo);
            // Without a waiting call the round would prove nothing, since there would be no late
            // answer.
            ASSERT_FALSE(repo->gate.waiting.empty());
            const QStringList asked = repo->calls;
            // Attached after the request began, so the change to the loading state is not counted.
            QSignalSpy emitted(holder.get(), &StateHolder::stateChanged);
            if (destroy)
                holder.reset();
            else
                holder->close();
            repo->gate.release();
            // Gives queued work a turn, so a late emission or reload would be seen by the two
            // checks below.
            testing::spinFor(5);
            EXPECT_EQ(emitted.count(), 0);
            EXPECT_EQ(repo->calls, asked) << "nothing is asked after the answer";
        }
}

using SellerCoinCubitTest = CoinHolderTest;

TEST_F(SellerCoinCubitTest, AFailedReadKeepsWhatWasShownAndARetryClearsTheError)
{
    SellerCoinCubit cubit(repo);
    repo->promotions = {CoinPromotion{}};
    testing::await(cubit.loadAll());
    ASSERT_TRUE(cubit.state().balance);

    // Balance and promotions would both change with this script, so the checks after the load
    // reveal a partly applied answer.
    repo->failing = {QStringLiteral("getRewards")};
    repo->circulation = 1;
    repo->promotions = {};
    testing::await(cubit.loadAll());
    EXPECT_FALSE(cubit.state().loading);
    // Still the value of the first load, although the new balance answer of 1 arrived without
    // error.
    EXPECT_EQ(cubit.state().balance->available, 1000);
    EXPECT_EQ(cubit.state().promotions.size(), 1);
    EXPECT_EQ(cubit.state().error, t("error.generic"));

    repo->failing.clear();
    repo->gate.open = false;
    auto retry = cubit.loadAll();
    EXPECT_TRUE(cubit.state().loading);
    // The error goes when the retry starts, not when it succeeds, which is why it is checked with
    // the gate still closed.
    EXPECT_FALSE(cubit.state().error);
    repo->gate.release();
    testing::await(std::move(retry));
    EXPECT_EQ(cubit.state().balance->available, 1);
}

TEST_F(SellerCoinCubitTest, WritesRefreshTheirListOnlyAndNeverTheBalance)
{
    SellerCoinCubit cubit(repo);
    testing::await(cubit.loadAll());
    repo->calls.clear();
    CoinPromotion shown;
    shown.id = QStringLiteral("p1");
    // Toggling sends the opposite of the shown flag, so true here becomes is_active false in the
    // body.
    shown.isActive = true;
    testing::await(cubit.toggleActive(shown));
    EXPECT_EQ(repo->lastBody, u"{\"is_active\":false}");
    EXPECT_EQ(repo->calls, (QStringList{QStringLiteral("updatePromotion p1"), QStringLiteral("getPromotions")}));

    repo->calls.clear();
    repo->failing = {QStringLiteral("awardReward")};
    EXPECT_THROW(testing::await(cubit.awardReward(10, QStringLiteral("k1"), QStringLiteral("thanks"))), std::runtime_error);
    EXPECT_EQ(repo->calls, QStringList{QStringLiteral("awardReward k1 10")});
    // A refused write reaches the caller as an exception and leaves the state's error alone.
    EXPECT_FALSE(cubit.state().error);

    repo->calls.clear();
    // Now the write succeeds and only the reload behind it fails: the caller still gets the
    // answer, and the failure goes to the state's error instead.
    repo->failing = {QStringLiteral("getRewards")};
    const QJsonObject answer = testing::await(cubit.awardReward(10, QStringLiteral("k1"), QStringLiteral("thanks")));
    EXPECT_EQ(answer.value(QStringLiteral("remaining_today")).toInt(), 40);
    EXPECT_EQ(cubit.state().error, t("error.generic"));
    EXPECT_FALSE(repo->calls.contains(QStringLiteral("getSellerBalance")));
}

} // namespace
} // namespace zv
