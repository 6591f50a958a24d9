// Coupons and flash sales of the demo store: paged lists, writes, bulk codes and analytics.
// Most flash sales embed the catalogue product they sell as "products" answers it; a few embed
// only its id and name, a few only its id as text. Their dates are set around the moment the
// stand-in starts, so that the demo always shows running, coming and finished sales.
#include "stand_in_catalogue.h"
#include "stand_in_routes.h"

#include "support/fake_service.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

namespace zv::standin {

namespace {

using zv::testing::FakeRequest;
using zv::testing::FakeResponse;

// Seeded records, new flash sales and bulk-generated coupons carry this store. Creating a single
// coupon falls back to it when the body names no store_id as text.
const QString kPromoStoreId = QStringLiteral("65a000000000000000000001");

// One row of demo data, which couponFromSeed turns into the JSON record the routes work on. Days
// are offsets from the start-up time, and a limit of 0 is left out of the record instead of being
// sent as 0.
struct CouponSeed {
    const char *name;
    const char *code;
    const char *type; // "percent" or "fixed"
    double amount;
    int startDays; // from today; 0 with endDays 0: no dates
    int endDays;
    int usageLimit; // 0: none
    // This may reach or pass usageLimit, as in the row with 12 uses of 10; nothing clamps it on
    // the way to the record.
    int used;
    int perUser; // 0: none
    double minOrder; // 0: none
    bool active;
};

// The row order matters: row 1 gets id number 1, and since lists run newest first, the last row
// opens page 1. These rows skip couponCodeTaken, so codes must be unique here and already in upper
// case, the form the later checks compare with.
const CouponSeed kCouponSeeds[] = {
    {"ចូលឆ្នាំខ្មែរ · Khmer New Year", "KNY2027", "percent", 15, -5, 25, 500, 137, 1, 10, true},
    {"ភ្ជុំបិណ្ឌ · Pchum Ben", "PCHUM10", "percent", 10, -40, -20, 300, 300, 1, 0, false},
    {"អតិថិជនថ្មី · Welcome", "WELCOME5", "fixed", 5, 0, 0, 0, 86, 1, 20, true},
    {"កាហ្វេព្រឹក · Morning Coffee", "MORNING", "percent", 20, -10, 50, 1000, 412, 5, 0, true},
    {"ចុងសប្តាហ៍ · Weekend Deal", "WEEKEND", "fixed", 2, -3, 4, 200, 58, 2, 15, true},
    {"បុណ្យអុំទូក · Water Festival", "WATER25", "percent", 25, 20, 23, 400, 0, 1, 25, true},
    {"សិស្សនិស្សិត · Students", "STUDENT", "percent", 12, -60, 120, 0, 233, 0, 5, true},
    {"ដឹកជញ្ជូនឥតគិតថ្លៃ · Free Delivery", "FREESHIP", "fixed", 1.5, -1, 6, 150, 41, 1, 12, true},
    {"ទិញច្រើន · Bulk Buyer", "BULK50", "fixed", 8, -15, 45, 50, 9, 1, 80, true},
    {"ថ្ងៃកំណើតហាង · Store Birthday", "BDAY3", "percent", 30, -90, -80, 100, 100, 1, 0, false},
    {"ភេសជ្ជៈត្រជាក់ · Cold Drinks", "COOL10", "percent", 10, -2, 12, 250, 77, 3, 0, true},
    {"នំបុ័ង · Num Pang Lunch", "NUMPANG", "fixed", 0.5, -7, 7, 300, 144, 0, 2, true},
    {"សមាជិក · Members Only", "MEMBER8", "percent", 8, 0, 0, 0, 305, 0, 0, true},
    {"ចេញថ្មី · New Arrivals", "NEWIN", "percent", 5, -4, 26, 0, 12, 1, 0, false},
    {"ព្រឹកព្រលឹម · Early Bird", "EARLY", "fixed", 1, -20, 10, 600, 389, 10, 3, true},
    {"គ្រួសារ · Family Pack", "FAMILY", "fixed", 4, -8, 22, 120, 33, 2, 30, true},
    {"បុណ្យណូអែល · Christmas", "XMAS27", "percent", 18, 3, 12, 350, 0, 1, 10, true},
    {"ឆ្នាំសកល · New Year's Eve", "NYE2027", "percent", 22, 14, 17, 300, 0, 1, 15, true},
    {"ថ្ងៃនារី · Women's Day", "WOMEN", "percent", 14, -280, -279, 200, 176, 1, 0, false},
    {"ផ្សារយប់ · Night Market", "NIGHT", "fixed", 3, -6, 30, 180, 64, 2, 12, true},
    {"អ្នកស្ម័គ្រចិត្ត · Volunteers", "THANKS", "fixed", 2.5, -30, 60, 80, 21, 1, 0, true},
    {"ភ្ញៀវត្រឡប់មកវិញ · Come Back", "COMEBACK", "percent", 10, -12, 18, 0, 52, 1, 8, true},
    {"ការលក់ពិសេស · Flash Friday", "FRIDAY", "percent", 35, -1, 1, 100, 94, 1, 20, true},
    {"ទឹកដូង · Coconut Days", "COCO", "fixed", 0.25, -9, 21, 500, 120, 4, 0, false},
    {"បាយសាច់ជ្រូក · Breakfast Set", "BAISACH", "fixed", 0.75, -11, 19, 400, 201, 0, 2, true},
    {"ស្ទើរអស់ · Almost Gone", "LAST10", "percent", 10, -3, 9, 10, 9, 1, 0, true},
    {"អស់ហើយ · All Claimed", "FULL10", "fixed", 1, -6, 3, 10, 10, 1, 0, true},
    {"លើសកំណត់ · Over Claimed", "OVER12", "percent", 12.5, -9, 1, 10, 12, 1, 5, true},
    {"ផ្កាយមាស · Gold Stars", "GOLD", "percent", 7, 0, 0, 0, 48, 0, 0, true},
    {"ទិញពីរ · Buy Two", "BUYTWO", "fixed", 1.25, 5, 35, 300, 0, 2, 6, false},
    {"ស្រាបៀរ · Cold Beer Night", "BEER", "fixed", 0.5, -14, -2, 150, 97, 3, 4, false},
    {"ខែប្រាំ · May Days", "MAY24", "percent", 9, -300, -270, 400, 222, 2, 0, false},
    {"ពិសេសព្រឹក · Dawn Market", "DAWN", "percent", 6, 1, 31, 0, 0, 1, 0, true},
    {"កូនក្មេង · Kids Corner", "KIDS", "fixed", 2, -20, 40, 90, 44, 1, 10, true},
    {"គ្រូបង្រៀន · Teachers", "TEACH", "percent", 15, -45, 75, 0, 61, 1, 0, true},
    {"ភេសជ្ជៈក្តៅ · Hot Drinks", "HOTCUP", "fixed", 0.3, -5, 25, 800, 312, 6, 1.5, true},
    {"ពេលល្ងាច · Happy Hour", "HAPPY", "percent", 20, -2, 28, 500, 451, 5, 0, true},
    {"ផ្លែឈើ · Fresh Fruit", "FRUIT", "fixed", 1.75, 7, 21, 200, 0, 1, 9, true},
    {"ម្ហូបខ្មែរ · Khmer Kitchen", "AMOK", "percent", 11, -60, -30, 300, 187, 2, 0, false},
    {"អ្នកជិតខាង · Neighbours", "NEAR", "fixed", 3.5, -1, 60, 0, 5, 1, 25, true},
    {"រដូវវស្សា · Rainy Season", "RAIN", "percent", 13, -100, -10, 600, 598, 3, 0, false},
    {"ថ្ងៃសុក្រ · Friday Lunch", "LUNCHFRI", "fixed", 1, 2, 9, 100, 0, 1, 4, false},
    {"ដំណើរកម្សាន្ត · Travel Snacks", "TRAVEL", "percent", 8, -18, 12, 250, 131, 2, 7, true},
    {"អាហារពេលល្ងាច · Dinner Set", "DINNER", "fixed", 2.25, -4, 16, 220, 76, 0, 11, true},
    {"អរគុណ · Thank You", "THANKYOU", "percent", 5, 0, 0, 0, 19, 1, 0, false},
};

// One row of flash-sale data, with times as hour offsets from start-up. The status is copied as
// written and not worked out from the hours, so a row must keep the two in agreement.
struct FlashSaleSeed {
    // Taken modulo the catalogue's size, so an index past the end wraps round to another product.
    int product; // index into the shared catalogue
    double discount; // percent
    int startHours; // from now
    int endHours;
    const char *status;
    int limit;
    int sold;
    int boostDays; // 0: not boosted; below 0: boosted until that many days ago
    // Ignored when boostDays is 0, as the record then gets no boost keys at all.
    int priority;
};

// The position of a row decides how its product is embedded: rows 4, 12 and 20 carry id and name,
// rows 7, 15 and 23 just the id. Inserting a row shifts those shapes. The rows are not passed
// through flashSaleOverlap, so a product should not be given two scheduled or active rows over the
// same hours.
const FlashSaleSeed kFlashSaleSeeds[] = {
    {0, 30, -6, 42, "active", 100, 63, 2, 100},
    {8, 20, -2, 10, "active", 50, 12, 0, 0},
    {10, 25, 20, 44, "scheduled", 40, 0, 0, 0},
    {2, 15, 72, 120, "scheduled", 80, 0, 3, 50},
    {11, 40, -96, -48, "ended", 30, 30, 0, 0},
    {6, 10, -30, 6, "cancelled", 60, 14, 0, 0},
    {7, 18, -1, 23, "active", 45, 5, 1, 80},
    {12, 22, -200, -150, "ended", 20, 17, 0, 0},
    {1, 12, -4, 20, "active", 200, 151, 1, 60},
    {3, 35, -12, 2, "active", 25, 24, 0, 0},
    {4, 8, 6, 30, "scheduled", 120, 0, 0, 0},
    {5, 50, 48, 50, "scheduled", 10, 0, 1, 200},
    {9, 17, -72, -24, "ended", 60, 41, 0, 0},
    {13, 28, -30, -6, "cancelled", 35, 3, 0, 0},
    {14, 14, -3, 45, "active", 90, 30, -7, 40},
    {15, 45, 100, 124, "scheduled", 15, 0, 0, 0},
    {16, 19, -500, -480, "ended", 70, 70, 0, 0},
    {17, 23, -8, 16, "active", 40, 16, 0, 0},
    {18, 30, 12, 36, "scheduled", 64, 0, -7, 30},
    {19, 11, -120, -96, "cancelled", 80, 0, 0, 0},
    {20, 26, -1, 1, "active", 12, 4, 0, 0},
    {2, 9, -300, -280, "ended", 100, 88, 0, 0},
    {6, 33, 30, 34, "scheduled", 30, 0, 0, 0},
    {7, 21, -50, -20, "ended", 45, 19, 0, 0},
    {21, 16, -10, 14, "active", 75, 60, 2, 90},
};

// The state that the promotion routes share. Both lists are kept in order of creation, oldest
// first, and records are plain JSON objects that the handlers change in place.
struct PromotionStore {
    QList<QJsonObject> coupons;
    QList<QJsonObject> flashSales;
    // The counters only go up, so deleting a record never frees its id for a later one.
    int nextCoupon = 1;
    int nextFlashSale = 1;
};

// Converts to UTC first, because the Z in the text is a quoted literal and would otherwise be put
// on a local time. The milliseconds are written out even when zero, and promoParsedTime reads the
// same form back.
QString promoUtcText(const QDateTime &when)
{
    return when.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"));
}

QString promoCouponId(int n)
{
    // The number is padded to five decimal digits, so 46 ends the id as 00046. Five is a minimum
    // width: from 100000 on the id grows by a digit and stays unique.
    return QStringLiteral("66c0000000000000000%1").arg(n, 5, 10, QLatin1Char('0'));
}

QString promoFlashSaleId(int n)
{
    // The prefix differs from that of the coupons, so a coupon and a flash sale with the same
    // number still have different ids.
    return QStringLiteral("66f0000000000000000%1").arg(n, 5, 10, QLatin1Char('0'));
}

// The last path segment but `back` ("coupons/<id>/pause": back 1 gives the id).
QString promoPathId(const FakeRequest &r, int back = 0)
{
    // Splitting comes before decoding, so an escaped slash inside an id does not cut it in two. A
    // path with too few segments gives an empty text, which matches no record and ends as a 404 in
    // the callers.
    const QStringList parts = r.path.split(u'/');
    return QUrl::fromPercentEncoding(parts.value(parts.size() - 1 - back).toUtf8());
}

// Cuts one page out of the list in the order it is given; sorting is left to the caller. A page
// past the end answers 200 with empty data and the true totals.
FakeResponse promoPaged(const QList<QJsonObject> &all, const FakeRequest &r)
{
    // A page that is missing, not a number or below 1 becomes page 1, since toInt gives 0 for text
    // it cannot read.
    const int page = std::max(1, r.queryValue(QStringLiteral("page")).toInt());
    const QString limitText = r.queryValue(QStringLiteral("limit"));
    // Only a missing limit means 20. Text that is not a number turns into 0 and is raised to 1,
    // and 500 is cut to 100.
    const int limit = std::clamp(limitText.isEmpty() ? 20 : limitText.toInt(), 1, 100);
    QJsonArray slice;
    // The bounds are widened to qsizetype before multiplying, so that a huge page number does not
    // overflow int. With 45 records and a limit of 20, page 3 covers indexes 40 to 44.
    for (qsizetype i = qsizetype(page - 1) * limit; i < all.size() && i < qsizetype(page) * limit; ++i)
        slice.append(all[i]);
    // The page count below rounds up: 45 records at 20 a page give (45 + 19) / 20 = 3, and an
    // empty list gives 0 pages.
    const qsizetype total = all.size();
    return FakeResponse::body(200, QJsonObject{{QStringLiteral("success"), true},
                                               {QStringLiteral("data"), slice},
                                               {QStringLiteral("meta"), QJsonObject{{QStringLiteral("page"), page},
                                                                                    {QStringLiteral("limit"), limit},
                                                                                    {QStringLiteral("total"), total},
                                                                                    {QStringLiteral("total_pages"), (total + limit - 1) / limit}}}});
}

FakeResponse promoCreated(const QJsonObject &record)
{
    return FakeResponse::body(201, QJsonObject{{QStringLiteral("success"), true}, {QStringLiteral("data"), record}});
}

// The catalogue product as the full record a flash sale embeds, in the products route's shape.
QJsonObject promoProduct(const QJsonObject &pos, int index)
{
    // The one category is sent twice, as the primary id and as a list with a single entry.
    const QString category = pos.value(QStringLiteral("category_id")).toString();
    // The sku is built from the position in the catalogue, so index 0 gives POS-001, while the
    // catalogue's own sku becomes the slug in lower case. Callers must pass the product's real
    // index, or the same product would show different skus.
    const QString sku = QStringLiteral("POS-%1").arg(index + 1, 3, 10, QLatin1Char('0'));
    return QJsonObject{{QStringLiteral("_id"), pos.value(QStringLiteral("_id"))},
                       {QStringLiteral("name"), pos.value(QStringLiteral("name"))},
                       {QStringLiteral("slug"), pos.value(QStringLiteral("sku")).toString().toLower()},
                       {QStringLiteral("sku"), sku},
                       {QStringLiteral("barcode"), pos.value(QStringLiteral("barcode"))},
                       {QStringLiteral("status"), QStringLiteral("active")},
                       {QStringLiteral("selling_price"), pos.value(QStringLiteral("price"))},
                       {QStringLiteral("price"), pos.value(QStringLiteral("price"))},
                       {QStringLiteral("primary_category_id"), category},
                       {QStringLiteral("category_ids"), QJsonArray{category}},
                       {QStringLiteral("store_id"), kPromoStoreId},
                       {QStringLiteral("images"), QJsonArray{}},
                       {QStringLiteral("tags"), QJsonArray{}}};
}

// Searches the catalogue from the front and keeps the index, which promoProduct needs for the sku.
// An unknown id gives an empty object, and flashSaleApplyBody tests for that.
QJsonObject promoProductById(const QString &id)
{
    const QJsonArray &catalogue = seededPosProducts();
    for (qsizetype i = 0; i < catalogue.size(); ++i)
        if (catalogue[i].toObject().value(QStringLiteral("_id")).toString() == id)
            return promoProduct(catalogue[i].toObject(), int(i));
    return {};
}

// A missing value, a JSON null or a number reads as empty text and so gives nullopt, the same as
// text that is no date. Text without a zone or offset is taken as local time.
std::optional<QDateTime> promoParsedTime(const QJsonValue &value)
{
    const QDateTime when = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
    return when.isValid() ? std::optional<QDateTime>(when) : std::nullopt;
}

double promoCents(double value)
{
    // Rounds to whole cents with halves going away from zero: 33 percent off 1.25 is 0.8375 and
    // becomes 0.84.
    return std::round(value * 100.0) / 100.0;
}

// Builds the full record for one seed row. All its dates hang on the one `now` passed in, so
// coupons seeded together keep their distances to each other.
QJsonObject couponFromSeed(const CouponSeed &seed, int n, const QDateTime &now)
{
    // Created three days before the start, or three days before now if the start is still to come:
    // a start at -5 gives -8, a start at 20 gives -3. The update a day later therefore never lies
    // in the future.
    const QDateTime created = now.addDays(std::min(seed.startDays, 0) - 3);
    QJsonObject c{{QStringLiteral("_id"), promoCouponId(n)},
                  {QStringLiteral("name"), QString::fromUtf8(seed.name)},
                  {QStringLiteral("code"), QString::fromLatin1(seed.code)},
                  {QStringLiteral("discount_type"), QString::fromLatin1(seed.type)},
                  {QStringLiteral("amount"), seed.amount},
                  {QStringLiteral("used_count"), seed.used},
                  {QStringLiteral("store_id"), kPromoStoreId},
                  {QStringLiteral("status"), seed.active ? QStringLiteral("active") : QStringLiteral("inactive")},
                  {QStringLiteral("created_at"), promoUtcText(created)},
                  {QStringLiteral("updated_at"), promoUtcText(created.addDays(1))}};
    // Both offsets must be 0 for a coupon without dates. A row with a single 0 still gets both
    // dates, and the 0 then means the moment of start-up.
    if (seed.startDays != 0 || seed.endDays != 0) {
        c.insert(QStringLiteral("start_at"), promoUtcText(now.addDays(seed.startDays)));
        c.insert(QStringLiteral("end_at"), promoUtcText(now.addDays(seed.endDays)));
    }
    // Here and below, a missing key is how the record says there is no limit; couponAnalyticsOf
    // reads a missing minimum as 0.
    if (seed.usageLimit > 0)
        c.insert(QStringLiteral("usage_limit"), seed.usageLimit);
    if (seed.perUser > 0)
        c.insert(QStringLiteral("per_user_limit"), seed.perUser);
    if (seed.minOrder > 0)
        c.insert(QStringLiteral("min_order_total"), seed.minOrder);
    return c;
}

// Builds the record for row n, counted from 1. The product_id is set in every case, so the overlap
// check and the analytics do not depend on which product shape the row embeds.
QJsonObject flashSaleFromSeed(const FlashSaleSeed &seed, int n, const QDateTime &now)
{
    const QJsonArray &catalogue = seededPosProducts();
    // The catalogue must hold at least one product, as the modulo would otherwise divide by zero.
    // The wrapped index is also the one promoProduct needs for the sku.
    const int index = int(seed.product % catalogue.size());
    const QJsonObject product = promoProduct(catalogue[index].toObject(), index);
    // The sale price follows from this one: a price of 2.50 with a discount of 30 gives 2.50 * 70
    // / 100 = 1.75.
    const double price = product.value(QStringLiteral("selling_price")).toDouble();
    QJsonObject s{{QStringLiteral("_id"), promoFlashSaleId(n)},
                  {QStringLiteral("product_id"), product.value(QStringLiteral("_id"))},
                  {QStringLiteral("store_id"), kPromoStoreId},
                  {QStringLiteral("original_price"), price},
                  {QStringLiteral("sale_price"), promoCents(price * (100.0 - seed.discount) / 100.0)},
                  {QStringLiteral("discount_percentage"), seed.discount},
                  {QStringLiteral("start_at"), promoUtcText(now.addSecs(qint64(seed.startHours) * 3600))},
                  {QStringLiteral("end_at"), promoUtcText(now.addSecs(qint64(seed.endHours) * 3600))},
                  {QStringLiteral("status"), QString::fromLatin1(seed.status)},
                  {QStringLiteral("quantity_limit"), seed.limit},
                  {QStringLiteral("quantity_sold"), seed.sold},
                  {QStringLiteral("created_at"), promoUtcText(now.addDays(-10))},
                  {QStringLiteral("updated_at"), promoUtcText(now.addDays(-1))}};
    // Every eighth sale from the fourth embeds only the product's id and name, every eighth from
    // the seventh only its id as text.
    if (n % 8 == 4)
        s.insert(QStringLiteral("product"), QJsonObject{{QStringLiteral("_id"), product.value(QStringLiteral("_id"))},
                                                        {QStringLiteral("name"), product.value(QStringLiteral("name"))}});
    else if (n % 8 != 7)
        s.insert(QStringLiteral("product"), product);
    // A negative boost ended that many days ago.
    if (seed.boostDays != 0) {
        // The two boost keys are written together or not at all. A boost that has run out keeps
        // both, so their presence alone does not mean that the sale is boosted now.
        s.insert(QStringLiteral("boost_priority"), seed.priority);
        s.insert(QStringLiteral("boosted_until"), promoUtcText(now.addDays(seed.boostDays)));
    }
    return s;
}

// The coupon body's keys over the record; the store and the use count stay the service's.
void couponApplyBody(QJsonObject &coupon, const QJsonObject &body)
{
    // This list decides what a client may change; any other key in the body, such as _id or
    // created_at, is dropped. Keys missing from the body keep their old value, while a key sent as
    // null is copied as null, which is how a date or a limit can be cleared.
    for (const char *key : {"name", "code", "discount_type", "amount", "start_at", "end_at", "usage_limit",
                            "per_user_limit", "min_order_total", "status"})
        if (body.contains(QLatin1String(key)))
            coupon.insert(QLatin1String(key), body.value(QLatin1String(key)));
    // Codes are stored trimmed and in upper case, so the exact comparison in couponCodeTaken also
    // catches " kny2027 " against KNY2027. A bulk body without a code skips this, and the caller
    // sets the code afterwards.
    if (coupon.contains(QStringLiteral("code")))
        coupon.insert(QStringLiteral("code"), coupon.value(QStringLiteral("code")).toString().trimmed().toUpper());
}

// A refusal text for a coupon body the service would not keep; empty when it is fine.
QString couponProblem(const QJsonObject &body)
{
    // Creating passes the raw body, so the fields checked here must be sent. PATCH passes the
    // merged record, so a body with one changed field is judged together with the stored rest. The
    // code is not checked here because bulk bodies bring a prefix instead.
    if (body.value(QStringLiteral("name")).toString().trimmed().isEmpty())
        return QStringLiteral("A coupon needs a name");
    const QString type = body.value(QStringLiteral("discount_type")).toString();
    if (type != u"percent" && type != u"fixed")
        return QStringLiteral("discount_type must be percent or fixed");
    const double amount = body.value(QStringLiteral("amount")).toDouble();
    // A missing or non-numeric amount reads as 0 and is refused by the first test. A percentage
    // may be exactly 100, and a fixed amount has no upper bound.
    if (!(amount > 0) || (type == u"percent" && amount > 100))
        return QStringLiteral("The discount amount is out of range");
    return {};
}

// Compares exactly, so the code must already be trimmed and in upper case. PATCH passes the
// coupon's own id as exceptId so that it may keep its code; the empty default excludes no record.
bool couponCodeTaken(const PromotionStore &store, const QString &code, const QString &exceptId = {})
{
    return std::any_of(store.coupons.begin(), store.coupons.end(), [&](const QJsonObject &c) {
        return c.value(QStringLiteral("code")).toString() == code && c.value(QStringLiteral("_id")).toString() != exceptId;
    });
}

// Figures that follow from the coupon's own numbers, so that each coupon tells its own story.
QJsonObject couponAnalyticsOf(const QJsonObject &coupon, const QDateTime &now)
{
    const int used = coupon.value(QStringLiteral("used_count")).toInt();
    const double amount = coupon.value(QStringLiteral("amount")).toDouble();
    const bool percent = coupon.value(QStringLiteral("discount_type")).toString() == u"percent";
    // An order is taken as 12.50 above the coupon's minimum. A coupon of 15 percent with a minimum
    // of 10 has orders of 22.50 and gives 3.375 on each.
    const double averageOrder = 12.5 + coupon.value(QStringLiteral("min_order_total")).toDouble();
    // The totals below multiply this unrounded figure and round once at the end: 137 uses of 3.375
    // make 462.38, whereas 137 times the rounded 3.38 would make 463.06.
    const double perOrder = percent ? averageOrder * amount / 100.0 : amount;
    QJsonArray usage;
    int left = used;
    // Goes from 13 days ago to today, oldest first, and varies the daily count a little with day %
    // 3.
    for (int day = 13; day >= 0; --day) {
        // Today takes what is left, so the 14 counts add up to the number of uses. For 137 uses
        // the base is 137 / 14 = 9, the first 13 days take 130, and today gets 7. The cap at
        // `left` keeps small counts from going negative: 5 uses are spent within the first six
        // days.
        const int count = day == 0 ? left : std::min(left, (used / 14) + (day % 3));
        left -= count;
        usage.append(QJsonObject{{QStringLiteral("date"), now.addDays(-day).date().toString(Qt::ISODate)},
                                 {QStringLiteral("count"), count}});
    }
    const int fresh = used * 45 / 100;
    const int returning = used * 35 / 100;
    // The first two parts are cut down to whole numbers and this one takes the remainder, so the
    // three add up to the total: 137 uses split into 61, 47 and 29.
    const int members = used - fresh - returning;
    // Without the test, a coupon with no uses would divide 0 by 0 and yield no valid number. The
    // shares are rounded one by one, so they may miss 100 slightly: 44.53, 34.31 and 21.17 make
    // 100.01.
    const auto share = [used](int part) { return used > 0 ? promoCents(100.0 * part / used) : 0.0; };
    return QJsonObject{
        {QStringLiteral("coupon_id"), coupon.value(QStringLiteral("_id"))},
        {QStringLiteral("total_orders"), used},
        {QStringLiteral("total_revenue"), promoCents(used * averageOrder)},
        {QStringLiteral("total_discount_given"), promoCents(used * perOrder)},
        {QStringLiteral("average_discount"), used > 0 ? promoCents(perOrder) : 0.0},
        {QStringLiteral("usage_over_time"), usage},
        {QStringLiteral("customer_segments"),
         QJsonArray{QJsonObject{{QStringLiteral("segment_name"), QStringLiteral("អតិថិជនថ្មី · New")},
                                {QStringLiteral("count"), fresh},
                                {QStringLiteral("percentage"), share(fresh)}},
                    QJsonObject{{QStringLiteral("segment_name"), QStringLiteral("ត្រឡប់មកវិញ · Returning")},
                                {QStringLiteral("count"), returning},
                                {QStringLiteral("percentage"), share(returning)}},
                    QJsonObject{{QStringLiteral("segment_name"), QStringLiteral("សមាជិក · Members")},
                                {QStringLiteral("count"), members},
                                {QStringLiteral("percentage"), share(members)}}}}};
}

// Copies the sale's own fields and adds two derived ones. The product goes out in whatever shape
// the record holds; where the record has no product, the value is undefined and QJsonObject leaves
// the key out.
QJsonObject flashSaleAnalyticsOf(const QJsonObject &sale)
{
    const int limit = sale.value(QStringLiteral("quantity_limit")).toInt();
    // A limit lowered by PATCH can fall below the number sold, so the remaining quantity is held
    // at 0 or above. The revenue takes the present sale price for all units: 63 sold at 1.75 give
    // 110.25.
    const int sold = sale.value(QStringLiteral("quantity_sold")).toInt();
    QJsonObject out{{QStringLiteral("flash_sale_id"), sale.value(QStringLiteral("_id"))},
                    {QStringLiteral("store_id"), sale.value(QStringLiteral("store_id"))},
                    {QStringLiteral("product_id"), sale.value(QStringLiteral("product_id"))},
                    {QStringLiteral("product"), sale.value(QStringLiteral("product"))},
                    {QStringLiteral("status"), sale.value(QStringLiteral("status"))},
                    {QStringLiteral("start_at"), sale.value(QStringLiteral("start_at"))},
                    {QStringLiteral("end_at"), sale.value(QStringLiteral("end_at"))},
                    {QStringLiteral("original_price"), sale.value(QStringLiteral("original_price"))},
                    {QStringLiteral("sale_price"), sale.value(QStringLiteral("sale_price"))},
                    {QStringLiteral("quantity_limit"), limit},
                    {QStringLiteral("quantity_sold"), sold},
                    {QStringLiteral("remaining_qty"), std::max(0, limit - sold)},
                    {QStringLiteral("revenue_estimate"),
                     promoCents(sold * sale.value(QStringLiteral("sale_price")).toDouble())}};
    // Sales that were never boosted go without these keys, just as in their record.
    for (const char *key : {"boost_priority", "boosted_until"})
        if (sale.contains(QLatin1String(key)))
            out.insert(QLatin1String(key), sale.value(QLatin1String(key)));
    return out;
}

// The flash-sale body's keys over the record; a new product brings its record and price.
QString flashSaleApplyBody(QJsonObject &sale, const QJsonObject &body)
{
    // The product comes first because it replaces original_price, which the price steps below
    // read. Sending the product_id of a sale with a short product also swaps that for the full
    // record.
    if (body.contains(QStringLiteral("product_id"))) {
        const QJsonObject product = promoProductById(body.value(QStringLiteral("product_id")).toString().trimmed());
        if (product.isEmpty())
            return QStringLiteral("Product not found");
        sale.insert(QStringLiteral("product_id"), product.value(QStringLiteral("_id")));
        sale.insert(QStringLiteral("product"), product);
        sale.insert(QStringLiteral("original_price"), product.value(QStringLiteral("selling_price")));
    }
    // The status, the number sold and the store are not taken from the body; the stop route is the
    // way to change the status later on.
    for (const char *key : {"sale_price", "discount_percentage", "start_at", "end_at", "quantity_limit"})
        if (body.contains(QLatin1String(key)))
            sale.insert(QLatin1String(key), body.value(QLatin1String(key)));
    const double original = sale.value(QStringLiteral("original_price")).toDouble();
    const double price = sale.value(QStringLiteral("sale_price")).toDouble();
    // The price is worked out from the discount only when no price above 0 is present, so a given
    // price wins. A regular price of 4 with a discount of 25 and no sale price gives 3.
    if (!(price > 0) && sale.value(QStringLiteral("discount_percentage")).toDouble() > 0)
        sale.insert(QStringLiteral("sale_price"),
                    promoCents(original * (100.0 - sale.value(QStringLiteral("discount_percentage")).toDouble()) / 100.0));
    // Reads the price again, since the step above may just have set it. Without a known regular
    // price there is nothing to compare with and the check is skipped.
    if (sale.value(QStringLiteral("sale_price")).toDouble() > original && original > 0)
        return QStringLiteral("The sale price must be below the regular price");
    // The dates are read from the merged sale, so a PATCH that moves one end is checked against
    // the stored other end.
    const std::optional<QDateTime> start = promoParsedTime(sale.value(QStringLiteral("start_at")));
    const std::optional<QDateTime> end = promoParsedTime(sale.value(QStringLiteral("end_at")));
    if (!start || !end)
        return QStringLiteral("start_at and end_at must be ISO 8601 date-times");
    // Equal times are refused as well, so a sale accepted here has a real length, as the overlap
    // test expects.
    if (*end <= *start)
        return QStringLiteral("The sale must end after it starts");
    return {};
}

// A product runs one flash sale at a time: another scheduled or running sale of it over any
// part of the same period is refused.
QString flashSaleOverlap(const PromotionStore &store, const QJsonObject &sale)
{
    const QString product = sale.value(QStringLiteral("product_id")).toString();
    const std::optional<QDateTime> start = promoParsedTime(sale.value(QStringLiteral("start_at")));
    const std::optional<QDateTime> end = promoParsedTime(sale.value(QStringLiteral("end_at")));
    if (product.isEmpty() || !start || !end)
        return {};
    for (const QJsonObject &other : store.flashSales) {
        const QString status = other.value(QStringLiteral("status")).toString();
        // Skipping the sale's own id lets a PATCH keep its period without clashing with the stored
        // copy. Ended and cancelled sales no longer hold their period. The status of the sale
        // being checked plays no part.
        if (other.value(QStringLiteral("_id")) == sale.value(QStringLiteral("_id")) || (status != u"scheduled" && status != u"active")
            || other.value(QStringLiteral("product_id")).toString() != product)
            continue;
        const std::optional<QDateTime> otherStart = promoParsedTime(other.value(QStringLiteral("start_at")));
        const std::optional<QDateTime> otherEnd = promoParsedTime(other.value(QStringLiteral("end_at")));
        // Two periods overlap when each starts before the other ends. The strict comparison allows
        // sales back to back: 10:00 to 12:00 and 12:00 to 14:00 pass, while a second start at
        // 11:30 is refused.
        if (otherStart && otherEnd && *start < *otherEnd && *otherStart < *end)
            return QStringLiteral("This product already has a flash sale from %1 to %2")
                .arg(otherStart->toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm 'UTC'")),
                     otherEnd->toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm 'UTC'")));
    }
    return {};
}

// Seeds a fresh store and hooks up the handlers that work on it. Changes live in memory only, so
// each call begins again with the seed data.
void installPromotionRoutes(zv::testing::FakeService &service)
{
    // Each handler holds its own shared pointer to this store, which keeps it alive after this
    // function returns and lets a write through one route show in the others.
    auto store = std::make_shared<PromotionStore>();
    // Read once, so that the dates of all seeds are measured from the same instant.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The counter moves on with each row, so after the 45 rows the next coupon made by a request
    // gets number 46.
    for (const CouponSeed &seed : kCouponSeeds)
        store->coupons.append(couponFromSeed(seed, store->nextCoupon++, now));
    for (const FlashSaleSeed &seed : kFlashSaleSeeds)
        store->flashSales.append(flashSaleFromSeed(seed, store->nextFlashSale++, now));

    // Gives an iterator into the live list, through which handlers change the record itself. It
    // stays valid only until the list is next appended to or erased from, so it must not be kept
    // beyond the request.
    const auto findCoupon = [store](const QString &id) {
        return std::find_if(store->coupons.begin(), store->coupons.end(),
                            [&](const QJsonObject &c) { return c.value(QStringLiteral("_id")).toString() == id; });
    };
    const auto findSale = [store](const QString &id) {
        return std::find_if(store->flashSales.begin(), store->flashSales.end(),
                            [&](const QJsonObject &s) { return s.value(QStringLiteral("_id")).toString() == id; });
    };
    const QString get = QStringLiteral("GET"), post = QStringLiteral("POST"), patch = QStringLiteral("PATCH"),
                  del = QStringLiteral("DELETE");

    // Newest first, as the service lists them.
    service.onHandler(get, QStringLiteral("coupons"), [store](const FakeRequest &r) {
        // Records are appended as they are made, so the reversed copy has the latest first. Paging
        // has to follow the reversal, or each page would be cut from the wrong end.
        QList<QJsonObject> newest(store->coupons.rbegin(), store->coupons.rend());
        return promoPaged(newest, r);
    });
    service.onHandler(post, QStringLiteral("coupons"), [store](const FakeRequest &r) {
        const QJsonObject body = r.jsonObject();
        if (const QString problem = couponProblem(body); !problem.isEmpty())
            return FakeResponse::failure(422, problem);
        // Brought to the same form that couponApplyBody stores, so that the check for duplicates
        // and the stored code agree.
        const QString code = body.value(QStringLiteral("code")).toString().trimmed().toUpper();
        if (code.isEmpty())
            return FakeResponse::failure(422, QStringLiteral("A coupon needs a code"));
        if (couponCodeTaken(*store, code))
            return FakeResponse::failure(422, QStringLiteral("Coupon code already exists"));
        const QString stamp = promoUtcText(QDateTime::currentDateTimeUtc());
        // The id is drawn after the checks, so a refused body uses up no number. These defaults
        // come before the body's keys, which are then laid over them.
        QJsonObject coupon{{QStringLiteral("_id"), promoCouponId(store->nextCoupon++)},
                           {QStringLiteral("used_count"), 0},
                           {QStringLiteral("store_id"), body.value(QStringLiteral("store_id")).toString(kPromoStoreId)},
                           {QStringLiteral("status"), QStringLiteral("active")},
                           {QStringLiteral("created_at"), stamp},
                           {QStringLiteral("updated_at"), stamp}};
        couponApplyBody(coupon, body);
        // The body's keys include the status, so it is set again here: a new coupon starts active
        // whatever the body says.
        coupon.insert(QStringLiteral("status"), QStringLiteral("active"));
        store->coupons.append(coupon);
        return promoCreated(coupon);
    });
    // Makes `count` coupons that share the body's terms and differ in code and id. The answer
    // holds just the codes, not the records.
    service.onHandler(post, QStringLiteral("coupons/bulk-generate"), [store](const FakeRequest &r) {
        const QJsonObject body = r.jsonObject();
        if (const QString problem = couponProblem(body); !problem.isEmpty())
            return FakeResponse::failure(422, problem);
        const QString prefix = body.value(QStringLiteral("code_prefix")).toString().trimmed().toUpper();
        // A missing count, text or a fraction such as 2.5 reads as 0 and is refused below.
        const int count = body.value(QStringLiteral("count")).toInt();
        if (prefix.size() < 2 || prefix.size() > 16)
            return FakeResponse::failure(422, QStringLiteral("code_prefix must have 2 to 16 characters"));
        // The upper bound also limits the work, since each new code is compared with the coupons
        // already stored.
        if (count < 1 || count > 5000)
            return FakeResponse::failure(422, QStringLiteral("count must be from 1 to 5000"));
        QJsonArray codes;
        const QString stamp = promoUtcText(QDateTime::currentDateTimeUtc());
        // The prefix and six characters that cannot be misread (no I, O, 0 or 1).
        static const QString alphabet = QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZ23456789");
        // The loop runs until enough codes are made, so a skipped one is made up for by the next
        // serial. The step is odd and six characters allow 32^6 = 2^30 codes, so no code repeats
        // within a call. The start depends on nextCoupon, which moves the next call to other
        // codes.
        for (quint64 serial = quint64(store->nextCoupon) * 7919; codes.size() < count; serial += 104729) {
            QString code = prefix;
            // Writes the serial in base 32, lowest digit first; the alphabet has exactly 32
            // characters, so the index stays in range. With nextCoupon at 46 the serial is 364274,
            // its digits are 18, 23, 3, 11, 0 and 0, and the code ends in UZDMAA.
            for (quint64 rest = serial, i = 0; i < 6; ++i, rest /= 32)
                code += alphabet.at(int(rest % 32));
            // Each coupon is stored as soon as it is made, so this compares with earlier calls,
            // hand-made codes and this batch alike.
            if (couponCodeTaken(*store, code))
                continue;
            QJsonObject coupon{{QStringLiteral("_id"), promoCouponId(store->nextCoupon++)},
                               {QStringLiteral("used_count"), 0},
                               {QStringLiteral("store_id"), kPromoStoreId},
                               {QStringLiteral("created_at"), stamp},
                               {QStringLiteral("updated_at"), stamp}};
            // Must come before the code is set, because a `code` key in the body would otherwise
            // overwrite the generated one and give the whole batch the same code.
            couponApplyBody(coupon, body);
            coupon.insert(QStringLiteral("code"), code);
            coupon.insert(QStringLiteral("status"), QStringLiteral("active"));
            store->coupons.append(coupon);
            codes.append(code);
        }
        return FakeResponse::body(201, QJsonObject{{QStringLiteral("success"), true}, {QStringLiteral("data"), codes}});
    });
    service.onHandler(patch, QStringLiteral("coupons/*"), [store, findCoupon](const FakeRequest &r) {
        const auto it = findCoupon(promoPathId(r));
        if (it == store->coupons.end())
            return FakeResponse::failure(404, QStringLiteral("Coupon not found"));
        // Works on a copy, so a refusal below leaves the stored coupon as it was.
        QJsonObject merged = *it;
        couponApplyBody(merged, r.jsonObject());
        if (const QString problem = couponProblem(merged); !problem.isEmpty())
            return FakeResponse::failure(422, problem);
        // The coupon's own id is passed along, as the merged record normally still has the code it
        // is stored under.
        if (couponCodeTaken(*store, merged.value(QStringLiteral("code")).toString(), promoPathId(r)))
            return FakeResponse::failure(422, QStringLiteral("Coupon code already exists"));
        merged.insert(QStringLiteral("updated_at"), promoUtcText(QDateTime::currentDateTimeUtc()));
        *it = merged;
        return FakeResponse::ok(merged);
    });
    for (const char *action : {"pause", "resume"}) {
        // Computed once per action and copied into the handler, so the two routes share their code
        // and differ in this value. Repeating an action succeeds and just renews updated_at.
        const QString status = QLatin1String(action) == u"pause" ? QStringLiteral("inactive") : QStringLiteral("active");
        service.onHandler(patch, QStringLiteral("coupons/*/") + QLatin1String(action),
                          [store, findCoupon, status](const FakeRequest &r) {
                              // The last path segment is the action here, so the id is one segment
                              // further back.
                              const auto it = findCoupon(promoPathId(r, 1));
                              if (it == store->coupons.end())
                                  return FakeResponse::failure(404, QStringLiteral("Coupon not found"));
                              it->insert(QStringLiteral("status"), status);
                              it->insert(QStringLiteral("updated_at"), promoUtcText(QDateTime::currentDateTimeUtc()));
                              return FakeResponse::ok(*it);
                          });
    }
    service.onHandler(del, QStringLiteral("coupons/*"), [store, findCoupon](const FakeRequest &r) {
        const auto it = findCoupon(promoPathId(r));
        if (it == store->coupons.end())
            return FakeResponse::failure(404, QStringLiteral("Coupon not found"));
        // Frees the code for a new coupon, while the id number stays used.
        store->coupons.erase(it);
        return FakeResponse::ok(QJsonValue::Null);
    });
    service.onHandler(get, QStringLiteral("coupons/*/analytics"), [store, findCoupon](const FakeRequest &r) {
        const auto it = findCoupon(promoPathId(r, 1));
        if (it == store->coupons.end())
            return FakeResponse::failure(404, QStringLiteral("Coupon not found"));
        // Uses the time of the request rather than of start-up, so the 14 days of usage always end
        // today.
        return FakeResponse::ok(couponAnalyticsOf(*it, QDateTime::currentDateTimeUtc()));
    });

    service.onHandler(get, QStringLiteral("flash-sales"), [store](const FakeRequest &r) {
        QList<QJsonObject> newest(store->flashSales.rbegin(), store->flashSales.rend());
        return promoPaged(newest, r);
    });
    service.onHandler(post, QStringLiteral("flash-sales"), [store](const FakeRequest &r) {
        const QJsonObject body = r.jsonObject();
        // Checked here because flashSaleApplyBody looks at the product only when the body has that
        // key, which is right for PATCH but not for a new sale.
        if (body.value(QStringLiteral("product_id")).toString().trimmed().isEmpty())
            return FakeResponse::failure(422, QStringLiteral("A flash sale needs a product"));
        const QDateTime created = QDateTime::currentDateTimeUtc();
        // The id is drawn before the checks, so a refused sale leaves a gap in the numbers. The
        // quantity limit of 1 holds when the body gives none.
        QJsonObject sale{{QStringLiteral("_id"), promoFlashSaleId(store->nextFlashSale++)},
                         {QStringLiteral("store_id"), kPromoStoreId},
                         {QStringLiteral("quantity_limit"), 1},
                         {QStringLiteral("quantity_sold"), 0},
                         {QStringLiteral("created_at"), promoUtcText(created)},
                         {QStringLiteral("updated_at"), promoUtcText(created)}};
        if (const QString problem = flashSaleApplyBody(sale, body); !problem.isEmpty())
            return FakeResponse::failure(422, problem);
        // A clash answers 409 rather than 422: the body is valid in itself but collides with a
        // sale already stored.
        if (const QString clash = flashSaleOverlap(*store, sale); !clash.isEmpty())
            return FakeResponse::failure(409, clash);
        const QDateTime start = QDateTime::fromString(sale.value(QStringLiteral("start_at")).toString(), Qt::ISODateWithMs);
        // Compared with the creation time, so a start that is now or past makes the sale active at
        // once. The status is settled here, and afterwards the stop route is the one that changes
        // it.
        sale.insert(QStringLiteral("status"), start.isValid() && start <= created ? QStringLiteral("active")
                                                                                  : QStringLiteral("scheduled"));
        store->flashSales.append(sale);
        return promoCreated(sale);
    });
    service.onHandler(patch, QStringLiteral("flash-sales/*"), [store, findSale](const FakeRequest &r) {
        const auto it = findSale(promoPathId(r));
        if (it == store->flashSales.end())
            return FakeResponse::failure(404, QStringLiteral("Flash sale not found"));
        // The body is applied to a copy because flashSaleApplyBody may have changed some fields by
        // the time it refuses.
        QJsonObject merged = *it;
        if (const QString problem = flashSaleApplyBody(merged, r.jsonObject()); !problem.isEmpty())
            return FakeResponse::failure(422, problem);
        if (const QString clash = flashSaleOverlap(*store, merged); !clash.isEmpty())
            return FakeResponse::failure(409, clash);
        merged.insert(QStringLiteral("updated_at"), promoUtcText(QDateTime::currentDateTimeUtc()));
        *it = merged;
        return FakeResponse::ok(merged);
    });
    service.onHandler(patch, QStringLiteral("flash-sales/*/stop"), [store, findSale](const FakeRequest &r) {
        const auto it = findSale(promoPathId(r, 1));
        if (it == store->flashSales.end())
            return FakeResponse::failure(404, QStringLiteral("Flash sale not found"));
        const QString status = it->value(QStringLiteral("status")).toString();
        // Refusing a finished sale keeps its end_at at the time it really ended, which a second
        // stop would overwrite.
        if (status == u"ended" || status == u"cancelled")
            return FakeResponse::failure(409, QStringLiteral("The flash sale has already finished"));
        const QString stamp = promoUtcText(QDateTime::currentDateTimeUtc());
        it->insert(QStringLiteral("status"), QStringLiteral("cancelled"));
        // The end moves to the moment of the stop. Together with the cancelled status, this frees
        // the product for another sale in the rest of the period.
        it->insert(QStringLiteral("end_at"), stamp);
        it->insert(QStringLiteral("updated_at"), stamp);
        return FakeResponse::ok(*it);
    });
    service.onHandler(post, QStringLiteral("flash-sales/*/boost"), [store, findSale](const FakeRequest &r) {
        const auto it = findSale(promoPathId(r, 1));
        if (it == store->flashSales.end())
            return FakeResponse::failure(404, QStringLiteral("Flash sale not found"));
        const QJsonObject body = r.jsonObject();
        const int days = body.value(QStringLiteral("days")).toInt();
        const int priority = body.value(QStringLiteral("priority")).toInt();
        // Missing or non-numeric values read as 0 and are refused by the same test.
        if (days < 1 || days > 30 || priority < 1)
            return FakeResponse::failure(422, QStringLiteral("days must be 1 to 30 and priority above 0"));
        if (it->value(QStringLiteral("status")).toString() != u"active")
            return FakeResponse::failure(422, QStringLiteral("Only a running flash sale can be boosted"));
        // A boost ends with its sale at the latest.
        QDateTime until = QDateTime::currentDateTimeUtc().addDays(days);
        // A boost of 2 days on a sale with 10 hours left ends with the sale in 10 hours. If end_at
        // cannot be read, the full number of days stands.
        if (const std::optional<QDateTime> end = promoParsedTime(it->value(QStringLiteral("end_at"))); end && *end < until)
            until = end->toUTC();
        // Replaces an earlier boost instead of adding to it: the days count from now, and a new
        // boost may also end sooner than the old one.
        it->insert(QStringLiteral("boost_priority"), priority);
        it->insert(QStringLiteral("boosted_until"), promoUtcText(until));
        return FakeResponse::ok(*it);
    });
    service.onHandler(del, QStringLiteral("flash-sales/*"), [store, findSale](const FakeRequest &r) {
        const auto it = findSale(promoPathId(r));
        if (it == store->flashSales.end())
            return FakeResponse::failure(404, QStringLiteral("Flash sale not found"));
        // Only a sale that has not started may go; a started one is stopped instead.
        if (it->value(QStringLiteral("status")).toString() != u"scheduled")
            return FakeResponse::failure(422, QStringLiteral("Only a scheduled flash sale can be deleted"));
        // Removing a scheduled sale also clears its period for flashSaleOverlap, so the product
        // can be planned again for the same time.
        store->flashSales.erase(it);
        return FakeResponse::ok(QJsonValue::Null);
    });
    service.onHandler(get, QStringLiteral("flash-sales/*/analytics"), [store, findSale](const FakeRequest &r) {
        const auto it = findSale(promoPathId(r, 1));
        if (it == store->flashSales.end())
            return FakeResponse::failure(404, QStringLiteral("Flash sale not found"));
        // Works from the stored record alone and needs no clock, unlike the coupon figures.
        return FakeResponse::ok(flashSaleAnalyticsOf(*it));
    });
}

// Ties the area's name to its installer. The function is handed over here, not called, so the
// store and its dates come into being when the installer runs.
const RouteArea kPromotionArea{"promotions", installPromotionRoutes};

} // namespace

} // namespace zv::standin
