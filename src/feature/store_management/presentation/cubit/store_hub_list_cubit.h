#pragma once

#include "core/utils/job.h"
#include "feature/store_management/data/models/store_admin_models.h"
#include "shared/bloc/cubit.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace zv::store_admin {

class StoreManagementRepository;

// One page of a store's people (its assignments, or its staff accounts) and whether an
// action on them is in flight.
template <class User> struct StoreHubListState {
    StoreManagementStatus status = StoreManagementStatus::initial;
    QList<User> users;
    int total = 0;
    std::optional<QString> error;
    bool actionLoading = false;
    bool operator==(const StoreHubListState &) const = default;
};

// Loads one store's people and runs the actions that change them: each action reloads the
// list on success and keeps its failure's text in the state's error. Only the newest load's
// answer is shown.
template <class User> class StoreHubListCubit : public Cubit<StoreHubListState<User>> {
public:
    using State = StoreHubListState<User>;
    using Page = AdminUserPage<User>;

protected:
    StoreHubListCubit(std::shared_ptr<StoreManagementRepository> repository, QObject *parent)
        : Cubit<State>(State{}, parent), m_repository(std::move(repository))
    {
    }

    // Emits loading (what is listed stays), then the page or the failure.
    Job<> loadPage(std::function<QCoro::Task<Page>(StoreManagementRepository &)> fetch);
    // Marks the action, runs it, then reloads with `reload` on success. False on failure.
    Job<bool> runAction(std::function<QCoro::Task<>(StoreManagementRepository &)> call, std::function<Job<>()> reload);
    // As runAction, with `onDone` changing the state in place of a reload.
    Job<bool> runActionInPlace(std::function<QCoro::Task<>(StoreManagementRepository &)> call,
                               std::function<void(State &)> onDone);

    std::shared_ptr<StoreManagementRepository> m_repository;

private:
    Newest m_loads;
};

} // namespace zv::store_admin
