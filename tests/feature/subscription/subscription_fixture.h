/*
 * Gives the subscription tests two ways to get answers. The fixture starts a local service and
 * builds settings, session, client and repository on top of it, in that order, so a call travels
 * the real request path. The fake repository skips the network: a call is counted, waits while a
 * hold flag is set, then runs a function the test supplied. Two helpers build plans for either
 * use.
 */
#pragma once

#include "core/network/api_client.h"
#include "core/services/auth_service.h"
#include "core/services/translator.h"
#include "core/storage/preferences.h"
#include "core/storage/secure_storage.h"
#include "feature/subscription/data/repositories/subscription_repository_impl.h"
#include "support/fake_service.h"
#include "support/wait.h"

#include <QCoro/QCoroTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace zv::testing {

// The real client over the fake service, signed in with `token` when one is given.
class SubscriptionServiceFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here leaves SetUp, and GoogleTest then skips the test body but still
        // runs TearDown.
        ASSERT_TRUE(service.start());
        // The shared stores are replaced before AuthService is built, and TearDown clears them so
        // that nothing carries over to the next test.
        Preferences::setShared(std::make_shared<Preferences>(dir.path() + QStringLiteral("/p.ini")));
        SecureStorage::setShared(std::make_shared<InMemorySecureStorage>());
        Translator::instance().load();
        AppSettings settings;
        settings.apiBaseUrl = service.baseUrl();
        settings.serviceToken = QStringLiteral("svc");
        auth = std::make_shared<AuthService>();
        client = std::make_shared<ApiClient>(auth, settings);
        repo = std::make_shared<SubscriptionRepositoryImpl>(client);
    }
    void TearDown() override
    {
        // The references go in the reverse order of SetUp, while the shared stores are still set.
        repo.reset();
        client.reset();
        auth.reset();
        Preferences::setShared(nullptr);
        SecureStorage::setShared(nullptr);
    }
    // Waits until the session is saved, so a request made after this returns can rely on it.
    void signInAs(const QString &token, const QJsonObject &user)
    {
        testing::await(auth->saveAuthResponse(QJsonObject{{QStringLiteral("access_token"), token},
                                                           {QStringLiteral("refresh_token"), QStringLiteral("r")},
                                                           {QStringLiteral("user"), user}}));
    }

    QTemporaryDir dir;
    FakeService service;
    std::shared_ptr<AuthService> auth;
    std::shared_ptr<ApiClient> client;
    std::shared_ptr<SubscriptionRepositoryImpl> repo;
};

// A repository whose answers the test sets; a held call waits until the test releases it.
// With `holdAll` every call waits; `passed` counts the calls that went through.
class FakeSubscriptionRepository final : public SubscriptionRepository {
public:
    // These functions run after the hold ends, so a test may still change the answer while a call
    // waits. One that throws makes the call fail.
    std::function<StoreSubscriptionStatus()> status = [] { return StoreSubscriptionStatus{}; };
    std::function<QList<StorePlanDef>()> plans = [] { return QList<StorePlanDef>{}; };
    std::function<PlanInvoice()> invoice = [] { return PlanInvoice{}; };
    std::function<StoreSubscriptionStatus()> cancelled = [] { return StoreSubscriptionStatus{}; };
    // Holds upgrades alone. An upgrade passes once this flag and holdAll are both clear.
    bool holdUpgrade = false;
    bool holdAll = false;
    int passed = 0;
    // The call counters rise on entry and `passed` rises after the wait, so asked() - passed is
    // the number of calls still held: 3 asked and 1 passed leaves 2.
    int statusCalls = 0;
    int planCalls = 0;
    int cancelCalls = 0;
    QList<std::pair<QString, QString>> upgrades;

    // Every call asked so far.
    int asked() const { return statusCalls + planCalls + cancelCalls + int(upgrades.size()); }

    QCoro::Task<StoreSubscriptionStatus> getStatus() override
    {
        ++statusCalls;
        co_await pass();
        co_return status();
    }
    QCoro::Task<QList<StorePlanDef>> getPlans() override
    {
        ++planCalls;
        co_await pass();
        co_return plans();
    }
    QCoro::Task<PlanInvoice> requestUpgrade(QString tier, QString interval) override
    {
        upgrades.append({tier, interval});
        while (holdUpgrade)
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        co_await pass();
        co_return invoice();
    }
    QCoro::Task<StoreSubscriptionStatus> cancelAutoRenew() override
    {
        ++cancelCalls;
        co_await pass();
        co_return cancelled();
    }

private:
    QCoro::Task<> pass()
    {
        // The flag is polled every 5 ms, so a held call moves on only while the event loop runs.
        while (holdAll)
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        ++passed;
    }
};

inline StorePlanDef subscriptionPlan(const char *tier, const char *name, money::Cents monthly, money::Cents yearly = 0,
                                     QStringList highlights = {})
{
    StorePlanDef p;
    p.tier = QLatin1String(tier);
    p.name = QLatin1String(name);
    p.monthlyPriceCents = monthly;
    p.yearlyPriceCents = yearly;
    p.highlights = highlights;
    return p;
}

inline QList<StorePlanDef> subscriptionCatalogue()
{
    // A year costs ten months: 2900 * 10 = 29000 and 7900 * 10 = 79000. Basic is free, with the
    // yearly price left at its default of 0.
    return {subscriptionPlan("basic", "Basic", 0), subscriptionPlan("pro", "Pro", 2900, 29000, {QStringLiteral("500 products")}),
            subscriptionPlan("premium", "Premium", 7900, 79000)};
}

} // namespace zv::testing
