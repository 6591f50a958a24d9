#pragma once

#include "core/utils/job.h"
#include "core/utils/ordered_json.h"
#include "feature/subscription/data/models/admin_subscription_models.h"
#include "feature/subscription/domain/repositories/admin_subscription_repository.h"
#include "shared/bloc/cubit.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace zv {

struct AdminPlanEditorState {
    bool isLoading = false;
    bool isSubmitting = false;
    std::optional<QString> error;
    QList<AdminPlanConfig> plans;
    quint64 serial = 0;

    bool operator==(const AdminPlanEditorState &other) const { return serial == other.serial; }
};

// The plan catalogue. A save or delete is judged by its own request: when it went through and
// only the reload after it failed it still answers true (the failure shows as the error). One
// write at a time.
class AdminPlanEditorCubit final : public Cubit<AdminPlanEditorState> {
    Q_OBJECT
public:
    explicit AdminPlanEditorCubit(std::shared_ptr<AdminSubscriptionRepository> repository, QObject *parent = nullptr);

    Job<> load();
    // Creates the plan without an id, else updates it.
    Job<bool> savePlan(json::OrderedObject body, std::optional<QString> id);
    Job<bool> deletePlan(QString id);

private:
    template <class Change> void update(Change change);
    Job<bool> write(std::function<QCoro::Task<void>()> request);

    std::shared_ptr<AdminSubscriptionRepository> m_repository;
};

} // namespace zv
