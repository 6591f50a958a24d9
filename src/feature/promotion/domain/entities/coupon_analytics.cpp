/*
 * Gives coupon analytics their text form and their hashes. The text borrows the number and date
 * forms of promotion_text, so it reads like that of the other promotion records. The hashes cover
 * the same fields as the defaulted comparisons, so equal values hash alike.
 */
#include "feature/promotion/domain/entities/coupon_analytics.h"

#include "feature/promotion/domain/entities/promotion.h"

#include <QStringList>

namespace zv {

// The two lists are turned into text first and then set between brackets, joined by commas; an
// empty list reads "[]". A segment "New" with count 3 and 12.5 percent reads
// "CouponCustomerSegment(segmentName: New, count: 3, percentage: 12.5)".
QString CouponAnalytics::toString() const
{
    using namespace promotion_text;
    QStringList points;
    for (const CouponUsageData &p : usageOverTime)
        points << QStringLiteral("CouponUsageData(date: ") + date(p.date) + QStringLiteral(", count: ")
                + QString::number(p.count) + u')';
    QStringList segments;
    for (const CouponCustomerSegment &s : customerSegments)
        segments << QStringLiteral("CouponCustomerSegment(segmentName: ") + s.segmentName + QStringLiteral(", count: ")
                + QString::number(s.count) + QStringLiteral(", percentage: ") + real(s.percentage) + u')';
    return QStringLiteral("CouponAnalytics(couponId: ") + couponId + QStringLiteral(", totalOrders: ")
        + QString::number(totalOrders) + QStringLiteral(", totalRevenue: ") + real(totalRevenue)
        + QStringLiteral(", totalDiscountGiven: ") + real(totalDiscountGiven) + QStringLiteral(", averageDiscount: ")
        + real(averageDiscount) + QStringLiteral(", usageOverTime: [") + points.join(QStringLiteral(", "))
        + QStringLiteral("], customerSegments: [") + segments.join(QStringLiteral(", ")) + QStringLiteral("])");
}

size_t qHash(const CouponUsageData &point, size_t seed)
{
    return qHashMulti(seed, point.date, point.count);
}

size_t qHash(const CouponCustomerSegment &segment, size_t seed)
{
    return qHashMulti(seed, segment.segmentName, segment.count, segment.percentage);
}

// Both lists are hashed element by element through the overloads above, so those must be declared
// for this to compile. The order of the elements counts, as it does in the comparison.
size_t qHash(const CouponAnalytics &a, size_t seed)
{
    return qHashMulti(seed, a.couponId, a.totalOrders, a.totalRevenue, a.totalDiscountGiven, a.averageDiscount,
                      qHashRange(a.usageOverTime.begin(), a.usageOverTime.end()),
                      qHashRange(a.customerSegments.begin(), a.customerSegments.end()));
}

} // namespace zv
