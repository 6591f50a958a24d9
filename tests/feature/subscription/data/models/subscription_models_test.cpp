/*
 * Checks how a store's own subscription status, plans, limits, usage and invoices are read from
 * JSON. Missing keys fall back to the basic, active defaults, wrong kinds either throw
 * JsonReadError or read as nothing depending on the key, and prices become cents. Usage ratios are
 * derived from the parsed counts and limits, so those cases cover reading and calculation
 * together. The tests are independent and share only the parsing helper.
 */
#include "feature/subscription/data/models/subscription_models.h"

#include "core/utils/json_read.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace zv {
namespace {

// Invalid text or a non-object yields an empty object, which the models then read as defaults.
QJsonObject subscriptionJson(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

TEST(SubscriptionModels, AnEmptyStatusReadsAsTheFreeDefaults)
{
    const StoreSubscriptionStatus s = StoreSubscriptionStatus::fromJson({});
    EXPECT_EQ(s.tier, u"basic");
    EXPECT_EQ(s.status, u"active");
    EXPECT_FALSE(s.currentPeriodEnd);
    EXPECT_FALSE(s.graceUntil);
    EXPECT_FALSE(s.autoRenew);
    EXPECT_EQ(s.usage.products, 0);
    // With no limit there is nothing to divide by, so the ratio is absent and not zero.
    EXPECT_FALSE(s.usage.productLimit);
    EXPECT_FALSE(s.usage.productRatio());
    EXPECT_FALSE(s.pendingInvoice);
    EXPECT_FALSE(s.isPastDue());
}

TEST(SubscriptionModels, ValuesOfTheWrongKindFailTheReadOrReadAsNothing)
{
    // A pending invoice of the wrong kind reads as no invoice, while usage or limits of the wrong
    // kind throw in the cases below.
    EXPECT_FALSE(StoreSubscriptionStatus::fromJson(subscriptionJson(R"({"pending_invoice": "x"})")).pendingInvoice);
    for (const char *bad : {R"({"usage": "x"})", R"({"tier": 5})", R"({"limits": []})", R"({"paid_tier": 1})",
                            R"({"auto_renew": "true"})", R"({"usage": {"period": 3}})"})
        EXPECT_THROW(StoreSubscriptionStatus::fromJson(subscriptionJson(bad)), json::JsonReadError) << bad;
    // Highlights must be a list, though its items may be of mixed kinds, as the plan test below
    // shows.
    EXPECT_THROW(StorePlanDef::fromJson(subscriptionJson(R"({"highlights": 1})")), json::JsonReadError);
    EXPECT_THROW(StorePlanDef::fromJson(subscriptionJson(R"({"name_km": false})")), json::JsonReadError);
    EXPECT_THROW(PlanInvoice::fromJson(subscriptionJson(R"({"reference": 12})")), json::JsonReadError);
}

TEST(SubscriptionModels, UsageRatiosAreClampedAndAbsentWithoutALimit)
{
    struct Case {
        const char *json;
        std::optional<double> ratio;
        qint64 products;
    };
    // 45 of 50 gives 0.9, and 60 of 50 would give 1.2 but is capped at 1.0 while the count stays
    // 60. A limit of 0 gives no ratio, which avoids dividing by zero. Quoted numbers count as no
    // number, so products read as 0 and the limit as none.
    const Case cases[] = {
        {R"({"products": 45, "product_limit": 50})", 0.9, 45},
        {R"({"products": 40, "product_limit": 50})", 0.8, 40},
        {R"({"products": 60, "product_limit": 50})", 1.0, 60},
        {R"({"products": 12, "product_limit": 0})", std::nullopt, 12},
        {R"({"products": 12.9})", std::nullopt, 12},
        {R"({"products": "12", "product_limit": "50"})", std::nullopt, 0},
    };
    for (const Case &c : cases) {
        const PlanUsage u = PlanUsage::fromJson(subscriptionJson(c.json));
        EXPECT_EQ(u.products, c.products) << c.json;
        // Has to stop the test on a mismatch, because the ratio is dereferenced below whenever one
        // is expected.
        ASSERT_EQ(u.productRatio().has_value(), c.ratio.has_value()) << c.json;
        if (c.ratio)
            EXPECT_DOUBLE_EQ(*u.productRatio(), *c.ratio) << c.json;
    }
    const PlanUsage notes = PlanUsage::fromJson(subscriptionJson(R"({"follower_notifications": 30, "follower_notification_limit": 40})"));
    EXPECT_DOUBLE_EQ(*notes.notificationRatio(), 0.75);
}

TEST(SubscriptionModels, PlansReadPricesAsCentsAndHighlightsAsTexts)
{
    const StorePlanDef pro = StorePlanDef::fromJson(subscriptionJson(
        R"({"tier": "pro", "name": "Pro", "monthly_price": 29.99, "yearly_price": 290, "highlights": [1, "a", null],
            "name_km": "អាជីព", "limits": {"product_limit": null}})"));
    // 29.99 has to come out as exactly 2999, with no cent lost in the floating-point conversion.
    EXPECT_EQ(pro.monthlyPriceCents, 2999);
    EXPECT_EQ(pro.yearlyPriceCents, 29000);
    // The number turns into text and null into an empty string, so all three items keep their
    // positions. QString compares null and empty as equal, so this does not tell the two apart.
    EXPECT_EQ(pro.highlights, (QStringList{QStringLiteral("1"), QStringLiteral("a"), QString()}));
    // A quoted price is not parsed: "10" gives 0 cents, not 1000.
    const StorePlanDef quoted = StorePlanDef::fromJson(subscriptionJson(R"({"monthly_price": "10"})"));
    EXPECT_EQ(quoted.monthlyPriceCents, 0);
    EXPECT_EQ(quoted.tier, u"basic");
}

TEST(SubscriptionModels, AnInvoiceDefaultsToPendingAndKeepsTheZoneOfItsTime)
{
    const PlanInvoice i = PlanInvoice::fromJson(subscriptionJson(
        R"({"tier": "pro", "amount": 1200, "interval": "year", "created_at": "2025-03-31T17:00:00Z", "period_end": "2026-03-31"})"));
    EXPECT_EQ(i.status, u"pending");
    EXPECT_EQ(i.reference, u"");
    // 1200 currency units are 120000 cents.
    EXPECT_EQ(i.amountCents, 120000);
    ASSERT_TRUE(i.createdAt);
    // The time must stay in UTC. Converted to a zone seven hours ahead, 17:00 on 31 March would
    // become 00:00 on 1 April and move the invoice to another day.
    EXPECT_EQ(i.createdAt->timeSpec(), Qt::UTC);
    EXPECT_EQ(i.createdAt->time().hour(), 17);
    EXPECT_FALSE(PlanInvoice::fromJson(subscriptionJson(R"({"created_at": "soon"})")).createdAt);
}

TEST(SubscriptionModels, LimitsReadNullAsUnlimited)
{
    const PlanLimits l = PlanLimits::fromJson(subscriptionJson(R"({"product_limit": null, "banner_limit": 2.7, "analytics": "full"})"));
    // An explicit null and a missing key both mean unlimited; the notification limit is simply
    // left out of the literal.
    EXPECT_FALSE(l.productLimit);
    EXPECT_FALSE(l.followerNotificationsPerMonth);
    // Fractional limits are truncated, so 2.7 allows 2.
    EXPECT_EQ(l.bannerLimit, 2);
    EXPECT_EQ(l.analytics, u"full");
    // Support is missing from the literal, so this is its default.
    EXPECT_EQ(l.support, u"email");
}

} // namespace
} // namespace zv
