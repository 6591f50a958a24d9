#pragma once

#include "core/utils/money.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace zv {

// The records of the store's subscription endpoints. Each is made only by fromJson. Numbers
// count only as JSON numbers (a fraction truncated toward zero; anything else is 0 or none);
// a key read as text must hold text when present, and a nested object or list must be of its
// kind: a value of another kind throws json::JsonReadError and nothing is built. Dates keep the
// zone they were written in; text that does not parse is none. Money is whole cents.

// What a plan allows. A limit of none is unlimited.
struct PlanLimits {
    std::optional<qint64> productLimit;
    std::optional<qint64> followerNotificationsPerMonth;
    qint64 bannerLimit = 0;
    QString analytics = QStringLiteral("basic");
    bool analyticsExport = false;
    QString support = QStringLiteral("email");
    bool featuredStore = false;

    bool operator==(const PlanLimits &) const = default;
    static PlanLimits fromJson(const QJsonObject &json);
};

// An invoice for a plan change; the store quotes its reference when paying.
struct PlanInvoice {
    QString tier;
    money::Cents amountCents = 0;
    QString reference;
    QString status = QStringLiteral("pending");
    std::optional<QDateTime> createdAt;

    bool operator==(const PlanInvoice &) const = default;
    static PlanInvoice fromJson(const QJsonObject &json);
};

// How much of its plan's limits the store has used this period.
struct PlanUsage {
    qint64 products = 0;
    std::optional<qint64> productLimit;
    qint64 followerNotifications = 0;
    std::optional<qint64> followerNotificationLimit;

    // Used over limit, within 0 to 1; none for an unlimited limit or a limit of 0.
    std::optional<double> productRatio() const;
    std::optional<double> notificationRatio() const;

    bool operator==(const PlanUsage &) const = default;
    static PlanUsage fromJson(const QJsonObject &json);
};

struct StoreSubscriptionStatus {
    QString tier = QStringLiteral("basic");
    QString status = QStringLiteral("active");
    std::optional<QDateTime> currentPeriodEnd;
    std::optional<QDateTime> graceUntil;
    bool autoRenew = false;
    PlanUsage usage;
    std::optional<PlanInvoice> pendingInvoice;

    bool isPastDue() const { return status == u"past_due"; }

    bool operator==(const StoreSubscriptionStatus &) const = default;
    static StoreSubscriptionStatus fromJson(const QJsonObject &json);
};

// One plan on offer to the store; a monthly price of 0 is a free plan.
struct StorePlanDef {
    QString tier = QStringLiteral("basic");
    QString name;
    money::Cents monthlyPriceCents = 0;
    money::Cents yearlyPriceCents = 0;
    QStringList highlights;

    bool operator==(const StorePlanDef &) const = default;
    static StorePlanDef fromJson(const QJsonObject &json);
};

namespace subscription {

// The wire readers shared with the administrators' records.
// A JSON number truncated toward zero; anything else gives none.
std::optional<qint64> intOrNull(const QJsonObject &json, const char *key);
inline qint64 intOrZero(const QJsonObject &json, const char *key) { return intOrNull(json, key).value_or(0); }
// A JSON number as a double; anything else gives 0.
double numberOrZero(const QJsonObject &json, const char *key);
// Dollars as whole cents, rounded once.
money::Cents centsOf(const QJsonObject &json, const char *key);
// Text, or the fallback when absent or null; another kind throws.
QString text(const QJsonObject &json, const char *key, const QString &fallback = {});
std::optional<QString> optText(const QJsonObject &json, const char *key);
// A boolean, or the fallback when absent or null; another kind throws.
bool flag(const QJsonObject &json, const char *key, bool fallback = false);
// ISO text as written; absent, null or unparsable is none; another kind throws.
std::optional<QDateTime> date(const QJsonObject &json, const char *key);
// A nested object: absent or null is empty; another kind throws.
QJsonObject object(const QJsonObject &json, const char *key);
// Throws unless the value is absent, null or an object.
void checkObject(const QJsonObject &json, const char *key);

} // namespace subscription

} // namespace zv
