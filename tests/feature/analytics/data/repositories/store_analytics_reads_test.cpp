/*
 * Runs analytics repository reads against a fake service and checks the query sent, the cache key
 * and lifetime, and the handling of odd answers. The fixture fixes the time zone, starts the
 * service, signs a user in and builds the repository with a clock that reads the member now, so
 * tests age the cache by moving that value. Counts of requests received tell a cached answer from
 * a fresh one. A test that needs another answer registers it again for the same path before it
 * makes the read.
 */
#include "core/errors/app_exception.h"
#include "core/network/api_client.h"
#include "core/services/auth_service.h"
#include "core/storage/preferences.h"
#include "core/storage/secure_storage.h"
#include "feature/analytics/data/repositories/store_analytics_repository_impl.h"
#include "support/fake_service.h"
#include "support/wait.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <functional>

namespace zv {
namespace {

using testing::FakeResponse;

const QString readsGet = QStringLiteral("GET");

// An array stays an array because the recent orders answer is a bare list. Text that does not
// parse comes back as an empty object without any failure, so a typo in a test body shows up only
// in later expectations.
QJsonValue readsParse(const char *text)
{
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(text));
    return doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
}

// The reads beyond the summary and revenue, on a machine set to Cambodian time.
class StoreAnalyticsReadsTest : public ::testing::Test {
protected:
    // The order matters: the time zone is set first, the shared stores are replaced before
    // AuthService saves its sign-in, and the service must be running before its baseUrl goes into
    // the settings. If the start fails, the assertion leaves SetUp early with repo still null,
    // which TearDown tolerates.
    void SetUp() override
    {
        // getenv returns a pointer into the environment, so the text is copied before qputenv can
        // invalidate it. hadTz is kept apart because an empty TZ and an unset one look the same in
        // oldTz.
        const char *old = std::getenv("TZ");
        oldTz = old ? QByteArray(old) : QByteArray();
        hadTz = old != nullptr;
        qputenv("TZ", "Asia/Phnom_Penh");
        tzset();
        ASSERT_TRUE(service.start());
        Preferences::setShared(std::make_shared<Preferences>(dir.path() + QStringLiteral("/p.ini")));
        SecureStorage::setShared(std::make_shared<InMemorySecureStorage>());
        auth = std::make_shared<AuthService>();
        testing::await(auth->saveAuthResponse(readsParse(
            R"({"access_token":"t","refresh_token":"r","user":{"_id":"u1","user_name":"dara","first_name":"Dara","last_name":"Keo","email":"a@b.c","user_type":"store"}})")
                                                  .toObject()));
        AppSettings settings;
        settings.apiBaseUrl = service.baseUrl();
        settings.serviceToken = QStringLiteral("svc");
        repo = std::make_shared<StoreAnalyticsRepositoryImpl>(std::make_shared<ApiClient>(auth, settings), auth,
                                                              [this] { return now; });
        service.on(readsGet, QStringLiteral("stores/revenue/breakdown"),
                   FakeResponse::ok(readsParse(R"({"by_payment_method":[{"payment_method":"cash","revenue":5}]})")));
        service.on(readsGet, QStringLiteral("stores/profit-and-loss"),
                   FakeResponse::ok(readsParse(R"({"summary":{"net_profit":12}})")));
        service.on(readsGet, QStringLiteral("stores/orders/stats"), FakeResponse::ok(readsParse(R"({"processing":4})")));
        service.on(readsGet, QStringLiteral("stores/orders/recent"),
                   FakeResponse::ok(readsParse(R"([{"_id":"o1"},3,{"_id":"o2"}])")));
        // The types in this answer disagree with the lists they sit in, so a test can tell whether
        // the repository sets the type from the list.
        service.on(readsGet, QStringLiteral("stores/orders/pending-action"),
                   FakeResponse::ok(readsParse(R"({"unconfirmed":[{"_id":"a","type":"x"},{"_id":"b"}],
                                                  "dispute_open":[{"_id":"c","type":"unconfirmed"}]})")));
        service.on(readsGet, QStringLiteral("stores/customers/stats"), FakeResponse::ok(readsParse(R"({"total":9})")));
        service.on(readsGet, QStringLiteral("stores/customers/top"),
                   FakeResponse::ok(readsParse(R"({"top_customers":[{"customer_id":"c1","name":" សុខា "}]})")));
        service.on(readsGet, QStringLiteral("stores/inventory/stock-level"),
                   FakeResponse::ok(readsParse(R"({"low_stock":2})")));
    }
    void TearDown() override
    {
        repo.reset();
        Preferences::setShared(nullptr);
        SecureStorage::setShared(nullptr);
        if (hadTz)
            qputenv("TZ", oldTz);
        else
            qunsetenv("TZ");
        tzset();
    }

    QTemporaryDir dir;
    testing::FakeService service;
    std::shared_ptr<AuthService> auth;
    std::shared_ptr<StoreAnalyticsRepositoryImpl> repo;
    QDateTime now = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, Qt::UTC);
    QByteArray oldTz;
    bool hadTz = false;

    // The cache answers nothing when asked for another type than the stored one, so the check
    // passes only if both the key and the type T are right. The closure uses the fixture's repo
    // and must not outlive the fixture.
    template <class T> std::function<bool(const QString &)> storedAs()
    {
        return [this](const QString &key) { return repo->cache().get<T>(key).has_value(); };
    }
};

TEST_F(StoreAnalyticsReadsTest, EachReadSendsItsQueryAndStoresUnderItsKey)
{
    const QString tz = QStringLiteral("tz=+07:00");
    // ttlMs is the last age at which the entry is still served: 300'000 for the breakdown, 30'000
    // for the two order lists and 120'000 for the others.
    struct Case {
        QString path;
        QString query;
        QString key;
        qint64 ttlMs;
        std::function<void(bool)> call;
        std::function<bool(const QString &)> stored;
    } cases[] = {
        {QStringLiteral("stores/revenue/breakdown"), QStringLiteral("period=7d&query_type=pos&") + tz,
         QStringLiteral("revenue_breakdown:7d:pos"), 300'000,
         [this](bool force) { testing::await(repo->getRevenueBreakdown(QStringLiteral("7d"), SalesQueryType::pos, force)); },
         storedAs<RevenueBreakdownPtr>()},
        {QStringLiteral("stores/profit-and-loss"), QStringLiteral("period=7d&query_type=all&") + tz,
         QStringLiteral("profit_and_loss:7d:all"), 120'000,
         [this](bool force) { testing::await(repo->getProfitAndLoss(QStringLiteral("7d"), SalesQueryType::all, force)); },
         storedAs<ProfitAndLossPtr>()},
        {QStringLiteral("stores/orders/stats"), QStringLiteral("period=30d&query_type=online&") + tz,
         QStringLiteral("order_stats:30d:online"), 120'000,
         [this](bool force) { testing::await(repo->getOrderStats(QStringLiteral("30d"), SalesQueryType::online, force)); },
         storedAs<OrderStatusStatsPtr>()},
        {QStringLiteral("stores/orders/recent"), QStringLiteral("limit=10&query_type=online"),
         QStringLiteral("recent_orders:10:online"), 30'000,
         [this](bool force) { testing::await(repo->getRecentOrders(10, SalesQueryType::online, force)); },
         storedAs<RecentOrders>()},
        {QStringLiteral("stores/orders/pending-action"), QString(), QStringLiteral("pending_action_orders"), 30'000,
         [this](bool force) { testing::await(repo->getPendingActionOrders(force)); },
         storedAs<PendingActionOrders>()},
        {QStringLiteral("stores/customers/stats"), QStringLiteral("period=7d&") + tz, QStringLiteral("customer_stats:7d"),
         120'000, [this](bool force) { testing::await(repo->getCustomerStats(QStringLiteral("7d"), force)); },
         storedAs<CustomerStatsPtr>()},
        {QStringLiteral("stores/customers/top"), QStringLiteral("period=7d&limit=5&") + tz,
         QStringLiteral("top_customers:7d:5"), 120'000,
         [this](bool force) { testing::await(repo->getTopCustomers(QStringLiteral("7d"), force)); },
         storedAs<TopCustomers>()},
        {QStringLiteral("stores/inventory/stock-level"), QString(), QStringLiteral("inventory_stock_level"), 120'000,
         [this](bool force) { testing::await(repo->getInventoryStockLevel(force)); },
         storedAs<StockLevelPtr>()},
    };
    // For a lifetime of 30'000 the steps are: request 1 stores the entry; at age 30'000 the plain
    // read is still served from the cache; the forced read sends request 2 at once; 30'001 ms
    // after that the plain read sends request 3. The clock runs on from case to case, which does
    // no harm since only differences count and each case has its own path and key.
    for (auto &c : cases) {
        const std::string name = c.path.toStdString();
        c.call(false);
        EXPECT_TRUE(c.stored(c.key)) << name;
        const auto requests = service.requestsTo(readsGet, c.path);
        ASSERT_EQ(requests.size(), 1) << name;
        // Full decoding turns an escaped plus sign back into +, so the offset compares as plain
        // text.
        EXPECT_EQ(requests[0].query.toString(QUrl::FullyDecoded), c.query) << name;
        EXPECT_EQ(requests[0].header("authorization"), QByteArray("Bearer t")) << name;
        now = now.addMSecs(c.ttlMs);
        c.call(false);
        EXPECT_EQ(service.countOf(readsGet, c.path), 1) << name;
        c.call(true);
        EXPECT_EQ(service.countOf(readsGet, c.path), 2) << name;
        now = now.addMSecs(c.ttlMs + 1);
        c.call(false);
        EXPECT_EQ(service.countOf(readsGet, c.path), 3) << name;
    }
}

TEST_F(StoreAnalyticsReadsTest, CustomerStatsShareOneKeyWhateverTheChannel)
{
    // getCustomerStats takes no channel, so the key is made of the prefix and the period alone.
    const auto first = testing::await(repo->getCustomerStats(QStringLiteral("7d"), false));
    EXPECT_EQ(first->total, 9);
    EXPECT_EQ(testing::await(repo->getCustomerStats(QStringLiteral("7d"), false)), first);
    EXPECT_TRUE(repo->cache().get<CustomerStatsPtr>(QStringLiteral("customer_stats:7d")));
}

TEST_F(StoreAnalyticsReadsTest, RecentOrdersSkipNonObjectsAndRejectAnObject)
{
    const RecentOrders orders = testing::await(repo->getRecentOrders(10, SalesQueryType::all, false));
    ASSERT_EQ(orders.size(), 2);
    EXPECT_EQ(orders[1].id, QStringLiteral("o2"));
    service.on(readsGet, QStringLiteral("stores/orders/recent"), FakeResponse::ok(readsParse(R"({"_id":"o1"})")));
    // The read must be forced, since the list fetched above is still cached under the same key.
    // The object answer surfaces as UnknownException.
    EXPECT_THROW(testing::await(repo->getRecentOrders(10, SalesQueryType::all, true)), UnknownException);
}

TEST_F(StoreAnalyticsReadsTest, PendingOrdersListUnconfirmedFirstWithTheirTypesSet)
{
    const PendingActionOrders orders = testing::await(repo->getPendingActionOrders(false));
    ASSERT_EQ(orders.size(), 3);
    // Both lists are joined with unconfirmed first, and the list name overrides the type in the
    // answer: a came with x and c with unconfirmed.
    EXPECT_EQ(orders[0].id, QStringLiteral("a"));
    EXPECT_EQ(orders[0].type, QStringLiteral("unconfirmed"));
    EXPECT_EQ(orders[1].type, QStringLiteral("unconfirmed"));
    EXPECT_EQ(orders[2].id, QStringLiteral("c"));
    EXPECT_EQ(orders[2].type, QStringLiteral("dispute_open"));
}

TEST_F(StoreAnalyticsReadsTest, NoDataIsKeptExceptForThePendingOrders)
{
    const FakeResponse none = FakeResponse::body(200, readsParse(R"({"success":true,"data":null})"));
    service.on(readsGet, QStringLiteral("stores/orders/pending-action"), none);
    service.on(readsGet, QStringLiteral("stores/inventory/stock-level"), none);
    service.on(readsGet, QStringLiteral("stores/profit-and-loss"), none);
    EXPECT_TRUE(testing::await(repo->getPendingActionOrders(false)).isEmpty());
    // Ten seconds is well inside the 30'000 ms lifetime, so the second request counted below can
    // only mean that the empty result was not stored.
    now = now.addMSecs(10'000);
    EXPECT_TRUE(testing::await(repo->getPendingActionOrders(false)).isEmpty());
    EXPECT_EQ(service.countOf(readsGet, QStringLiteral("stores/orders/pending-action")), 2);
    // Here the null data becomes a zero-filled level that is cached, so two reads cost one
    // request.
    const auto level = testing::await(repo->getInventoryStockLevel(false));
    EXPECT_EQ(level->lowStock, 0);
    EXPECT_EQ(testing::await(repo->getInventoryStockLevel(false)), level);
    EXPECT_EQ(service.countOf(readsGet, QStringLiteral("stores/inventory/stock-level")), 1);
    const auto statement = testing::await(repo->getProfitAndLoss(QStringLiteral("today"), SalesQueryType::all, false));
    EXPECT_TRUE(statement->pie.segments.isEmpty());
    EXPECT_DOUBLE_EQ(statement->summary.netProfit, 0);
}

TEST_F(StoreAnalyticsReadsTest, AnOrdersAnswerArrivingAfterASignOutIsNotStored)
{
    service.on(readsGet, QStringLiteral("stores/orders/recent"), [] {
        FakeResponse slow = FakeResponse::ok(readsParse(R"([{"_id":"o1"}])"));
        slow.delayMs = 400;
        return slow;
    }());
    service.on(readsGet, QStringLiteral("stores/orders/pending-action"), [] {
        FakeResponse slow = FakeResponse::ok(readsParse(R"({"unconfirmed":[{"_id":"a"}]})"));
        slow.delayMs = 400;
        return slow;
    }());
    int done = 0;
    // The lambda is held in a variable because a coroutine reaches its captures through the
    // closure object, which must live until the coroutine ends. done rises only if the read
    // returns without throwing.
    auto recentBody = [&]() -> QCoro::Task<> {
        co_await repo->getRecentOrders(10, SalesQueryType::all, false);
        ++done;
    };
    auto pendingBody = [&]() -> QCoro::Task<> {
        co_await repo->getPendingActionOrders(false);
        ++done;
    };
    auto recent = recentBody();
    auto pending = pendingBody();
    // Signing out before both requests have reached the service would test another case, so the
    // test waits for them first.
    ASSERT_TRUE(testing::waitUntil([&] {
        return service.countOf(readsGet, QStringLiteral("stores/orders/recent")) == 1
            && service.countOf(readsGet, QStringLiteral("stores/orders/pending-action")) == 1;
    }));
    testing::await(auth->logout());
    ASSERT_TRUE(testing::waitUntil([&] { return done == 2; }));
    EXPECT_EQ(repo->cache().size(), 0);
}

} // namespace
} // namespace zv
