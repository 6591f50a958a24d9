/*
 * Opens the store settings page in a real navigator and checks that each of its four buttons leads
 * to the expected page and that going back returns to the settings. The page's data comes from
 * repositories whose client talks to a local fake service, while the process-wide registry from
 * sl() is started beside them. The depth of the navigator's stack marks the progress: 1 is the
 * start page, 2 the settings page and 3 the page a button opened.
 */
#include "app/service_registry.h"
#include "core/network/api_client.h"
#include "core/routing/navigator.h"
#include "core/services/auth_service.h"
#include "core/services/translator.h"
#include "core/storage/box_store.h"
#include "core/storage/preferences.h"
#include "core/storage/secure_storage.h"
#include "shared/bloc/permission_cubit.h"
#include "feature/store/data/repositories/store_bakong_repository_impl.h"
#include "feature/store/data/repositories/store_repository_impl.h"
#include "feature/store/presentation/cubit/bakong_accounts_cubit.h"
#include "feature/store/presentation/cubit/store_cubit.h"
#include "feature/store/presentation/pages/store_settings_page.h"
#include "support/fake_service.h"
#include "support/wait.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace zv {
namespace {

using testing::FakeResponse;

// The settings page inside the console's own registry: its four ways out reach their pages.
class StoreSettingsNavigationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Translator::instance().load();
        Preferences::setShared(std::make_shared<Preferences>(dir.path() + QStringLiteral("/p.ini")));
        SecureStorage::setShared(std::make_shared<InMemorySecureStorage>());
        // Kept as a member because the registry's boxes are opened from it and must stay usable
        // for the whole test.
        store = std::make_unique<BoxStore>(dir.path() + QStringLiteral("/boxes"), dir.path() + QStringLiteral("/fallback"));
        testing::await(initServiceRegistry(*store, sl()));
        // The fake service has to be running before its base address is read for the client below.
        ASSERT_TRUE(service.start());
        service.on(QStringLiteral("GET"), QStringLiteral("stores/s1"),
                   FakeResponse::ok(QJsonObject{{QStringLiteral("_id"), QStringLiteral("s1")},
                                                {QStringLiteral("name"), QStringLiteral("Psar Thmei Corner")},
                                                {QStringLiteral("code"), QStringLiteral("PTC")}}));
        service.on(QStringLiteral("GET"), QStringLiteral("store/bakong/accounts"), FakeResponse::ok(QJsonArray{}));
        session = std::make_shared<AuthService>();
        // The user's store_id is s1, the same id the fake service answers for under stores/s1; the
        // two must be changed together.
        testing::await(session->saveAuthResponse(QJsonObject{
            {QStringLiteral("access_token"), QStringLiteral("t")},
            {QStringLiteral("refresh_token"), QStringLiteral("r")},
            {QStringLiteral("user"), QJsonObject{{QStringLiteral("_id"), QStringLiteral("u1")}, {QStringLiteral("user_name"), QStringLiteral("dara")},
                                                 {QStringLiteral("first_name"), QStringLiteral("Dara")}, {QStringLiteral("last_name"), QStringLiteral("Keo")},
                                                 {QStringLiteral("email"), QStringLiteral("a@b.c")}, {QStringLiteral("user_type"), QStringLiteral("store")},
                                                 {QStringLiteral("store_id"), QStringLiteral("s1")}}}}));
        AppSettings settings;
        settings.apiBaseUrl = service.baseUrl();
        client = std::make_shared<ApiClient>(session, settings);
        host = new QStackedWidget;
        // A route opened by name through this builder gives a label with no object name set here,
        // so the object names checked later come from pages built elsewhere.
        navigator = new Navigator(host, [](const RouteSettings &route) -> QWidget * { return new QLabel(route.name); },
                                  QStringLiteral("/"), host);
        navigator->push(QStringLiteral("/"));
    }
    void TearDown() override
    {
        // The pages go first, since they use the client and the registry's services. The registry
        // is then emptied before the store its boxes came from is destroyed, which also lets the
        // next test register the same types again.
        delete host;
        client.reset();
        sl().reset();
        store.reset();
        Preferences::setShared(nullptr);
        SecureStorage::setShared(nullptr);
    }

    QTemporaryDir dir;
    std::unique_ptr<BoxStore> store;
    testing::FakeService service;
    std::shared_ptr<AuthService> session;
    std::shared_ptr<ApiClient> client;
    // Null until SetUp reaches it: when an assertion stops SetUp early, TearDown still runs, and
    // deleting a null pointer does nothing.
    QStackedWidget *host = nullptr;
    Navigator *navigator = nullptr;
};

TEST_F(StoreSettingsNavigationTest, TheRegistryHoldsTheStoreServicesAndThePageReachesItsFourPages)
{
    EXPECT_EQ(sl().get<StoreRepository>(), sl().get<StoreRepository>());
    EXPECT_NE(dynamic_cast<StoreBakongRepositoryImpl *>(sl().get<StoreBakongRepository>().get()), nullptr);
    EXPECT_NE(sl().get<BakongAccountsCubit>(), sl().get<BakongAccountsCubit>());

    // Handing the page its services explicitly sends its requests to the fake service through this
    // fixture's client and session, not through those of the registry.
    StoreSettingsServices services;
    services.stores = std::make_shared<StoreRepositoryImpl>(client);
    services.bakong = std::make_shared<StoreBakongRepositoryImpl>(client);
    services.session = session;
    auto *page = new StoreSettingsPage(navigator, nullptr, services);
    navigator->pushPage(page, RouteSettings{QStringLiteral("/settings"), {}});
    host->resize(1366, 768);
    host->show();
    // The store arrives asynchronously, so the buttons are looked for only once the page has its
    // data.
    ASSERT_TRUE(testing::waitUntil([&] { return std::holds_alternative<StoreLoaded>(page->storeCubit()->state()); }));

    const std::pair<const char *, const char *> ways[] = {{"storePrinterRow", "printerSettingsPage"},
                                                          {"storeCurrencyRow", "currencySettingsPage"},
                                                          {"storeLabelDesigner", "productLabelPage"},
                                                          {"storeSubscriptionTile", "sellerRoutePlaceholder"}};
    for (const auto &[button, reached] : ways) {
        SCOPED_TRACE(button);
        auto *way = page->findChild<QPushButton *>(QLatin1String(button));
        ASSERT_TRUE(way);
        way->click();
        // Start page, settings page and the page just opened make three.
        ASSERT_TRUE(testing::waitUntil([&] { return navigator->depth() == 3; }));
        EXPECT_EQ(navigator->currentPage()->objectName(), QLatin1String(reached));
        navigator->pop();
        // Waiting for the return matters for the next round: if the old page were still on the
        // stack, its depth of 3 would satisfy the next wait before the new page had opened.
        ASSERT_TRUE(testing::waitUntil([&] { return navigator->depth() == 2; }));
    }
}

} // namespace
} // namespace zv
