#pragma once

#include <QDateTime>
#include <QHashFunctions>
#include <QList>
#include <QString>

namespace zv {

struct CouponUsageData {
    QDateTime date;
    qint64 count = 0; // uses in that period

    bool operator==(const CouponUsageData &) const = default;
};

struct CouponCustomerSegment {
    QString segmentName;
    qint64 count = 0;
    double percentage = 0; // a share in percent, 0 to 100

    bool operator==(const CouponCustomerSegment &) const = default;
};

// How one coupon has performed; the lists keep the order the service sent.
struct CouponAnalytics {
    QString couponId;
    qint64 totalOrders = 0;
    double totalRevenue = 0;
    double totalDiscountGiven = 0;
    double averageDiscount = 0;
    QList<CouponUsageData> usageOverTime;
    QList<CouponCustomerSegment> customerSegments;

    QString toString() const;
    bool operator==(const CouponAnalytics &) const = default;
};

size_t qHash(const CouponUsageData &point, size_t seed = 0);
size_t qHash(const CouponCustomerSegment &segment, size_t seed = 0);
size_t qHash(const CouponAnalytics &analytics, size_t seed = 0);

} // namespace zv
