#pragma once

#include "feature/subscription/data/models/subscription_models.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

namespace zv {

// The signed-in store's subscription. Stateless; every failure reaches the caller.
class SubscriptionRepository {
public:
    virtual ~SubscriptionRepository() = default;

    virtual QCoro::Task<StoreSubscriptionStatus> getStatus() = 0;
    virtual QCoro::Task<QList<StorePlanDef>> getPlans() = 0;
    // `interval` is "month" or "year".
    virtual QCoro::Task<PlanInvoice> requestUpgrade(QString tier, QString interval) = 0;
    virtual QCoro::Task<StoreSubscriptionStatus> cancelAutoRenew() = 0;
};

} // namespace zv
