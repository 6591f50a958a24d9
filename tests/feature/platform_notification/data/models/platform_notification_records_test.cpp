/*
 * Pins down how notification records are read from JSON, how template and send bodies are written,
 * and how links, subtitles and dates are checked or shown. Reading forgives unknown enum names and
 * unparsable dates, yet throws when certain fields hold the wrong JSON kind. Written bodies are
 * mostly compared byte for byte, so key order matters as much as content. Each test builds its own
 * values from literals and depends on no other test.
 */
#include "feature/platform_notification/data/models/platform_notification_models.h"
#include "feature/platform_notification/presentation/widgets/notification_look.h"

#include "core/utils/json_read.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace zv {
namespace {

// Malformed text gives an empty object, not an error, so a typo in a literal shows up as missing
// fields.
QJsonObject recordsJson(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// Matching is exact: upper case, or "cancelled" with a second l, counts as unknown and falls back
// to promotional or draft. "all" is no target name either and becomes customer.
TEST(PlatformNotificationEnums, UnknownNamesReadAsTheFirstValueOfEachTable)
{
    EXPECT_EQ(notification::categoryFromApi(QStringLiteral("system_alert")), PlatformNotificationCategory::systemAlert);
    EXPECT_EQ(notification::categoryFromApi(QStringLiteral("SYSTEM_ALERT")), PlatformNotificationCategory::promotional);
    EXPECT_EQ(notification::categoryFromApi(QString()), PlatformNotificationCategory::promotional);
    EXPECT_EQ(notification::statusFromApi(QStringLiteral("canceled")), PlatformNotificationStatus::canceled);
    EXPECT_EQ(notification::statusFromApi(QStringLiteral("cancelled")), PlatformNotificationStatus::draft);
    EXPECT_EQ(notification::statusFromApi(QStringLiteral("partial")), PlatformNotificationStatus::partial);
    EXPECT_EQ(notification::targetFromApi(QStringLiteral("all")), PlatformNotificationTarget::customer);
    EXPECT_EQ(notification::targetFromApi(QStringLiteral("both")), PlatformNotificationTarget::both);
    EXPECT_EQ(notification::appName(PlatformNotificationTarget::both), u"ZV Mall");
    EXPECT_EQ(notification::appName(PlatformNotificationTarget::seller), u"ZV Store");
}

// Only the JSON boolean false switches a template off; a missing key, null and the string "false"
// all leave it active.
TEST(PlatformNotificationRecords, ATemplateIsActiveUnlessItSaysExactlyFalse)
{
    EXPECT_TRUE(NotificationTemplate::fromJson(recordsJson(R"({"_id":"t1"})")).isActive);
    EXPECT_TRUE(NotificationTemplate::fromJson(recordsJson(R"({"is_active":null})")).isActive);
    EXPECT_TRUE(NotificationTemplate::fromJson(recordsJson(R"({"is_active":"false"})")).isActive);
    EXPECT_FALSE(NotificationTemplate::fromJson(recordsJson(R"({"is_active":false})")).isActive);
}

TEST(PlatformNotificationRecords, ASendReadsItsTextsStatsAndResults)
{
    const PlatformNotification n = PlatformNotification::fromJson(recordsJson(R"({
        "_id":"n1","id":"other","category":"loyalty_reward","title":{"en":"Hi","km":"សួស្តី"},"message":{"en":"Body"},
        "target_type":"both","is_test":1,"status":"scheduled","estimated_audience":250.9,
        "schedule_at":"2025-03-05T07:30:00.000Z","sent_at":"not a date",
        "results":[{"app_type":"seller","recipients":50,"failed":2,"success":true},"junk",{"app_type":"","error":null}],
        "action_buttons":[{"id":"btn1","text":{"km":"បើក"},"deep_link":"wallet","icon":null}]})"));
    // "_id" wins when the record also carries "id".
    EXPECT_EQ(n.id, u"n1");
    EXPECT_EQ(n.category, PlatformNotificationCategory::loyaltyReward);
    // The Khmer text is preferred; the message below has none, so its English text is used.
    EXPECT_EQ(n.title.primary(), QStringLiteral("សួស្តី"));
    EXPECT_EQ(n.message.primary(), u"Body");
    EXPECT_EQ(n.targetType, PlatformNotificationTarget::both);
    // The number 1 is not the boolean true, so it does not mark a test send.
    EXPECT_FALSE(n.isTest);
    // The fraction is cut off, not rounded: 250.9 becomes 250.
    EXPECT_EQ(n.estimatedAudience, 250);
    ASSERT_TRUE(n.scheduleAt);
    EXPECT_EQ(n.scheduleAt->toUTC(), QDateTime(QDate(2025, 3, 5), QTime(7, 30), QTimeZone::utc()));
    // A date that can't be parsed is left unset and does not reject the record.
    EXPECT_FALSE(n.sentAt);
    // Totals come from "stats", which is absent here. The 50 recipients and 2 failures inside
    // "results" are not added up.
    EXPECT_EQ(n.totalRecipients, 0);
    EXPECT_EQ(n.totalFailed, 0);
    // The "junk" string is skipped, leaving two of the three entries. The assertion must stop the
    // test on a mismatch, since the lines below index into the list.
    ASSERT_EQ(n.results.size(), 2);
    EXPECT_TRUE(n.results[0].isSellerApp());
    EXPECT_EQ(n.results[0].failed, 2);
    EXPECT_FALSE(n.results[1].isSellerApp());
    // An explicit null reads the same as a missing key.
    EXPECT_FALSE(n.results[1].error);
    ASSERT_EQ(n.actionButtons.size(), 1);
    EXPECT_EQ(n.actionButtons[0].deepLink, u"wallet");
    EXPECT_FALSE(n.actionButtons[0].icon);
}

// Covers a string where a number belongs, plain text for a localized title, an object for a list
// and a list for an object. This is stricter than the treatment of a stray element inside
// "results", which is merely skipped.
TEST(PlatformNotificationRecords, AValueOfTheWrongKindMakesTheRecordUnreadable)
{
    for (const char *bad : {R"({"estimated_audience":"3"})", R"({"stats":{"total_recipients":"3"}})", R"({"title":"Hi"})",
                            R"({"results":{}})", R"({"stats":[]})"})
        EXPECT_THROW(PlatformNotification::fromJson(recordsJson(bad)), json::JsonReadError) << bad;
    // The same stats keys with real numbers are read, so the throws above come from the kind of
    // value and not from the keys.
    EXPECT_EQ(PlatformNotification::fromJson(recordsJson(R"({"stats":{"total_recipients":240,"total_failed":3}})")).totalFailed, 3);
}

TEST(PlatformNotificationBodies, ATemplatePayloadKeepsItsKeyOrderAndDropsEmptyOptionals)
{
    TemplatePayload p;
    p.name = QStringLiteral("Promo");
    p.category = PlatformNotificationCategory::orderPayment;
    p.title = LocalizedText{QStringLiteral("Hi"), QStringLiteral("សួស្តី")};
    // Set but empty, which must be written the same way as unset: neither key appears in the first
    // expected body.
    p.image = QString();
    p.deepLink = QString();
    // QJsonObject would sort its keys, so this comparison holds only while the payload is written
    // in its own order. The empty message and the empty button list are still written, unlike the
    // empty optionals.
    EXPECT_EQ(p.toJson().toJson(),
              QByteArray(R"({"name":"Promo","category":"order_payment","title":{"en":"Hi","km":")") + QStringLiteral("សួស្តី").toUtf8()
                  + R"("},"message":{"en":"","km":""},"action_buttons":[],"is_active":true})");
    ActionButton b;
    b.id = QStringLiteral("btn1");
    // The button follows the same rule: its empty link is dropped, while its icon and its empty
    // text are kept.
    b.deepLink = QString();
    b.icon = QStringLiteral("star");
    p.actionButtons = {b};
    p.image = QStringLiteral("notifications/1.jpg");
    p.isActive = false;
    EXPECT_EQ(p.toJson().toJson(),
              QByteArray(R"({"name":"Promo","category":"order_payment","title":{"en":"Hi","km":")") + QStringLiteral("សួស្តី").toUtf8()
                  + R"("},"message":{"en":"","km":""},"image":"notifications/1.jpg","action_buttons":[{"id":"btn1","text":{"en":"","km":""},"icon":"star"}],"is_active":false})");
}

TEST(PlatformNotificationBodies, ARequestWritesOnlyWhatItHoldsInTableOrder)
{
    SendNotificationRequest r;
    // Untouched filters leave out the whole "filters" key, but the target and the test flag are
    // written even at their defaults.
    EXPECT_EQ(r.toJson().toJson(), QByteArray(R"({"target_type":"customer","is_test":false})"));
    // False is a real choice here, distinct from unset, so it alone is enough to make "filters"
    // appear.
    r.filters.hasOrdered = false;
    // The audience body carries target and filters but not "is_test", which the full request
    // includes.
    EXPECT_EQ(r.audienceJson().toJson(), QByteArray(R"({"target_type":"customer","filters":{"has_ordered":false}})"));
    r.templateId = QStringLiteral("t1");
    r.targetType = PlatformNotificationTarget::both;
    r.isTest = true;
    // Filters are assigned out of order on purpose of the check: user ids are set first here yet
    // come last in the output.
    r.filters.userIds = {QStringLiteral("a")};
    r.filters.provinces = {QStringLiteral("Kampot")};
    r.filters.minTotalSpent = 12.5;
    r.filters.storeStatuses = {QStringLiteral("active")};
    r.filters.loyaltyTiers = {QStringLiteral("gold")};
    EXPECT_EQ(r.toJson().toJson(),
              QByteArray(R"({"template_id":"t1","target_type":"both","filters":{"provinces":["Kampot"],"loyalty_tiers":["gold"],)"
                         R"("min_total_spent":12.5,"has_ordered":false,"store_statuses":["active"],"user_ids":["a"]},"is_test":true})"));
}

TEST(PlatformNotificationBodies, AScheduleTravelsInUtcWithMilliseconds)
{
    SendNotificationRequest r;
    // Phnom Penh is seven hours ahead of UTC, so 09:00 there is written as 02:00 on the same day.
    r.scheduleAt = QDateTime(QDate(2025, 1, 31), QTime(9, 0), QTimeZone(QByteArrayLiteral("Asia/Phnom_Penh")));
    EXPECT_EQ(r.toJson().value(QStringLiteral("schedule_at")).toString(), u"2025-01-31T02:00:00.000Z");
}

TEST(PlatformNotificationLook, DeepLinksMustNameADestination)
{
    // Empty and blank links pass, because having no link is allowed. Ids may hold letters, digits,
    // underscores and hyphens.
    for (const char *good : {"", "  ", "home", "wallet", "coupons", "flash_sale?id=abc_1-2", "product?id=67f0", "order_detail?id=x",
                             "store?id=9"})
        EXPECT_TRUE(notification::isDeepLinkValid(QLatin1String(good))) << good;
    // A destination must match whole, so "homepage" does not pass as "home". "product" needs a
    // non-empty id, "wallet" accepts none, and an id with a space or slash is refused.
    for (const char *bad : {"product?id=", "homepage", "https://evil.example", "store?id=a b", "store?id=a/../b", "wallet?id=1"})
        EXPECT_FALSE(notification::isDeepLinkValid(QLatin1String(bad))) << bad;
}

TEST(PlatformNotificationLook, AHistorySubtitleShowsRecipientsAndTheBestDate)
{
    PlatformNotification n;
    // With zero recipients and no dates, the subtitle ends after the estimate.
    n.estimatedAudience = 250;
    EXPECT_EQ(notification::historySubtitle(n), u"Customers · ≈250");
    n.totalRecipients = 240;
    n.createdAt = QDateTime(QDate(2025, 3, 1), QTime(8, 0));
    // Once both dates are set, the sent date is shown in place of the created one.
    n.sentAt = QDateTime(QDate(2025, 3, 5), QTime(14, 30));
    EXPECT_EQ(notification::historySubtitle(n), u"Customers · ≈250 · sent 240 · 05 Mar 2025, 14:30");
    // Without a sent date the subtitle falls back to the created date, 1 March.
    n.sentAt.reset();
    n.targetType = PlatformNotificationTarget::seller;
    EXPECT_EQ(notification::historySubtitle(n), u"Sellers · ≈250 · sent 240 · 01 Mar 2025, 08:00");
    // The long form writes the day without a leading zero, where the subtitle pads it to "05".
    EXPECT_EQ(notification::longDateTime(QDateTime(QDate(2025, 3, 5), QTime(14, 30))), u"Wednesday, 5 March 2025 · 14:30");
}

} // namespace
} // namespace zv
