/*
 * Runs the analytics repository over HTTP against a fake service and checks which requests leave,
 * what comes back and what the cache keeps. The fixture signs a store user in, gives four
 * endpoints a default answer and hands the repository a clock that reads the fixture's own time,
 * so a test ages cache entries by moving that value instead of waiting. Several tests then count
 * the requests the service saw: an unchanged count means the cache answered. A test that needs
 * another answer registers it over the default before it calls.
 */
#include "core/errors/app_exception.h"
#include "core/network/api_client.h"
#include "core/services/auth_service.h"
#include "core/storage/preferences.h"
#include "core/storage/secure_storage.h"
#include "core/utils/api_date_time.h"
#include "core/utils/store_clock.h"
#include "feature/analytics/data/repositories/store_analytics_repository_impl.h"
#include "support/fake_service.h"
#include "support/wait.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace zv {
namespace {

using testing::FakeResponse;

const QString get = QStringLiteral("GET");
const QString summaryPath = QStringLiteral("stores/overview/summary-cards");
const QString comparisonPath = QStringLiteral("stores/overview/comparison");
const QString revenuePath = QStringLiteral("stores/revenue");
const QString forecastPath = QStringLiteral("stores/revenue/forecast");

// Text that does not parse, or whose root is not an object, gives an empty object, so a typo in a
// literal shows up as missing fields and not as a parse error.
QJsonObject storeAnalyticsRepositoryParse(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

class StoreAnalyticsRepositoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(service.start());
        // The shared stores outlive a single test, so each test installs its own, with the
        // preferences file in its temporary directory. TearDown clears both again.
        Preferences::setShared(std::make_shared<Preferences>(dir.path() + QStringLiteral("/p.ini")));
        SecureStorage::setShared(std::make_shared<InMemorySecureStorage>());
        auth = std::make_shared<AuthService>();
        // The access token "t" saved here is the one the first test expects back as "Bearer t".
        testing::await(auth->saveAuthResponse(storeAnalyticsRepositoryParse(
            R"({"access_token":"t","refresh_token":"r","user":{"_id":"u1","user_name":"dara","first_name":"Dara","last_name":"Keo","email":"a@b.c","user_type":"store"}})")));
        AppSettings settings;
        settings.apiBaseUrl = service.baseUrl();
        settings.serviceToken = QStringLiteral("svc");
        // The clock lambda reads `now` on each call, so a test that moves `now` afterwards also
        // moves the repository's time.
        repo = std::make_shared<StoreAnalyticsRepositoryImpl>(std::make_shared<ApiClient>(auth, settings), auth,
                                                              [this] { return now; });
        service.on(get, summaryPath, FakeResponse::ok(storeAnalyticsRepositoryParse(R"({"income":1234567.5,"orders":12345})")));
        // Income 10 against 5 before is a rise of 5 on 5, the 100 percent the first test expects.
        service.on(get, comparisonPath,
                   FakeResponse::ok(storeAnalyticsRepositoryParse(R"({"current":{"income":10},"previous":{"income":5}})")));
        service.on(get, revenuePath, FakeResponse::ok(storeAnalyticsRepositoryParse(R"({"data":[{"label":"a","revenue":50}]})")));
        service.on(get, forecastPath, FakeResponse::ok(storeAnalyticsRepositoryParse(R"({"next_7_days":70,"based_on_days":30})")));
    }
    void TearDown() override
    {
        // The repository goes first, while the auth service, the stores and the fake service it
        // was built on are still in place.
        repo.reset();
        Preferences::setShared(nullptr);
        SecureStorage::setShared(nullptr);
    }

    QTemporaryDir dir;
    testing::FakeService service;
    std::shared_ptr<AuthService> auth;
    std::shared_ptr<StoreAnalyticsRepositoryImpl> repo;
    // A fixed start keeps the time-to-live sums exact and independent of when the test runs.
    QDateTime now = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, Qt::UTC);
};

TEST_F(StoreAnalyticsRepositoryTest, EachOperationSendsItsPathAndQueryInOrder)
{
    // Each call is awaited before the next starts, so the requests reach the service in the order
    // of the table below.
    const auto card = testing::await(repo->getSummaryCards(QStringLiteral("7d"), SalesQueryType::all, false));
    EXPECT_DOUBLE_EQ(card->income, 1234567.5);
    EXPECT_EQ(card->orders, 12345);
    const auto comparison = testing::await(repo->getComparison(QStringLiteral("7d"), SalesQueryType::pos, false));
    EXPECT_DOUBLE_EQ(comparison->incomePct, 100);
    const auto points = testing::await(repo->getRevenue(QStringLiteral("30d"), SalesQueryType::online, false));
    ASSERT_EQ(points.size(), 1);
    EXPECT_DOUBLE_EQ(points[0].value, 50);
    const auto forecast = testing::await(repo->getRevenueForecast(SalesQueryType::all, false));
    EXPECT_DOUBLE_EQ(forecast->next7Days, 70);
    EXPECT_EQ(forecast->basedOnDays, 30);

    // The store's offset, whatever zone the machine keeps.
    const QString tz = StoreClock::tzOffset();
    // The literal pins the helper itself; the expected queries are then built from its result.
    EXPECT_EQ(tz, QStringLiteral("+07:00"));
    struct Expected {
        QString path;
        QString query;
    } expected[] = {
        {summaryPath, QStringLiteral("period=7d&query_type=all&tz=") + tz},
        {comparisonPath, QStringLiteral("period=7d&query_type=pos&tz=") + tz},
        {revenuePath, QStringLiteral("period=30d&query_type=online&tz=") + tz},
        {forecastPath, QStringLiteral("query_type=all&tz=") + tz},
    };
    const auto requests = service.requests();
    // Fatal on purpose: the loop reads the indexes 0 to 3.
    ASSERT_EQ(requests.size(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(requests[i].method, get);
        EXPECT_EQ(requests[i].path, expected[i].path);
        // Fully decoded, so that an escaped plus or colon in the offset compares equal to the
        // plain "+07:00".
        EXPECT_EQ(requests[i].query.toString(QUrl::FullyDecoded), expected[i].query);
        EXPECT_EQ(requests[i].header("authorization"), QByteArray("Bearer t"));
    }
}

// For each operation a first call fills the cache, a second at the last valid moment must return
// the same object, and a third just past it must send again. The cases don't disturb each other
// although the clock runs on, because each uses its own path and key.
TEST_F(StoreAnalyticsRepositoryTest, RepeatsWithinTheirTimeToLiveSendNothingAndReturnTheSameObject)
{
    struct Case {
        QString path;
        qint64 ttlMs;
        std::function<const void *()> call;
    } cases[] = {
        {summaryPath, 120'000,
         [this] { return testing::await(repo->getSummaryCards(QStringLiteral("today"), SalesQueryType::all, false)).get(); }},
        {comparisonPath, 120'000,
         [this] { return testing::await(repo->getComparison(QStringLiteral("today"), SalesQueryType::all, false)).get(); }},
        {revenuePath, 300'000,
         [this] {
             // Copies of a QList share their data until one is changed, so an equal data address
             // shows that the cached list was handed out, not a new one.
             return static_cast<const void *>(
                 testing::await(repo->getRevenue(QStringLiteral("today"), SalesQueryType::all, false)).constData());
         }},
        {forecastPath, 900'000,
         [this] { return testing::await(repo->getRevenueForecast(SalesQueryType::all, false)).get(); }},
    };
    for (auto &c : cases) {
        // The address is only compared, so it does not matter that nothing here keeps the object
        // alive.
        const void *first = c.call();
        // An entry is still good at exactly its time to live. For the summary, stored at 0, a call
        // at 120,000 ms is answered from the cache and one at 120,001 ms goes out.
        now = now.addMSecs(c.ttlMs);
        EXPECT_EQ(c.call(), first) << c.path.toStdString();
        EXPECT_EQ(service.countOf(get, c.path), 1) << c.path.toStdString();
        now = now.addMSecs(1);
        c.call();
        EXPECT_EQ(service.countOf(get, c.path), 2) << c.path.toStdString();
    }
}

TEST_F(StoreAnalyticsRepositoryTest, KeysSeparatePeriodsAndChannelsButTheForecastIgnoresThePeriod)
{
    testing::await(repo->getSummaryCards(QStringLiteral("7d"), SalesQueryType::all, false));
    testing::await(repo->getSummaryCards(QStringLiteral("7d"), SalesQueryType::pos, false));
    testing::await(repo->getSummaryCards(QStringLiteral("30d"), SalesQueryType::all, false));
    EXPECT_EQ(service.countOf(get, summaryPath), 3);
    // The key is operation, period and channel. The forecast's key further down has no period
    // part, since its call takes none.
    EXPECT_TRUE(repo->cache().get<SummaryCardPtr>(QStringLiteral("summary_cards:7d:pos")));
    testing::await(repo->getRevenueForecast(SalesQueryType::all, false));
    testing::await(repo->getRevenueForecast(SalesQueryType::all, false));
    EXPECT_EQ(service.countOf(get, forecastPath), 1);
    EXPECT_TRUE(repo->cache().get<RevenueForecastPtr>(QStringLiteral("revenue_forecast:all")));
}

TEST_F(StoreAnalyticsRepositoryTest, AForcedRefreshReplacesTheEntryButAFailedOneKeepsIt)
{
    const auto first = testing::await(repo->getSummaryCards(QStringLiteral("today"), SalesQueryType::all, false));
    const auto forced = testing::await(repo->getSummaryCards(QStringLiteral("today"), SalesQueryType::all, true));
    // `first` is still held here, so its address cannot have been reused and a different pointer
    // does mean a new object.
    EXPECT_NE(forced, first);
    EXPECT_EQ(testing::await(repo->getSummaryCards(QStringLiteral("today"), SalesQueryType::all, false)), forced);
    service.on(get, summaryPath, FakeResponse::failure(500, QStringLiteral("Server exploded")));
    EXPECT_THROW(testing::await(repo->getSummaryCards(QStringLiteral("today"), SalesQueryType::all, true)),
                 AppException);
    // An unforced read that still returns `forced` shows that the failed refresh neither removed
    // nor replaced the entry.
    EXPECT_EQ(testing::await(repo->getSummaryCards(QStringLiteral("today"), SalesQueryType::all, false)), forced);
}

TEST_F(StoreAnalyticsRepositoryTest, NoDataGivesZeroValuesCachedForTheFullTime)
{
    service.on(get, summaryPath, FakeResponse::body(200, storeAnalyticsRepositoryParse(R"({"success":true,"data":null})")));
    service.on(get, revenuePath, FakeResponse::body(200, storeAnalyticsRepositoryParse(R"({"success":true})")));
    const auto card = testing::await(repo->getSummaryCards(QStringLiteral("today"), SalesQueryType::all, false));
    EXPECT_DOUBLE_EQ(card->income, 0);
    // The same pointer means that the zero card itself was cached. Two empty lists could not be
    // told apart that way, so for the revenue the request count below decides.
    EXPECT_EQ(testing::await(repo->getSummaryCards(QStringLiteral("today"), SalesQueryType::all, false)), card);
    EXPECT_TRUE(testing::await(repo->getRevenue(QStringLiteral("today"), SalesQueryType::all, false)).isEmpty());
    testing::await(repo->getRevenue(QStringLiteral("today"), SalesQueryType::all, false));
    EXPECT_EQ(service.countOf(get, summaryPath), 1);
    EXPECT_EQ(service.countOf(get, revenuePath), 1);
}

TEST_F(StoreAnalyticsRepositoryTest, UnreadableAnswersFailAsUnknownException)
{
    // In turn: a list where an object belongs, a text where a number belongs, and the same text
    // without the surrounding success and data fields.
    const char *answers[] = {
        R"({"success":true,"data":[1,2]})",
        R"({"success":true,"data":{"income":"12"}})",
        R"({"income":"12"})",
    };
    for (const char *answer : answers) {
        service.on(get, summaryPath, FakeResponse::body(200, storeAnalyticsRepositoryParse(answer)));
        // Forced, so that every answer in the table is really fetched and read.
        EXPECT_THROW(testing::await(repo->getSummaryCards(QStringLiteral("today"), SalesQueryType::all, true)),
                     UnknownException)
            << answer;
    }
}

// One recent order that cannot be read (or a row that is no object) is left out; the others show.
TEST_F(StoreAnalyticsRepositoryTest, AnUnreadableRecentOrderIsSkippedNotTheList)
{
    // Of three rows the first has a number as its channel and the second is the bare number 3,
    // which leaves only "o2".
    service.on(get, QStringLiteral("stores/orders/recent"),
               FakeResponse::body(200, storeAnalyticsRepositoryParse(
                                           R"({"success":true,"data":[{"_id":"o1","order_number":"A-1","channel":7},3,)"
                                           R"({"_id":"o2","order_number":"A-2","channel":"pos","total_amount":4.5}]})")));
    const RecentOrders orders = testing::await(repo->getRecentOrders(10, SalesQueryType::all, true));
    ASSERT_EQ(orders.size(), 1);
    EXPECT_EQ(orders.at(0).id, QStringLiteral("o2"));
    EXPECT_EQ(orders.at(0).total, 4.5);
}

TEST_F(StoreAnalyticsRepositoryTest, ASignOutEmptiesTheCacheAndAnAnswerFromBeforeItIsNotStored)
{
    testing::await(repo->getSummaryCards(QStringLiteral("today"), SalesQueryType::all, false));
    // The lambda is called on the spot to build an answer delayed by 400 ms, long enough for the
    // sign-out to fall while the request is out.
    service.on(get, revenuePath, [] {
        FakeResponse slow = FakeResponse::ok(storeAnalyticsRepositoryParse(R"({"data":[{"revenue":9}]})"));
        slow.delayMs = 400;
        return slow;
    }());
    bool revenueDone = false;
    // The coroutine uses the lambda's captures after it suspends, so the lambda must stay a named
    // local that outlives the wait for `revenueDone`.
    auto pendingBody = [&]() -> QCoro::Task<> {
        co_await repo->getRevenue(QStringLiteral("today"), SalesQueryType::all, false);
        revenueDone = true;
    };
    auto pending = pendingBody();
    // The request has to be out before the sign-out; otherwise the test would not cover an answer
    // that crosses it.
    ASSERT_TRUE(testing::waitUntil([&] { return service.countOf(get, revenuePath) == 1; }));
    testing::await(auth->logout());
    ASSERT_TRUE(testing::waitUntil([&] { return repo->cache().size() == 0; }));
    // Only once the late answer has been handled does a missing entry prove that it was not
    // stored.
    ASSERT_TRUE(testing::waitUntil([&] { return revenueDone; }));
    EXPECT_FALSE(repo->cache().get<RevenuePoints>(QStringLiteral("revenue:today:all")));
    testing::await(repo->getSummaryCards(QStringLiteral("today"), SalesQueryType::all, false));
    // One request from before the sign-out and one after it, as the emptied cache could not
    // answer.
    EXPECT_EQ(service.countOf(get, summaryPath), 2);
}

} // namespace
} // namespace zv
