#include "../../subscription_fixture.h"

#include "core/errors/app_exception.h"
#include "feature/subscription/data/repositories/admin_subscription_repository_impl.h"
#include "feature/subscription/presentation/cubit/admin_subscription_dashboard_cubit.h"
#include "feature/subscription/presentation/cubit/subscription_cubit.h"
#include "stand_in_accounts.h"
#include "stand_in_routes.h"

namespace zv {
namespace {

// The stand-in's 45 stores and pending payments, seen by an administrator, and the demo store's
// own page after a payment is confirmed.
class AdminSubscriptionStandIn : public testing::SubscriptionServiceFixture {
protected:
    void SetUp() override
    {
        standin::installRoutes(service);
        SubscriptionServiceFixture::SetUp();
        // Built on the fixture's client, so this repository acts for whoever signed in last. The
        // tests use that to show that a store account is refused.
        admin = std::make_shared<AdminSubscriptionRepositoryImpl>(client);
    }
    // Call it again after asStore to regain administrator rights. The first and last name matter:
    // the second test expects them joined as "Sophea Chan" in the timeline.
    void asAdmin()
    {
        const QJsonObject user{{QStringLiteral("_id"), QStringLiteral("67b000000000000000000002")},
                               {QStringLiteral("user_name"), QStringLiteral("admin")},
                               {QStringLiteral("first_name"), QStringLiteral("Sophea")},
                               {QStringLiteral("last_name"), QStringLiteral("Chan")},
                               {QStringLiteral("user_type"), QStringLiteral("admin")}};
        standin::recordIssuedToken(QStringLiteral("admin-plans"), QStringLiteral("admin"), user);
        signInAs(QStringLiteral("admin-plans"), user);
    }
    void asStore()
    {
        // Unlike the administrator, this user carries a store_id, which ties the account to the
        // demo store whose plan is upgraded.
        const QJsonObject user{{QStringLiteral("_id"), QStringLiteral("65b000000000000000000001")},
                               {QStringLiteral("user_name"), QStringLiteral("demo")},
                               {QStringLiteral("first_name"), QStringLiteral("Demo")},
                               {QStringLiteral("last_name"), QStringLiteral("Seller")},
                               {QStringLiteral("store_id"), QStringLiteral("65a000000000000000000001")},
                               {QStringLiteral("user_type"), QStringLiteral("store")}};
        standin::recordIssuedToken(QStringLiteral("store-plans"), QStringLiteral("store"), user);
        signInAs(QStringLiteral("store-plans"), user);
    }

    std::shared_ptr<AdminSubscriptionRepositoryImpl> admin;
};

TEST_F(AdminSubscriptionStandIn, TheDashboardPagesThroughEveryStoreAndConfirmsTheDemoUpgrade)
{
    asStore();
    // The administrator endpoint must refuse a store account, and the refusal reaches the caller
    // as an AppException.
    EXPECT_THROW(testing::await(admin->getStats()), AppException);
    SubscriptionCubit seller(repo);
    testing::await(seller.requestUpgrade(QStringLiteral("pro"), QStringLiteral("year")));
    ASSERT_TRUE(seller.state().justCreatedInvoice);
    // The reference is what links the two views: the seller sees it on the new invoice, and the
    // administrator's list carries it beside the id that confirming needs.
    const QString reference = seller.state().justCreatedInvoice->invoice.reference;

    asAdmin();
    AdminSubscriptionDashboardCubit dashboard(admin);
    testing::await(dashboard.load());
    ASSERT_FALSE(dashboard.state().error) << dashboard.state().error->toStdString();
    EXPECT_EQ(dashboard.state().total(), 45);
    EXPECT_EQ(dashboard.state().rows().size(), 20);
    // The stores come in pages of 20, so the rows grow from 20 to 40 and then to 45, the last page
    // holding 5.
    testing::await(dashboard.loadMore());
    testing::await(dashboard.loadMore());
    EXPECT_EQ(dashboard.state().rows().size(), 45);
    // Sets keep just the distinct values, so the checks below ask which statuses and tiers occur,
    // not how often. The four statuses must be present, and there must be exactly three tiers.
    QSet<QString> statuses, tiers;
    for (const AdminSubscriptionRow &row : dashboard.state().rows()) {
        statuses.insert(row.status);
        tiers.insert(row.tier);
    }
    for (const char *status : {"active", "past_due", "expired", "suspended"})
        EXPECT_TRUE(statuses.contains(QLatin1String(status))) << status;
    EXPECT_EQ(tiers.size(), 3);
    // One of the four is the upgrade requested above, so the other three were there already. That
    // is why three remain after the confirmation.
    ASSERT_EQ(dashboard.state().pendingInvoices.size(), 4);
    QString demoInvoice;
    for (const AdminPendingInvoice &invoice : dashboard.state().pendingInvoices)
        if (invoice.reference == reference)
            demoInvoice = invoice.id;
    ASSERT_FALSE(demoInvoice.isEmpty());
    EXPECT_EQ(testing::await(admin->broadcast(QStringLiteral("all"), QStringLiteral("Hi"), QStringLiteral("Hello"))), 45);

    // The term has spaces around it, yet names containing "mart" in any letter case must still be
    // found. The filter stays on while the invoice is confirmed below, and the pending payments
    // are still counted in full.
    testing::await(dashboard.setSearch(QStringLiteral(" mart ")));
    EXPECT_GE(dashboard.state().total(), 3);
    for (const AdminSubscriptionRow &row : dashboard.state().rows())
        EXPECT_TRUE(row.name.contains(QStringLiteral("mart"), Qt::CaseInsensitive)) << row.name.toStdString();

    EXPECT_TRUE(testing::await(dashboard.confirmInvoice(demoInvoice)));
    EXPECT_EQ(dashboard.state().pendingInvoices.size(), 3);

    asStore();
    // A new cubit has no state from the request above, so what it shows was read from the service
    // after the confirmation. The paid upgrade gives the tier, clears the pending invoice and sets
    // an end to the period.
    SubscriptionCubit after(repo);
    testing::await(after.load());
    ASSERT_TRUE(after.state().status);
    EXPECT_EQ(after.state().status->tier, u"pro");
    EXPECT_FALSE(after.state().status->pendingInvoice);
    EXPECT_TRUE(after.state().status->currentPeriodEnd);
}

} // namespace
} // namespace zv

namespace zv {
namespace {

// Follows one plan from creation to the stores' offer, and one store through extension, suspension
// and resumption. The plan is created by the administrator and looked up by the store, so the
// check crosses both repositories.
TEST_F(AdminSubscriptionStandIn, ANewTierIsOfferedToStoresAndAStoreIsExtended)
{
    asAdmin();
    const QList<AdminPlanConfig> before = testing::await(admin->listPlans());
    ASSERT_GE(before.size(), 4);
    // Before anything is created, the three built-in tiers must be system plans with subscribers,
    // and a plan of any other tier must be neither.
    for (const AdminPlanConfig &plan : before)
        if (plan.tier == u"basic" || plan.tier == u"pro" || plan.tier == u"premium") {
            EXPECT_TRUE(plan.isSystem);
            EXPECT_GT(plan.subscriberCount, 0);
        } else {
            EXPECT_FALSE(plan.isSystem);
            EXPECT_EQ(plan.subscriberCount, 0);
        }
    // The prices are sent in whole currency units, while the store side reads cents: 49.0 here has
    // to come back as 4900 at the end of the test.
    json::OrderedObject body;
    body.insert(QStringLiteral("tier"), QStringLiteral("growth"));
    body.insert(QStringLiteral("name"), QStringLiteral("Growth"));
    body.insert(QStringLiteral("monthly_price"), QJsonValue(49.0));
    body.insert(QStringLiteral("yearly_price"), QJsonValue(490.0));
    body.insert(QStringLiteral("sort_order"), QJsonValue(3));
    body.insert(QStringLiteral("is_active"), true);
    testing::await(admin->createPlan(body));
    EXPECT_THROW(testing::await(admin->createPlan(body)), AppException); // the slug is taken

    const AdminSubscriptionDetail detail = testing::await(admin->getDetail(QStringLiteral("65a000000000000000000002")));
    ASSERT_TRUE(detail.plan.currentPeriodEnd);
    const AdminSubscriptionDetail extended =
        testing::await(admin->extend(QStringLiteral("65a000000000000000000002"), 90, QStringLiteral("Goodwill")));
    ASSERT_TRUE(extended.plan.currentPeriodEnd);
    EXPECT_EQ(detail.plan.currentPeriodEnd->daysTo(*extended.plan.currentPeriodEnd), 90);
    ASSERT_FALSE(extended.timeline.isEmpty());
    // Index 0 must be the extension just made, so the timeline is expected to put the newest entry
    // first.
    EXPECT_EQ(extended.timeline[0].action, u"extend");
    EXPECT_EQ(extended.timeline[0].adminName, u"Sophea Chan");
    const AdminSubscriptionDetail suspended = testing::await(admin->suspend(QStringLiteral("65a000000000000000000002"), QString()));
    EXPECT_TRUE(suspended.plan.suspended);
    // A suspended store is treated as basic. The suspension is sent with an empty reason, and
    // resuming has to clear the flag again.
    EXPECT_EQ(suspended.plan.effectiveTier, u"basic");
    EXPECT_FALSE(testing::await(admin->resume(QStringLiteral("65a000000000000000000002"))).plan.suspended);

    asStore();
    EXPECT_THROW(testing::await(admin->listPlans()), AppException);
    bool offered = false;
    // One match is enough, wherever the plan stands in the list. Tier and price must match on the
    // same plan.
    for (const StorePlanDef &plan : testing::await(repo->getPlans()))
        offered = offered || (plan.tier == u"growth" && plan.monthlyPriceCents == 4900);
    EXPECT_TRUE(offered);
}

} // namespace
} // namespace zv
