/*
 * Reads coupon analytics from JSON into models and turns these into entities, text and hashes;
 * usage points and customer segments can also be written back as JSON.
 * CouponAnalyticsModel::fromJson reads the totals itself and leaves the two lists to
 * analyticsObjectsOf, which calls the fromJson of the element's model. Nothing here catches an
 * error, so one bad element ends the whole read.
 */
#include "feature/promotion/data/models/coupon_analytics_model.h"

#include "core/utils/json_read.h"
#include "feature/promotion/domain/entities/promotion.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QStringList>

namespace zv {

namespace {

// The ISO 8601 form a usage point is written back in: "Z" after a UTC value, none after local.
QString analyticsIsoText(const QDateTime &value)
{
    const QString text = value.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    return value.timeSpec() == Qt::UTC ? text + u'Z' : text;
}

// A missing key or a value that is no array gives an empty list, and elements that are not objects
// are skipped. An object is different: if its model's fromJson throws, the error passes through
// and no list is returned. An array of one valid object, a number and a null gives one model.
template <class Model> QList<Model> analyticsObjectsOf(const QJsonObject &json, const char *key)
{
    QList<Model> out;
    const QJsonValue list = json.value(QLatin1String(key));
    if (!list.isArray())
        return out;
    for (const QJsonValue &element : list.toArray())
        if (element.isObject())
            out.append(Model::fromJson(element.toObject()));
    return out;
}

// Joins the items' own toString() texts; an empty list reads "[]".
template <class Model> QString analyticsListText(const QList<Model> &items)
{
    QStringList parts;
    for (const Model &item : items)
        parts << item.toString();
    return u'[' + parts.join(QStringLiteral(", ")) + u']';
}

} // namespace

CouponUsageDataModel CouponUsageDataModel::fromJson(const QJsonObject &json)
{
    CouponUsageDataModel m;
    const QString text = json::requireString(json, "date");
    // The text is fetched first and parsed separately, so that the error for a malformed date can
    // quote what was received.
    const std::optional<QDateTime> date = json::parseIsoAsWritten(text);
    if (!date)
        throw json::JsonReadError(QStringLiteral("field \"date\" is no date: %1").arg(text).toStdString());
    m.date = *date;
    m.count = json::requireInt(json, "count");
    return m;
}

QJsonObject CouponUsageDataModel::toJson() const
{
    return QJsonObject{{QStringLiteral("date"), analyticsIsoText(date)}, {QStringLiteral("count"), count}};
}

QString CouponUsageDataModel::toString() const
{
    return QStringLiteral("CouponUsageDataModel(date: ") + promotion_text::date(date) + QStringLiteral(", count: ")
        + QString::number(count) + u')';
}

CouponUsageData CouponUsageDataModel::toEntity() const
{
    return CouponUsageData{date, count};
}

// All three keys are required here, unlike the totals of CouponAnalyticsModel, which fall back to
// 0.
CouponCustomerSegmentModel CouponCustomerSegmentModel::fromJson(const QJsonObject &json)
{
    CouponCustomerSegmentModel m;
    m.segmentName = json::requireString(json, "segment_name");
    m.count = json::requireInt(json, "count");
    m.percentage = json::requireDouble(json, "percentage");
    return m;
}

QJsonObject CouponCustomerSegmentModel::toJson() const
{
    return QJsonObject{{QStringLiteral("segment_name"), segmentName},
                       {QStringLiteral("count"), count},
                       {QStringLiteral("percentage"), percentage}};
}

QString CouponCustomerSegmentModel::toString() const
{
    return QStringLiteral("CouponCustomerSegmentModel(segmentName: ") + segmentName + QStringLiteral(", count: ")
        + QString::number(count) + QStringLiteral(", percentage: ") + promotion_text::real(percentage) + u')';
}

CouponCustomerSegment CouponCustomerSegmentModel::toEntity() const
{
    return CouponCustomerSegment{segmentName, count, percentage};
}

CouponAnalyticsModel CouponAnalyticsModel::fromJson(const QJsonObject &outer)
{
    const QJsonValue inner = outer.value(QLatin1String("data"));
    // When "data" holds an object, that object alone is read, even if it is empty, and keys beside
    // it are ignored. If "data" is missing or of another kind, the outer object is read.
    const QJsonObject json = inner.isObject() ? inner.toObject() : outer;
    CouponAnalyticsModel m;
    // The id and the totals are accepted under snake_case or camelCase keys; an id that is absent
    // becomes an empty string.
    m.couponId = json::valueText(json::pick(json, {"coupon_id", "couponId"})).value_or(QString());
    m.totalOrders = json::strictInt(json, {"total_orders", "totalOrders"}).value_or(0);
    m.totalRevenue = json::strictDouble(json, {"total_revenue", "totalRevenue"}).value_or(0.0);
    m.totalDiscountGiven =
        json::strictDouble(json, {"total_discount_given", "total_discount_amount", "totalDiscountGiven"}).value_or(0.0);
    m.averageDiscount = json::strictDouble(json, {"average_discount", "averageDiscount"}).value_or(0.0);
    // The lists are looked up under their snake_case key alone.
    m.usageOverTime = analyticsObjectsOf<CouponUsageDataModel>(json, "usage_over_time");
    m.customerSegments = analyticsObjectsOf<CouponCustomerSegmentModel>(json, "customer_segments");
    return m;
}

QString CouponAnalyticsModel::toString() const
{
    using promotion_text::real;
    return QStringLiteral("CouponAnalyticsModel(couponId: ") + couponId + QStringLiteral(", totalOrders: ")
        + QString::number(totalOrders) + QStringLiteral(", totalRevenue: ") + real(totalRevenue)
        + QStringLiteral(", totalDiscountGiven: ") + real(totalDiscountGiven) + QStringLiteral(", averageDiscount: ")
        + real(averageDiscount) + QStringLiteral(", usageOverTime: ") + analyticsListText(usageOverTime)
        + QStringLiteral(", customerSegments: ") + analyticsListText(customerSegments) + u')';
}

CouponAnalytics CouponAnalyticsModel::toEntity() const
{
    // The values are matched to the entity's fields by position. Three doubles stand side by side,
    // so swapping two of them would still compile. The lists start empty and are filled below in
    // their received order.
    CouponAnalytics out{couponId, totalOrders, totalRevenue, totalDiscountGiven, averageDiscount, {}, {}};
    for (const CouponUsageDataModel &point : usageOverTime)
        out.usageOverTime.append(point.toEntity());
    for (const CouponCustomerSegmentModel &segment : customerSegments)
        out.customerSegments.append(segment.toEntity());
    return out;
}

size_t qHash(const CouponUsageDataModel &point, size_t seed)
{
    // The hash uses the same fields that operator== compares, so equal points hash alike. A value
    // that takes no part in the comparison must not be added here.
    return qHashMulti(seed, point.date, point.count);
}

size_t qHash(const CouponCustomerSegmentModel &segment, size_t seed)
{
    return qHashMulti(seed, segment.segmentName, segment.count, segment.percentage);
}

size_t qHash(const CouponAnalyticsModel &a, size_t seed)
{
    // The lists are hashed element by element through the two overloads above, so their contents
    // and order count, and the caller's seed is mixed in by qHashMulti.
    return qHashMulti(seed, a.couponId, a.totalOrders, a.totalRevenue, a.totalDiscountGiven, a.averageDiscount,
                      qHashRange(a.usageOverTime.begin(), a.usageOverTime.end()),
                      qHashRange(a.customerSegments.begin(), a.customerSegments.end()));
}

} // namespace zv
