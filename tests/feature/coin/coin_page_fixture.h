/*
 * Lets tests drive the seller coin page without a real backend, or with real requests to a local
 * service. A fake repository logs each call, parks it at a gate and then answers from public
 * fields or throws. The fixture bundles that fake, a scripted calendar, a settable clock and a
 * permission cubit into the services a page takes. A test signs in first, then builds the
 * services, then pushes the page; it reads the fake's log to see what the page asked for.
 */
#pragma once

#include "core/errors/app_exception.h"
#include "core/network/api_client.h"
#include "core/routing/navigator.h"
#include "core/services/auth_service.h"
#include "core/services/translator.h"
#include "core/storage/preferences.h"
#include "core/storage/secure_storage.h"
#include "feature/coin/data/repositories/coin_repository_impl.h"
#include "feature/coin/domain/repositories/coin_repository.h"
#include "feature/coin/presentation/pages/seller_coin_page.h"
#include "shared/widgets/date_picker.h"
#include "core/services/permission_repository.h"
#include "shared/bloc/permission_cubit.h"
#include "support/fake_service.h"
#include "support/wait.h"

#include <QJsonDocument>
#include <QStackedWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <coroutine>
#include <memory>
#include <stdexcept>
#include <vector>

namespace zv::testing {

// Holds answers back while closed, so a test sees what is in flight.
struct CoinPageGate {
    // While true, `await_ready` succeeds and calls run straight through without suspending. A test
    // sets it to false before the action it wants to hold.
    bool open = true;
    // Coroutines parked at the gate, in order of arrival. The handles are only borrowed, so their
    // tasks must still exist when release() resumes them.
    std::vector<std::coroutine_handle<>> waiting;
    struct Awaiter {
        CoinPageGate &gate;
        bool await_ready() const { return gate.open; }
        void await_suspend(std::coroutine_handle<> handle) { gate.waiting.push_back(handle); }
        void await_resume() const {}
    };
    Awaiter wait() { return Awaiter{*this}; }
    // Lets the parked calls go on in the order they arrived, on the caller's stack. The gate opens
    // first, so a resumed coroutine that makes another call passes through instead of parking
    // again.
    void release()
    {
        open = true;
        // The list is moved to a local because a resumed coroutine can close the gate and park a
        // new handle, and growing `waiting` during the loop would invalidate its iterators.
        const auto handles = std::move(waiting);
        waiting.clear();
        for (auto handle : handles)
            handle.resume();
    }
};

// The seller side of the coin endpoints, scripted: every call is logged with its body as
// compact JSON, and a call named in `failing` (once per entry) throws `failure` after the gate.
class SellerCoinFakeRepository final : public CoinRepository {
public:
    CoinPageGate gate;
    QStringList calls;
    // Entries are matched as prefixes of the logged text, so "createPromotion" fails that call
    // whatever its body. An entry is removed when it fires: listing a name twice fails two calls,
    // and a retry after one entry succeeds.
    QStringList failing;
    ExceptionInfo failure{QStringLiteral("refused")};
    // When unset, getSellerBalance() still answers, with a default CoinBalance.
    std::optional<CoinBalance> balance = CoinBalance{};
    QList<CoinPromotion> promotions;
    QList<CoinReward> rewards;
    QJsonObject awardAnswer{{QStringLiteral("remaining_today"), 4950}};
    CustomerCoinView customer;
    CoinEconomyStats economy;
    CoinConfig config;
    QList<CoinCashout> cashouts;
    QJsonObject mintAnswer{{QStringLiteral("new_balance"), 1500}};
    CoinFraudDashboard dashboard;
    QList<CoinRiskEvent> riskEvents;
    CoinSellerActivity activity;
    CoinSellerPolicyView policy;

    QCoro::Task<CoinConfig> getConfig() override
    {
        co_await step(QStringLiteral("getConfig"));
        // Copied only after the gate opens, so a test can change `config` while the call is held
        // and the caller receives the new value. The other answers taken from fields work the same
        // way.
        const auto answer = config;
        co_return answer;
    }
    QCoro::Task<CoinConfig> updateConfig(json::OrderedObject body) override
    {
        co_await step(QStringLiteral("updateConfig ") + QString::fromUtf8(body.toJson()));
        const auto answer = config;
        co_return answer;
    }
    QCoro::Task<CoinEconomyStats> getEconomy() override
    {
        co_await step(QStringLiteral("getEconomy"));
        const auto answer = economy;
        co_return answer;
    }
    QCoro::Task<QJsonObject> issueCoins(QString userId, qint64 coins, QString reason) override
    {
        co_await step(QStringLiteral("issueCoins ") + userId + u' ' + QString::number(coins) + u' ' + reason);
        const auto answer = mintAnswer;
        co_return answer;
    }
    QCoro::Task<QJsonObject> burnCoins(QString userId, qint64 coins, QString reason) override
    {
        co_await step(QStringLiteral("burnCoins ") + userId + u' ' + QString::number(coins) + u' ' + reason);
        // Issuing and burning share one scripted answer; only the log tells the two apart.
        const auto answer = mintAnswer;
        co_return answer;
    }
    QCoro::Task<QList<CoinCashout>> getCashouts(QString status) override
    {
        co_await step(QStringLiteral("getCashouts ") + status);
        const auto answer = cashouts;
        co_return answer;
    }
    QCoro::Task<CoinCashout> processCashout(QString id, QString action, QString reason) override
    {
        // The reason is logged only when there is one, so no trailing space is left:
        // "processCashout c1 approve" against "processCashout c1 reject spam".
        co_await step(QStringLiteral("processCashout ") + id + u' ' + action + (reason.isEmpty() ? QString() : u' ' + reason));
        co_return CoinCashout{};
    }
    QCoro::Task<CoinFraudDashboard> getFraudDashboard() override
    {
        co_await step(QStringLiteral("getFraudDashboard"));
        const auto answer = dashboard;
        co_return answer;
    }
    QCoro::Task<QList<CoinRiskEvent>> getRiskEvents(std::optional<QString> band, int limit) override
    {
        // A missing band is logged as "-", so a call without a band and with limit 50 reads
        // "getRiskEvents - 50".
        co_await step(QStringLiteral("getRiskEvents %1 %2").arg(band.value_or(QStringLiteral("-"))).arg(limit));
        const auto answer = riskEvents;
        co_return answer;
    }
    QCoro::Task<void> resolveRiskEvent(QString id, QString decision, std::optional<QString> note, bool reverse) override
    {
        // The arguments are filled in by one multi-argument `arg`, so a "%1" typed in a note stays
        // as text instead of being replaced. Without a note or reversal the log ends in "- keep".
        co_await step(QStringLiteral("resolveRiskEvent %1 %2 %3 %4").arg(id, decision, note.value_or(QStringLiteral("-")),
                                                                           reverse ? QStringLiteral("reverse") : QStringLiteral("keep")));
    }
    QCoro::Task<CoinSellerActivity> getSellerActivity(QString storeId) override
    {
        co_await step(QStringLiteral("getSellerActivity ") + storeId);
        const auto answer = activity;
        co_return answer;
    }
    QCoro::Task<CoinSellerPolicyView> getSellerPolicy(QString storeId) override
    {
        co_await step(QStringLiteral("getSellerPolicy ") + storeId);
        const auto answer = policy;
        co_return answer;
    }
    QCoro::Task<void> setSellerPolicy(QString storeId, json::OrderedObject body) override
    {
        co_await step(QStringLiteral("setSellerPolicy ") + storeId + u' ' + QString::fromUtf8(body.toJson()));
    }

    QCoro::Task<CoinBalance> getSellerBalance() override
    {
        co_await step(QStringLiteral("getSellerBalance"));
        co_return balance.value_or(CoinBalance{});
    }
    QCoro::Task<QList<CoinPromotion>> getPromotions() override
    {
        co_await step(QStringLiteral("getPromotions"));
        const auto answer = promotions; // co_return of a member would move it out
        co_return answer;
    }
    QCoro::Task<CoinPromotion> createPromotion(json::OrderedObject body) override
    {
        co_await step(QStringLiteral("createPromotion ") + QString::fromUtf8(body.toJson()));
        // Writes do not touch `promotions`. A test that expects the next getPromotions() to show a
        // change must edit that list itself.
        co_return CoinPromotion{};
    }
    QCoro::Task<CoinPromotion> updatePromotion(QString id, json::OrderedObject body) override
    {
        co_await step(QStringLiteral("updatePromotion ") + id + u' ' + QString::fromUtf8(body.toJson()));
        co_return CoinPromotion{};
    }
    QCoro::Task<void> deletePromotion(QString id) override { co_await step(QStringLiteral("deletePromotion ") + id); }
    QCoro::Task<QList<CoinReward>> getRewards() override
    {
        co_await step(QStringLiteral("getRewards"));
        const auto answer = rewards; // co_return of a member would move it out
        co_return answer;
    }
    QCoro::Task<QJsonObject> awardReward(QString customerId, qint64 coins, QString reason) override
    {
        co_await step(QStringLiteral("awardReward ") + customerId + u' ' + QString::number(coins) + u' ' + reason);
        const auto answer = awardAnswer; // co_return of a member would move it out
        co_return answer;
    }
    QCoro::Task<CustomerCoinView> viewCustomerCoins(QString customerId) override
    {
        co_await step(QStringLiteral("viewCustomerCoins ") + customerId);
        const auto answer = customer; // co_return of a member would move it out
        co_return answer;
    }

    // Counts logged calls by prefix, including those still held or failed. A short prefix takes in
    // longer arguments too: "getSellerPolicy s1" also counts a call for "s10".
    qsizetype count(const QString &prefix) const
    {
        qsizetype n = 0;
        for (const QString &call : calls)
            n += call.startsWith(prefix) ? 1 : 0;
        return n;
    }

private:
    // Every scripted call passes through here. It is logged before the gate, so a held call is
    // already visible in `calls`, and failures are looked up after it, so a test can still decide
    // the outcome while the call is in flight. `call` is taken by value because the text must
    // survive the suspension.
    QCoro::Task<> step(QString call)
    {
        calls << call;
        co_await gate.wait();
        for (qsizetype i = 0; i < failing.size(); ++i)
            if (call.startsWith(failing[i])) {
                // The entry is used up before the throw, and the throw ends the loop, so one call
                // consumes at most one entry even if several match.
                failing.removeAt(i);
                throw UnknownException(failure);
            }
    }
};

// Records how the calendar was opened and answers with `answer` (nothing: cancelled).
class ScriptedCoinDates final : public DatePicker {
public:
    // Calls back before returning, unlike a calendar a user has to click through. The range is
    // recorded even when the pick counts as cancelled, so tests can check the limits in both
    // cases.
    void pick(QWidget *, QDate first, QDate initial, QDate last, std::function<void(QDate)> onPicked) override
    {
        opened.append({first, initial, last});
        if (answer)
            onPicked(*answer);
    }
    struct Opening {
        QDate first, initial, last;
    };
    QList<Opening> opened;
    // Not cleared after use, so each later pick gets the same date until the test changes it.
    std::optional<QDate> answer;
};

// Serves a catalog with a single role that can view coins and, if asked for, manage them. The view
// permission is there in both cases, which is what signIn() waits for.
class CoinManagerPermissions final : public PermissionRepository {
public:
    explicit CoinManagerPermissions(bool manage) : m_manage(manage) {}
    QCoro::Task<RolePermissionCatalogEntity> getRolePermissionCatalog() override
    {
        RoleWithPermissionsEntity role;
        PermissionEntity view;
        view.resource = QStringLiteral("coin");
        view.action = QStringLiteral("view");
        role.permissions = {view};
        if (m_manage) {
            PermissionEntity manage;
            manage.resource = QStringLiteral("coin");
            manage.action = QStringLiteral("manage");
            role.permissions.append(manage);
        }
        co_return RolePermissionCatalogEntity{{role}};
    }

private:
    bool m_manage;
};

// Builds an active promotion with only an English title; fields not set here keep their defaults.
// The amounts are optional, so a bonus promotion passes `std::nullopt` as price and 50 as bonus,
// leaving `coinPrice` unset rather than zero.
inline CoinPromotion coinPromotion(const QString &id, CoinPromotionType type, const QString &en, std::optional<qint64> price,
                                   std::optional<qint64> bonus = std::nullopt, std::optional<qint64> bogo = std::nullopt)
{
    CoinPromotion p;
    p.id = id;
    p.type = type;
    p.titleEn = en;
    p.coinPrice = price;
    p.bonusCoins = bonus;
    p.bogoCoins = bogo;
    p.isActive = true;
    return p;
}

// A signed-in seller with or without ("coin", "manage"), a window of a chosen size holding a
// navigator, and a stand-in service for the tests that need real answers.
class CoinPageFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal assertion leaves SetUp at once and the test body is then not run, so nothing
        // below has to cope with a service that did not start.
        ASSERT_TRUE(service.start());
        Preferences::setShared(std::make_shared<Preferences>(dir.path() + QStringLiteral("/p.ini")));
        SecureStorage::setShared(std::make_shared<InMemorySecureStorage>());
        Translator::instance().load();
        AppSettings settings;
        settings.apiBaseUrl = service.baseUrl();
        settings.serviceToken = QStringLiteral("svc");
        // One AuthService is shared by the client and, later, the permission cubit, so a single
        // sign-in reaches both.
        auth = std::make_shared<AuthService>();
        client = std::make_shared<ApiClient>(auth, settings);
        repo = std::make_shared<CoinRepositoryImpl>(client, [] { return QStringLiteral("0b7c2f4e-9a51-4d3e-8f6a-2c1d5e7b9a30"); });
        host.resize(1366, 768);
        // Routes pushed by name all become blank widgets; real pages come in through pushPage(),
        // on top of the root route.
        navigator = std::make_unique<Navigator>(&host, [](const RouteSettings &) -> QWidget * { return new QWidget; },
                                                QStringLiteral("/"));
        root = std::make_unique<QCoro::Task<QVariant>>(navigator->push(QStringLiteral("/")));
        host.show();
    }
    void TearDown() override
    {
        // The navigator goes before `permissions`, because services() hands pages a raw pointer to
        // that cubit.
        navigator.reset();
        permissions.reset();
        repo.reset();
        client.reset();
        Preferences::setShared(nullptr);
        SecureStorage::setShared(nullptr);
    }
    // Must run before services(), which otherwise passes a null permission pointer. The cubit is
    // created before the login is saved, so it is already there when the session appears.
    void signIn(bool manage, const QString &token = QStringLiteral("t"))
    {
        permissions = std::make_unique<PermissionCubit>(std::make_shared<CoinManagerPermissions>(manage), auth);
        const QJsonObject user{{QStringLiteral("_id"), QStringLiteral("u1")},
                               {QStringLiteral("user_name"), QStringLiteral("dara")},
                               {QStringLiteral("first_name"), QStringLiteral("Dara")},
                               {QStringLiteral("last_name"), QStringLiteral("Sok")},
                               {QStringLiteral("user_type"), QStringLiteral("store_owner")}};
        testing::await(auth->saveAuthResponse(QJsonObject{{QStringLiteral("access_token"), token},
                                                           {QStringLiteral("refresh_token"), QStringLiteral("r")},
                                                           {QStringLiteral("user"), user}}));
        // Permissions arrive asynchronously, so this waits for "view", which both kinds of seller
        // have. Waiting for "manage" would time out when `manage` is false. A failed assertion
        // here leaves only this helper, not the calling test.
        ASSERT_TRUE(testing::waitUntil([this] { return permissions->hasPermission(QStringLiteral("coin"), QStringLiteral("view")); }));
    }
    // Without an argument the page gets the scripted fake; pass `repo` to send real requests to
    // the local service.
    SellerCoinPageServices services(std::shared_ptr<CoinRepository> repository = {})
    {
        SellerCoinPageServices s;
        s.repository = repository ? repository : fake;
        s.permissions = permissions.get();
        s.datePicker = dates;
        // Reads the fixture's `now` at each call, so a test can move the clock while a page is
        // open. It captures `this`, so it must not be called after the fixture is gone.
        s.now = [this] { return now; };
        return s;
    }
    // Returns the page with its own type, so the test can go on using it. The navigation task is
    // kept in `pushed` for the life of the fixture instead of being dropped here.
    template <class Page> Page *pushPage(Page *page)
    {
        pushed.append(std::make_shared<QCoro::Task<QVariant>>(navigator->pushPage(page, RouteSettings{QStringLiteral("/coins"), {}})));
        return page;
    }

    QTemporaryDir dir;
    FakeService service;
    std::shared_ptr<AuthService> auth;
    std::shared_ptr<ApiClient> client;
    std::shared_ptr<CoinRepositoryImpl> repo;
    std::shared_ptr<SellerCoinFakeRepository> fake = std::make_shared<SellerCoinFakeRepository>();
    std::shared_ptr<ScriptedCoinDates> dates = std::make_shared<ScriptedCoinDates>();
    std::unique_ptr<PermissionCubit> permissions;
    // A fixed local time keeps results that depend on dates the same on every run.
    QDateTime now = QDateTime(QDate(2026, 6, 15), QTime(10, 0));
    QStackedWidget host;
    std::unique_ptr<Navigator> navigator;
    std::unique_ptr<QCoro::Task<QVariant>> root;
    QList<std::shared_ptr<QCoro::Task<QVariant>>> pushed;
};

} // namespace zv::testing
