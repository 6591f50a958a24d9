/*
 * Builds the administrators' subscription records from JSON objects. Each fromJson starts with a
 * default record and overwrites its fields through the shared readers, and the larger records call
 * the fromJson of their parts. Nested objects and lists of the wrong kind are read as empty, but a
 * text or flag key of the wrong kind throws json::JsonReadError. Nothing here catches it, so one
 * bad key in one row ends the read of the whole page or detail. Reads cast to void keep no value;
 * they are there for that check of kind.
 */
#include "feature/subscription/data/models/admin_subscription_models.h"

#include "core/utils/json_read.h"

#include <QJsonArray>
#include <QJsonValue>

namespace zv {

namespace adminsub {

// Lenient where subscription::object throws: a missing key, null, a number or a list all give an
// empty object, and the fields read from it then take their fallbacks.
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
    // An element that is no object still takes its place as an empty one, so the count and order
    // match what was sent: an object, the number 5 and another object give three entries.
    for (const QJsonValue &element : v.toArray())
        out.append(element.isObject() ? element.toObject() : QJsonObject());
    return out;
}

std::optional<QDateTime> time(const QJsonObject &json, const char *key)
{
    // Going through optText makes a number here throw, while absent or null gives none.
    // subscription::date differs: it gives none for a number too.
    const std::optional<QString> text = subscription::optText(json, key);
    return text ? json::parseIsoAsWritten(*text) : std::nullopt;
}

} // namespace adminsub

namespace sub = subscription;

AdminSubscriptionRow AdminSubscriptionRow::fromJson(const QJsonObject &json)
{
    AdminSubscriptionRow r;
    r.storeId = sub::text(json, "store_id");
    r.name = sub::text(json, "name");
    r.code = sub::text(json, "code");
    const QJsonObject owner = adminsub::objectOrEmpty(json, "owner");
    r.ownerName = sub::text(owner, "name");
    (void)sub::optText(owner, "email");
    (void)sub::optText(owner, "phone");
    // The field's own default is passed as the fallback, so the default is written once, in the
    // header. It applies to an absent or null key; an empty text that was sent stays empty.
    r.tier = sub::text(json, "tier", r.tier);
    r.tierName = sub::text(json, "tier_name");
    r.status = sub::text(json, "status", r.status);
    r.currentPeriodEnd = adminsub::time(json, "current_period_end");
    (void)sub::optText(json, "logo");
    (void)sub::optText(json, "effective_tier");
    (void)sub::flag(json, "auto_renew");
    (void)sub::flag(json, "suspended");
    return r;
}

AdminSubscriptionPage AdminSubscriptionPage::fromJson(const QJsonObject &json)
{
    AdminSubscriptionPage p;
    for (const QJsonObject &row : adminsub::listOfObjects(json, "rows"))
        p.rows.append(AdminSubscriptionRow::fromJson(row));
    // Both are taken as sent and not compared with the rows; a missing number reads as 0.
    p.page = sub::intOrZero(json, "page");
    p.total = sub::intOrZero(json, "total");
    return p;
}

AdminPendingInvoice AdminPendingInvoice::fromJson(const QJsonObject &json)
{
    AdminPendingInvoice i;
    i.id = sub::text(json, "_id");
    const QJsonObject store = adminsub::objectOrEmpty(json, "store");
    // The header's dash stays when the store is missing, is no object or has no name.
    i.storeName = sub::text(store, "name", i.storeName);
    i.tier = sub::text(json, "tier");
    i.interval = sub::text(json, "interval", i.interval);
    // An amount sent as text is not a JSON number and so counts as 0 dollars rather than failing
    // the read.
    i.amountCents = subscription::centsOf(json, "amount");
    i.reference = sub::text(json, "reference");
    i.paymentMethod = sub::text(json, "payment_method", i.paymentMethod);
    i.createdAt = adminsub::time(json, "created_at");
    (void)sub::optText(json, "store_id");
    return i;
}

SubscriptionStats SubscriptionStats::fromJson(const QJsonObject &json)
{
    SubscriptionStats s;
    s.mrrCents = subscription::centsOf(json, "mrr");
    s.revenueThisMonthCents = subscription::centsOf(json, "revenue_this_month");
    s.activePaid = sub::intOrZero(json, "active_paid");
    s.pastDue = sub::intOrZero(json, "past_due");
    s.suspended = sub::intOrZero(json, "suspended");
    s.expiring30d = sub::intOrZero(json, "expiring_30d");
    // Counts for just these three keys are picked out; any other tier in the distribution is
    // ignored. A missing distribution leaves all three at 0.
    const QJsonObject tiers = adminsub::objectOrEmpty(json, "tier_distribution");
    s.basicCount = sub::intOrZero(tiers, "basic");
    s.proCount = sub::intOrZero(tiers, "pro");
    s.premiumCount = sub::intOrZero(tiers, "premium");
    // The expiries are not stored, but they are still checked: a name sent as a number in one of
    // them makes the whole statistics read throw.
    for (const QJsonObject &expiry : adminsub::listOfObjects(json, "upcoming_expiries")) {
        (void)sub::optText(expiry, "store_id");
        (void)sub::optText(expiry, "name");
        (void)sub::text(expiry, "tier");
        (void)adminsub::time(expiry, "current_period_end");
    }
    return s;
}

DetailStore DetailStore::fromJson(const QJsonObject &json)
{
    DetailStore s;
    s.name = sub::text(json, "name");
    s.code = sub::text(json, "code");
    const QJsonObject owner = adminsub::objectOrEmpty(json, "owner");
    s.ownerName = sub::text(owner, "name");
    // Kept optional so that a missing address can be told from an empty one, unlike the name
    // above, where both read as empty text.
    s.email = sub::optText(owner, "email");
    s.phone = sub::optText(owner, "phone");
    (void)sub::optText(json, "_id");
    (void)sub::optText(json, "logo");
    return s;
}

DetailPlan DetailPlan::fromJson(const QJsonObject &json)
{
    DetailPlan p;
    p.tier = sub::text(json, "tier", p.tier);
    // The fallback is the default "basic", not the tier just read: a plan with tier "pro" and no
    // effective_tier gets effectiveTier "basic".
    p.effectiveTier = sub::text(json, "effective_tier", p.effectiveTier);
    p.tierName = sub::text(json, "tier_name");
    p.status = sub::text(json, "status", p.status);
    p.currentPeriodEnd = adminsub::time(json, "current_period_end");
    p.graceUntil = adminsub::time(json, "grace_until");
    p.autoRenew = sub::flag(json, "auto_renew");
    p.suspended = sub::flag(json, "suspended");
    p.suspendedReason = sub::optText(json, "suspended_reason");
    (void)adminsub::time(json, "activated_at");
    (void)PlanLimits::fromJson(adminsub::objectOrEmpty(json, "limits"));
    return p;
}

DetailUsage DetailUsage::fromJson(const QJsonObject &json)
{
    DetailUsage u;
    u.products = sub::intOrZero(json, "products");
    // None stands for unlimited, so a missing limit must not become 0. A limit sent as the text
    // "50" is also none, while a JSON 0 stays 0.
    u.productLimit = sub::intOrNull(json, "product_limit");
    u.followerNotifications = sub::intOrZero(json, "follower_notifications");
    u.followerNotificationLimit = sub::intOrNull(json, "follower_notification_limit");
    return u;
}

TimelineEntry TimelineEntry::fromJson(const QJsonObject &json)
{
    TimelineEntry e;
    e.action = sub::text(json, "action");
    // Either tier may be absent on its own; none is kept apart from an empty text.
    e.fromTier = sub::optText(json, "from_tier");
    e.toTier = sub::optText(json, "to_tier");
    e.note = sub::optText(json, "note");
    e.adminName = sub::text(json, "admin_name", e.adminName);
    e.createdAt = adminsub::time(json, "created_at");
    return e;
}

AdminPlanConfig AdminPlanConfig::fromJson(const QJsonObject &json)
{
    AdminPlanConfig p;
    p.id = sub::text(json, "_id");
    p.tier = sub::text(json, "tier");
    p.name = sub::text(json, "name");
    p.nameKm = sub::text(json, "name_km");
    p.tagline = sub::text(json, "tagline");
    p.monthlyPriceCents = subscription::centsOf(json, "monthly_price");
    p.yearlyPriceCents = subscription::centsOf(json, "yearly_price");
    p.limits = PlanLimits::fromJson(adminsub::objectOrEmpty(json, "limits"));
    const QJsonValue highlights = json.value(QStringLiteral("highlights"));
    // A value that is no list leaves the highlights empty, where StorePlanDef would throw.
    // Elements without a text form become empty strings, so the positions hold.
    if (highlights.isArray())
        for (const QJsonValue &h : highlights.toArray())
            p.highlights.append(json::valueText(h).value_or(QString()));
    p.sortOrder = sub::intOrZero(json, "sort_order");
    // A plan is active unless the key says false; the other flag falls back to false.
    p.isActive = sub::flag(json, "is_active", true);
    p.isSystem = sub::flag(json, "is_system");
    p.subscriberCount = sub::intOrZero(json, "subscriber_count");
    return p;
}

AdminSubscriptionDetail AdminSubscriptionDetail::fromJson(const QJsonObject &json)
{
    AdminSubscriptionDetail d;
    // Each section is read on its own, so a missing one yields a default record and does not
    // disturb the others.
    d.store = DetailStore::fromJson(adminsub::objectOrEmpty(json, "store"));
    d.plan = DetailPlan::fromJson(adminsub::objectOrEmpty(json, "plan"));
    d.usage = DetailUsage::fromJson(adminsub::objectOrEmpty(json, "usage"));
    // Invoices use the store side's record, whose created_at accepts any kind and gives none if it
    // is no text; the timeline's created_at throws on a wrong kind.
    for (const QJsonObject &invoice : adminsub::listOfObjects(json, "invoices"))
        d.invoices.append(PlanInvoice::fromJson(invoice));
    for (const QJsonObject &entry : adminsub::listOfObjects(json, "timeline"))
        d.timeline.append(TimelineEntry::fromJson(entry));
    return d;
}

} // namespace zv
