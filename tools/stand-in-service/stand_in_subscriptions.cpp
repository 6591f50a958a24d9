// Store subscriptions of the demo: one plan catalogue, the demo stores' subscriptions and the
// upgrade invoices their owners make. Prices are dollars with cents on the wire.
#include "stand_in_accounts.h"
#include "stand_in_routes.h"

#include "support/fake_service.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <algorithm>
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
    QJsonObject pendingInvoice;
    QList<QJsonObject> invoices;
    QList<QJsonObject> timeline;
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

    s.plans = {basic, pro, premium};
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
    static const char *const statuses[] = {"active", "active", "past_due", "active", "trialing", "active", "cancelled", "suspended"};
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
        if (store.status == u"past_due")
            store.graceUntil = now.addDays(3 + n % 5);
        store.products = 8 + (n * 13) % 180;
        store.notifications = (n * 29) % 400;
        s.stores.append(store);
        ++n;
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

void installSubscriptionRoutes(zv::testing::FakeService &service)
{
    auto s = std::make_shared<SubscriptionStandIn>();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    seedSubscriptionPlans(*s);
    seedSubscriptionStores(*s, now);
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
