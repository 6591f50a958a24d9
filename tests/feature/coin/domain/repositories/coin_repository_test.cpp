/*
 * Drives the coin repository against a fake service and checks both directions of the traffic:
 * what leaves as a request and how the answer is read back. The fixture supplies the service, the
 * repository and a mutable device id that is read again when each request is made. One test runs a
 * shared table of calls for the device header. Another compares method, path, query and body
 * exactly, and the last feeds odd answer shapes to the readers. The service keeps a log of
 * requests, so it has to be cleared before each call whose requests are counted.
 */
#include "../../coin_fixture.h"
#include "core/errors/app_exception.h"
#include "support/wait.h"

#include <QJsonArray>
#include <QJsonObject>

#include <functional>

namespace zv {
namespace {

using testing::FakeResponse;
using CoinRepositoryTest = testing::CoinServiceFixture;

// Pairs a call with the name printed when its check fails. The closure awaits the call itself, so
// an exception from the repository comes out of run().
struct CoinCall {
    const char *name;
    std::function<void(CoinRepositoryImpl &)> run;
};

// One call of every operation, each with ids that need encoding where it takes one.
QList<CoinCall> everyCoinCall()
{
    // Builds a fresh body per call, since the repository methods take it as an argument of their
    // own. The closures below capture this lambda by value because they outlive the function that
    // returns them.
    const auto body = [] {
        json::OrderedObject b;
        b.insert(QStringLiteral("is_active"), false);
        return b;
    };
    return {
        {"getConfig", [](CoinRepositoryImpl &r) { testing::await(r.getConfig()); }},
        {"updateConfig", [body](CoinRepositoryImpl &r) { testing::await(r.updateConfig(body())); }},
        {"getEconomy", [](CoinRepositoryImpl &r) { testing::await(r.getEconomy()); }},
        {"issueCoins", [](CoinRepositoryImpl &r) { testing::await(r.issueCoins(QStringLiteral("u1"), 5, QStringLiteral("gift"))); }},
        {"burnCoins", [](CoinRepositoryImpl &r) { testing::await(r.burnCoins(QStringLiteral("u1"), 5, QStringLiteral("fraud"))); }},
        {"getCashouts", [](CoinRepositoryImpl &r) { testing::await(r.getCashouts(QStringLiteral("pending"))); }},
        {"processCashout", [](CoinRepositoryImpl &r) { testing::await(r.processCashout(QStringLiteral("c1"), QStringLiteral("paid"), QString())); }},
        {"getFraudDashboard", [](CoinRepositoryImpl &r) { testing::await(r.getFraudDashboard()); }},
        {"getRiskEvents", [](CoinRepositoryImpl &r) { testing::await(r.getRiskEvents(std::nullopt, 50)); }},
        {"resolveRiskEvent",
         [](CoinRepositoryImpl &r) { testing::await(r.resolveRiskEvent(QStringLiteral("e1"), QStringLiteral("cleared"), std::nullopt, false)); }},
        {"getSellerActivity", [](CoinRepositoryImpl &r) { testing::await(r.getSellerActivity(QStringLiteral("s1"))); }},
        {"getSellerPolicy", [](CoinRepositoryImpl &r) { testing::await(r.getSellerPolicy(QStringLiteral("a/b"))); }},
        {"setSellerPolicy", [body](CoinRepositoryImpl &r) { testing::await(r.setSellerPolicy(QStringLiteral("s1"), body())); }},
        {"getSellerBalance", [](CoinRepositoryImpl &r) { testing::await(r.getSellerBalance()); }},
        {"getPromotions", [](CoinRepositoryImpl &r) { testing::await(r.getPromotions()); }},
        {"createPromotion", [body](CoinRepositoryImpl &r) { testing::await(r.createPromotion(body())); }},
        {"updatePromotion", [body](CoinRepositoryImpl &r) { testing::await(r.updatePromotion(QStringLiteral("p1"), body())); }},
        {"deletePromotion", [](CoinRepositoryImpl &r) { testing::await(r.deletePromotion(QStringLiteral("p1"))); }},
        {"getRewards", [](CoinRepositoryImpl &r) { testing::await(r.getRewards()); }},
        {"awardReward", [](CoinRepositoryImpl &r) { testing::await(r.awardReward(QStringLiteral("k1"), 10, QStringLiteral("thanks"))); }},
        {"viewCustomerCoins", [](CoinRepositoryImpl &r) { testing::await(r.viewCustomerCoins(QStringLiteral("k1"))); }},
    };
}

TEST_F(CoinRepositoryTest, EveryRequestNamesTheDeviceAndNoneLeavesWithoutAnId)
{
    // The wildcard path answers any route with an empty object, so the calls succeed whatever they
    // ask for and only the headers matter here.
    for (const char *method : {"GET", "POST", "PUT", "DELETE"})
        service.on(QLatin1String(method), QStringLiteral("**"), FakeResponse::ok(QJsonObject{}));
    const QList<CoinCall> calls = everyCoinCall();
    for (const CoinCall &call : calls) {
        // Without this the log would grow from call to call, and both the size check and index 0
        // below would look at earlier requests.
        service.clearRequests();
        call.run(*repo);
        // Fatal on purpose: indexing the first request below needs the list to hold one.
        ASSERT_EQ(service.requests().size(), 1) << call.name;
        EXPECT_EQ(service.requests()[0].header("X-Device-Id"), deviceId.toUtf8()) << call.name;
    }

    // The repository is not rebuilt after this, so the second pass also shows that the id is
    // looked up per call and not kept from the start.
    deviceId.clear();
    service.clearRequests();
    for (const CoinCall &call : calls) {
        try {
            call.run(*repo);
            // Reached only when run() returned normally, which means the call went through without
            // an id.
            ADD_FAILURE() << call.name << " ran without a device id";
        } catch (const AppException &) {
            // This handler has to stand before the std::exception one, which would otherwise
            // accept an AppException as the expected outcome. Callers that treat AppException as a
            // service or input error must not see this case.
            ADD_FAILURE() << call.name << ": a missing id is no failure of the client's family";
        } catch (const std::exception &) {
        }
    }
    // Throwing is not enough: a call could send first and fail afterwards. The log was cleared
    // before the loop, so one early request from any call would show here.
    EXPECT_TRUE(service.requests().isEmpty());
}

TEST_F(CoinRepositoryTest, RequestsCarryTheirQueryAndBodyInOrder)
{
    // DELETE gets no route, because the only delete in this test has to fail before it reaches the
    // service.
    for (const char *method : {"GET", "POST", "PUT"})
        service.on(QLatin1String(method), QStringLiteral("**"), FakeResponse::ok(QJsonObject{}));
    // The expected values are plain literals; the body is compared as UTF-8 bytes, which is why it
    // may hold Khmer text while the other fields stay ASCII.
    struct Case {
        std::function<void()> run;
        const char *method;
        const char *path;
        const char *query;
        const char *body;
    };
    // Bodies are compared byte for byte, so key order counts, and optional fields must be absent
    // rather than null: no note and reverse=false leave only the decision. The coin amount
    // 9007199254740993 is 2^53 + 1, which a double would round to 9007199254740992, so it proves
    // that amounts stay integers all the way to the wire.
    const Case cases[] = {
        {[&] { testing::await(repo->getRiskEvents(std::nullopt, 50)); }, "GET", "admin/coins/fraud/events", "page=1&limit=50", ""},
        {[&] { testing::await(repo->getRiskEvents(QStringLiteral("review"), 50)); }, "GET", "admin/coins/fraud/events",
         "band=review&page=1&limit=50", ""},
        {[&] { testing::await(repo->getCashouts(QStringLiteral("pending"))); }, "GET", "admin/coins/cashouts",
         "status=pending&page=1&limit=50", ""},
        {[&] { testing::await(repo->resolveRiskEvent(QStringLiteral("e1"), QStringLiteral("cleared"), std::nullopt, false)); },
         "POST", "admin/coins/fraud/events/e1/resolve", "", R"({"decision":"cleared"})"},
        {[&] { testing::await(repo->resolveRiskEvent(QStringLiteral("e1"), QStringLiteral("confirmed_fraud"), QStringLiteral("n"), true)); },
         "POST", "admin/coins/fraud/events/e1/resolve", "", R"({"decision":"confirmed_fraud","reverse":true,"note":"n"})"},
        {[&] { testing::await(repo->issueCoins(QStringLiteral("u1"), 9007199254740993LL, QStringLiteral("ធ្វើអំណោយ"))); }, "POST",
         "admin/coins/issue", "", R"({"user_id":"u1","coins":9007199254740993,"reason":"ធ្វើអំណោយ"})"},
        {[&] { testing::await(repo->processCashout(QStringLiteral("c1"), QStringLiteral("paid"), QString())); }, "POST",
         "admin/coins/cashouts/c1/process", "", R"({"action":"paid"})"},
        {[&] { testing::await(repo->getSellerPolicy(QStringLiteral("a/b"))); }, "GET", "admin/coins/sellers/a%2Fb/policy", "", ""},
        {[&] { testing::await(repo->awardReward(QStringLiteral("k1"), 10, QStringLiteral("thanks"))); }, "POST",
         "seller/coins/rewards", "", R"({"customer_id":"k1","coins":10,"reason":"thanks"})"},
        {[&] { testing::await(repo->getPromotions()); }, "GET", "seller/coins/promotions", "page=1&limit=50", ""},
    };
    for (const Case &c : cases) {
        // Each row is judged on its own request alone.
        service.clearRequests();
        c.run();
        const auto requests = service.requests();
        ASSERT_EQ(requests.size(), 1) << c.path;
        EXPECT_EQ(requests[0].method, QLatin1String(c.method)) << c.path;
        EXPECT_EQ(requests[0].path, QLatin1String(c.path));
        // The fully encoded form is compared so that the order of the pairs and their escaping are
        // both part of the check.
        EXPECT_EQ(requests[0].query.toString(QUrl::FullyEncoded), QLatin1String(c.query)) << c.path;
        EXPECT_EQ(requests[0].body, QByteArray(c.body)) << c.path;
    }
    // A typed id of 24 characters stays one segment and never names the coin policy.
    service.clearRequests();
    testing::await(repo->getSellerPolicy(QStringLiteral("../config?a=aaaaaaaaaaaa")));
    ASSERT_EQ(service.requests().size(), 1);
    // The path is admin/coins/sellers/<id>/policy, five segments. An unescaped slash in the id
    // would add a sixth, and an unescaped question mark would move the rest into the query.
    const QStringList segments = service.requests()[0].path.split(u'/');
    EXPECT_EQ(segments.size(), 5) << service.requests()[0].path.toStdString();
    EXPECT_EQ(segments.last(), u"policy");
    EXPECT_TRUE(service.requests()[0].query.isEmpty());
    // Guards against the dots being resolved: sellers/../config would otherwise end at the shared
    // configuration.
    EXPECT_EQ(service.countOf(QStringLiteral("GET"), QStringLiteral("admin/coins/config")), 0);

    service.clearRequests();
    // An empty id would leave a path that names the whole collection, so it is refused before
    // anything is sent.
    EXPECT_THROW(testing::await(repo->deletePromotion(QString())), ValidationException);
    EXPECT_TRUE(service.requests().isEmpty());
}

TEST_F(CoinRepositoryTest, AnswersAreReadAsListsMapsOrRecords)
{
    // One minimal record that the cash-out reader accepts, repeated below to make up lists of a
    // known length.
    const QJsonObject cashout{{QStringLiteral("_id"), QStringLiteral("c1")}, {QStringLiteral("coins"), 10}};
    struct Case {
        QJsonValue data;
        int expected;
    };
    // Rows in order: the string among three records is skipped, giving 3; a null items falls
    // through to data, giving 2; an items that is present but no list gives 0 and data is not
    // consulted; a bare array is read directly, giving 1; a number gives 0.
    const Case cases[] = {
        {QJsonObject{{QStringLiteral("items"), QJsonArray{cashout, cashout, cashout, QStringLiteral("x")}}}, 3},
        {QJsonObject{{QStringLiteral("items"), QJsonValue::Null}, {QStringLiteral("data"), QJsonArray{cashout, cashout}}}, 2},
        {QJsonObject{{QStringLiteral("items"), QJsonObject{}}, {QStringLiteral("data"), QJsonArray{cashout}}}, 0},
        {QJsonArray{cashout}, 1},
        {QJsonValue(7), 0},
    };
    for (const Case &c : cases) {
        // Registering the same route again replaces the answer for the next row, which the
        // differing sizes depend on.
        service.on(QStringLiteral("GET"), QStringLiteral("admin/coins/cashouts"), FakeResponse::ok(c.data));
        EXPECT_EQ(testing::await(repo->getCashouts(QStringLiteral("pending"))).size(), c.expected);
    }

    // A list where a map is expected reads as an empty configuration instead of throwing.
    service.on(QStringLiteral("GET"), QStringLiteral("admin/coins/config"), FakeResponse::ok(QJsonArray{1, 2}));
    const CoinConfig config = testing::await(repo->getConfig());
    EXPECT_TRUE(config.economy.isEmpty() && config.fraud.isEmpty() && config.seller.isEmpty());

    // The body reports success but carries no data. For a call that returns a free map this is an
    // empty result, while the economy record below cannot be built from it and has to throw.
    service.on(QStringLiteral("POST"), QStringLiteral("admin/coins/issue"),
               FakeResponse::body(200, QJsonObject{{QStringLiteral("success"), true}}));
    EXPECT_TRUE(testing::await(repo->issueCoins(QStringLiteral("u1"), 5, QStringLiteral("r"))).isEmpty());

    service.on(QStringLiteral("GET"), QStringLiteral("admin/coins/economy"),
               FakeResponse::body(200, QJsonObject{{QStringLiteral("success"), true}}));
    try {
        testing::await(repo->getEconomy());
        ADD_FAILURE() << "an object result needs data";
    } catch (const AppException &) {
        // As with the missing device id, the exception must be outside AppException, so the order
        // of the two handlers matters here too.
        ADD_FAILURE() << "a missing record is no failure of the client's family";
    } catch (const std::exception &) {
    }
}

} // namespace
} // namespace zv
