#pragma once

#include "core/utils/ordered_json.h"
#include "feature/subscription/data/models/admin_subscription_models.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <optional>
#include <stdexcept>

namespace zv {

// An answer that should carry data and carries none: not a failure of the client's family.
class AnswerWithoutData final : public std::runtime_error {
public:
    AnswerWithoutData() : std::runtime_error("the answer holds no data") {}
};

// The administrators' "super-admin/store-plans" endpoints. Stateless; every failure reaches the
// caller. Ids go into a path as one encoded segment; an empty id fails before sending.
class AdminSubscriptionRepository {
public:
    virtual ~AdminSubscriptionRepository() = default;

    virtual QCoro::Task<SubscriptionStats> getStats() = 0;
    // 20 rows a page; a status or tier only when given, the search only when not empty.
    virtual QCoro::Task<AdminSubscriptionPage> listSubscriptions(qint64 page, std::optional<QString> status,
                                                                  std::optional<QString> tier, QString search) = 0;
    virtual QCoro::Task<QList<AdminPendingInvoice>> listPendingInvoices() = 0;
    virtual QCoro::Task<void> confirmInvoice(QString invoiceId) = 0;
    virtual QCoro::Task<void> rejectInvoice(QString invoiceId, QString reason) = 0;
    // The number of sellers reached.
    virtual QCoro::Task<qint64> broadcast(QString tier, QString title, QString message) = 0;

    virtual QCoro::Task<AdminSubscriptionDetail> getDetail(QString storeId) = 0;
    virtual QCoro::Task<AdminSubscriptionDetail> cancelAutoRenew(QString storeId) = 0;
    virtual QCoro::Task<AdminSubscriptionDetail> suspend(QString storeId, QString reason) = 0;
    virtual QCoro::Task<AdminSubscriptionDetail> resume(QString storeId) = 0;
    virtual QCoro::Task<AdminSubscriptionDetail> extend(QString storeId, qint64 days, std::optional<QString> note) = 0;
    virtual QCoro::Task<AdminSubscriptionDetail> setTier(QString storeId, QString tier, QString interval,
                                                         std::optional<QString> note) = 0;

    virtual QCoro::Task<QList<AdminPlanConfig>> listPlans() = 0;
    virtual QCoro::Task<void> createPlan(json::OrderedObject body) = 0;
    virtual QCoro::Task<void> updatePlan(QString id, json::OrderedObject body) = 0;
    virtual QCoro::Task<void> deletePlan(QString id) = 0;
};

} // namespace zv
