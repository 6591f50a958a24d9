// Store subscriptions of the demo: one plan catalogue, the demo stores' subscriptions and the
// upgrade invoices their owners make. Prices are dollars with cents on the wire.
#include "stand_in_accounts.h"
#include "stand_in_routes.h"

#include "support/fake_service.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <memory>

namespace zv::standin {

namespace {

using zv::testing::FakeRequest;
using zv::testing::FakeResponse;

struct SubscriptionStandInPlan {
    QString id;
    QString tier;
    QString name;
    QString nameKm;
    QString tagline;
    double monthly = 0;
    double yearly = 0;
    QJsonValue productLimit;
    QJsonValue notificationLimit;
    int bannerLimit = 0;
    QString analytics = QStringLiteral("basic");
    bool analyticsExport = false;
    QString support = QStringLiteral("email");
    bool featured = false;
    QStringList highlights;
    int sortOrder = 99;
    bool active = true;
    bool system = false;

    QJsonObject limits() const
    {
        return QJsonObject{{QStringLiteral("product_limit"), productLimit},
                           {QStringLiteral("follower_notifications_per_month"), notificationLimit},
                           {QStringLiteral("banner_limit"), bannerLimit},
                           {QStringLiteral("analytics"), analytics},
                           {QStringLiteral("analytics_export"), analyticsExport},
                           {QStringLiteral("support"), support},
                           {QStringLiteral("featured_store"), featured}};
    }
    QJsonObject forSeller() const
    {
        return QJsonObject{{QStringLiteral("tier"), tier},
                           {QStringLiteral("name"), name},
                           {QStringLiteral("name_km"), nameKm},
                           {QStringLiteral("tagline"), tagline},
                           {QStringLiteral("monthly_price"), monthly},
                           {QStringLiteral("yearly_price"), yearly},
                           {QStringLiteral("limits"), limits()},
                           {QStringLiteral("highlights"), QJsonArray::fromStringList(highlights)}};
    }
};

struct SubscriptionStandInStore {
    QString id;
    QString name;
    QString code;
    QString owner;
    QString ownerPhone;
    QString tier = QStringLiteral("basic");
    QString status = QStringLiteral("active");
    QString interval = QStringLiteral("month");
    QDateTime periodEnd;
    QDateTime graceUntil;
    bool autoRenew = false;
    qint64 products = 0;
    qint64 notifications = 0;
    QString suspendedReason;
    QDateTime activatedAt;
    QJsonObject pendingInvoice;
    QList<QJsonObject> invoices;
    QList<QJsonObject> timeline;

    bool suspended() const { return status == u"suspended"; }
    QString effectiveTier() const { return status == u"suspended" || status == u"expired" ? QStringLiteral("basic") : tier; }
};

struct SubscriptionStandIn {
    QList<SubscriptionStandInPlan> plans;
    QList<SubscriptionStandInStore> stores;
    int nextInvoice = 1041;
    int nextId = 1;
};

QString subscriptionStandInUtc(const QDateTime &when)
{
    return when.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"));
}

QJsonValue subscriptionStandInTime(const QDateTime &when)
{
    return when.isValid() ? QJsonValue(subscriptionStandInUtc(when)) : QJsonValue(QJsonValue::Null);
}

const SubscriptionStandInPlan *subscriptionStandInPlan(const SubscriptionStandIn &s, const QString &tier)
{
    for (const SubscriptionStandInPlan &p : s.plans)
        if (p.tier == tier)
            return &p;
    return nullptr;
}

void seedSubscriptionPlans(SubscriptionStandIn &s)
{
    SubscriptionStandInPlan basic;
    basic.id = QStringLiteral("6d1000000000000000000001");
    basic.tier = QStringLiteral("basic");
    basic.name = QStringLiteral("Basic");
    basic.nameKm = QStringLiteral("មូលដ្ឋាន");
    basic.tagline = QStringLiteral("Start selling for free");
    basic.productLimit = 50;
    basic.notificationLimit = QJsonValue::Null;
    basic.highlights = {QStringLiteral("Up to 50 products"), QStringLiteral("Basic analytics"), QStringLiteral("E-mail support")};
    basic.sortOrder = 1;
    basic.system = true;

    SubscriptionStandInPlan pro;
    pro.id = QStringLiteral("6d1000000000000000000002");
    pro.tier = QStringLiteral("pro");
    pro.name = QStringLiteral("Pro");
    pro.nameKm = QStringLiteral("អាជីព");
    pro.tagline = QStringLiteral("For growing shops");
    pro.monthly = 29;
    pro.yearly = 290;
    pro.productLimit = 500;
    pro.notificationLimit = 1000;
    pro.bannerLimit = 3;
    pro.analytics = QStringLiteral("advanced");
    pro.analyticsExport = true;
    pro.support = QStringLiteral("chat");
    pro.highlights = {QStringLiteral("Up to 500 products"), QStringLiteral("ផលិតផលរហូតដល់ ៥០០ និងការជូនដំណឹង ១០០០ ក្នុងមួយខែ"),
                      QStringLiteral("Advanced analytics with CSV export"), QStringLiteral("3 store banners"),
                      QStringLiteral("Chat support · ជំនួយតាមការជជែក")};
    pro.sortOrder = 2;
    pro.system = true;

    SubscriptionStandInPlan premium;
    premium.id = QStringLiteral("6d1000000000000000000003");
    premium.tier = QStringLiteral("premium");
    premium.name = QStringLiteral("Premium");
    premium.nameKm = QStringLiteral("ពិសេស");
    premium.tagline = QStringLiteral("Everything, unlimited");
    premium.monthly = 79;
    premium.yearly = 790;
    premium.productLimit = QJsonValue::Null;
    premium.notificationLimit = QJsonValue::Null;
    premium.bannerLimit = 10;
    premium.analytics = QStringLiteral("full");
    premium.analyticsExport = true;
    premium.support = QStringLiteral("priority");
    premium.featured = true;
    premium.highlights = {QStringLiteral("Unlimited products and notifications"), QStringLiteral("Full analytics"),
                          QStringLiteral("Featured store placement"), QStringLiteral("Priority support · ជំនួយអាទិភាព")};
    premium.sortOrder = 3;
    premium.system = true;

    SubscriptionStandInPlan enterprise;
    enterprise.id = QStringLiteral("6d1000000000000000000004");
    enterprise.tier = QStringLiteral("enterprise");
    enterprise.name = QStringLiteral("Enterprise");
    enterprise.nameKm = QStringLiteral("សហគ្រាស");
    enterprise.tagline = QStringLiteral("For chains with many branches");
    enterprise.monthly = 199;
    enterprise.yearly = 1990;
    enterprise.productLimit = QJsonValue::Null;
    enterprise.notificationLimit = 5000;
    enterprise.bannerLimit = 20;
    enterprise.analytics = QStringLiteral("full");
    enterprise.analyticsExport = true;
    enterprise.support = QStringLiteral("priority");
    enterprise.featured = true;
    enterprise.highlights = {QStringLiteral("Every branch in one account"), QStringLiteral("សាខាទាំងអស់ក្នុងគណនីតែមួយ")};
    enterprise.sortOrder = 4;

    s.plans = {basic, pro, premium, enterprise};
}

// The demo account's two stores first, then the marketplace's other shops.
void seedSubscriptionStores(SubscriptionStandIn &s, const QDateTime &now)
{
    SubscriptionStandInStore riverside;
    riverside.id = QStringLiteral("65a000000000000000000001");
    riverside.name = QStringLiteral("ZV Mart Riverside");
    riverside.code = QStringLiteral("RVS");
    riverside.owner = QStringLiteral("Demo Seller");
    riverside.ownerPhone = QStringLiteral("012345678");
    riverside.products = 45;
    riverside.notifications = 12;
    riverside.autoRenew = true;
    s.stores.append(riverside);

    SubscriptionStandInStore toulKork;
    toulKork.id = QStringLiteral("65a000000000000000000002");
    toulKork.name = QStringLiteral("ZV Mart Toul Kork");
    toulKork.code = QStringLiteral("TKK");
    toulKork.owner = QStringLiteral("Demo Seller");
    toulKork.ownerPhone = QStringLiteral("012345678");
    toulKork.tier = QStringLiteral("pro");
    toulKork.periodEnd = now.addDays(18);
    toulKork.autoRenew = true;
    toulKork.products = 212;
    toulKork.notifications = 340;
    s.stores.append(toulKork);

    static const char *const names[] = {
        "ហាងកាហ្វេ Brown Leaf",  "Phnom Penh Mart",       "ផ្សារទំនើប Lucky Star", "Angkor Crafts",
        "ហាងនំ Sweet Mango",     "Mekong Fresh",          "ហាងសម្លៀកបំពាក់ Neary", "Kampot Pepper House",
        "ហាងគ្រឿងអលង្ការ Chanda", "Siem Reap Souvenirs",   "ហាងទូរស័ព្ទ Smart Link", "Battambang Rice Co.",
        "ហាងផ្កា Rumdoul",       "Tonle Sap Fish Market", "ហាងសៀវភៅ Aksar",       "Kep Crab Corner",
        "ហាងកីឡា Champion",      "Orussey Textiles",      "ហាងឱសថ Sokha",         "Riverside Bakery",
        "ហាងតែ Green Lotus",     "BKK1 Boutique",         "ហាងគ្រឿងសំអាង Bopha",  "Takhmao Hardware",
        "ហាងកុំព្យូទ័រ Tech Zone", "Sihanoukville Surf",    "ហាងក្មេងលេង Happy Kid", "Kandal Fruits",
        "ហាងស្បែកជើង Step Up",   "Mondulkiri Coffee",     "ហាងចានឆ្នាំង Sovann",  "Prey Veng Silk",
        "ហាងភេសជ្ជៈ Cool Drinks", "Koh Kong Eco Goods",    "ហាងសត្វចិញ្ចឹម Pet Pal", "Pursat Stone Art",
        "ហាងម៉ូតូ Speed Moto",   "Kratie Dolphin Shop",   "ហាងអាហារ Num Banh Chok", "Stung Treng Honey",
        "ហាងកាបូប Bag Town",     "Svay Rieng Market",     "ហាងនាឡិកា Time Keeper",
    };
    static const char *const owners[] = {"Sok Dara", "Chan Sophea", "Kim Sreymom", "Meas Vannak", "Lim Bopha", "Heng Rithy",
                                         "Noun Sokha", "Ouk Chenda", "Pich Sovann", "Seng Malis", ""};
    static const char *const tiers[] = {"basic", "pro", "premium", "pro", "basic"};
    static const char *const statuses[] = {"active", "active", "past_due", "active", "expired", "active", "trialing", "suspended"};
    int n = 0;
    for (const char *name : names) {
        SubscriptionStandInStore store;
        store.id = QStringLiteral("65a0000000000000000%1").arg(100 + n, 5, 10, QLatin1Char('0'));
        store.name = QString::fromUtf8(name);
        store.code = QStringLiteral("ST%1").arg(101 + n);
        store.owner = QString::fromUtf8(owners[n % std::size(owners)]);
        store.ownerPhone = store.owner.isEmpty() ? QString() : QStringLiteral("0%1").arg(12300100 + n * 37);
        store.tier = QString::fromLatin1(tiers[n % std::size(tiers)]);
        store.status = QString::fromLatin1(statuses[n % std::size(statuses)]);
        store.interval = n % 3 == 0 ? QStringLiteral("year") : QStringLiteral("month");
        if (store.tier != u"basic") {
            store.periodEnd = now.addDays((n * 7) % 45 - 4);
            store.autoRenew = n % 4 != 0;
        }
        if (store.status == u"past_due") {
            store.periodEnd = now.addDays(-2 - n % 3);
            store.graceUntil = now.addDays(3 + n % 5);
        }
        store.products = 8 + (n * 13) % 180;
        store.notifications = (n * 29) % 400;
        if (store.status == u"suspended")
            store.suspendedReason = n % 2 ? QStringLiteral("Unpaid invoices · វិក្កយបត្រមិនទាន់បង់") : QString();
        store.activatedAt = now.addDays(-30 - n * 11);
        s.stores.append(store);
        ++n;
    }
}

QJsonObject subscriptionStandInInvoice(SubscriptionStandIn &s, const QString &tier, const QString &interval, double amount,
                                       const QString &status, const QDateTime &at)
{
    return QJsonObject{
        {QStringLiteral("_id"), QStringLiteral("6d2000000000000000%1").arg(s.nextId++, 6, 10, QLatin1Char('0'))},
        {QStringLiteral("tier"), tier},
        {QStringLiteral("interval"), interval},
        {QStringLiteral("amount"), amount},
        {QStringLiteral("reference"), QStringLiteral("ZV-INV-%1").arg(s.nextInvoice++)},
        {QStringLiteral("status"), status},
        {QStringLiteral("payment_method"), QStringLiteral("bank_transfer")},
        {QStringLiteral("created_at"), subscriptionStandInUtc(at)},
        {QStringLiteral("period_end"), subscriptionStandInUtc(interval == u"year" ? at.addYears(1) : at.addMonths(1))},
    };
}

QJsonObject subscriptionStandInEntry(const QString &action, const QString &from, const QString &to, const QString &note,
                                     const QString &admin, const QDateTime &at)
{
    QJsonObject entry{{QStringLiteral("action"), action}, {QStringLiteral("created_at"), subscriptionStandInUtc(at)}};
    if (!from.isEmpty())
        entry.insert(QStringLiteral("from_tier"), from);
    if (!to.isEmpty())
        entry.insert(QStringLiteral("to_tier"), to);
    if (!note.isEmpty())
        entry.insert(QStringLiteral("note"), note);
    if (!admin.isEmpty())
        entry.insert(QStringLiteral("admin_name"), admin);
    return entry;
}

// Paid history for the paying stores, a few manual changes, and three invoices waiting for an
// administrator: the demo account's Toul Kork store wants Premium for a year.
void seedSubscriptionHistory(SubscriptionStandIn &s, const QDateTime &now)
{
    for (int i = 0; i < s.stores.size(); ++i) {
        SubscriptionStandInStore &store = s.stores[i];
        const SubscriptionStandInPlan *plan = subscriptionStandInPlan(s, store.tier);
        if (plan && plan->monthly > 0) {
            const bool yearly = store.interval == u"year";
            for (int k = 2; k >= 0; --k)
                store.invoices.prepend(subscriptionStandInInvoice(s, store.tier, store.interval, yearly ? plan->yearly : plan->monthly,
                                                                  QStringLiteral("paid"), now.addDays(-(yearly ? 365 : 30) * k - 3 - i)));
            if (i % 5 == 2)
                store.invoices.prepend(subscriptionStandInInvoice(s, store.tier, store.interval, plan->monthly,
                                                                  QStringLiteral("rejected"), now.addDays(-1 - i % 3)));
        }
        if (i % 4 == 1) {
            store.timeline.prepend(subscriptionStandInEntry(QStringLiteral("set_tier"), QStringLiteral("basic"), store.tier,
                                                            QStringLiteral("Launch offer"), QStringLiteral("Sophea Chan"),
                                                            now.addDays(-40 - i)));
            store.timeline.prepend(subscriptionStandInEntry(QStringLiteral("extend"), {}, {}, QStringLiteral("Goodwill · ការអធ្យាស្រ័យ"),
                                                            {}, now.addDays(-12 - i)));
        }
        if (store.suspended())
            store.timeline.prepend(subscriptionStandInEntry(QStringLiteral("suspend"), {}, {}, store.suspendedReason,
                                                            QStringLiteral("Sophea Chan"), now.addDays(-2)));
    }
    struct Pending {
        int store;
        const char *tier;
        const char *interval;
        int daysAgo;
    };
    for (const Pending &p : {Pending{1, "premium", "year", 1}, Pending{5, "pro", "month", 2}, Pending{12, "premium", "month", 0}}) {
        SubscriptionStandInStore &store = s.stores[p.store];
        const SubscriptionStandInPlan *plan = subscriptionStandInPlan(s, QLatin1String(p.tier));
        const QString interval = QLatin1String(p.interval);
        store.pendingInvoice = subscriptionStandInInvoice(s, plan->tier, interval, interval == u"year" ? plan->yearly : plan->monthly,
                                                          QStringLiteral("pending"), now.addDays(-p.daysAgo).addSecs(-3600 * (p.store + 1)));
        store.invoices.prepend(store.pendingInvoice);
    }
}

SubscriptionStandInStore *subscriptionStandInStoreOf(SubscriptionStandIn &s, const QString &id)
{
    for (SubscriptionStandInStore &store : s.stores)
        if (store.id == id)
            return &store;
    return nullptr;
}

QJsonObject subscriptionStandInStatus(const SubscriptionStandIn &s, const SubscriptionStandInStore &store)
{
    const SubscriptionStandInPlan *plan = subscriptionStandInPlan(s, store.tier);
    const QJsonObject limits = plan ? plan->limits() : QJsonObject();
    QJsonObject out{
        {QStringLiteral("tier"), store.tier},
        {QStringLiteral("paid_tier"), store.tier},
        {QStringLiteral("status"), store.status},
        {QStringLiteral("current_period_end"), subscriptionStandInTime(store.periodEnd)},
        {QStringLiteral("grace_until"), subscriptionStandInTime(store.graceUntil)},
        {QStringLiteral("auto_renew"), store.autoRenew},
        {QStringLiteral("limits"), limits},
        {QStringLiteral("usage"),
         QJsonObject{{QStringLiteral("period"), QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM"))},
                     {QStringLiteral("products"), store.products},
                     {QStringLiteral("product_limit"), limits.value(QStringLiteral("product_limit"))},
                     {QStringLiteral("follower_notifications"), store.notifications},
                     {QStringLiteral("follower_notification_limit"),
                      limits.value(QStringLiteral("follower_notifications_per_month"))}}},
        {QStringLiteral("pending_invoice"), store.pendingInvoice.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(store.pendingInvoice)},
    };
    return out;
}

using SubscriptionStandInHandler = std::function<FakeResponse(const FakeRequest &, SubscriptionStandInStore &)>;

// The signed-in store owner's own subscription.
std::function<FakeResponse(const FakeRequest &)> subscriptionSellerRoute(std::shared_ptr<SubscriptionStandIn> s,
                                                                         SubscriptionStandInHandler handler)
{
    return [s, handler](const FakeRequest &r) {
        if (userTypeOf(r) != u"store")
            return FakeResponse::failure(403, QStringLiteral("Store owners only"));
        SubscriptionStandInStore *store = subscriptionStandInStoreOf(*s, signedInUser(r).value(QStringLiteral("store_id")).toString());
        if (!store)
            return FakeResponse::failure(404, QStringLiteral("Store not found"));
        return handler(r, *store);
    };
}

QJsonObject subscriptionStandInOwner(const SubscriptionStandInStore &store)
{
    QJsonObject owner{{QStringLiteral("name"), store.owner}};
    if (!store.ownerPhone.isEmpty())
        owner.insert(QStringLiteral("phone"), store.ownerPhone);
    if (!store.owner.isEmpty())
        owner.insert(QStringLiteral("email"), QString(store.owner.toLower().replace(u' ', u'.') + QStringLiteral("@shop.zv.local")));
    return owner;
}

QString subscriptionStandInTierName(const SubscriptionStandIn &s, const QString &tier)
{
    const SubscriptionStandInPlan *plan = subscriptionStandInPlan(s, tier);
    return plan ? plan->name : tier;
}

QJsonObject subscriptionStandInRow(const SubscriptionStandIn &s, const SubscriptionStandInStore &store)
{
    const SubscriptionStandInPlan *plan = subscriptionStandInPlan(s, store.tier);
    return QJsonObject{{QStringLiteral("store_id"), store.id},
                       {QStringLiteral("name"), store.name},
                       {QStringLiteral("code"), store.code},
                       {QStringLiteral("logo"), QJsonValue::Null},
                       {QStringLiteral("owner"), subscriptionStandInOwner(store)},
                       {QStringLiteral("tier"), store.tier},
                       {QStringLiteral("tier_name"), subscriptionStandInTierName(s, store.tier)},
                       {QStringLiteral("effective_tier"), store.effectiveTier()},
                       {QStringLiteral("status"), store.status},
                       {QStringLiteral("current_period_end"), subscriptionStandInTime(store.periodEnd)},
                       {QStringLiteral("auto_renew"), store.autoRenew},
                       {QStringLiteral("suspended"), store.suspended()},
                       {QStringLiteral("monthly_price"), plan ? plan->monthly : 0.0}};
}

QJsonObject subscriptionStandInDetail(const SubscriptionStandIn &s, const SubscriptionStandInStore &store)
{
    const SubscriptionStandInPlan *plan = subscriptionStandInPlan(s, store.effectiveTier());
    const QJsonObject limits = plan ? plan->limits() : QJsonObject();
    QJsonArray invoices;
    for (const QJsonObject &i : store.invoices)
        invoices.append(i);
    QJsonArray timeline;
    for (const QJsonObject &e : store.timeline)
        timeline.append(e);
    QJsonObject storeJson{{QStringLiteral("_id"), store.id},
                          {QStringLiteral("name"), store.name},
                          {QStringLiteral("code"), store.code},
                          {QStringLiteral("logo"), QJsonValue::Null},
                          {QStringLiteral("owner"), subscriptionStandInOwner(store)}};
    QJsonObject planJson{{QStringLiteral("tier"), store.tier},
                         {QStringLiteral("effective_tier"), store.effectiveTier()},
                         {QStringLiteral("tier_name"), subscriptionStandInTierName(s, store.tier)},
                         {QStringLiteral("status"), store.status},
                         {QStringLiteral("current_period_end"), subscriptionStandInTime(store.periodEnd)},
                         {QStringLiteral("grace_until"), subscriptionStandInTime(store.graceUntil)},
                         {QStringLiteral("auto_renew"), store.autoRenew},
                         {QStringLiteral("suspended"), store.suspended()},
                         {QStringLiteral("suspended_reason"),
                          store.suspendedReason.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(store.suspendedReason)},
                         {QStringLiteral("activated_at"), subscriptionStandInTime(store.activatedAt)},
                         {QStringLiteral("limits"), limits}};
    QJsonObject usage{{QStringLiteral("products"), store.products},
                      {QStringLiteral("product_limit"), limits.value(QStringLiteral("product_limit"))},
                      {QStringLiteral("follower_notifications"), store.notifications},
                      {QStringLiteral("follower_notification_limit"), limits.value(QStringLiteral("follower_notifications_per_month"))}};
    return QJsonObject{{QStringLiteral("store"), storeJson},
                       {QStringLiteral("plan"), planJson},
                       {QStringLiteral("usage"), usage},
                       {QStringLiteral("invoices"), invoices},
                       {QStringLiteral("timeline"), timeline}};
}

QJsonObject subscriptionStandInStats(const SubscriptionStandIn &s, const QDateTime &now)
{
    double mrr = 0, thisMonth = 0, total = 0;
    qint64 activePaid = 0, pastDue = 0, suspended = 0, expiring30 = 0, expiring7 = 0, pending = 0;
    QJsonObject tiers{{QStringLiteral("basic"), 0}, {QStringLiteral("pro"), 0}, {QStringLiteral("premium"), 0}};
    QJsonArray upcoming;
    for (const SubscriptionStandInStore &store : s.stores) {
        const SubscriptionStandInPlan *plan = subscriptionStandInPlan(s, store.tier);
        const bool paid = plan && plan->monthly > 0;
        tiers.insert(store.tier, tiers.value(store.tier).toInt() + 1);
        if (store.status == u"past_due")
            ++pastDue;
        if (store.suspended())
            ++suspended;
        if (paid && store.status == u"active") {
            ++activePaid;
            mrr += store.interval == u"year" ? plan->yearly / 12.0 : plan->monthly;
        }
        if (paid && store.periodEnd.isValid() && store.periodEnd >= now && store.periodEnd <= now.addDays(30)) {
            ++expiring30;
            if (store.periodEnd <= now.addDays(7))
                ++expiring7;
            upcoming.append(QJsonObject{{QStringLiteral("store_id"), store.id},
                                        {QStringLiteral("name"), store.name},
                                        {QStringLiteral("tier"), store.tier},
                                        {QStringLiteral("current_period_end"), subscriptionStandInUtc(store.periodEnd)}});
        }
        if (!store.pendingInvoice.isEmpty())
            ++pending;
        for (const QJsonObject &invoice : store.invoices) {
            if (invoice.value(QStringLiteral("status")).toString() != u"paid")
                continue;
            const double amount = invoice.value(QStringLiteral("amount")).toDouble();
            total += amount;
            const QDateTime at = QDateTime::fromString(invoice.value(QStringLiteral("created_at")).toString(), Qt::ISODateWithMs);
            if (at.date().year() == now.date().year() && at.date().month() == now.date().month())
                thisMonth += amount;
        }
    }
    const auto cents = [](double v) { return std::round(v * 100) / 100; };
    return QJsonObject{{QStringLiteral("mrr"), cents(mrr)},
                       {QStringLiteral("revenue_this_month"), cents(thisMonth)},
                       {QStringLiteral("revenue_total"), cents(total)},
                       {QStringLiteral("active_paid"), activePaid},
                       {QStringLiteral("past_due"), pastDue},
                       {QStringLiteral("suspended"), suspended},
                       {QStringLiteral("expiring_30d"), expiring30},
                       {QStringLiteral("expiring_7d"), expiring7},
                       {QStringLiteral("pending_invoices"), pending},
                       {QStringLiteral("tier_distribution"), tiers},
                       {QStringLiteral("upcoming_expiries"), upcoming}};
}

QString subscriptionStandInAdminName(const FakeRequest &r)
{
    const QJsonObject user = signedInUser(r);
    const QString full = user.value(QStringLiteral("first_name")).toString() + u' ' + user.value(QStringLiteral("last_name")).toString();
    const QString name = full.trimmed();
    return name.isEmpty() ? QStringLiteral("Admin") : name;
}

QString subscriptionStandInPathPart(const FakeRequest &r, int back)
{
    const QStringList parts = r.path.split(u'/');
    return QUrl::fromPercentEncoding(parts.value(parts.size() - 1 - back).toUtf8());
}

std::function<FakeResponse(const FakeRequest &)> subscriptionAdminRoute(std::function<FakeResponse(const FakeRequest &)> handler)
{
    return [handler](const FakeRequest &r) {
        if (!isAdministrator(r))
            return FakeResponse::failure(403, QStringLiteral("Administrators only"));
        return handler(r);
    };
}

// A paid plan starts a new period now and records its invoice as paid.
void subscriptionStandInActivate(SubscriptionStandIn &s, SubscriptionStandInStore &store, const QString &tier, const QString &interval,
                                 const QDateTime &now, bool recordInvoice)
{
    store.tier = tier;
    store.interval = interval;
    store.status = QStringLiteral("active");
    store.suspendedReason.clear();
    store.graceUntil = QDateTime();
    const SubscriptionStandInPlan *plan = subscriptionStandInPlan(s, tier);
    if (!plan || plan->monthly <= 0) {
        store.periodEnd = QDateTime();
        store.autoRenew = false;
        return;
    }
    store.periodEnd = interval == u"year" ? now.addYears(1) : now.addMonths(1);
    store.autoRenew = true;
    store.activatedAt = now;
    if (recordInvoice)
        store.invoices.prepend(subscriptionStandInInvoice(s, tier, interval, interval == u"year" ? plan->yearly : plan->monthly,
                                                          QStringLiteral("paid"), now));
}

void installSubscriptionAdminRoutes(zv::testing::FakeService &service, std::shared_ptr<SubscriptionStandIn> s)
{
    const QString get = QStringLiteral("GET"), post = QStringLiteral("POST"), put = QStringLiteral("PUT");
    const QString base = QStringLiteral("super-admin/store-plans/");

    service.onHandler(get, base + QStringLiteral("stats"), subscriptionAdminRoute([s](const FakeRequest &) {
                          return FakeResponse::ok(subscriptionStandInStats(*s, QDateTime::currentDateTimeUtc()));
                      }));
    service.onHandler(get, base + QStringLiteral("subscriptions"), subscriptionAdminRoute([s](const FakeRequest &r) {
                          const QString status = r.queryValue(QStringLiteral("status"));
                          const QString tier = r.queryValue(QStringLiteral("tier"));
                          const QString search = r.queryValue(QStringLiteral("search")).trimmed();
                          const qint64 page = std::max<qint64>(1, r.queryValue(QStringLiteral("page")).toLongLong());
                          const qint64 limit = std::clamp<qint64>(r.queryValue(QStringLiteral("limit")).toLongLong(), 1, 100);
                          QList<const SubscriptionStandInStore *> matching;
                          for (const SubscriptionStandInStore &store : s->stores) {
                              if (!status.isEmpty() && store.status != status)
                                  continue;
                              if (!tier.isEmpty() && store.tier != tier)
                                  continue;
                              if (!search.isEmpty() && !store.name.contains(search, Qt::CaseInsensitive) &&
                                  !store.code.contains(search, Qt::CaseInsensitive) && !store.owner.contains(search, Qt::CaseInsensitive))
                                  continue;
                              matching.append(&store);
                          }
                          QJsonArray rows;
                          for (qint64 i = (page - 1) * limit; i < std::min<qint64>(matching.size(), page * limit); ++i)
                              rows.append(subscriptionStandInRow(*s, *matching[i]));
                          return FakeResponse::ok(QJsonObject{{QStringLiteral("rows"), rows},
                                                              {QStringLiteral("page"), page},
                                                              {QStringLiteral("limit"), limit},
                                                              {QStringLiteral("total"), matching.size()}});
                      }));
    service.onHandler(get, base + QStringLiteral("invoices"), subscriptionAdminRoute([s](const FakeRequest &) {
                          QList<std::pair<QString, QJsonObject>> pending;
                          for (const SubscriptionStandInStore &store : s->stores)
                              if (!store.pendingInvoice.isEmpty()) {
                                  QJsonObject invoice = store.pendingInvoice;
                                  invoice.insert(QStringLiteral("store_id"), store.id);
                                  invoice.insert(QStringLiteral("store"), QJsonObject{{QStringLiteral("_id"), store.id},
                                                                                      {QStringLiteral("name"), store.name}});
                                  pending.append({invoice.value(QStringLiteral("created_at")).toString(), invoice});
                              }
                          std::sort(pending.begin(), pending.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
                          QJsonArray list;
                          for (const auto &[at, invoice] : pending)
                              list.append(invoice);
                          return FakeResponse::ok(list);
                      }));
    for (const bool confirming : {true, false}) {
        service.onHandler(post, base + (confirming ? QStringLiteral("invoices/*/confirm") : QStringLiteral("invoices/*/reject")),
                          subscriptionAdminRoute([s, confirming](const FakeRequest &r) {
                              const QString id = subscriptionStandInPathPart(r, 1);
                              for (SubscriptionStandInStore &store : s->stores) {
                                  if (store.pendingInvoice.value(QStringLiteral("_id")).toString() != id)
                                      continue;
                                  const QString tier = store.pendingInvoice.value(QStringLiteral("tier")).toString();
                                  const QString interval = store.pendingInvoice.value(QStringLiteral("interval")).toString();
                                  const QString status = confirming ? QStringLiteral("paid") : QStringLiteral("rejected");
                                  for (QJsonObject &invoice : store.invoices)
                                      if (invoice.value(QStringLiteral("_id")).toString() == id)
                                          invoice.insert(QStringLiteral("status"), status);
                                  const QDateTime now = QDateTime::currentDateTimeUtc();
                                  const QString from = store.tier;
                                  if (confirming)
                                      subscriptionStandInActivate(*s, store, tier, interval, now, false);
                                  store.timeline.prepend(subscriptionStandInEntry(
                                      confirming ? QStringLiteral("confirm_invoice") : QStringLiteral("reject_invoice"), from, tier,
                                      confirming ? store.pendingInvoice.value(QStringLiteral("reference")).toString()
                                                 : r.jsonObject().value(QStringLiteral("reason")).toString(),
                                      subscriptionStandInAdminName(r), now));
                                  store.pendingInvoice = QJsonObject();
                                  return FakeResponse::ok(QJsonObject{{QStringLiteral("_id"), id}, {QStringLiteral("status"), status}});
                              }
                              return FakeResponse::failure(404, QStringLiteral("Invoice not found or no longer pending"));
                          }));
    }
    service.onHandler(post, base + QStringLiteral("broadcast"), subscriptionAdminRoute([s](const FakeRequest &r) {
                          const QJsonObject body = r.jsonObject();
                          const QString tier = body.value(QStringLiteral("tier")).toString();
                          if (body.value(QStringLiteral("title")).toString().trimmed().isEmpty() ||
                              body.value(QStringLiteral("message")).toString().trimmed().isEmpty())
                              return FakeResponse::failure(400, QStringLiteral("A title and a message are required"));
                          qint64 sent = 0;
                          for (const SubscriptionStandInStore &store : s->stores)
                              if (tier == u"all" || store.tier == tier)
                                  ++sent;
                          return FakeResponse::ok(QJsonObject{{QStringLiteral("sent"), sent}});
                      }));

    using StoreAction = std::function<FakeResponse(const FakeRequest &, SubscriptionStandInStore &)>;
    const auto storeRoute = [s](int back, StoreAction action) {
        return subscriptionAdminRoute([s, back, action](const FakeRequest &r) {
            SubscriptionStandInStore *store = subscriptionStandInStoreOf(*s, subscriptionStandInPathPart(r, back));
            if (!store)
                return FakeResponse::failure(404, QStringLiteral("Store not found"));
            return action(r, *store);
        });
    };
    service.onHandler(get, base + QStringLiteral("subscriptions/*"), storeRoute(0, [s](const FakeRequest &, SubscriptionStandInStore &store) {
                          return FakeResponse::ok(subscriptionStandInDetail(*s, store));
                      }));
    service.onHandler(post, base + QStringLiteral("subscriptions/*/cancel-renew"),
                      storeRoute(1, [s](const FakeRequest &r, SubscriptionStandInStore &store) {
                          store.autoRenew = false;
                          store.timeline.prepend(subscriptionStandInEntry(QStringLiteral("cancel_auto_renew"), {}, {}, {},
                                                                          subscriptionStandInAdminName(r), QDateTime::currentDateTimeUtc()));
                          return FakeResponse::ok(subscriptionStandInDetail(*s, store));
                      }));
    service.onHandler(post, base + QStringLiteral("subscriptions/*/suspend"),
                      storeRoute(1, [s](const FakeRequest &r, SubscriptionStandInStore &store) {
                          store.status = QStringLiteral("suspended");
                          store.suspendedReason = r.jsonObject().value(QStringLiteral("reason")).toString();
                          store.timeline.prepend(subscriptionStandInEntry(QStringLiteral("suspend"), {}, {}, store.suspendedReason,
                                                                          subscriptionStandInAdminName(r), QDateTime::currentDateTimeUtc()));
                          return FakeResponse::ok(subscriptionStandInDetail(*s, store));
                      }));
    service.onHandler(post, base + QStringLiteral("subscriptions/*/resume"),
                      storeRoute(1, [s](const FakeRequest &r, SubscriptionStandInStore &store) {
                          const QDateTime now = QDateTime::currentDateTimeUtc();
                          store.status = store.periodEnd.isValid() && store.periodEnd < now ? QStringLiteral("expired") : QStringLiteral("active");
                          store.suspendedReason.clear();
                          store.timeline.prepend(subscriptionStandInEntry(QStringLiteral("resume"), {}, {}, {},
                                                                          subscriptionStandInAdminName(r), now));
                          return FakeResponse::ok(subscriptionStandInDetail(*s, store));
                      }));
    service.onHandler(post, base + QStringLiteral("subscriptions/*/extend"),
                      storeRoute(1, [s](const FakeRequest &r, SubscriptionStandInStore &store) {
                          const QJsonObject body = r.jsonObject();
                          const QJsonValue days = body.value(QStringLiteral("days"));
                          if (!days.isDouble() || days.toDouble() < 1 || days.toDouble() != std::floor(days.toDouble()))
                              return FakeResponse::failure(400, QStringLiteral("days must be a whole number of at least 1"));
                          const QDateTime now = QDateTime::currentDateTimeUtc();
                          const QDateTime from = store.periodEnd.isValid() && store.periodEnd > now ? store.periodEnd : now;
                          store.periodEnd = from.addDays(days.toInteger());
                          if (store.status == u"past_due" || store.status == u"expired")
                              store.status = QStringLiteral("active");
                          store.graceUntil = QDateTime();
                          store.timeline.prepend(subscriptionStandInEntry(
                              QStringLiteral("extend"), {}, {},
                              body.value(QStringLiteral("note")).toString(QStringLiteral("+%1 days").arg(days.toInteger())),
                              subscriptionStandInAdminName(r), now));
                          return FakeResponse::ok(subscriptionStandInDetail(*s, store));
                      }));
    service.onHandler(put, base + QStringLiteral("subscriptions/*/tier"),
                      storeRoute(1, [s](const FakeRequest &r, SubscriptionStandInStore &store) {
                          const QJsonObject body = r.jsonObject();
                          const QString tier = body.value(QStringLiteral("tier")).toString();
                          const QString interval = body.value(QStringLiteral("interval")).toString();
                          if (!subscriptionStandInPlan(*s, tier))
                              return FakeResponse::failure(400, QStringLiteral("Unknown tier"));
                          if (interval != u"month" && interval != u"year")
                              return FakeResponse::failure(400, QStringLiteral("interval must be month or year"));
                          const QDateTime now = QDateTime::currentDateTimeUtc();
                          const QString from = store.tier;
                          subscriptionStandInActivate(*s, store, tier, interval, now, true);
                          store.timeline.prepend(subscriptionStandInEntry(QStringLiteral("set_tier"), from, tier,
                                                                          body.value(QStringLiteral("note")).toString(),
                                                                          subscriptionStandInAdminName(r), now));
                          return FakeResponse::ok(subscriptionStandInDetail(*s, store));
                      }));
}

QJsonObject subscriptionStandInPlanJson(const SubscriptionStandIn &s, const SubscriptionStandInPlan &plan)
{
    QJsonObject out = plan.forSeller();
    qint64 subscribers = 0;
    for (const SubscriptionStandInStore &store : s.stores)
        if (store.tier == plan.tier)
            ++subscribers;
    out.insert(QStringLiteral("_id"), plan.id);
    out.insert(QStringLiteral("sort_order"), plan.sortOrder);
    out.insert(QStringLiteral("is_active"), plan.active);
    out.insert(QStringLiteral("is_system"), plan.system);
    out.insert(QStringLiteral("subscriber_count"), subscribers);
    return out;
}

// The plan form's body over a plan; false with the reason when a value is unusable.
bool subscriptionStandInApplyPlan(SubscriptionStandInPlan &plan, const QJsonObject &body, QString *reason)
{
    const QJsonValue name = body.value(QStringLiteral("name"));
    if (!name.isUndefined() && (!name.isString() || name.toString().trimmed().isEmpty())) {
        *reason = QStringLiteral("name is required");
        return false;
    }
    if (name.isString())
        plan.name = name.toString();
    plan.nameKm = body.value(QStringLiteral("name_km")).toString(plan.nameKm);
    plan.tagline = body.value(QStringLiteral("tagline")).toString(plan.tagline);
    for (const auto &[key, target] : {std::pair{"monthly_price", &plan.monthly}, std::pair{"yearly_price", &plan.yearly}}) {
        const QJsonValue v = body.value(QLatin1String(key));
        if (v.isUndefined())
            continue;
        if (!v.isDouble() || v.toDouble() < 0) {
            *reason = QLatin1String(key) + QStringLiteral(" must be a number of at least 0");
            return false;
        }
        *target = v.toDouble();
    }
    if (body.value(QStringLiteral("limits")).isObject()) {
        const QJsonObject limits = body.value(QStringLiteral("limits")).toObject();
        plan.productLimit = limits.value(QStringLiteral("product_limit"));
        plan.notificationLimit = limits.value(QStringLiteral("follower_notifications_per_month"));
        plan.bannerLimit = limits.value(QStringLiteral("banner_limit")).toInt();
        plan.analytics = limits.value(QStringLiteral("analytics")).toString(plan.analytics);
        plan.analyticsExport = limits.value(QStringLiteral("analytics_export")).toBool();
        plan.support = limits.value(QStringLiteral("support")).toString(plan.support);
        plan.featured = limits.value(QStringLiteral("featured_store")).toBool();
    }
    if (body.value(QStringLiteral("highlights")).isArray()) {
        plan.highlights.clear();
        for (const QJsonValue &h : body.value(QStringLiteral("highlights")).toArray())
            plan.highlights.append(h.toString());
    }
    if (body.contains(QStringLiteral("sort_order")))
        plan.sortOrder = body.value(QStringLiteral("sort_order")).toInt(99);
    if (body.contains(QStringLiteral("is_active")))
        plan.active = body.value(QStringLiteral("is_active")).toBool(true);
    return true;
}

void installSubscriptionPlanRoutes(zv::testing::FakeService &service, std::shared_ptr<SubscriptionStandIn> s)
{
    const QString base = QStringLiteral("super-admin/store-plans/plans");
    service.onHandler(QStringLiteral("GET"), base, subscriptionAdminRoute([s](const FakeRequest &) {
                          QList<const SubscriptionStandInPlan *> ordered;
                          for (const SubscriptionStandInPlan &p : s->plans)
                              ordered.append(&p);
                          std::stable_sort(ordered.begin(), ordered.end(), [](const auto *a, const auto *b) { return a->sortOrder < b->sortOrder; });
                          QJsonArray list;
                          for (const SubscriptionStandInPlan *p : ordered)
                              list.append(subscriptionStandInPlanJson(*s, *p));
                          return FakeResponse::ok(list);
                      }));
    service.onHandler(QStringLiteral("POST"), base, subscriptionAdminRoute([s](const FakeRequest &r) {
                          const QJsonObject body = r.jsonObject();
                          const QString tier = body.value(QStringLiteral("tier")).toString();
                          static const QRegularExpression slug(QStringLiteral("^[a-z0-9_-]{2,32}$"));
                          if (!slug.match(tier).hasMatch())
                              return FakeResponse::failure(400, QStringLiteral("tier must be 2 to 32 lowercase letters, digits, - or _"));
                          if (subscriptionStandInPlan(*s, tier))
                              return FakeResponse::failure(400, QStringLiteral("A plan with the tier \"%1\" already exists").arg(tier));
                          SubscriptionStandInPlan plan;
                          plan.id = QStringLiteral("6d1000000000000000%1").arg(s->nextId++, 6, 10, QLatin1Char('0'));
                          plan.tier = tier;
                          QString reason;
                          if (!body.contains(QStringLiteral("name")) || !subscriptionStandInApplyPlan(plan, body, &reason))
                              return FakeResponse::failure(400, reason.isEmpty() ? QStringLiteral("name is required") : reason);
                          s->plans.append(plan);
                          return FakeResponse::ok(subscriptionStandInPlanJson(*s, s->plans.constLast()));
                      }));
    service.onHandler(QStringLiteral("PUT"), base + QStringLiteral("/*"), subscriptionAdminRoute([s](const FakeRequest &r) {
                          const QString id = subscriptionStandInPathPart(r, 0);
                          for (SubscriptionStandInPlan &plan : s->plans) {
                              if (plan.id != id)
                                  continue;
                              SubscriptionStandInPlan changed = plan;
                              QString reason;
                              if (!subscriptionStandInApplyPlan(changed, r.jsonObject(), &reason))
                                  return FakeResponse::failure(400, reason);
                              plan = changed;
                              return FakeResponse::ok(subscriptionStandInPlanJson(*s, plan));
                          }
                          return FakeResponse::failure(404, QStringLiteral("Plan not found"));
                      }));
    service.onHandler(QStringLiteral("DELETE"), base + QStringLiteral("/*"), subscriptionAdminRoute([s](const FakeRequest &r) {
                          const QString id = subscriptionStandInPathPart(r, 0);
                          for (qsizetype i = 0; i < s->plans.size(); ++i) {
                              const SubscriptionStandInPlan &plan = s->plans[i];
                              if (plan.id != id)
                                  continue;
                              if (plan.system)
                                  return FakeResponse::failure(400, QStringLiteral("System tiers cannot be deleted"));
                              for (const SubscriptionStandInStore &store : s->stores)
                                  if (store.tier == plan.tier)
                                      return FakeResponse::failure(400, QStringLiteral("This tier still has subscribers"));
                              s->plans.removeAt(i);
                              return FakeResponse::ok(QJsonObject{{QStringLiteral("_id"), id}});
                          }
                          return FakeResponse::failure(404, QStringLiteral("Plan not found"));
                      }));
}

void installSubscriptionRoutes(zv::testing::FakeService &service)
{
    auto s = std::make_shared<SubscriptionStandIn>();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    seedSubscriptionPlans(*s);
    seedSubscriptionStores(*s, now);
    seedSubscriptionHistory(*s, now);
    installSubscriptionAdminRoutes(service, s);
    installSubscriptionPlanRoutes(service, s);
    const QString get = QStringLiteral("GET"), post = QStringLiteral("POST");

    service.onHandler(get, QStringLiteral("seller/subscription/status"),
                      subscriptionSellerRoute(s, [s](const FakeRequest &, SubscriptionStandInStore &store) {
                          return FakeResponse::ok(subscriptionStandInStatus(*s, store));
                      }));
    service.onHandler(get, QStringLiteral("seller/subscription/plans"),
                      subscriptionSellerRoute(s, [s](const FakeRequest &, SubscriptionStandInStore &) {
                          QList<const SubscriptionStandInPlan *> offered;
                          for (const SubscriptionStandInPlan &p : s->plans)
                              if (p.active)
                                  offered.append(&p);
                          std::stable_sort(offered.begin(), offered.end(),
                                           [](const auto *a, const auto *b) { return a->sortOrder < b->sortOrder; });
                          QJsonArray list;
                          for (const SubscriptionStandInPlan *p : offered)
                              list.append(p->forSeller());
                          return FakeResponse::ok(list);
                      }));
    service.onHandler(post, QStringLiteral("seller/subscription/upgrade"),
                      subscriptionSellerRoute(s, [s](const FakeRequest &r, SubscriptionStandInStore &store) {
                          const QJsonObject body = r.jsonObject();
                          const QString tier = body.value(QStringLiteral("tier")).toString();
                          const QString interval = body.value(QStringLiteral("interval")).toString();
                          const SubscriptionStandInPlan *plan = subscriptionStandInPlan(*s, tier);
                          if (!plan || !plan->active || plan->monthly <= 0)
                              return FakeResponse::failure(400, QStringLiteral("This plan cannot be bought"));
                          if (interval != u"month" && interval != u"year")
                              return FakeResponse::failure(400, QStringLiteral("interval must be month or year"));
                          const QDateTime at = QDateTime::currentDateTimeUtc();
                          const QJsonObject invoice{
                              {QStringLiteral("_id"), QStringLiteral("6d2000000000000000%1").arg(s->nextId++, 6, 10, QLatin1Char('0'))},
                              {QStringLiteral("tier"), tier},
                              {QStringLiteral("interval"), interval},
                              {QStringLiteral("amount"), interval == u"year" ? plan->yearly : plan->monthly},
                              {QStringLiteral("reference"), QStringLiteral("ZV-INV-%1").arg(s->nextInvoice++)},
                              {QStringLiteral("status"), QStringLiteral("pending")},
                              {QStringLiteral("payment_method"), QStringLiteral("bank_transfer")},
                              {QStringLiteral("created_at"), subscriptionStandInUtc(at)},
                              {QStringLiteral("period_end"), subscriptionStandInUtc(interval == u"year" ? at.addYears(1) : at.addMonths(1))},
                          };
                          // A new upgrade replaces the invoice still waiting for payment.
                          for (QJsonObject &old : store.invoices)
                              if (old.value(QStringLiteral("status")).toString() == u"pending")
                                  old.insert(QStringLiteral("status"), QStringLiteral("cancelled"));
                          store.invoices.prepend(invoice);
                          store.pendingInvoice = invoice;
                          return FakeResponse::ok(invoice);
                      }));
    service.onHandler(post, QStringLiteral("seller/subscription/cancel"),
                      subscriptionSellerRoute(s, [s](const FakeRequest &, SubscriptionStandInStore &store) {
                          store.autoRenew = false;
                          return FakeResponse::ok(subscriptionStandInStatus(*s, store));
                      }));
}

const RouteArea subscriptionArea{"subscriptions", installSubscriptionRoutes};

} // namespace

} // namespace zv::standin
