/*
 * Pins how the promotion models turn JSON into values: what falls back to a default, what is read
 * as absent and what throws JsonReadError. The coupon and flash sale tests are tables that pair a
 * JSON text with a predicate over the entity, so they cover fromJson and toEntity together. Flash
 * sale reads are given a clock, which makes their date fallback an exact value to compare with.
 * The remaining tests cover the analytics models, writing back to JSON, text forms, equality and
 * hashes.
 */
#include "core/utils/json_read.h"
#include "feature/promotion/data/models/coupon_analytics_model.h"
#include "feature/promotion/data/models/promotion_models.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <functional>

namespace zv {
namespace {

// A text that does not parse is reported with its content but does not stop the test: the document
// is then null and its object() is empty, so the case goes on as if it were {}.
QJsonObject promoJson(const char *text)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(text), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text;
    return doc.object();
}

// Checks the time spec too, because midnight UTC and midnight local time have the same date and
// time fields and would otherwise pass for each other. An unset value gives false.
bool isLocalAt(const std::optional<QDateTime> &value, QDate date, QTime time)
{
    return value && value->timeSpec() == Qt::LocalTime && value->date() == date && value->time() == time;
}

// Coupon status is matched by exact case: "Active" is not "active" and reads as inactive, while a
// missing or null status reads as active. An unreadable date, such as February 30, gives no date
// instead of an error, unlike a value of the wrong JSON type.
TEST(PromotionModels, CouponReadingRules)
{
    // Both zoned start_at cases must give this instant: 07:00 at +07:00 is 00:00 UTC. Text without
    // a zone is taken as local time and goes through isLocalAt.
    const QDateTime mayFirstUtc(QDate(2024, 5, 1), QTime(0, 0), Qt::UTC);
    struct Case {
        const char *json;
        std::function<bool(const Coupon &)> holds; // empty: the read fails
    };
    // Counts given as fractions are cut, so 12.9 becomes 12, but a number written as text throws.
    // _id is preferred over id, and a null _id lets id through. A number for a date or an object
    // for store_id throws as well.
    const Case cases[] = {
        {R"({})",
         [](const Coupon &c) {
             // The optional fields must stay unset here, not become zero, since an absent usage
             // limit and a limit of 0 are different coupons.
             return c.id.isEmpty() && c.discountType == u"fixed" && c.amount == 0 && c.status == CouponStatus::active
                 && !c.storeId && !c.usageLimit && !c.startAt;
         }},
        {R"({"status": "Active"})", [](const Coupon &c) { return c.status == CouponStatus::inactive; }},
        {R"({"status": null, "discount_type": null})",
         [](const Coupon &c) { return c.status == CouponStatus::active && c.discountType == u"fixed"; }},
        {R"({"_id": "a", "id": "b"})", [](const Coupon &c) { return c.id == u"a"; }},
        {R"({"_id": null, "id": "b"})", [](const Coupon &c) { return c.id == u"b"; }},
        {R"({"amount": "5"})", {}},
        {R"({"usage_limit": 12.9, "per_user_limit": 2, "used_count": 0})",
         [](const Coupon &c) { return c.usageLimit == 12 && c.perUserLimit == 2 && c.usedCount == 0; }},
        {R"({"usage_limit": "12"})", {}},
        {R"({"start_at": "2024-05-01T00:00:00Z"})",
         [mayFirstUtc](const Coupon &c) { return c.startAt && c.startAt->timeSpec() == Qt::UTC && *c.startAt == mayFirstUtc; }},
        {R"({"start_at": "2024-05-01T07:00:00+07:00"})",
         [mayFirstUtc](const Coupon &c) { return c.startAt && c.startAt->timeSpec() == Qt::UTC && *c.startAt == mayFirstUtc; }},
        {R"({"start_at": "2024-05-01T00:00:00"})",
         [](const Coupon &c) { return isLocalAt(c.startAt, QDate(2024, 5, 1), QTime(0, 0)); }},
        {R"({"end_at": "2024-05-01"})", [](const Coupon &c) { return isLocalAt(c.endAt, QDate(2024, 5, 1), QTime(0, 0)); }},
        {R"({"start_at": "soon", "end_at": "2024-02-30"})", [](const Coupon &c) { return !c.startAt && !c.endAt; }},
        {R"({"start_at": 1714521600000})", {}},
        {R"({"store_id": {}})", {}},
        {R"({"store_id": "s1", "min_order_total": 20})",
         [](const Coupon &c) { return c.storeId == u"s1" && c.minOrderTotal == 20.0; }},
    };
    for (const Case &c : cases) {
        const QJsonObject json = promoJson(c.json);
        // The rows with {} hold a std::function without a target, which tests as false; calling it
        // would throw std::bad_function_call.
        if (!c.holds) {
            EXPECT_THROW(CouponModel::fromJson(json), json::JsonReadError) << c.json;
            continue;
        }
        EXPECT_TRUE(c.holds(CouponModel::fromJson(json).toEntity())) << c.json;
    }
}

// Flash sales read more leniently than coupons: status ignores case, an unknown status becomes
// scheduled, and a date without a zone is UTC, not local. A date that is missing, null or
// unreadable takes the clock's time, so startAt and endAt are set even for {}.
TEST(PromotionModels, FlashSaleReadingRules)
{
    const QDateTime clock(QDate(2026, 12, 16), QTime(10, 30), Qt::UTC);
    const PromotionClock now = [clock] { return clock; };
    struct Case {
        const char *json;
        std::function<bool(const FlashSale &)> holds; // empty: the read fails
    };
    // A complete product object wins over product_id. A bare {"_id": "p1"} is too little under
    // product, so product_id "p2" is used, yet under product_id it still gives the id with an
    // empty name. A numeric product_id reads as empty and does not throw. A blank store_id counts
    // as absent, but " s1 " keeps its spaces.
    const Case cases[] = {
        {R"({})",
         [clock](const FlashSale &s) {
             return s.startAt == clock && s.endAt == clock && s.status == FlashSaleStatus::scheduled
                 && s.quantityLimit == 0 && s.productId.isEmpty() && !s.storeId;
         }},
        {R"({"start_at": "later", "end_at": null})", [clock](const FlashSale &s) { return s.startAt == clock && s.endAt == clock; }},
        {R"({"start_at": "2026-12-20T09:00:00"})",
         [](const FlashSale &s) { return s.startAt == QDateTime(QDate(2026, 12, 20), QTime(9, 0), Qt::UTC); }},
        {R"({"status": "ACTIVE"})", [](const FlashSale &s) { return s.status == FlashSaleStatus::active; }},
        {R"({"status": "Cancelled"})", [](const FlashSale &s) { return s.status == FlashSaleStatus::cancelled; }},
        {R"({"status": "paused"})", [](const FlashSale &s) { return s.status == FlashSaleStatus::scheduled; }},
        {R"({"quantity_limit": 12.9, "quantity_sold": 3})",
         [](const FlashSale &s) { return s.quantityLimit == 12 && s.quantitySold == 3; }},
        {R"({"sale_price": "1.5"})", {}},
        {R"({"product": {"_id": "p9", "name": "Iced Coffee", "slug": "iced-coffee", "sku": "IC", "status": "active",
                         "selling_price": 1.5, "store_id": "s1"}, "product_id": "other"})",
         [](const FlashSale &s) { return s.productId == u"p9" && s.productName == u"Iced Coffee"; }},
        {R"({"product_id": {"_id": "p9", "name": "Iced Coffee", "slug": "iced-coffee", "sku": "IC", "status": "active",
                            "selling_price": 1.5, "store_id": "s1"}})",
         [](const FlashSale &s) { return s.productId == u"p9" && s.productName == u"Iced Coffee"; }},
        {R"({"product_id": {"_id": "p1", "name": "X"}})",
         [](const FlashSale &s) { return s.productId == u"p1" && s.productName.isEmpty(); }},
        {R"({"product": {"_id": "p1"}, "product_id": "p2"})",
         [](const FlashSale &s) { return s.productId == u"p2" && s.productName.isEmpty(); }},
        {R"({"product_id": 42})", [](const FlashSale &s) { return s.productId.isEmpty(); }},
        {R"({"store_id": "   "})", [](const FlashSale &s) { return !s.storeId; }},
        {R"({"store_id": {"id": "s1"}})", [](const FlashSale &s) { return s.storeId == u"s1"; }},
        {R"({"store_id": " s1 "})", [](const FlashSale &s) { return s.storeId == u" s1 "; }},
        {R"({"boost_priority": 100, "boosted_until": "2026-12-18T00:00:00Z"})",
         [](const FlashSale &s) {
             return s.boostPriority == 100 && s.boostedUntil == QDateTime(QDate(2026, 12, 18), QTime(0, 0), Qt::UTC);
         }},
    };
    for (const Case &c : cases) {
        const QJsonObject json = promoJson(c.json);
        if (!c.holds) {
            // The throw must come from fromJson, as toEntity is not called for these rows.
            EXPECT_THROW(FlashSaleModel::fromJson(json, now), json::JsonReadError) << c.json;
            continue;
        }
        EXPECT_TRUE(c.holds(FlashSaleModel::fromJson(json, now).toEntity())) << c.json;
    }
}

// Here a store_id of two spaces is kept as it is, where FlashSaleModel reads a blank one as
// absent. The remaining quantity 7.5 is cut to 7, and the missing start_at takes the clock's time.
TEST(PromotionModels, FlashSaleAnalyticsKeepsBlankStoresAndFallsBackToTheClock)
{
    const QDateTime clock(QDate(2026, 12, 16), QTime(10, 30), Qt::UTC);
    const FlashSaleAnalytics a =
        FlashSaleAnalyticsModel::fromJson(promoJson(R"({"flash_sale_id": "f1", "store_id": "  ", "status": "ENDED",
            "remaining_qty": 7.5, "revenue_estimate": 42, "product_id": {"_id": "p1"}})"),
                                          [clock] { return clock; })
            .toEntity();
    EXPECT_EQ(a.flashSaleId, u"f1");
    EXPECT_EQ(a.storeId, u"  ");
    EXPECT_EQ(a.status, FlashSaleStatus::ended);
    EXPECT_EQ(a.remainingQty, 7);
    EXPECT_EQ(a.revenueEstimate, 42.0);
    EXPECT_EQ(a.productId, u"p1");
    EXPECT_EQ(a.startAt, clock);
    // The clock can be left out. A numeric flash_sale_id is refused, while the coupon analytics
    // below turn a numeric coupon_id into text.
    EXPECT_THROW(FlashSaleAnalyticsModel::fromJson(promoJson(R"({"flash_sale_id": 5})")), json::JsonReadError);
}

TEST(PromotionModels, CouponAnalyticsReadingRules)
{
    // Returns the model and not the entity, so the first comparison uses the model's own equality.
    const auto read = [](const char *text) { return CouponAnalyticsModel::fromJson(promoJson(text)); };
    // Figures wrapped in data and figures at the top level must read alike.
    EXPECT_EQ(read(R"({"data": {"total_orders": 3}})"), read(R"({"total_orders": 3})"));
    EXPECT_EQ(read(R"({"data": {"total_orders": 3}})").totalOrders, 3);
    EXPECT_EQ(read(R"({"total_orders": 4.9})").totalOrders, 4);
    EXPECT_THROW(read(R"({"total_orders": "4"})"), json::JsonReadError);
    EXPECT_THROW(read(R"({"total_revenue": true})"), json::JsonReadError);
    EXPECT_EQ(read(R"({"total_discount_amount": 12})").totalDiscountGiven, 12.0);
    // total_discount_amount counts only when total_discount_given is missing: with 5 and 12
    // present, 5 is taken.
    EXPECT_EQ(read(R"({"total_discount_given": 5, "total_discount_amount": 12})").totalDiscountGiven, 5.0);
    EXPECT_EQ(read(R"({"totalRevenue": 80.5, "coupon_id": 17})").totalRevenue, 80.5);
    EXPECT_EQ(read(R"({"coupon_id": 17})").couponId, u"17");
    // A null under the snake_case key does not end the search; the camelCase key is tried next.
    EXPECT_EQ(read(R"({"coupon_id": null, "couponId": "c1"})").couponId, u"c1");

    // The 7 is no object and is skipped, which leaves one point. An object that lacks a field, or
    // has an unreadable date, is not skipped: it makes the whole read throw, as the cases below
    // show.
    const CouponAnalyticsModel points = read(R"({"usage_over_time": [7, {"date": "2024-05-01", "count": 2}]})");
    ASSERT_EQ(points.usageOverTime.size(), 1);
    EXPECT_TRUE(isLocalAt(points.usageOverTime[0].date, QDate(2024, 5, 1), QTime(0, 0)));
    EXPECT_EQ(points.usageOverTime[0].count, 2);
    // A single object in place of the list gives no points; it is not taken as a list of one.
    EXPECT_TRUE(read(R"({"usage_over_time": {"date": "2024-05-01", "count": 2}})").usageOverTime.isEmpty());
    EXPECT_THROW(read(R"({"usage_over_time": [{"count": 2}]})"), json::JsonReadError);
    EXPECT_THROW(read(R"({"usage_over_time": [{"date": "x", "count": 2}]})"), json::JsonReadError);
    EXPECT_THROW(read(R"({"customer_segments": [{"segment_name": "New", "count": 1}]})"), json::JsonReadError);

    const CouponAnalytics entity =
        read(R"({"customer_segments": [{"segment_name": "Returning", "count": 4.2, "percentage": 40}],
                 "usage_over_time": [{"date": "2024-05-02T00:00:00Z", "count": 1}]})")
            .toEntity();
    ASSERT_EQ(entity.customerSegments.size(), 1);
    EXPECT_EQ(entity.customerSegments[0], (CouponCustomerSegment{QStringLiteral("Returning"), 4, 40.0}));
    EXPECT_EQ(entity.usageOverTime[0].date.timeSpec(), Qt::UTC);
}

TEST(PromotionModels, AnalyticsElementsWriteBackAndShowTheirFields)
{
    const CouponUsageDataModel point =
        CouponUsageDataModel::fromJson(promoJson(R"({"date": "2024-05-01T08:15:00Z", "count": 2})"));
    // The written date carries milliseconds even when they are zero, so 08:15:00Z comes back as
    // 08:15:00.000Z. The text form below differs from it by a space in place of the T.
    EXPECT_EQ(point.toJson(), promoJson(R"({"date": "2024-05-01T08:15:00.000Z", "count": 2})"));
    EXPECT_EQ(CouponUsageDataModel::fromJson(point.toJson()), point);
    EXPECT_EQ(point.toString(), u"CouponUsageDataModel(date: 2024-05-01 08:15:00.000Z, count: 2)");

    const CouponCustomerSegmentModel segment{QStringLiteral("New"), 3, 30};
    EXPECT_EQ(CouponCustomerSegmentModel::fromJson(segment.toJson()), segment);
    EXPECT_EQ(segment.toString(), u"CouponCustomerSegmentModel(segmentName: New, count: 3, percentage: 30.0)");

    CouponAnalyticsModel model;
    model.couponId = QStringLiteral("c1");
    model.usageOverTime = {point};
    EXPECT_EQ(model.toString(),
              u"CouponAnalyticsModel(couponId: c1, totalOrders: 0, totalRevenue: 0.0, totalDiscountGiven: 0.0, "
              "averageDiscount: 0.0, usageOverTime: [CouponUsageDataModel(date: 2024-05-01 08:15:00.000Z, count: 2)], "
              "customerSegments: [])");
    CouponAnalyticsModel other = model;
    EXPECT_EQ(qHash(other), qHash(model));
    // Changes one number deep inside the copy, so the inequality shows that the comparison reaches
    // the list elements. QList detaches on this write, which leaves model as it was.
    other.usageOverTime[0].count = 3;
    EXPECT_NE(other, model);
}

TEST(PromotionModels, RecordsCompareAndHashByEveryField)
{
    Coupon a;
    a.id = QStringLiteral("c1");
    a.usageLimit = 0;
    Coupon b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    b.usageLimit.reset(); // absent and zero are not the same coupon
    EXPECT_NE(a, b);
    // Equal hashes would be allowed for unequal coupons in general; this pins that unset and 0 do
    // hash apart.
    EXPECT_NE(qHash(a), qHash(b));
    b = a;
    b.status = CouponStatus::inactive;
    EXPECT_NE(a, b);
    // The text form is prefixed with the type's name, unlike the bare "inactive" used in JSON.
    EXPECT_EQ(toString(CouponStatus::inactive), u"CouponStatus.inactive");
    EXPECT_EQ(toString(FlashSaleStatus::cancelled), u"FlashSaleStatus.cancelled");
}

} // namespace
} // namespace zv
