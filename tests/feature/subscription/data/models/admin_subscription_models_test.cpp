/*
 * Pins down how the administrators' subscription models read JSON that is incomplete or of the
 * wrong kind. Numbers are lenient, falling back to zero or to no limit, while text, flag and time
 * keys of the wrong kind throw JsonReadError. Each test parses a small literal through adminJson()
 * and passes it to a model's fromJson(), sharing no state with the others.
 */
#include "feature/subscription/data/models/admin_subscription_models.h"

#include "core/utils/json_read.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace zv {
namespace {

// Text that is not a valid JSON object comes back as an empty object instead of an error, so a
// typo in a literal would test the defaults.
QJsonObject adminJson(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

TEST(AdminSubscriptionModels, WholeNumbersTruncateAndTextNumbersReadAsZero)
{
    struct Case {
        const char *json;
        qint64 total;
    };
    // Truncation goes towards zero, so -3.5 gives -3 and not -4.
    for (const Case &c : {Case{R"({"total": 12.9})", 12}, Case{R"({"total": -3.5})", -3}, Case{R"({"total": "12"})", 0},
                          Case{R"({})", 0}}) {
        EXPECT_EQ(AdminSubscriptionPage::fromJson(adminJson(c.json)).total, c.total) << c.json;
    }
    EXPECT_EQ(AdminPendingInvoice::fromJson(adminJson(R"({"amount": "5"})")).amountCents, 0);
    // Amounts arrive in whole currency units and are kept in cents: 1234.5 becomes 123450.
    EXPECT_EQ(AdminPendingInvoice::fromJson(adminJson(R"({"amount": 1234.5})")).amountCents, 123450);
}

TEST(AdminSubscriptionModels, LimitsAreUnlimitedUnlessANumber)
{
    struct Case {
        const char *json;
        std::optional<qint64> limit;
    };
    // Zero must stay a real limit of 0. Comparing optionals tells it apart from no limit, which a
    // plain number could not do.
    for (const Case &c : {Case{R"({"product_limit": 100})", 100}, Case{R"({"product_limit": null})", std::nullopt},
                          Case{R"({"product_limit": "x"})", std::nullopt}, Case{R"({"product_limit": 0})", 0}}) {
        EXPECT_EQ(DetailUsage::fromJson(adminJson(c.json)).productLimit, c.limit) << c.json;
    }
}

TEST(AdminSubscriptionModels, WrongKindsUnderTextFlagAndTimeKeysFailTheRead)
{
    // The owner case shows that a bad value inside a nested object fails the whole row.
    for (const char *bad : {R"({"name": 5})", R"({"auto_renew": "true"})", R"({"current_period_end": 5})",
                            R"({"owner": {"email": 1}})", R"({"monthly_price": "x", "suspended": 1})"})
        EXPECT_THROW(AdminSubscriptionRow::fromJson(adminJson(bad)), json::JsonReadError) << bad;
    EXPECT_THROW(AdminSubscriptionDetail::fromJson(adminJson(R"({"plan": {"auto_renew": "true"}})")), json::JsonReadError);
    // One bad entry in the timeline fails the entire detail; it is not skipped.
    EXPECT_THROW(AdminSubscriptionDetail::fromJson(adminJson(R"({"timeline": [{"note": 3}]})")), json::JsonReadError);
}

TEST(AdminSubscriptionModels, TimesKeepTheirZoneAndBadTextIsNone)
{
    // Text that cannot be parsed as a time gives none, whereas a number under the same key throws,
    // as the test above checks.
    EXPECT_FALSE(AdminSubscriptionRow::fromJson(adminJson(R"({"current_period_end": ""})")).currentPeriodEnd);
    EXPECT_FALSE(AdminSubscriptionRow::fromJson(adminJson(R"({"current_period_end": "x"})")).currentPeriodEnd);
    const auto utc = AdminSubscriptionRow::fromJson(adminJson(R"({"current_period_end": "2025-03-04T17:30:00Z"})")).currentPeriodEnd;
    ASSERT_TRUE(utc);
    // Checking the time spec as well as the clock catches a conversion to local time even on a
    // machine whose local zone is UTC.
    EXPECT_EQ(utc->timeSpec(), Qt::UTC);
    EXPECT_EQ(utc->time(), QTime(17, 30));
}

TEST(AdminSubscriptionModels, DefaultsOfMissingParts)
{
    const SubscriptionStats absent = SubscriptionStats::fromJson(adminJson(R"({"past_due": 3})"));
    EXPECT_EQ(absent.pastDue, 3);
    EXPECT_EQ(absent.basicCount + absent.proCount + absent.premiumCount, 0);
    // A list where an object is expected counts as absent, so its 1, 2 and 3 are not taken as tier
    // counts.
    const SubscriptionStats listed = SubscriptionStats::fromJson(adminJson(R"({"tier_distribution": [1, 2, 3]})"));
    EXPECT_EQ(listed.basicCount + listed.proCount + listed.premiumCount, 0);
    const SubscriptionStats counted = SubscriptionStats::fromJson(adminJson(R"({"tier_distribution": {"basic": 30, "pro": 9.7}})"));
    EXPECT_EQ(counted.basicCount, 30);
    EXPECT_EQ(counted.proCount, 9);

    // An empty object shows the value each field takes when its key is missing.
    const AdminPendingInvoice invoice = AdminPendingInvoice::fromJson({});
    EXPECT_EQ(invoice.storeName, u"—");
    EXPECT_EQ(invoice.interval, u"month");
    EXPECT_EQ(invoice.paymentMethod, u"bank_transfer");

    const AdminSubscriptionRow row = AdminSubscriptionRow::fromJson({});
    EXPECT_EQ(row.tier, u"basic");
    EXPECT_EQ(row.status, u"active");

    // Containers of the wrong kind read as empty here. The 7 in the timeline is not an object, yet
    // it keeps its place as an entry with an empty action, so the size is 2.
    const AdminSubscriptionDetail detail =
        AdminSubscriptionDetail::fromJson(adminJson(R"({"store": "x", "timeline": [{"action": "extend"}, 7], "invoices": {}})"));
    EXPECT_EQ(detail.store.name, u"");
    // Stops the test here on a wrong size, since the next lines index into the list.
    ASSERT_EQ(detail.timeline.size(), 2);
    EXPECT_EQ(detail.timeline[0].adminName, u"Admin");
    EXPECT_EQ(detail.timeline[1].action, u"");
    EXPECT_TRUE(detail.invoices.isEmpty());
    EXPECT_EQ(detail.plan.effectiveTier, u"basic");
}

} // namespace
} // namespace zv
