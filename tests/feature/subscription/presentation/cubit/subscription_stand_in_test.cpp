/*
 * Runs the cubit and the repository against a service answering from the routes of
 * standin::installRoutes, signed in with a token those routes have been told about. The first test
 * follows one store from load through a yearly upgrade to cancelled renewal, each step building on
 * the state the last one left in the cubit. The second signs in as an administrator and checks
 * that the status request fails.
 */
#include "../../subscription_fixture.h"

#include "feature/subscription/presentation/cubit/subscription_cubit.h"
#include "stand_in_accounts.h"
#include "stand_in_routes.h"

namespace zv {
namespace {

// The demo store's subscription passes the strict readers and answers an upgrade and a
// cancellation the way the page expects.
class SubscriptionStandIn : public testing::SubscriptionServiceFixture {
protected:
    void SetUp() override
    {
        // The service member already exists when SetUp runs, so the routes can be in place before
        // the base class does its own set-up.
        standin::installRoutes(service);
        SubscriptionServiceFixture::SetUp();
        const QJsonObject user{{QStringLiteral("_id"), QStringLiteral("65b000000000000000000001")},
                               {QStringLiteral("user_name"), QStringLiteral("demo")},
                               {QStringLiteral("first_name"), QStringLiteral("Demo")},
                               {QStringLiteral("last_name"), QStringLiteral("Seller")},
                               {QStringLiteral("store_id"), QStringLiteral("65a000000000000000000001")},
                               {QStringLiteral("user_type"), QStringLiteral("store")}};
        // The same token and user go to the routes and to the sign-in, so that both sides agree on
        // who is asking.
        standin::recordIssuedToken(QStringLiteral("store-subscription"), QStringLiteral("store"), user);
        signInAs(QStringLiteral("store-subscription"), user);
    }
};

TEST_F(SubscriptionStandIn, TheDemoStoreUpgradesToProYearlyAndCancelsRenewal)
{
    SubscriptionCubit cubit(repo);
    testing::await(cubit.load());
    // The message after << is evaluated only on failure, so error is dereferenced only when it
    // holds a value.
    ASSERT_FALSE(cubit.state().error) << cubit.state().error->toStdString();
    // This refers into the cubit's state and is read only before the upgrade; later checks fetch
    // state() again.
    const StoreSubscriptionStatus &status = *cubit.state().status;
    EXPECT_EQ(status.tier, u"basic");
    EXPECT_EQ(status.usage.products, 45);
    EXPECT_EQ(status.usage.productLimit, 50);
    EXPECT_EQ(status.usage.followerNotifications, 12);
    EXPECT_FALSE(status.usage.followerNotificationLimit);
    // Guards the indexing below, which also fixes the order: Pro second, Premium third.
    ASSERT_GE(cubit.state().plans.size(), 3);
    EXPECT_EQ(cubit.state().plans[1].tier, u"pro");
    EXPECT_EQ(cubit.state().plans[1].monthlyPriceCents, 2900);
    EXPECT_EQ(cubit.state().plans[1].yearlyPriceCents, 29000);
    EXPECT_EQ(cubit.state().plans[2].monthlyPriceCents, 7900);

    // The yearly amount of 29000, not the monthly 2900, shows that the interval reached the
    // routes.
    testing::await(cubit.requestUpgrade(QStringLiteral("pro"), QStringLiteral("year")));
    ASSERT_TRUE(cubit.state().justCreatedInvoice);
    // A copy, so the reference can still be compared after the cubit's state moves on.
    const PlanInvoice invoice = cubit.state().justCreatedInvoice->invoice;
    EXPECT_EQ(invoice.amountCents, 29000);
    EXPECT_TRUE(invoice.reference.startsWith(u"ZV-INV-"));
    ASSERT_TRUE(cubit.state().status->pendingInvoice);
    EXPECT_EQ(cubit.state().status->pendingInvoice->reference, invoice.reference);

    testing::await(cubit.cancelAutoRenew());
    EXPECT_FALSE(cubit.state().status->autoRenew);
    EXPECT_FALSE(cubit.state().error);
}

TEST_F(SubscriptionStandIn, AnAdministratorHasNoStoreSubscription)
{
    // This user has no store_id. The repository is called directly because the cubit would turn
    // the exception into state().error, and the type could not be checked.
    standin::recordIssuedToken(QStringLiteral("admin-subscription"), QStringLiteral("admin"), {});
    signInAs(QStringLiteral("admin-subscription"), QJsonObject{{QStringLiteral("_id"), QStringLiteral("67b000000000000000000002")},
                                                               {QStringLiteral("user_name"), QStringLiteral("admin")},
                                                               {QStringLiteral("first_name"), QStringLiteral("Sophea")},
                                                               {QStringLiteral("last_name"), QStringLiteral("Chan")},
                                                               {QStringLiteral("user_type"), QStringLiteral("admin")}});
    EXPECT_THROW(testing::await(repo->getStatus()), AppException);
}

} // namespace
} // namespace zv
