/*
 * Serves the administrator's side of the subscription demo: figures, store lists and details, open
 * invoices and changes to a single store. Each handler works directly on the shared state, so its
 * effect is visible to the next request and to the seller routes. Changes to a store update its
 * fields first, then put an entry at the front of its timeline, and mostly answer with the full
 * detail so that the client can redraw. Confirming an invoice and setting a tier by hand both go
 * through one activation function, which keeps tier, status, period and renewal consistent.
 */
#include "stand_in_subscriptions.h"

#include <algorithm>
#include <cmath>

namespace zv::standin::subscriptions_area {

namespace {

// The phone and email keys are left out when there is nothing to put in them, while the name is
// always present. The email is made up from the name: "First Last" gives first.last before the
// fixed demo domain.
QJsonObject subscriptionStandInOwner(const SubscriptionStandInStore &store)
{
    QJsonObject owner{{QStringLiteral("name"), store.owner}};
    if (!store.ownerPhone.isEmpty())
        owner.insert(QStringLiteral("phone"), store.ownerPhone);
    if (!store.owner.isEmpty())
        owner.insert(QStringLiteral("email"), QString(store.owner.toLower().replace(u' ', u'.') + QStringLiteral("@shop.zv.local")));
    return owner;
}

// Falls back to the tier text itself when no plan has it, so the client still has something to
// show.
QString subscriptionStandInTierName(const SubscriptionStandIn &s, const QString &tier)
{
    const SubscriptionStandInPlan *plan = subscriptionStandInPlan(s, tier);
    return plan ? plan->name : tier;
}

// One line of the store list. It carries both the stored and the effective tier, which differ for
// a suspended or expired store on a paid plan. The price is the plan's monthly one even for a
// store that pays by the year.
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
    // Limits come from the effective tier, while the tier and its name below come from the stored
    // one. A suspended premium store is thus still named premium but shows the limits of basic. If
    // the plan is not found, the limits are an empty object.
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
    // A missing suspension reason is sent as null and not as empty text, so the client can tell
    // that there is none.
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
    // The counters stand next to the same limits that the plan block shows, so the usage of a
    // store that drops to basic is measured against basic.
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

// Works out all figures in one pass over the stores. The caller passes in the time, so every date
// comparison in one answer uses the same moment.
QJsonObject subscriptionStandInStats(const SubscriptionStandIn &s, const QDateTime &now)
{
    double mrr = 0, thisMonth = 0, total = 0;
    qint64 activePaid = 0, pastDue = 0, suspended = 0, expiring30 = 0, expiring7 = 0, pending = 0;
    // The three standard tiers start at zero so that they appear even without a store. Another
    // tier gets its key with the first store that has it, since the count below reads a missing
    // key as 0.
    QJsonObject tiers{{QStringLiteral("basic"), 0}, {QStringLiteral("pro"), 0}, {QStringLiteral("premium"), 0}};
    QJsonArray upcoming;
    for (const SubscriptionStandInStore &store : s.stores) {
        const SubscriptionStandInPlan *plan = subscriptionStandInPlan(s, store.tier);
        // A plan is paid when its monthly price is above zero. The test also covers a missing
        // plan, so the code guarded by paid can use the pointer without a further check.
        const bool paid = plan && plan->monthly > 0;
        tiers.insert(store.tier, tiers.value(store.tier).toInt() + 1);
        if (store.status == u"past_due")
            ++pastDue;
        if (store.suspended())
            ++suspended;
        // Only active stores bring recurring revenue; a store that is past_due or suspended adds
        // nothing until it is active again.
        if (paid && store.status == u"active") {
            ++activePaid;
            // A yearly price is spread over twelve months: 120 a year adds 10.
            mrr += store.interval == u"year" ? plan->yearly / 12.0 : plan->monthly;
        }
        // The status plays no part here, so a suspended store with a running paid period is listed
        // too. Both ends of the window count, and a period that has already ended does not.
        if (paid && store.periodEnd.isValid() && store.periodEnd >= now && store.periodEnd <= now.addDays(30)) {
            ++expiring30;
            // The 7-day figure is a part of the 30-day one: a period ending in 5 days raises both,
            // one ending in 20 days only the larger.
            if (store.periodEnd <= now.addDays(7))
                ++expiring7;
            // Entries follow the order of the stores, not the date on which they expire.
            upcoming.append(QJsonObject{{QStringLiteral("store_id"), store.id},
                                        {QStringLiteral("name"), store.name},
                                        {QStringLiteral("tier"), store.tier},
                                        {QStringLiteral("current_period_end"), subscriptionStandInUtc(store.periodEnd)}});
        }
        if (!store.pendingInvoice.isEmpty())
            ++pending;
        for (const QJsonObject &invoice : store.invoices) {
            // Pending, cancelled and rejected invoices are no income, so only paid ones reach the
            // totals. The store's present status does not matter for money already received.
            if (invoice.value(QStringLiteral("status")).toString() != u"paid")
                continue;
            const double amount = invoice.value(QStringLiteral("amount")).toDouble();
            total += amount;
            const QDateTime at = QDateTime::fromString(invoice.value(QStringLiteral("created_at")).toString(), Qt::ISODateWithMs);
            // The year is compared as well as the month; otherwise an invoice from the same month
            // of last year would count as this month's revenue.
            if (at.date().year() == now.date().year() && at.date().month() == now.date().month())
                thisMonth += amount;
        }
    }
    // Rounding is left to the end so that errors do not add up. Three stores at 100 a year give
    // 8.333 each and 25.00 together, whereas rounding each one first would give 24.99.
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

// A paid plan starts a new period now and records its invoice as paid.
void subscriptionStandInActivate(SubscriptionStandIn &s, SubscriptionStandInStore &store, const QString &tier, const QString &interval,
                                 const QDateTime &now, bool recordInvoice)
{
    store.tier = tier;
    store.interval = interval;
    // Activation sets the status to active whatever it was, so it also ends a suspension, an
    // overdue state and a grace period. The reason and the grace date are cleared with it, since
    // they would contradict an active store.
    store.status = QStringLiteral("active");
    store.suspendedReason.clear();
    store.graceUntil = QDateTime();
    const SubscriptionStandInPlan *plan = subscriptionStandInPlan(s, tier);
    // A free plan has no period to run out and nothing to renew, so the store is left without an
    // end date and no invoice is made. The time of the last paid activation stays as it was.
    if (!plan || plan->monthly <= 0) {
        store.periodEnd = QDateTime();
        store.autoRenew = false;
        return;
    }
    // The period counts from now, and days left over from the old one are not added. When the
    // target month is shorter, Qt moves to its last day: a month from 31 January ends on the last
    // day of February.
    store.periodEnd = interval == u"year" ? now.addYears(1) : now.addMonths(1);
    store.autoRenew = true;
    store.activatedAt = now;
    // The flag keeps a payment from being recorded twice. A confirmed upgrade already has its
    // invoice in the list and passes false, while a tier set by hand has none and passes true.
    if (recordInvoice)
        store.invoices.prepend(subscriptionStandInInvoice(s, tier, interval, interval == u"year" ? plan->yearly : plan->monthly,
                                                          QStringLiteral("paid"), now));
}

} // namespace

// Registers the administrator routes on the state created by the caller. Each handler captures the
// shared pointer by value, because it runs long after this function has returned.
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
                          // A missing or unreadable page parses as 0 and is raised to 1, as is a
                          // negative one.
                          const qint64 page = std::max<qint64>(1, r.queryValue(QStringLiteral("page")).toLongLong());
                          // Keeps the page size between 1 and 100: a request for 500 rows gets
                          // 100, and a missing or unreadable limit parses as 0 and becomes 1.
                          const qint64 limit = std::clamp<qint64>(r.queryValue(QStringLiteral("limit")).toLongLong(), 1, 100);
                          // Collects pointers, so stores are not copied just to be filtered. They
                          // are valid only while the store list stays unchanged, which holds
                          // within this request.
                          QList<const SubscriptionStandInStore *> matching;
                          for (const SubscriptionStandInStore &store : s->stores) {
                              // An empty filter lets every store through, and the filters that are
                              // set must all match. Status and tier are compared with the stored
                              // values, so a suspended premium store is found under premium and
                              // not under basic.
                              if (!status.isEmpty() && store.status != status)
                                  continue;
                              if (!tier.isEmpty() && store.tier != tier)
                                  continue;
                              // The search text needs to appear in only one of the name, the code
                              // or the owner, regardless of case.
                              if (!search.isEmpty() && !store.name.contains(search, Qt::CaseInsensitive) &&
                                  !store.code.contains(search, Qt::CaseInsensitive) && !store.owner.contains(search, Qt::CaseInsensitive))
                                  continue;
                              matching.append(&store);
                          }
                          QJsonArray rows;
                          // With 45 matches and a limit of 20, page 2 covers indexes 20 to 39 and
                          // page 3 covers 40 to 44. Page 4 would start at 60, past the end, so the
                          // loop does not run and the list is empty.
                          for (qint64 i = (page - 1) * limit; i < std::min<qint64>(matching.size(), page * limit); ++i)
                              rows.append(subscriptionStandInRow(*s, *matching[i]));
                          // The page and limit are returned as adjusted above, not as requested.
                          // The total counts all matches before paging, so the client can work out
                          // the number of pages.
                          return FakeResponse::ok(QJsonObject{{QStringLiteral("rows"), rows},
                                                              {QStringLiteral("page"), page},
                                                              {QStringLiteral("limit"), limit},
                                                              {QStringLiteral("total"), matching.size()}});
                      }));
    service.onHandler(get, base + QStringLiteral("invoices"), subscriptionAdminRoute([s](const FakeRequest &) {
                          QList<std::pair<QString, QJsonObject>> pending;
                          for (const SubscriptionStandInStore &store : s->stores)
                              if (!store.pendingInvoice.isEmpty()) {
                                  // The store's id and name are added to a copy, so these extra
                                  // fields do not end up in the saved invoice.
                                  QJsonObject invoice = store.pendingInvoice;
                                  invoice.insert(QStringLiteral("store_id"), store.id);
                                  invoice.insert(QStringLiteral("store"), QJsonObject{{QStringLiteral("_id"), store.id},
                                                                                      {QStringLiteral("name"), store.name}});
                                  pending.append({invoice.value(QStringLiteral("created_at")).toString(), invoice});
                              }
                          // Newest first. The dates are compared as text, which gives the order in
                          // time because they are all written in one UTC format with the year in
                          // front.
                          std::sort(pending.begin(), pending.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
                          QJsonArray list;
                          for (const auto &[at, invoice] : pending)
                              list.append(invoice);
                          return FakeResponse::ok(list);
                      }));
    // Confirm and reject differ in a few values only, so one handler body is registered twice. The
    // flag is captured by value, since the loop variable is gone when a request arrives.
    for (const bool confirming : {true, false}) {
        service.onHandler(post, base + (confirming ? QStringLiteral("invoices/*/confirm") : QStringLiteral("invoices/*/reject")),
                          subscriptionAdminRoute([s, confirming](const FakeRequest &r) {
                              const QString id = subscriptionStandInPathPart(r, 1);
                              for (SubscriptionStandInStore &store : s->stores) {
                                  // Only an invoice still held as pending can be decided. Once it
                                  // has been confirmed or rejected, or replaced by a newer
                                  // upgrade, the same id leads to the 404 below, so a repeated
                                  // click has no second effect.
                                  if (store.pendingInvoice.value(QStringLiteral("_id")).toString() != id)
                                      continue;
                                  const QString tier = store.pendingInvoice.value(QStringLiteral("tier")).toString();
                                  const QString interval = store.pendingInvoice.value(QStringLiteral("interval")).toString();
                                  const QString status = confirming ? QStringLiteral("paid") : QStringLiteral("rejected");
                                  // The list holds its own copy of the invoice, so the new status
                                  // must be written there; pendingInvoice itself is dropped
                                  // further down.
                                  for (QJsonObject &invoice : store.invoices)
                                      if (invoice.value(QStringLiteral("_id")).toString() == id)
                                          invoice.insert(QStringLiteral("status"), status);
                                  const QDateTime now = QDateTime::currentDateTimeUtc();
                                  // The old tier has to be read before activation overwrites it,
                                  // or the timeline would show the new tier on both sides.
                                  const QString from = store.tier;
                                  // A rejection leaves the tier, status and period as they were. A
                                  // confirmation passes false because the invoice was marked as
                                  // paid just above and must not be recorded again.
                                  if (confirming)
                                      subscriptionStandInActivate(*s, store, tier, interval, now, false);
                                  // The note is the invoice reference on a confirmation and the
                                  // reason from the request body on a rejection. For a rejection,
                                  // tier is the one asked for, not one the store received.
                                  store.timeline.prepend(subscriptionStandInEntry(
                                      confirming ? QStringLiteral("confirm_invoice") : QStringLiteral("reject_invoice"), from, tier,
                                      confirming ? store.pendingInvoice.value(QStringLiteral("reference")).toString()
                                                 : r.jsonObject().value(QStringLiteral("reason")).toString(),
                                      subscriptionStandInAdminName(r), now));
                                  // Cleared only after the timeline entry has read the reference
                                  // from it. An empty object takes the invoice off the open list
                                  // and out of the pending count.
                                  store.pendingInvoice = QJsonObject();
                                  return FakeResponse::ok(QJsonObject{{QStringLiteral("_id"), id}, {QStringLiteral("status"), status}});
                              }
                              return FakeResponse::failure(404, QStringLiteral("Invoice not found or no longer pending"));
                          }));
    }
    // Nothing is delivered or stored: the route checks the text and answers with the number of
    // stores it would reach.
    service.onHandler(post, base + QStringLiteral("broadcast"), subscriptionAdminRoute([s](const FakeRequest &r) {
                          const QJsonObject body = r.jsonObject();
                          const QString tier = body.value(QStringLiteral("tier")).toString();
                          if (body.value(QStringLiteral("title")).toString().trimmed().isEmpty() ||
                              body.value(QStringLiteral("message")).toString().trimmed().isEmpty())
                              return FakeResponse::failure(400, QStringLiteral("A title and a message are required"));
                          qint64 sent = 0;
                          // The word "all" selects every store; any other value must equal the
                          // stored tier. A tier that no store has is not an error and gives a
                          // count of 0.
                          for (const SubscriptionStandInStore &store : s->stores)
                              if (tier == u"all" || store.tier == tier)
                                  ++sent;
                          return FakeResponse::ok(QJsonObject{{QStringLiteral("sent"), sent}});
                      }));

    using StoreAction = std::function<FakeResponse(const FakeRequest &, SubscriptionStandInStore &)>;
    // Builds the routes that act on one store, so each action below starts with a store that
    // exists. The back argument says where the id stands in the path: 0 when it comes last, 1 when
    // an action word follows it.
    const auto storeRoute = [s](int back, StoreAction action) {
        return subscriptionAdminRoute([s, back, action](const FakeRequest &r) {
            // The lookup runs on every request, so the action gets a pointer to the store as it is
            // now and can change it in place.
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
                          // The paid period runs on to its end; only the renewal stops. The
                          // timeline entry is added even if renewal was already off.
                          store.autoRenew = false;
                          store.timeline.prepend(subscriptionStandInEntry(QStringLiteral("cancel_auto_renew"), {}, {}, {},
                                                                          subscriptionStandInAdminName(r), QDateTime::currentDateTimeUtc()));
                          return FakeResponse::ok(subscriptionStandInDetail(*s, store));
                      }));
    service.onHandler(post, base + QStringLiteral("subscriptions/*/suspend"),
                      storeRoute(1, [s](const FakeRequest &r, SubscriptionStandInStore &store) {
                          // Tier, period and renewal are left alone. That is enough to drop the
                          // store to basic, because effectiveTier() looks at the status, and it
                          // leaves resume with what it needs to bring the plan back.
                          store.status = QStringLiteral("suspended");
                          store.suspendedReason = r.jsonObject().value(QStringLiteral("reason")).toString();
                          store.timeline.prepend(subscriptionStandInEntry(QStringLiteral("suspend"), {}, {}, store.suspendedReason,
                                                                          subscriptionStandInAdminName(r), QDateTime::currentDateTimeUtc()));
                          return FakeResponse::ok(subscriptionStandInDetail(*s, store));
                      }));
    service.onHandler(post, base + QStringLiteral("subscriptions/*/resume"),
                      storeRoute(1, [s](const FakeRequest &r, SubscriptionStandInStore &store) {
                          const QDateTime now = QDateTime::currentDateTimeUtc();
                          // The earlier status is not stored, so it is worked out from the period.
                          // An end date in the past gives expired, since time went on during the
                          // suspension; a later date, or none at all as on a free plan, gives
                          // active.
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
                          // The value must be a JSON number without a fraction: 30 passes, while
                          // 0, -5, 1.5 and the text "30" are refused before anything is changed.
                          if (!days.isDouble() || days.toDouble() < 1 || days.toDouble() != std::floor(days.toDouble()))
                              return FakeResponse::failure(400, QStringLiteral("days must be a whole number of at least 1"));
                          const QDateTime now = QDateTime::currentDateTimeUtc();
                          // Time already paid for is kept. With 10 days left, 30 more end 40 days
                          // from now; if the period is over or was never set, they end 30 days
                          // from now.
                          const QDateTime from = store.periodEnd.isValid() && store.periodEnd > now ? store.periodEnd : now;
                          store.periodEnd = from.addDays(days.toInteger());
                          // More time settles an overdue or expired subscription but does not lift
                          // a suspension, which needs the resume route.
                          if (store.status == u"past_due" || store.status == u"expired")
                              store.status = QStringLiteral("active");
                          store.graceUntil = QDateTime();
                          // The note defaults to the number of days, such as "+30 days", when the
                          // body holds no text for it. An empty text that was sent is kept as it
                          // is.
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
                          // The plan only needs to exist. An administrator can therefore assign an
                          // inactive or a free one, both of which the seller's upgrade route turns
                          // down.
                          if (!subscriptionStandInPlan(*s, tier))
                              return FakeResponse::failure(400, QStringLiteral("Unknown tier"));
                          // The interval is required for a free plan too, although no period
                          // follows from it there.
                          if (interval != u"month" && interval != u"year")
                              return FakeResponse::failure(400, QStringLiteral("interval must be month or year"));
                          const QDateTime now = QDateTime::currentDateTimeUtc();
                          const QString from = store.tier;
                          // On a paid plan this starts a new period from now and adds a paid
                          // invoice at the plan's current price, even when the store already had
                          // this tier. The old tier is saved beforehand for the timeline.
                          subscriptionStandInActivate(*s, store, tier, interval, now, true);
                          store.timeline.prepend(subscriptionStandInEntry(QStringLiteral("set_tier"), from, tier,
                                                                          body.value(QStringLiteral("note")).toString(),
                                                                          subscriptionStandInAdminName(r), now));
                          return FakeResponse::ok(subscriptionStandInDetail(*s, store));
                      }));
}

} // namespace zv::standin::subscriptions_area
