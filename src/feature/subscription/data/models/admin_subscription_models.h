#pragma once

#include "core/utils/money.h"
#include "feature/subscription/data/models/subscription_models.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace zv {

// The administrators' subscription records, read from "super-admin/store-plans" answers. Text
// and flag keys must hold their kind when present (else the whole read fails); whole numbers
// are JSON numbers truncated toward zero (anything else 0); a limit that is no number is
// unlimited; a time is ISO text kept in its own zone (empty or unparsable text is none, another
// kind fails); a nested object that is no object reads as empty, and so does a list element.
// Money is whole cents.

struct AdminSubscriptionRow {
    QString storeId;
    QString name;
    QString code;
    QString ownerName;
    QString tier = QStringLiteral("basic");
    QString tierName;
    QString status = QStringLiteral("active");
    std::optional<QDateTime> currentPeriodEnd;

    static AdminSubscriptionRow fromJson(const QJsonObject &json);
};

// One page of the administrators' list; page and total come from the data object itself.
struct AdminSubscriptionPage {
    QList<AdminSubscriptionRow> rows;
    qint64 page = 0;
    qint64 total = 0;

    static AdminSubscriptionPage fromJson(const QJsonObject &json);
};

struct AdminPendingInvoice {
    QString id;
    QString storeName = QStringLiteral("—");
    QString tier;
    QString interval = QStringLiteral("month");
    money::Cents amountCents = 0;
    QString reference;
    QString paymentMethod = QStringLiteral("bank_transfer");
    std::optional<QDateTime> createdAt;

    static AdminPendingInvoice fromJson(const QJsonObject &json);
};

struct SubscriptionStats {
    money::Cents mrrCents = 0;
    money::Cents revenueThisMonthCents = 0;
    qint64 activePaid = 0;
    qint64 pastDue = 0;
    qint64 suspended = 0;
    qint64 expiring30d = 0;
    qint64 basicCount = 0;
    qint64 proCount = 0;
    qint64 premiumCount = 0;

    bool operator==(const SubscriptionStats &) const = default;
    static SubscriptionStats fromJson(const QJsonObject &json);
};

struct DetailStore {
    QString name;
    QString code;
    QString ownerName;
    std::optional<QString> email;
    std::optional<QString> phone;

    static DetailStore fromJson(const QJsonObject &json);
};

struct DetailPlan {
    QString tier = QStringLiteral("basic");
    QString effectiveTier = QStringLiteral("basic");
    QString tierName;
    QString status = QStringLiteral("active");
    std::optional<QDateTime> currentPeriodEnd;
    std::optional<QDateTime> graceUntil;
    bool autoRenew = false;
    bool suspended = false;
    std::optional<QString> suspendedReason;

    static DetailPlan fromJson(const QJsonObject &json);
};

struct DetailUsage {
    qint64 products = 0;
    std::optional<qint64> productLimit;
    qint64 followerNotifications = 0;
    std::optional<qint64> followerNotificationLimit;

    static DetailUsage fromJson(const QJsonObject &json);
};

struct TimelineEntry {
    QString action;
    std::optional<QString> fromTier;
    std::optional<QString> toTier;
    std::optional<QString> note;
    QString adminName = QStringLiteral("Admin");
    std::optional<QDateTime> createdAt;

    static TimelineEntry fromJson(const QJsonObject &json);
};

struct AdminSubscriptionDetail {
    DetailStore store;
    DetailPlan plan;
    DetailUsage usage;
    QList<PlanInvoice> invoices;
    QList<TimelineEntry> timeline;

    static AdminSubscriptionDetail fromJson(const QJsonObject &json);
};

// One plan as the administrators edit it. "limits" or "highlights" of another kind read as empty.
struct AdminPlanConfig {
    QString id;
    QString tier;
    QString name;
    QString nameKm;
    QString tagline;
    money::Cents monthlyPriceCents = 0;
    money::Cents yearlyPriceCents = 0;
    PlanLimits limits;
    QStringList highlights;
    qint64 sortOrder = 0;
    bool isActive = true;
    bool isSystem = false;
    qint64 subscriberCount = 0;

    static AdminPlanConfig fromJson(const QJsonObject &json);
};

namespace adminsub {

// The administrators' readers, shared with the plan editor's records.
QJsonObject objectOrEmpty(const QJsonObject &json, const char *key);
QList<QJsonObject> listOfObjects(const QJsonObject &json, const char *key);
// Text keys that must hold text; an empty or unparsable time is none.
std::optional<QDateTime> time(const QJsonObject &json, const char *key);

} // namespace adminsub

} // namespace zv
