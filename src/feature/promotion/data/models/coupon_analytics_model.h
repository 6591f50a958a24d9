#pragma once

#include "feature/promotion/domain/entities/coupon_analytics.h"

#include <QDateTime>
#include <QHashFunctions>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace zv {

// One usage point. Both keys are required: "date" a text that parses as an ISO 8601 date or
// date-time, "count" a number (truncated).
struct CouponUsageDataModel {
    QDateTime date;
    qint64 count = 0;

    static CouponUsageDataModel fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    QString toString() const;
    CouponUsageData toEntity() const;
    bool operator==(const CouponUsageDataModel &) const = default;
};

struct CouponCustomerSegmentModel {
    QString segmentName;
    qint64 count = 0;
    double percentage = 0;

    static CouponCustomerSegmentModel fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    QString toString() const;
    CouponCustomerSegment toEntity() const;
    bool operator==(const CouponCustomerSegmentModel &) const = default;
};

// A coupon's analysis, read from the object or from an object under its "data". Missing totals
// are 0; a total that is not a number, or a bad list element, throws json::JsonReadError.
struct CouponAnalyticsModel {
    QString couponId;
    qint64 totalOrders = 0;
    double totalRevenue = 0;
    double totalDiscountGiven = 0;
    double averageDiscount = 0;
    QList<CouponUsageDataModel> usageOverTime;
    QList<CouponCustomerSegmentModel> customerSegments;

    static CouponAnalyticsModel fromJson(const QJsonObject &json);
    QString toString() const;
    CouponAnalytics toEntity() const;
    bool operator==(const CouponAnalyticsModel &) const = default;
};

size_t qHash(const CouponUsageDataModel &point, size_t seed = 0);
size_t qHash(const CouponCustomerSegmentModel &segment, size_t seed = 0);
size_t qHash(const CouponAnalyticsModel &analytics, size_t seed = 0);

} // namespace zv
