/*
 * Pins down how loosely typed JSON from the notification service becomes typed entries, unread
 * counts and pages. Small JSON texts go through the same reader functions the model offers, and
 * the expected values show which inputs are converted, which fall back to a default and which
 * source wins when two are present. No network or shared state is involved, so the tests do not
 * depend on their order.
 */
#include "core/network/api_response.h"
#include "feature/notification/data/models/notification_model.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace zv {
namespace {

// Text that is neither an array nor an object, malformed text included, ends up as an empty
// object, because QJsonDocument::object() returns one in that case. Tests that need a bare string
// therefore build the QJsonValue directly.
QJsonValue parse(const char *text)
{
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(text));
    return doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
}

NotificationItem item(const char *text)
{
    return notificationItemFromJson(parse(text).toObject());
}

TEST(NotificationModelTest, EntryIdsComeFromUnderscoreIdThenId)
{
    // A null _id counts as absent and lets id take over, and a number becomes its text. An $oid
    // wrapper is opened when it holds a string; otherwise the whole wrapper is kept as compact
    // JSON text.
    const struct {
        const char *json;
        const char *id;
    } cases[] = {
        {R"({"_id": "n1", "id": "other"})", "n1"},
        {R"({"_id": null, "id": "n2"})", "n2"},
        {R"({"id": 5})", "5"},
        {R"({})", ""},
        {R"({"_id": {"$oid": "a1"}})", "a1"},
        {R"({"_id": {"$oid": 7}})", R"({"$oid":7})"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(item(c.json).id, QString::fromUtf8(c.id)) << c.json;
}

TEST(NotificationModelTest, EntryFieldsTakeTheirDefaults)
{
    const NotificationItem bare = item("{}");
    EXPECT_EQ(bare.type, QStringLiteral("general"));
    EXPECT_TRUE(bare.title.isEmpty());
    EXPECT_TRUE(bare.message.isEmpty());
    EXPECT_FALSE(bare.data);
    EXPECT_FALSE(bare.isRead);
    EXPECT_FALSE(bare.createdAt);

    // Mixes the accepted forms on purpose: a numeric title is turned into text, read_at is an ISO
    // string and created_at a count of milliseconds since the epoch.
    const NotificationItem full = item(R"({"_id": "n", "type": "low_stock", "title": 5, "message": "Only 2 left",
        "read": true, "read_at": "2026-01-02T03:04:05Z", "created_at": 1700000000000,
        "data": {"screen": "stock_in", "product_id": "p1"}})");
    EXPECT_EQ(full.title, QStringLiteral("5"));
    EXPECT_TRUE(full.isRead);
    ASSERT_TRUE(full.readAt);
    EXPECT_EQ(full.readAt->toUTC(), QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC));
    ASSERT_TRUE(full.createdAt);
    EXPECT_EQ(full.createdAt->toMSecsSinceEpoch(), 1700000000000);
    EXPECT_EQ(full.screen(), QStringLiteral("stock_in"));
    EXPECT_EQ(full.category(), NotificationCategory::product);
}

TEST(NotificationModelTest, OnlyTheBooleanTrueReadsAsRead)
{
    // There is no truthiness here: the text "true" and the number 1 both leave the entry unread.
    EXPECT_FALSE(item(R"({"read": "true"})").isRead);
    EXPECT_FALSE(item(R"({"read": 1})").isRead);
    EXPECT_TRUE(item(R"({"read": true})").isRead);
}

TEST(NotificationModelTest, ScreenNeedsAnObjectPayloadWithANonNullScreen)
{
    // The payload must itself be an object; an array that contains a suitable object is not
    // searched. A screen that is not null is converted to text, so 3 gives "3".
    EXPECT_FALSE(item(R"({"data": [{"screen": "orders"}]})").screen());
    EXPECT_FALSE(item(R"({"data": "orders"})").screen());
    EXPECT_FALSE(item(R"({"data": {"screen": null}})").screen());
    EXPECT_EQ(item(R"({"data": {"screen": 3}})").screen(), QStringLiteral("3"));
}

TEST(NotificationModelTest, CategoriesFollowTheTypeRulesInOrder)
{
    // A type can fit several rules, and the first match decides. So new_product is promo while
    // product_approved is product, and product_review is review although it starts with product.
    // Matching is case sensitive, which is why "Order" falls through to system.
    const struct {
        const char *type;
        NotificationCategory category;
    } cases[] = {
        {"order_completed_seller", NotificationCategory::order},
        {"new_order_seller", NotificationCategory::order},
        {"pos_sale_completed", NotificationCategory::order},
        {"new_product", NotificationCategory::promo},
        {"coupon_expiring", NotificationCategory::promo},
        {"payment_received", NotificationCategory::payment},
        {"wallet_topup", NotificationCategory::wallet},
        {"account_verified", NotificationCategory::account},
        {"product_review", NotificationCategory::review},
        {"new_review", NotificationCategory::review},
        {"product_approved", NotificationCategory::product},
        {"ecommerce_product_x", NotificationCategory::product},
        {"restock_alert", NotificationCategory::product},
        {"Order", NotificationCategory::system},
        {"", NotificationCategory::system},
        {"general", NotificationCategory::system},
    };
    for (const auto &c : cases)
        EXPECT_EQ(notificationCategoryOf(QString::fromUtf8(c.type)), c.category) << c.type;
}

TEST(NotificationModelTest, UnreadCountsReadTheInnerObjectAndFallBackToZeros)
{
    // The braces hold total, order, promo and system in that order. Text "7" is accepted as a
    // number, 2.6 is cut to 2 rather than rounded to 3, and the absent counters are zero.
    EXPECT_EQ(unreadCountFromData(parse(R"({"data": {"total": "7", "order": 2.6}})")), (UnreadCount{7, 2, 0, 0}));
    EXPECT_EQ(unreadCountFromData(parse(R"({"total": 4, "order": 1, "promo": 2, "system": 1})")),
              (UnreadCount{4, 1, 2, 1}));
    EXPECT_EQ(unreadCountFromData(parse("[1, 2]")), UnreadCount{});
    // A bare value is not taken as the total, even when its text is a number.
    EXPECT_EQ(unreadCountFromData(QJsonValue(QStringLiteral("5"))), UnreadCount{});
}

TEST(NotificationModelTest, PagesTakeTheEnvelopePagingThenTheObjectForm)
{
    ApiMeta meta;
    meta.total = 45;
    meta.page = 1;
    // The last argument is the page that was asked for, and the envelope's page 1 overrides the 2
    // given here. The stray 3 in the list is skipped without failing the page. Three pages is what
    // 20 entries a page gives: 45 / 20 = 2.25, rounded up.
    const NotificationPageResult fromEnvelope = notificationPageFromAnswer(parse(R"([{"_id": "a"}, 3, {"_id": "b"}])"), meta, 2);
    EXPECT_EQ(fromEnvelope.items.size(), 2);
    EXPECT_EQ(fromEnvelope.page, 1);
    EXPECT_EQ(fromEnvelope.total, 45);
    EXPECT_EQ(fromEnvelope.totalPages, 3);
    EXPECT_EQ(fromEnvelope.unreadCount, 0);

    // With no paging data at all, the requested page is echoed and the page count stays 0.
    const NotificationPageResult bare = notificationPageFromAnswer(parse("[]"), std::nullopt, 4);
    EXPECT_EQ(bare.page, 4);
    EXPECT_EQ(bare.totalPages, 0);

    // Fractions are cut, so 41.9 becomes 41 and 5.5 becomes 5. 41 is one more than two full pages
    // of 20, which makes the third page necessary.
    const NotificationPageResult object = notificationPageFromAnswer(
        parse(R"({"data": [{"_id": "a"}], "meta": {"total": 41.9, "page": "2"}, "unread_count": 5.5})"), std::nullopt, 1);
    EXPECT_EQ(object.items.size(), 1);
    EXPECT_EQ(object.total, 41);
    EXPECT_EQ(object.totalPages, 3);
    // The one list reader takes a page number sent as text.
    EXPECT_EQ(object.page, 2);
    EXPECT_EQ(object.unreadCount, 5);

    // An object where the list should be gives no entries instead of an error. Unlike the total in
    // the unread counts, unread_count sent as text is not converted and reads as 0.
    const NotificationPageResult odd = notificationPageFromAnswer(parse(R"({"data": {"_id": "a"}, "unread_count": "3"})"),
                                                                  std::nullopt, 1);
    EXPECT_TRUE(odd.items.isEmpty());
    EXPECT_EQ(odd.unreadCount, 0);
    EXPECT_TRUE(notificationPageFromAnswer(QJsonValue(QStringLiteral("x")), std::nullopt, 1).items.isEmpty());
}

TEST(NotificationModelTest, CopyWithChangesOnlyTheReadFields)
{
    // The entry has a read_at but no read flag, so it starts unread with a time already set.
    // Copying without a time must keep that one, and copying with a time must replace it.
    const NotificationItem original = item(R"({"_id": "n", "title": "T", "read_at": "2026-01-01T00:00:00Z"})");
    const NotificationItem kept = original.copyWith(true);
    EXPECT_TRUE(kept.isRead);
    EXPECT_EQ(kept.readAt, original.readAt);
    const QDateTime at = QDateTime::currentDateTime();
    EXPECT_EQ(original.copyWith(true, at).readAt, at);
    EXPECT_EQ(original.copyWith(true, at).title, original.title);
}

} // namespace
} // namespace zv
