#pragma once

#include "feature/subscription/domain/repositories/subscription_repository.h"

#include <memory>

namespace zv {

class ApiClient;

// Over "seller/subscription/...": the store is the signed-in one, so no store id is sent. A
// status or invoice answer without data fails outside the client's failure family.
class SubscriptionRepositoryImpl final : public SubscriptionRepository {
public:
    explicit SubscriptionRepositoryImpl(std::shared_ptr<ApiClient> client);

    QCoro::Task<StoreSubscriptionStatus> getStatus() override;
    QCoro::Task<QList<StorePlanDef>> getPlans() override;
    QCoro::Task<PlanInvoice> requestUpgrade(QString tier, QString interval) override;
    QCoro::Task<StoreSubscriptionStatus> cancelAutoRenew() override;

private:
    std::shared_ptr<ApiClient> m_client;
};

} // namespace zv
