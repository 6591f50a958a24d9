/*
 * Checks the store side's subscription repository against canned replies: the requests it makes
 * and the way it reads good, incomplete and failing answers. Each test registers its replies on
 * the fixture's service, awaits calls on the shared repo and then looks at the result or the
 * recorded requests. Missing data is judged by the kind of call: a list of plans may be absent,
 * while the single-object answers must be present.
 */
#include "../../subscription_fixture.h"

#include "core/errors/app_exception.h"

#include <QJsonArray>

namespace zv {
namespace {

using testing::FakeResponse;

class SubscriptionRepositoryTest : public testing::SubscriptionServiceFixture {};

// The two replies cover a status with usage figures and a plan list with one odd element. The
// ratio is products over limit, 45 / 50 = 0.9.
TEST_F(SubscriptionRepositoryTest, ReadsStatusAndPlansWithoutStoreIdOrQuery)
{
    service.on(QStringLiteral("GET"), QStringLiteral("seller/subscription/status"),
               FakeResponse::ok(QJsonObject{{QStringLiteral("tier"), QStringLiteral("pro")},
                                            {QStringLiteral("usage"), QJsonObject{{QStringLiteral("products"), 45},
                                                                                  {QStringLiteral("product_limit"), 50}}}}));
    service.on(QStringLiteral("GET"), QStringLiteral("seller/subscription/plans"),
               FakeResponse::ok(QJsonArray{QJsonObject{{QStringLiteral("tier"), QStringLiteral("pro")}}, 7}));
    const StoreSubscriptionStatus status = testing::await(repo->getStatus());
    EXPECT_EQ(status.tier, u"pro");
    EXPECT_DOUBLE_EQ(*status.usage.productRatio(), 0.9);
    const QList<StorePlanDef> plans = testing::await(repo->getPlans());
    ASSERT_EQ(plans.size(), 2);
    EXPECT_EQ(plans[1].tier, u"basic"); // a non-object element reads as the defaults
    // Goes through both requests made above. The store is named neither in the path nor in a
    // query, so the service has to know it from the signed-in account.
    for (const auto &r : service.requests()) {
        EXPECT_TRUE(r.query.isEmpty()) << r.path.toStdString();
        EXPECT_FALSE(r.path.contains(QStringLiteral("store"))) << r.path.toStdString();
    }
}

// Absent data counts as no plans, but data of the wrong kind is an error. Here the second reply is
// a single plan object instead of a list, and it must not be taken as a list of one.
TEST_F(SubscriptionRepositoryTest, PlansWithoutDataAreEmptyAndPlansOfAnotherKindFail)
{
    service.onSequence(QStringLiteral("GET"), QStringLiteral("seller/subscription/plans"),
                       {FakeResponse::body(200, QJsonObject{{QStringLiteral("success"), true}}),
                        FakeResponse::ok(QJsonObject{{QStringLiteral("tier"), QStringLiteral("pro")}})});
    EXPECT_TRUE(testing::await(repo->getPlans()).isEmpty());
    EXPECT_THROW(testing::await(repo->getPlans()), json::JsonReadError);
}

TEST_F(SubscriptionRepositoryTest, AnAnswerWithoutDataFailsOutsideTheClientFamily)
{
    // The answer reports success but has no data key. The same reply is given to all three calls,
    // as each of them has to build its result from that data.
    const FakeResponse empty = FakeResponse::body(200, QJsonObject{{QStringLiteral("success"), true}});
    service.on(QStringLiteral("GET"), QStringLiteral("seller/subscription/status"), empty);
    service.on(QStringLiteral("POST"), QStringLiteral("seller/subscription/upgrade"), empty);
    service.on(QStringLiteral("POST"), QStringLiteral("seller/subscription/cancel"), empty);
    // The counter selects the call, so the three share one set of handlers and the failure
    // messages can say which of them misbehaved.
    for (int call = 0; call < 3; ++call) {
        try {
            if (call == 0)
                testing::await(repo->getStatus());
            else if (call == 1)
                testing::await(repo->requestUpgrade(QStringLiteral("pro"), QStringLiteral("month")));
            else
                testing::await(repo->cancelAutoRenew());
            ADD_FAILURE() << "call " << call << " did not fail";
        } catch (const AppException &) {
            ADD_FAILURE() << "call " << call << " failed as an AppException";
        } catch (const std::exception &) {
        }
    }
}

TEST_F(SubscriptionRepositoryTest, UpgradeSendsTierAndIntervalAndCancelSendsNoBody)
{
    service.on(QStringLiteral("POST"), QStringLiteral("seller/subscription/upgrade"),
               FakeResponse::ok(QJsonObject{{QStringLiteral("tier"), QStringLiteral("pro")},
                                            {QStringLiteral("amount"), 290},
                                            {QStringLiteral("reference"), QStringLiteral("ZV-INV-1041")}}));
    service.on(QStringLiteral("POST"), QStringLiteral("seller/subscription/cancel"),
               FakeResponse::ok(QJsonObject{{QStringLiteral("auto_renew"), false}}));
    // The yearly amount of 290 arrives in whole currency units and is kept as 29000 cents.
    const PlanInvoice invoice = testing::await(repo->requestUpgrade(QStringLiteral("pro"), QStringLiteral("year")));
    EXPECT_EQ(invoice.amountCents, 29000);
    EXPECT_EQ(invoice.reference, u"ZV-INV-1041");
    const auto upgrade = service.requestsTo(QStringLiteral("POST"), QStringLiteral("seller/subscription/upgrade"));
    // Exactly one request per call, so a repeated upgrade request would be noticed. The size check
    // also guards the index used next.
    ASSERT_EQ(upgrade.size(), 1);
    EXPECT_EQ(upgrade[0].body, QByteArray(R"({"tier":"pro","interval":"year"})"));
    // The new renewal state is taken from the answer, where auto_renew is false, so the caller
    // needs no second status request to learn it.
    EXPECT_FALSE(testing::await(repo->cancelAutoRenew()).autoRenew);
    const auto cancel = service.requestsTo(QStringLiteral("POST"), QStringLiteral("seller/subscription/cancel"));
    ASSERT_EQ(cancel.size(), 1);
    EXPECT_TRUE(cancel[0].body.isEmpty());
}

// An error status becomes an AppException carrying the service's own message. The text is compared
// word for word, so the repository may not replace or wrap it.
TEST_F(SubscriptionRepositoryTest, ServiceFailuresReachTheCallerUnchanged)
{
    service.on(QStringLiteral("GET"), QStringLiteral("seller/subscription/status"),
               FakeResponse::failure(402, QStringLiteral("Store suspended")));
    try {
        testing::await(repo->getStatus());
        // Without this line a call that returned normally would let the test pass, since the
        // message is checked only inside the handler.
        ADD_FAILURE() << "no failure";
    } catch (const AppException &e) {
        EXPECT_EQ(e.message(), u"Store suspended");
    }
}

} // namespace
} // namespace zv
