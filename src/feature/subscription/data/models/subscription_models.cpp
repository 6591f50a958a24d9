/*
 * Holds the JSON readers for subscription data and the store's own records built on them. The
 * readers set how strict a field is: numbers fall back quietly to none or 0, while text, flags and
 * nested objects throw json::JsonReadError on a wrong kind and accept absent or null. Each
 * fromJson fills a default record through these readers, passing on any throw, so a caller gets a
 * complete record or none. The administrators' records use the same readers, so a change of
 * strictness here reaches them too.
 */
#include "feature/subscription/data/models/subscription_models.h"

#include "core/utils/json_read.h"

#include <QJsonArray>
#include <QJsonValue>

#include <algorithm>
#include <cmath>

namespace zv {

namespace subscription {

namespace {

// Marked noreturn because callers go straight on to convert the value after calling it; it must
// always throw.
[[noreturn]] void subscriptionWrongKind(const char *key, const char *kind)
{
    throw json::JsonReadError(QStringLiteral("field \"%1\" must be %2").arg(QLatin1String(key), QLatin1String(kind)).toStdString());
}

// A missing key reads as undefined and an explicit null as null; both count as not sent.
bool subscriptionAbsent(const QJsonValue &v)
{
    return v.isUndefined() || v.isNull();
}

} // namespace

std::optional<qint64> intOrNull(const QJsonObject &json, const char *key)
{
    const QJsonValue v = json.value(QLatin1String(key));
    if (!v.isDouble())
        return std::nullopt;
    // Truncation drops the fraction toward zero: 12.9 becomes 12 and -2.7 becomes -2.
    const double d = std::trunc(v.toDouble());
    // Beyond what a double holds exactly the value is no count anyone sent.
    if (!std::isfinite(d) || std::abs(d) > 9.0e15)
        return std::nullopt;
    // The bound above also keeps this cast defined, as converting a double outside the range of
    // qint64 is undefined behaviour.
    return static_cast<qint64>(d);
}

double numberOrZero(const QJsonObject &json, const char *key)
{
    const QJsonValue v = json.value(QLatin1String(key));
    return v.isDouble() && std::isfinite(v.toDouble()) ? v.toDouble() : 0.0;
}

money::Cents centsOf(const QJsonObject &json, const char *key)
{
    return money::centsFromDollars(numberOrZero(json, key));
}

std::optional<QString> optText(const QJsonObject &json, const char *key)
{
    const QJsonValue v = json.value(QLatin1String(key));
    if (subscriptionAbsent(v))
        return std::nullopt;
    if (!v.isString())
        subscriptionWrongKind(key, "text");
    // Empty text counts as present, so text() returns it instead of its fallback.
    return v.toString();
}

QString text(const QJsonObject &json, const char *key, const QString &fallback)
{
    return optText(json, key).value_or(fallback);
}

bool flag(const QJsonObject &json, const char *key, bool fallback)
{
    const QJsonValue v = json.value(QLatin1String(key));
    if (subscriptionAbsent(v))
        return fallback;
    if (!v.isBool())
        subscriptionWrongKind(key, "a boolean");
    return v.toBool();
}

std::optional<QDateTime> date(const QJsonObject &json, const char *key)
{
    const QJsonValue v = json.value(QLatin1String(key));
    // Any value that is no string, a number included, gives none here without a throw.
    if (!v.isString())
        return std::nullopt;
    return json::parseIsoAsWritten(v.toString());
}

QJsonObject object(const QJsonObject &json, const char *key)
{
    const QJsonValue v = json.value(QLatin1String(key));
    if (subscriptionAbsent(v))
        return {};
    if (!v.isObject())
        subscriptionWrongKind(key, "an object");
    return v.toObject();
}

void checkObject(const QJsonObject &json, const char *key)
{
    (void)object(json, key);
}

} // namespace subscription

namespace {

std::optional<double> subscriptionRatio(qint64 used, const std::optional<qint64> &limit)
{
    // A limit of 0 would divide by zero, so it has no ratio, just like an unlimited one.
    if (!limit || *limit == 0)
        return std::nullopt;
    // Converted to double first, since whole-number division would lose the fraction: 30 of 120
    // gives 0.25. Use beyond the limit, such as 130 of 120, is held at 1.0.
    return std::clamp(double(used) / double(*limit), 0.0, 1.0);
}

} // namespace

PlanLimits PlanLimits::fromJson(const QJsonObject &json)
{
    using namespace subscription;
    PlanLimits l;
    // These two stay none when absent, which means unlimited, whereas an absent banner_limit
    // becomes 0. An empty object therefore gives no product limit but a banner limit of 0.
    l.productLimit = intOrNull(json, "product_limit");
    l.followerNotificationsPerMonth = intOrNull(json, "follower_notifications_per_month");
    l.bannerLimit = intOrZero(json, "banner_limit");
    l.analytics = text(json, "analytics", l.analytics);
    l.analyticsExport = flag(json, "analytics_export");
    l.support = text(json, "support", l.support);
    l.featuredStore = flag(json, "featured_store");
    return l;
}

PlanInvoice PlanInvoice::fromJson(const QJsonObject &json)
{
    using namespace subscription;
    PlanInvoice i;
    i.tier = text(json, "tier");
    i.amountCents = centsOf(json, "amount");
    i.reference = text(json, "reference");
    i.status = text(json, "status", i.status);
    i.createdAt = date(json, "created_at");
    // Not stored, only checked: an "_id" sent as a number makes the invoice throw.
    for (const char *key : {"_id", "interval", "payment_method", "period_end"})
        (void)optText(json, key);
    return i;
}

std::optional<double> PlanUsage::productRatio() const
{
    return subscriptionRatio(products, productLimit);
}

std::optional<double> PlanUsage::notificationRatio() const
{
    return subscriptionRatio(followerNotifications, followerNotificationLimit);
}

PlanUsage PlanUsage::fromJson(const QJsonObject &json)
{
    using namespace subscription;
    PlanUsage u;
    u.products = intOrZero(json, "products");
    u.productLimit = intOrNull(json, "product_limit");
    u.followerNotifications = intOrZero(json, "follower_notifications");
    u.followerNotificationLimit = intOrNull(json, "follower_notification_limit");
    (void)optText(json, "period");
    return u;
}

StoreSubscriptionStatus StoreSubscriptionStatus::fromJson(const QJsonObject &json)
{
    using namespace subscription;
    StoreSubscriptionStatus s;
    s.tier = text(json, "tier", s.tier);
    s.status = text(json, "status", s.status);
    s.currentPeriodEnd = date(json, "current_period_end");
    s.graceUntil = date(json, "grace_until");
    s.autoRenew = flag(json, "auto_renew");
    // A missing usage gives zero counts and no limits; a usage of another kind throws.
    s.usage = PlanUsage::fromJson(object(json, "usage"));
    const QJsonValue pending = json.value(QStringLiteral("pending_invoice"));
    // Anything but an object means no pending invoice, without a throw. An object is read in full,
    // so a wrong kind inside it still fails the whole status.
    if (pending.isObject())
        s.pendingInvoice = PlanInvoice::fromJson(pending.toObject());
    (void)optText(json, "paid_tier");
    (void)PlanLimits::fromJson(object(json, "limits"));
    return s;
}

StorePlanDef StorePlanDef::fromJson(const QJsonObject &json)
{
    using namespace subscription;
    StorePlanDef p;
    p.tier = text(json, "tier", p.tier);
    p.name = text(json, "name");
    p.monthlyPriceCents = centsOf(json, "monthly_price");
    p.yearlyPriceCents = centsOf(json, "yearly_price");
    const QJsonValue highlights = json.value(QStringLiteral("highlights"));
    if (highlights.isArray()) {
        // Each element keeps its place: one without a text form is added as an empty string.
        for (const QJsonValue &h : highlights.toArray())
            p.highlights.append(json::valueText(h).value_or(QString()));
    } else if (!highlights.isUndefined() && !highlights.isNull()) {
        // Reached only by a value that was sent and is no list; absent or null leaves the
        // highlights empty.
        throw json::JsonReadError("field \"highlights\" must be a list");
    }
    (void)optText(json, "name_km");
    (void)optText(json, "tagline");
    (void)PlanLimits::fromJson(object(json, "limits"));
    return p;
}

} // namespace zv
