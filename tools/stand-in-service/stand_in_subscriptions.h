/*
 * Holds the in-memory model of a subscription demo and declares the helpers its route files share.
 * One state object owns the plans and stores, and a store refers to its plan by the tier text, so
 * every use of a plan starts with a lookup that can fail. A store keeps both the tier it was given
 * and a status, and the tier whose limits apply is worked out from the two. Plans turn themselves
 * into JSON here, so sellers and administrators see the same field names.
 */
#pragma once

#include "support/fake_service.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace zv::standin {

// The plan catalogue, the stores' subscriptions and the helpers that the subscription routes'
// files share.
namespace subscriptions_area {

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
    // Both limits are kept as raw JSON values, so whatever the plan form sent goes back out with
    // its type intact.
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
    // Blocks deletion of the plan. The plan form does not read it, so plans added through the form
    // stay deletable.
    bool system = false;

    // The keys are the same ones the plan form reads back, so a rename here has to be made there
    // as well.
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
    // Leaves out the id, rank and flags, which the administrator's view adds on top.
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
    // An invalid date means there is no paid period, as on a free plan. Such a store is not
    // treated as expired when it is resumed.
    QDateTime periodEnd;
    QDateTime graceUntil;
    bool autoRenew = false;
    qint64 products = 0;
    qint64 notifications = 0;
    QString suspendedReason;
    QDateTime activatedAt;
    // An empty object means that nothing awaits payment. Otherwise it is a copy of an entry in
    // invoices, so a change of status has to be written to the list separately.
    QJsonObject pendingInvoice;
    // The routes add to the front of both lists, so new entries come first.
    QList<QJsonObject> invoices;
    QList<QJsonObject> timeline;

    bool suspended() const { return status == u"suspended"; }
    // A suspended or expired premium store counts as basic, while one that is past_due keeps
    // premium. The stored tier is untouched, so the plan returns with the status.
    QString effectiveTier() const { return status == u"suspended" || status == u"expired" ? QStringLiteral("basic") : tier; }
};

struct SubscriptionStandIn {
    QList<SubscriptionStandInPlan> plans;
    QList<SubscriptionStandInStore> stores;
    // Both counters only move forward, so numbers are not reused within one state object.
    int nextInvoice = 1041;
    int nextId = 1;
};

QString subscriptionStandInUtc(const QDateTime &when);
// Used for dates that may be unset, such as periodEnd, where the text form above is used for dates
// known to be set.
QJsonValue subscriptionStandInTime(const QDateTime &when);
// Null when no plan has the tier, which callers must check before reading a price or limits.
const SubscriptionStandInPlan *subscriptionStandInPlan(const SubscriptionStandIn &s, const QString &tier);
void seedSubscriptionPlans(SubscriptionStandIn &s);
// The demo account's two stores first, then the marketplace's other shops.
void seedSubscriptionStores(SubscriptionStandIn &s, const QDateTime &now);
QJsonObject subscriptionStandInInvoice(SubscriptionStandIn &s, const QString &tier, const QString &interval, double amount,
                                       const QString &status, const QDateTime &at);
QJsonObject subscriptionStandInEntry(const QString &action, const QString &from, const QString &to, const QString &note,
                                     const QString &admin, const QDateTime &at);
// Paid history for the paying stores, a few manual changes, and three invoices waiting for an
// administrator: the demo account's Toul Kork store wants Premium for a year.
void seedSubscriptionHistory(SubscriptionStandIn &s, const QDateTime &now);
SubscriptionStandInStore *subscriptionStandInStoreOf(SubscriptionStandIn &s, const QString &id);
QJsonObject subscriptionStandInStatus(const SubscriptionStandIn &s, const SubscriptionStandInStore &store);
QString subscriptionStandInAdminName(const FakeRequest &r);
// Counts from the end of the path: 0 gives the id in plans/<id>, and 1 gives it in
// subscriptions/<id>/extend.
QString subscriptionStandInPathPart(const FakeRequest &r, int back);
std::function<FakeResponse(const FakeRequest &)> subscriptionAdminRoute(std::function<FakeResponse(const FakeRequest &)> handler);
void installSubscriptionAdminRoutes(zv::testing::FakeService &service, std::shared_ptr<SubscriptionStandIn> s);

} // namespace subscriptions_area

} // namespace zv::standin
