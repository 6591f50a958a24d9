#include "feature/subscription/data/models/admin_subscription_models.h"

#include "core/utils/json_read.h"

#include <QJsonArray>
#include <QJsonValue>

namespace zv {

namespace adminsub {

QJsonObject objectOrEmpty(const QJsonObject &json, const char *key)
{
    const QJsonValue v = json.value(QLatin1String(key));
    return v.isObject() ? v.toObject() : QJsonObject();
}

QList<QJsonObject> listOfObjects(const QJsonObject &json, const char *key)
{
    QList<QJsonObject> out;
    const QJsonValue v = json.value(QLatin1String(key));
    if (!v.isArray())
        return out;
    for (const QJsonValue &element : v.toArray())
        out.append(element.isObject() ? element.toObject() : QJsonObject());
    return out;
}

std::optional<QDateTime> time(const QJsonObject &json, const char *key)
{
    const std::optional<QString> text = subscription::optText(json, key);
    return text ? json::parseIsoAsWritten(*text) : std::nullopt;
}

} // namespace adminsub

namespace {

using subscription::flag;
using subscription::intOrNull;
using subscription::intOrZero;
using subscription::optText;
using subscription::text;

} // namespace

AdminSubscriptionRow AdminSubscriptionRow::fromJson(const QJsonObject &json)
{
    AdminSubscriptionRow r;
    r.storeId = text(json, "store_id");
    r.name = text(json, "name");
    r.code = text(json, "code");
    const QJsonObject owner = adminsub::objectOrEmpty(json, "owner");
    r.ownerName = text(owner, "name");
    (void)optText(owner, "email");
    (void)optText(owner, "phone");
    r.tier = text(json, "tier", r.tier);
    r.tierName = text(json, "tier_name");
    r.status = text(json, "status", r.status);
    r.currentPeriodEnd = adminsub::time(json, "current_period_end");
    (void)optText(json, "logo");
    (void)optText(json, "effective_tier");
    (void)flag(json, "auto_renew");
    (void)flag(json, "suspended");
    return r;
}

AdminSubscriptionPage AdminSubscriptionPage::fromJson(const QJsonObject &json)
{
    AdminSubscriptionPage p;
    for (const QJsonObject &row : adminsub::listOfObjects(json, "rows"))
        p.rows.append(AdminSubscriptionRow::fromJson(row));
    p.page = intOrZero(json, "page");
    p.total = intOrZero(json, "total");
    return p;
}

AdminPendingInvoice AdminPendingInvoice::fromJson(const QJsonObject &json)
{
    AdminPendingInvoice i;
    i.id = text(json, "_id");
    const QJsonObject store = adminsub::objectOrEmpty(json, "store");
    i.storeName = text(store, "name", i.storeName);
    i.tier = text(json, "tier");
    i.interval = text(json, "interval", i.interval);
    i.amountCents = subscription::centsOf(json, "amount");
    i.reference = text(json, "reference");
    i.paymentMethod = text(json, "payment_method", i.paymentMethod);
    i.createdAt = adminsub::time(json, "created_at");
    (void)optText(json, "store_id");
    return i;
}

SubscriptionStats SubscriptionStats::fromJson(const QJsonObject &json)
{
    SubscriptionStats s;
    s.mrrCents = subscription::centsOf(json, "mrr");
    s.revenueThisMonthCents = subscription::centsOf(json, "revenue_this_month");
    s.activePaid = intOrZero(json, "active_paid");
    s.pastDue = intOrZero(json, "past_due");
    s.suspended = intOrZero(json, "suspended");
    s.expiring30d = intOrZero(json, "expiring_30d");
    const QJsonObject tiers = adminsub::objectOrEmpty(json, "tier_distribution");
    s.basicCount = intOrZero(tiers, "basic");
    s.proCount = intOrZero(tiers, "pro");
    s.premiumCount = intOrZero(tiers, "premium");
    for (const QJsonObject &expiry : adminsub::listOfObjects(json, "upcoming_expiries")) {
        (void)optText(expiry, "store_id");
        (void)optText(expiry, "name");
        (void)text(expiry, "tier");
        (void)adminsub::time(expiry, "current_period_end");
    }
    return s;
}

DetailStore DetailStore::fromJson(const QJsonObject &json)
{
    DetailStore s;
    s.name = text(json, "name");
    s.code = text(json, "code");
    const QJsonObject owner = adminsub::objectOrEmpty(json, "owner");
    s.ownerName = text(owner, "name");
    s.email = optText(owner, "email");
    s.phone = optText(owner, "phone");
    (void)optText(json, "_id");
    (void)optText(json, "logo");
    return s;
}

DetailPlan DetailPlan::fromJson(const QJsonObject &json)
{
    DetailPlan p;
    p.tier = text(json, "tier", p.tier);
    p.effectiveTier = text(json, "effective_tier", p.effectiveTier);
    p.tierName = text(json, "tier_name");
    p.status = text(json, "status", p.status);
    p.currentPeriodEnd = adminsub::time(json, "current_period_end");
    p.graceUntil = adminsub::time(json, "grace_until");
    p.autoRenew = flag(json, "auto_renew");
    p.suspended = flag(json, "suspended");
    p.suspendedReason = optText(json, "suspended_reason");
    (void)adminsub::time(json, "activated_at");
    (void)PlanLimits::fromJson(adminsub::objectOrEmpty(json, "limits"));
    return p;
}

DetailUsage DetailUsage::fromJson(const QJsonObject &json)
{
    DetailUsage u;
    u.products = intOrZero(json, "products");
    u.productLimit = intOrNull(json, "product_limit");
    u.followerNotifications = intOrZero(json, "follower_notifications");
    u.followerNotificationLimit = intOrNull(json, "follower_notification_limit");
    return u;
}

TimelineEntry TimelineEntry::fromJson(const QJsonObject &json)
{
    TimelineEntry e;
    e.action = text(json, "action");
    e.fromTier = optText(json, "from_tier");
    e.toTier = optText(json, "to_tier");
    e.note = optText(json, "note");
    e.adminName = text(json, "admin_name", e.adminName);
    e.createdAt = adminsub::time(json, "created_at");
    return e;
}

AdminPlanConfig AdminPlanConfig::fromJson(const QJsonObject &json)
{
    AdminPlanConfig p;
    p.id = text(json, "_id");
    p.tier = text(json, "tier");
    p.name = text(json, "name");
    p.nameKm = text(json, "name_km");
    p.tagline = text(json, "tagline");
    p.monthlyPriceCents = subscription::centsOf(json, "monthly_price");
    p.yearlyPriceCents = subscription::centsOf(json, "yearly_price");
    p.limits = PlanLimits::fromJson(adminsub::objectOrEmpty(json, "limits"));
    const QJsonValue highlights = json.value(QStringLiteral("highlights"));
    if (highlights.isArray())
        for (const QJsonValue &h : highlights.toArray())
            p.highlights.append(json::valueText(h).value_or(QString()));
    p.sortOrder = intOrZero(json, "sort_order");
    p.isActive = flag(json, "is_active", true);
    p.isSystem = flag(json, "is_system");
    p.subscriberCount = intOrZero(json, "subscriber_count");
    return p;
}

AdminSubscriptionDetail AdminSubscriptionDetail::fromJson(const QJsonObject &json)
{
    AdminSubscriptionDetail d;
    d.store = DetailStore::fromJson(adminsub::objectOrEmpty(json, "store"));
    d.plan = DetailPlan::fromJson(adminsub::objectOrEmpty(json, "plan"));
    d.usage = DetailUsage::fromJson(adminsub::objectOrEmpty(json, "usage"));
    for (const QJsonObject &invoice : adminsub::listOfObjects(json, "invoices"))
        d.invoices.append(PlanInvoice::fromJson(invoice));
    for (const QJsonObject &entry : adminsub::listOfObjects(json, "timeline"))
        d.timeline.append(TimelineEntry::fromJson(entry));
    return d;
}

} // namespace zv
