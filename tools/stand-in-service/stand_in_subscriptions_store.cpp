#include "stand_in_subscriptions.h"

#include "stand_in_accounts.h"

#include <QUrl>

#include <iterator>

namespace zv::standin::subscriptions_area {

// Converts to UTC before formatting, because the T and Z are quoted literals and Z would be false
// for a local time. For example 07:00 at UTC+7 comes out as 00:00:00.000Z on the same day, with
// three millisecond digits.
QString subscriptionStandInUtc(const QDateTime &when)
{
    return when.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"));
}

// An invalid date becomes JSON null rather than an empty string, so a store with no period end or
// grace date still has the key in its status.
QJsonValue subscriptionStandInTime(const QDateTime &when)
{
    return when.isValid() ? QJsonValue(subscriptionStandInUtc(when)) : QJsonValue(QJsonValue::Null);
}

// Scans the plans in order and returns the first exact, case-sensitive tier match, or nullptr. The
// pointer refers into s.plans, so it must not be kept across a change to that list.
const SubscriptionStandInPlan *subscriptionStandInPlan(const SubscriptionStandIn &s, const QString &tier)
{
    for (const SubscriptionStandInPlan &p : s.plans)
        if (p.tier == tier)
            return &p;
    return nullptr;
}

// Fills four fixed plans and assigns them as a whole, so a repeated call replaces the list instead
// of extending it. Fields not set here keep the defaults of SubscriptionStandInPlan. The tier
// string is the key that stores and invoices use to refer to a plan.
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
    // In the three priced plans a year costs ten months: 29 and 290 here, 79 and 790 for premium,
    // 199 and 1990 for enterprise. The history seeding charges one or the other by interval, so
    // keep the pairs in step.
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
    // JSON null stands for no limit, as the highlight "Unlimited products and notifications" says.
    // A number such as 0 would read as a real limit.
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

// Appends two hand-written stores first and then one generated store per name, so the fixed ones
// take indexes 0 and 1 of an empty list and generated store n lands at index n + 2. Calling it
// twice would append the same ids again. Dates are offsets from now, which keeps the data current
// whenever the service starts.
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

    // One store is generated for each of these 43 names, so adding or removing one changes the
    // number of stores. New names belong at the end, since inserting earlier shifts the id, tier
    // and status of the rest.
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
    // The last owner is deliberately reachable as an empty string: stores 10, 21 and 32 come out
    // with no owner.
    static const char *const owners[] = {"Sok Dara", "Chan Sophea", "Kim Sreymom", "Meas Vannak", "Lim Bopha", "Heng Rithy",
                                         "Noun Sokha", "Ouk Chenda", "Pich Sovann", "Seng Malis", ""};
    // Five tiers and eight statuses share no common factor, so the pairing of tier and status only
    // starts repeating after 40 stores. Changing either length changes which combinations exist.
    static const char *const tiers[] = {"basic", "pro", "premium", "pro", "basic"};
    static const char *const statuses[] = {"active", "active", "past_due", "active", "expired", "active", "trialing", "suspended"};
    int n = 0;
    for (const char *name : names) {
        SubscriptionStandInStore store;
        // The number is padded to five digits and starts at 100, so the first generated id ends in
        // 00100 and stays clear of the two fixed ids ending in 00001 and 00002.
        store.id = QStringLiteral("65a0000000000000000%1").arg(100 + n, 5, 10, QLatin1Char('0'));
        store.name = QString::fromUtf8(name);
        store.code = QStringLiteral("ST%1").arg(101 + n);
        store.owner = QString::fromUtf8(owners[n % std::size(owners)]);
        // A store without an owner gets no phone either. Otherwise the numbers step by 37, so n =
        // 1 gives 012300137.
        store.ownerPhone = store.owner.isEmpty() ? QString() : QStringLiteral("0%1").arg(12300100 + n * 37);
        store.tier = QString::fromLatin1(tiers[n % std::size(tiers)]);
        store.status = QString::fromLatin1(statuses[n % std::size(statuses)]);
        store.interval = n % 3 == 0 ? QStringLiteral("year") : QStringLiteral("month");
        // Basic stores skip this block and keep the default period end and renewal setting, unless
        // the past_due case below gives them dates.
        if (store.tier != u"basic") {
            // Spreads period ends around now so that some are near, some far and some already
            // over. With n = 1 the result is 7 - 4 = 3 days ahead; with n = 13 it is 91 % 45 - 4 =
            // -3, three days ago.
            store.periodEnd = now.addDays((n * 7) % 45 - 4);
            store.autoRenew = n % 4 != 0;
        }
        // Runs after the tier block because it must overwrite the period end chosen there: a
        // past_due store has a period already over and a grace date still ahead. For n = 2 the
        // period ended 4 days ago and grace lasts 5 more days.
        if (store.status == u"past_due") {
            store.periodEnd = now.addDays(-2 - n % 3);
            store.graceUntil = now.addDays(3 + n % 5);
        }
        // Gives 8 to 187 products, enough to put some basic stores above their limit of 50: n = 4
        // is basic and gets 8 + 52 = 60.
        store.products = 8 + (n * 13) % 180;
        store.notifications = (n * 29) % 400;
        if (store.status == u"suspended")
            store.suspendedReason = n % 2 ? QStringLiteral("Unpaid invoices · វិក្កយបត្រមិនទាន់បង់") : QString();
        store.activatedAt = now.addDays(-30 - n * 11);
        s.stores.append(store);
        ++n;
    }
}

// Builds one invoice and uses up one number from each of the two counters in s, so the order of
// calls decides which id and reference an invoice gets. It does not attach the invoice to a store;
// the caller does that. An interval other than "year" is given a period of one month, and calendar
// arithmetic applies, so January 31 plus a month ends on the last day of February.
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

// Builds one timeline entry. Empty arguments leave their key out entirely, so a reader has to test
// for the key and cannot expect an empty string or null.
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

// Needs seeded plans and at least 13 stores, since the last part uses store indexes 5 and 12 and
// the tiers pro and premium directly. Lists are kept newest first by creating the oldest item
// first and prepending each later one.
void seedSubscriptionHistory(SubscriptionStandIn &s, const QDateTime &now)
{
    for (int i = 0; i < s.stores.size(); ++i) {
        SubscriptionStandInStore &store = s.stores[i];
        const SubscriptionStandInPlan *plan = subscriptionStandInPlan(s, store.tier);
        // A store whose tier is unknown, or whose plan has no monthly price, gets no paid
        // invoices.
        if (plan && plan->monthly > 0) {
            const bool yearly = store.interval == u"year";
            // Counts down so that the newest of the three paid invoices ends up in front. Store 3
            // is a monthly pro store, so it gets 29 charged 66, 36 and 6 days ago; yearly store 5
            // gets 290 charged 738, 373 and 8 days ago.
            for (int k = 2; k >= 0; --k)
                store.invoices.prepend(subscriptionStandInInvoice(s, store.tier, store.interval, yearly ? plan->yearly : plan->monthly,
                                                                  QStringLiteral("paid"), now.addDays(-(yearly ? 365 : 30) * k - 3 - i)));
            if (i % 5 == 2)
                store.invoices.prepend(subscriptionStandInInvoice(s, store.tier, store.interval, plan->monthly,
                                                                  QStringLiteral("rejected"), now.addDays(-1 - i % 3)));
        }
        // Every fourth store from index 1 gets a tier change and a later extension. For index 1
        // these are 41 and 13 days old, in the order in which they must be prepended.
        if (i % 4 == 1) {
            store.timeline.prepend(subscriptionStandInEntry(QStringLiteral("set_tier"), QStringLiteral("basic"), store.tier,
                                                            QStringLiteral("Launch offer"), QStringLiteral("Sophea Chan"),
                                                            now.addDays(-40 - i)));
            store.timeline.prepend(subscriptionStandInEntry(QStringLiteral("extend"), {}, {}, QStringLiteral("Goodwill · ការអធ្យាស្រ័យ"),
                                                            {}, now.addDays(-12 - i)));
        }
        // Comes last because two days ago is later than both entries above, which keeps the newest
        // entry in front.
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
    // Index 1 is Toul Kork, a pro store asking for yearly premium at 790. Index 12 is generated
    // store 10, a basic one asking for monthly premium at 79.
    for (const Pending &p : {Pending{1, "premium", "year", 1}, Pending{5, "pro", "month", 2}, Pending{12, "premium", "month", 0}}) {
        SubscriptionStandInStore &store = s.stores[p.store];
        const SubscriptionStandInPlan *plan = subscriptionStandInPlan(s, QLatin1String(p.tier));
        const QString interval = QLatin1String(p.interval);
        // The extra hours grow with the index, so even an invoice of zero days ago lies in the
        // past: index 12 is dated 13 hours back, index 1 one day and 2 hours.
        store.pendingInvoice = subscriptionStandInInvoice(s, plan->tier, interval, interval == u"year" ? plan->yearly : plan->monthly,
                                                          QStringLiteral("pending"), now.addDays(-p.daysAgo).addSecs(-3600 * (p.store + 1)));
        // The pending invoice appears both here and in pendingInvoice with the same id and
        // reference, so code that settles it has to update both.
        store.invoices.prepend(store.pendingInvoice);
    }
}

// Returns a pointer into s.stores so that a caller can change the store in place, or nullptr for
// an unknown id. Appending to the list may invalidate it.
SubscriptionStandInStore *subscriptionStandInStoreOf(SubscriptionStandIn &s, const QString &id)
{
    for (SubscriptionStandInStore &store : s.stores)
        if (store.id == id)
            return &store;
    return nullptr;
}

// Combines the store's own values with the limits of the plan its tier names. The usage period is
// the current UTC month from the clock, while the usage counts are the store's plain numbers.
QJsonObject subscriptionStandInStatus(const SubscriptionStandIn &s, const SubscriptionStandInStore &store)
{
    const SubscriptionStandInPlan *plan = subscriptionStandInPlan(s, store.tier);
    // For an unknown tier the limits object is empty, and looking up a missing key yields an
    // undefined value, which QJsonObject does not store. The two limit keys under usage are then
    // absent, unlike the null of an unlimited plan.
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

// Trimming removes the joining space when one of the names is missing, and leaves nothing when
// both are, in which case "Admin" is used.
QString subscriptionStandInAdminName(const FakeRequest &r)
{
    const QJsonObject user = signedInUser(r);
    const QString full = user.value(QStringLiteral("first_name")).toString() + u' ' + user.value(QStringLiteral("last_name")).toString();
    const QString name = full.trimmed();
    return name.isEmpty() ? QStringLiteral("Admin") : name;
}

// Counts path parts from the end: for a/b/c, back 0 gives c and back 1 gives b. Asking for more
// parts than there are gives an empty string, and a trailing slash counts as an empty last part.
QString subscriptionStandInPathPart(const FakeRequest &r, int back)
{
    // Splitting comes before decoding, so an encoded slash inside an id stays part of that id.
    const QStringList parts = r.path.split(u'/');
    return QUrl::fromPercentEncoding(parts.value(parts.size() - 1 - back).toUtf8());
}

// Wraps a handler so that the administrator check runs on each request. On refusal the wrapped
// handler is not called, so it cannot change any state.
std::function<FakeResponse(const FakeRequest &)> subscriptionAdminRoute(std::function<FakeResponse(const FakeRequest &)> handler)
{
    return [handler](const FakeRequest &r) {
        if (!isAdministrator(r))
            return FakeResponse::failure(403, QStringLiteral("Administrators only"));
        return handler(r);
    };
}

} // namespace zv::standin::subscriptions_area
