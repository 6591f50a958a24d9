// Store subscriptions of the demo: one plan catalogue, the demo stores' subscriptions and the
// upgrade invoices their owners make. Prices are dollars with cents on the wire.
#include "stand_in_subscriptions.h"

#include "stand_in_accounts.h"
#include "stand_in_routes.h"

#include <QRegularExpression>

#include <algorithm>
#include <memory>

namespace zv::standin::subscriptions_area {

namespace {

using SubscriptionStandInHandler = std::function<FakeResponse(const FakeRequest &, SubscriptionStandInStore &)>;

// The signed-in store owner's own subscription.
std::function<FakeResponse(const FakeRequest &)> subscriptionSellerRoute(std::shared_ptr<SubscriptionStandIn> s,
                                                                         SubscriptionStandInHandler handler)
{
    // The returned route holds its own copy of the shared pointer, so the demo state lives on for
    // as long as the route is registered, after the installer has returned.
    return [s, handler](const FakeRequest &r) {
        // The account type is checked before any store is looked up, so an account of another type
        // gets 403 whether or not it has a store.
        if (userTypeOf(r) != u"store")
            return FakeResponse::failure(403, QStringLiteral("Store owners only"));
        // The store id comes from the signed-in account and not from the request, so an owner can
        // reach no other store by changing the path or body. The pointer is used only within this
        // request, and the handler changes the store through it.
        SubscriptionStandInStore *store = subscriptionStandInStoreOf(*s, signedInUser(r).value(QStringLiteral("store_id")).toString());
        if (!store)
            return FakeResponse::failure(404, QStringLiteral("Store not found"));
        return handler(r, *store);
    };
}

// The administrator's view is the seller's JSON plus the management fields. Because it builds on
// forSeller(), a field added there shows up in both views.
QJsonObject subscriptionStandInPlanJson(const SubscriptionStandIn &s, const SubscriptionStandInPlan &plan)
{
    QJsonObject out = plan.forSeller();
    qint64 subscribers = 0;
    // Counts by the stored tier and not by effectiveTier(), so a suspended store still counts as a
    // subscriber. The DELETE route compares the same field, so a plan shown with subscribers is
    // also one that it refuses to remove.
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
    // A missing name means "leave it as it is", which lets the edit form send only what changed. A
    // name that is sent must be text with something besides spaces: null, 5 and "  " are all
    // refused.
    const QJsonValue name = body.value(QStringLiteral("name"));
    if (!name.isUndefined() && (!name.isString() || name.toString().trimmed().isEmpty())) {
        *reason = QStringLiteral("name is required");
        return false;
    }
    // Only the check above trims; the text is stored as sent, with its outer spaces.
    if (name.isString())
        plan.name = name.toString();
    // toString() with a default returns the default when the key is missing or holds something
    // other than a string, so the plan keeps its former text in both cases.
    plan.nameKm = body.value(QStringLiteral("name_km")).toString(plan.nameKm);
    plan.tagline = body.value(QStringLiteral("tagline")).toString(plan.tagline);
    // Each key is paired with the address of the field it fills, so both prices go through the
    // same checks. If yearly_price fails, the name and monthly_price are already written to the
    // plan, which is why callers pass a plan they can throw away.
    for (const auto &[key, target] : {std::pair{"monthly_price", &plan.monthly}, std::pair{"yearly_price", &plan.yearly}}) {
        const QJsonValue v = body.value(QLatin1String(key));
        if (v.isUndefined())
            continue;
        // A price sent as text, such as "9.99", is refused and not converted. Zero is accepted,
        // and a monthly price of zero makes the plan a free one for the upgrade and activation
        // routes.
        if (!v.isDouble() || v.toDouble() < 0) {
            *reason = QLatin1String(key) + QStringLiteral(" must be a number of at least 0");
            return false;
        }
        *target = v.toDouble();
    }
    // The limits object is taken as a whole. A banner_limit or a switch left out of it falls to 0
    // or false, while analytics and support keep their former text. Without a limits object
    // nothing in this group changes.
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
    // The list is replaced and not merged, so an empty array removes all highlights, while a
    // missing key or a value that is no array leaves them alone.
    if (body.value(QStringLiteral("highlights")).isArray()) {
        plan.highlights.clear();
        for (const QJsonValue &h : body.value(QStringLiteral("highlights")).toArray())
            plan.highlights.append(h.toString());
    }
    // A value that is not a whole number, such as "first" or 2.5, becomes 99, the same rank a new
    // plan starts with.
    if (body.contains(QStringLiteral("sort_order")))
        plan.sortOrder = body.value(QStringLiteral("sort_order")).toInt(99);
    if (body.contains(QStringLiteral("is_active")))
        plan.active = body.value(QStringLiteral("is_active")).toBool(true);
    // The id, the tier and the system flag are not read from the body. Stores refer to their plan
    // by tier, so a tier that could be edited here would cut them off from it.
    return true;
}

void installSubscriptionPlanRoutes(zv::testing::FakeService &service, std::shared_ptr<SubscriptionStandIn> s)
{
    const QString base = QStringLiteral("super-admin/store-plans/plans");
    // The list is sorted through pointers, so the stored catalogue keeps its own order. Inactive
    // plans are listed as well, unlike in the seller's list.
    service.onHandler(QStringLiteral("GET"), base, subscriptionAdminRoute([s](const FakeRequest &) {
                          QList<const SubscriptionStandInPlan *> ordered;
                          for (const SubscriptionStandInPlan &p : s->plans)
                              ordered.append(&p);
                          // The stable sort keeps plans of equal rank in catalogue order. New
                          // plans share the rank 99 unless the form gives one, so they stay in the
                          // order in which they were added.
                          std::stable_sort(ordered.begin(), ordered.end(), [](const auto *a, const auto *b) { return a->sortOrder < b->sortOrder; });
                          QJsonArray list;
                          for (const SubscriptionStandInPlan *p : ordered)
                              list.append(subscriptionStandInPlanJson(*s, *p));
                          return FakeResponse::ok(list);
                      }));
    service.onHandler(QStringLiteral("POST"), base, subscriptionAdminRoute([s](const FakeRequest &r) {
                          const QJsonObject body = r.jsonObject();
                          const QString tier = body.value(QStringLiteral("tier")).toString();
                          // The pattern is static, so it is compiled on the first request only. It
                          // accepts "pro" and "gold_2" and refuses "Pro", since capitals are not
                          // allowed, and "p", which is too short.
                          static const QRegularExpression slug(QStringLiteral("^[a-z0-9_-]{2,32}$"));
                          if (!slug.match(tier).hasMatch())
                              return FakeResponse::failure(400, QStringLiteral("tier must be 2 to 32 lowercase letters, digits, - or _"));
                          // The tier is the key that joins stores to plans, so two plans may not
                          // share one.
                          if (subscriptionStandInPlan(*s, tier))
                              return FakeResponse::failure(400, QStringLiteral("A plan with the tier \"%1\" already exists").arg(tier));
                          SubscriptionStandInPlan plan;
                          // The counter is padded to six decimal digits, so 7 ends the id with
                          // 000007. It moves on even when the body is refused below, which leaves
                          // gaps in the numbering but never repeats an id. Invoices draw from the
                          // same counter under another prefix.
                          plan.id = QStringLiteral("6d1000000000000000%1").arg(s->nextId++, 6, 10, QLatin1Char('0'));
                          plan.tier = tier;
                          QString reason;
                          // subscriptionStandInApplyPlan() accepts a body without a name, which is
                          // right for an edit but not for a new plan, so the key is checked here
                          // first. In that case the function does not run and reason stays empty,
                          // hence the fallback text.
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
                              // The form is applied to a copy, and the catalogue is written only
                              // once the whole body has passed. A body with a good name and a
                              // yearly_price of -1 therefore changes nothing.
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
                              // The system flag is checked before the subscribers, so a system
                              // plan gives this answer even when no store uses it.
                              if (plan.system)
                                  return FakeResponse::failure(400, QStringLiteral("System tiers cannot be deleted"));
                              // Removing a tier still in use would leave its stores pointing at no
                              // plan, without a price or limits. The stored tier counts, so
                              // suspended and expired stores hold their plan in place too.
                              for (const SubscriptionStandInStore &store : s->stores)
                                  if (store.tier == plan.tier)
                                      return FakeResponse::failure(400, QStringLiteral("This tier still has subscribers"));
                              // From here on the reference named plan no longer stands for the
                              // removed entry, so the reply uses the id taken from the path.
                              // Returning at once also ends the loop over the list that has just
                              // shrunk.
                              s->plans.removeAt(i);
                              return FakeResponse::ok(QJsonObject{{QStringLiteral("_id"), id}});
                          }
                          return FakeResponse::failure(404, QStringLiteral("Plan not found"));
                      }));
}

// Builds one state object and hands it to the administrator, plan and seller routes, so a change
// made through one is seen by the others at the next request. Each call starts from freshly seeded
// data.
void installSubscriptionRoutes(zv::testing::FakeService &service)
{
    auto s = std::make_shared<SubscriptionStandIn>();
    // Stores and history are seeded from the same moment, so their dates fit together. The stores
    // have to exist before the history can be added to them.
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
    // Offers only active plans and gives them without the management fields. The store parameter
    // goes unused, but the wrapper still demands a signed-in owner with a known store.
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
    // An upgrade only creates a pending invoice. The store keeps its tier and period until an
    // administrator confirms it.
    service.onHandler(post, QStringLiteral("seller/subscription/upgrade"),
                      subscriptionSellerRoute(s, [s](const FakeRequest &r, SubscriptionStandInStore &store) {
                          const QJsonObject body = r.jsonObject();
                          const QString tier = body.value(QStringLiteral("tier")).toString();
                          const QString interval = body.value(QStringLiteral("interval")).toString();
                          const SubscriptionStandInPlan *plan = subscriptionStandInPlan(*s, tier);
                          // A plan has to exist, be active and have a monthly price above zero. A
                          // free plan therefore cannot be bought, whichever interval is asked for.
                          if (!plan || !plan->active || plan->monthly <= 0)
                              return FakeResponse::failure(400, QStringLiteral("This plan cannot be bought"));
                          if (interval != u"month" && interval != u"year")
                              return FakeResponse::failure(400, QStringLiteral("interval must be month or year"));
                          const QDateTime at = QDateTime::currentDateTimeUtc();
                          // The amount is fixed now, so a later price change does not alter an
                          // open invoice: a plan at 10 a month and 100 a year, bought by the year,
                          // gives 100. The period_end counts from this moment, but confirming the
                          // invoice starts the store's period at the time of confirmation.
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
                          // The new invoice goes in after the loop above; earlier, it would be
                          // cancelled along with the old ones. The list and pendingInvoice each
                          // hold a copy with the same _id, which is how the administrator routes
                          // find both.
                          store.invoices.prepend(invoice);
                          store.pendingInvoice = invoice;
                          return FakeResponse::ok(invoice);
                      }));
    service.onHandler(post, QStringLiteral("seller/subscription/cancel"),
                      subscriptionSellerRoute(s, [s](const FakeRequest &, SubscriptionStandInStore &store) {
                          // Only the renewal is switched off. The tier, status and end of the
                          // period stay, and repeating the call changes nothing more.
                          store.autoRenew = false;
                          return FakeResponse::ok(subscriptionStandInStatus(*s, store));
                      }));
}

const RouteArea subscriptionArea{"subscriptions", installSubscriptionRoutes};

} // namespace

} // namespace zv::standin::subscriptions_area
