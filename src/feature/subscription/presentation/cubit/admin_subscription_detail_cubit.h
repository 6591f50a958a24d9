#pragma once

#include "core/utils/job.h"
#include "feature/subscription/data/models/admin_subscription_models.h"
#include "feature/subscription/domain/repositories/admin_subscription_repository.h"
#include "shared/bloc/cubit.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace zv {

struct AdminSubscriptionDetailState {
    bool isLoading = false;
    bool isSubmitting = false;
    std::optional<QString> error;
    std::optional<AdminSubscriptionDetail> detail;
    quint64 serial = 0;

    bool operator==(const AdminSubscriptionDetailState &other) const { return serial == other.serial; }
};

// One store's subscription and its manual controls, one control at a time. A control whose
// request went through counts as done: when its answer carries no detail, the detail is read
// again instead of reporting a failure.
class AdminSubscriptionDetailCubit final : public Cubit<AdminSubscriptionDetailState> {
    Q_OBJECT
public:
    AdminSubscriptionDetailCubit(std::shared_ptr<AdminSubscriptionRepository> repository, QString storeId, QObject *parent = nullptr);

    Job<> load();
    Job<bool> cancelAutoRenew();
    Job<bool> suspend(QString reason);
    Job<bool> resume();
    Job<bool> extend(qint64 days, std::optional<QString> note);
    Job<bool> setTier(QString tier, QString interval, std::optional<QString> note);

private:
    template <class Change> void update(Change change);
    Job<bool> run(std::function<QCoro::Task<AdminSubscriptionDetail>()> request);

    std::shared_ptr<AdminSubscriptionRepository> m_repository;
    QString m_storeId;
};

} // namespace zv
