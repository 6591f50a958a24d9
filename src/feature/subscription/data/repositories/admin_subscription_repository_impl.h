/*
 * Declares the administrators' subscription and plan calls as coroutines over one shared API
 * client. An answer or an exception reaches the caller when the returned task is awaited. Changes
 * to one store's subscription go through a private helper, while the billing, broadcast and plan
 * calls send their own requests.
 */
#pragma once

#include "core/utils/ordered_json.h"
#include "feature/subscription/domain/repositories/admin_subscription_repository.h"

#include <memory>
#include <optional>

namespace zv {

// A forward declaration is enough for the shared_ptr member; code that calls the client needs the
// full header.
class ApiClient;

// Records are read after the answer arrives, so a bad record fails as itself; an answer that
// needs data and has none fails outside the client's failure family.
class AdminSubscriptionRepositoryImpl final : public AdminSubscriptionRepository {
public:
    explicit AdminSubscriptionRepositoryImpl(std::shared_ptr<ApiClient> client);

    QCoro::Task<SubscriptionStats> getStats() override;
    // Arguments are taken by value so that the coroutine holds its own copies while the request is
    // pending; a reference could dangle after the first suspension.
    QCoro::Task<AdminSubscriptionPage> listSubscriptions(qint64 page, std::optional<QString> status,
                                                          std::optional<QString> tier, QString search) override;
    QCoro::Task<QList<AdminPendingInvoice>> listPendingInvoices() override;
    QCoro::Task<void> confirmInvoice(QString invoiceId) override;
    QCoro::Task<void> rejectInvoice(QString invoiceId, QString reason) override;
    QCoro::Task<qint64> broadcast(QString tier, QString title, QString message) override;

    QCoro::Task<AdminSubscriptionDetail> getDetail(QString storeId) override;
    QCoro::Task<AdminSubscriptionDetail> cancelAutoRenew(QString storeId) override;
    QCoro::Task<AdminSubscriptionDetail> suspend(QString storeId, QString reason) override;
    QCoro::Task<AdminSubscriptionDetail> resume(QString storeId) override;
    QCoro::Task<AdminSubscriptionDetail> extend(QString storeId, qint64 days, std::optional<QString> note) override;
    QCoro::Task<AdminSubscriptionDetail> setTier(QString storeId, QString tier, QString interval,
                                                 std::optional<QString> note) override;

    QCoro::Task<QList<AdminPlanConfig>> listPlans() override;
    QCoro::Task<void> createPlan(json::OrderedObject body) override;
    QCoro::Task<void> updatePlan(QString id, json::OrderedObject body) override;
    QCoro::Task<void> deletePlan(QString id) override;

private:
    // POST (or PUT) ".../subscriptions/<id>/<action>", with no body when none is given.
    QCoro::Task<AdminSubscriptionDetail> storeAction(bool put, QString storeId, QString action,
                                                     std::optional<json::OrderedObject> body);

    // Must not be null, since the methods call through it without a test.
    std::shared_ptr<ApiClient> m_client;
};

} // namespace zv
