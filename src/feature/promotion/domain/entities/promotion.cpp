/*
 * Provides the text forms and hashes of coupons, flash sales and flash-sale analytics. The
 * toString methods build on the promotion_text helpers, which settle how reals, dates and missing
 * values read. The hashes take in every field that the defaulted comparisons look at. A field
 * added to a struct joins the comparison by itself, but has to be added by hand to its text and
 * its hash.
 */
#include "feature/promotion/domain/entities/promotion.h"

#include "core/utils/ordered_json.h"
#include "core/utils/value_hash.h"

namespace zv {

// The form sent to the service when a coupon is updated, so changing these words changes the
// request and not just a display text. Any value other than active reads "inactive".
QString couponStatusWire(CouponStatus status)
{
    return status == CouponStatus::active ? QStringLiteral("active") : QStringLiteral("inactive");
}

QString toString(CouponStatus status)
{
    return QStringLiteral("CouponStatus.") + couponStatusWire(status);
}

// There is no default case, so a compiler can warn when an enumerator is added. The cancelled case
// leaves the switch for the last return, which also ends the function for a value outside the
// enum.
QString toString(FlashSaleStatus status)
{
    switch (status) {
    case FlashSaleStatus::scheduled:
        return QStringLiteral("FlashSaleStatus.scheduled");
    case FlashSaleStatus::active:
        return QStringLiteral("FlashSaleStatus.active");
    case FlashSaleStatus::ended:
        return QStringLiteral("FlashSaleStatus.ended");
    case FlashSaleStatus::cancelled:
        break;
    }
    return QStringLiteral("FlashSaleStatus.cancelled");
}

namespace promotion_text {

// Uses the JSON writer's decimal form, so a real in a text looks as it does in JSON.
QString real(double value)
{
    return QString::fromUtf8(json::decimalJson(value));
}

// Prints the time in its own zone, without converting it. 08:05 on 1 May 2024 in UTC gives
// "2024-05-01 08:05:00.000Z"; the same reading in local time lacks the Z. An invalid date-time,
// such as a default one, gives "null".
QString date(const QDateTime &value)
{
    if (!value.isValid())
        return QStringLiteral("null");
    const QString text = value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    return value.timeSpec() == Qt::UTC ? text + u'Z' : text;
}

// A value that is present but invalid also reads "null", because date() answers for it.
QString optional(const std::optional<QDateTime> &value)
{
    return value ? date(*value) : QStringLiteral("null");
}

// Zero is a value and reads "0"; only an unset number reads "null".
QString optional(const std::optional<qint64> &value)
{
    return value ? QString::number(*value) : QStringLiteral("null");
}

QString optional(const std::optional<double> &value)
{
    return value ? real(*value) : QStringLiteral("null");
}

// An empty text stays empty, which tells it from an unset one. A text that is itself "null" looks
// the same as a missing one.
QString optional(const std::optional<QString> &value)
{
    return value.value_or(QStringLiteral("null"));
}

QString flag(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace promotion_text

QString Coupon::toString() const
{
    using namespace promotion_text;
    // The status needs zv:: in front, because the member toString hides the free functions of that
    // name inside this method. The type of each optional field picks the overload of optional().
    return QStringLiteral("Coupon(id: ") + id + QStringLiteral(", name: ") + name + QStringLiteral(", code: ") + code
        + QStringLiteral(", discountType: ") + discountType + QStringLiteral(", amount: ") + real(amount)
        + QStringLiteral(", startAt: ") + optional(startAt) + QStringLiteral(", endAt: ") + optional(endAt)
        + QStringLiteral(", usageLimit: ") + optional(usageLimit) + QStringLiteral(", usedCount: ")
        + optional(usedCount) + QStringLiteral(", perUserLimit: ") + optional(perUserLimit)
        + QStringLiteral(", minOrderTotal: ") + optional(minOrderTotal) + QStringLiteral(", storeId: ")
        + optional(storeId) + QStringLiteral(", status: ") + zv::toString(status) + QStringLiteral(", createdAt: ")
        + optional(createdAt) + QStringLiteral(", updatedAt: ") + optional(updatedAt) + u')';
}

QString FlashSale::toString() const
{
    using namespace promotion_text;
    // The start and end are plain date-times and go through date(), while the boost, created and
    // updated times may be missing and go through optional().
    return QStringLiteral("FlashSale(id: ") + id + QStringLiteral(", productId: ") + productId
        + QStringLiteral(", productName: ") + productName + QStringLiteral(", storeId: ") + optional(storeId)
        + QStringLiteral(", originalPrice: ") + real(originalPrice) + QStringLiteral(", salePrice: ") + real(salePrice)
        + QStringLiteral(", discountPercentage: ") + real(discountPercentage) + QStringLiteral(", startAt: ")
        + date(startAt) + QStringLiteral(", endAt: ") + date(endAt) + QStringLiteral(", status: ")
        + zv::toString(status) + QStringLiteral(", quantityLimit: ") + QString::number(quantityLimit)
        + QStringLiteral(", quantitySold: ") + QString::number(quantitySold) + QStringLiteral(", boostPriority: ")
        + optional(boostPriority) + QStringLiteral(", boostedUntil: ") + optional(boostedUntil)
        + QStringLiteral(", createdAt: ") + optional(createdAt) + QStringLiteral(", updatedAt: ") + optional(updatedAt)
        + u')';
}

QString FlashSaleAnalytics::toString() const
{
    using namespace promotion_text;
    // Store, quantities and revenue are printed as held; nothing is worked out here, so
    // remainingQty need not equal the limit less the quantity sold.
    return QStringLiteral("FlashSaleAnalytics(flashSaleId: ") + flashSaleId + QStringLiteral(", storeId: ") + storeId
        + QStringLiteral(", productId: ") + productId + QStringLiteral(", productName: ") + productName
        + QStringLiteral(", status: ") + zv::toString(status) + QStringLiteral(", startAt: ") + date(startAt)
        + QStringLiteral(", endAt: ") + date(endAt) + QStringLiteral(", originalPrice: ") + real(originalPrice)
        + QStringLiteral(", salePrice: ") + real(salePrice) + QStringLiteral(", quantityLimit: ")
        + QString::number(quantityLimit) + QStringLiteral(", quantitySold: ") + QString::number(quantitySold)
        + QStringLiteral(", remainingQty: ") + QString::number(remainingQty) + QStringLiteral(", revenueEstimate: ")
        + real(revenueEstimate) + QStringLiteral(", boostPriority: ") + optional(boostPriority)
        + QStringLiteral(", boostedUntil: ") + optional(boostedUntil) + u')';
}

// Optional fields go through qHashOptional and the status goes in as its integer. The fields may
// be hashed in any order, provided it is the same for every coupon.
size_t qHash(const Coupon &c, size_t seed)
{
    return qHashMulti(seed, c.id, c.name, c.code, c.discountType, c.amount, qHashOptional(c.startAt),
                      qHashOptional(c.endAt), qHashOptional(c.usageLimit), qHashOptional(c.usedCount),
                      qHashOptional(c.perUserLimit), qHashOptional(c.minOrderTotal), qHashOptional(c.storeId),
                      int(c.status), qHashOptional(c.createdAt), qHashOptional(c.updatedAt));
}

size_t qHash(const FlashSale &s, size_t seed)
{
    return qHashMulti(seed, s.id, s.productId, s.productName, qHashOptional(s.storeId), s.originalPrice, s.salePrice,
                      s.discountPercentage, s.startAt, s.endAt, int(s.status), s.quantityLimit, s.quantitySold,
                      qHashOptional(s.boostPriority), qHashOptional(s.boostedUntil), qHashOptional(s.createdAt),
                      qHashOptional(s.updatedAt));
}

// Takes in all the fields, so two readings of the same sale that differ only in quantity sold are
// unequal and normally hash apart.
size_t qHash(const FlashSaleAnalytics &a, size_t seed)
{
    return qHashMulti(seed, a.flashSaleId, a.storeId, a.productId, a.productName, int(a.status), a.startAt, a.endAt,
                      a.originalPrice, a.salePrice, a.quantityLimit, a.quantitySold, a.remainingQty, a.revenueEstimate,
                      qHashOptional(a.boostPriority), qHashOptional(a.boostedUntil));
}

} // namespace zv
