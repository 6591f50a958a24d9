/*
 * Holds the detail of one store role as a variant of states: load fills it, and the update, the
 * deletion and the permission change run on top of what is shown. These three each hand a
 * coroutine to runAction, which does the state handling for them: it copies the shown data, emits
 * the busy state, then the result or the failure. runAction does nothing unless the current state
 * carries data, so a load has to succeed before a change can run. Exceptions from the repository
 * end as error text in a state.
 */
#include "feature/store_management/presentation/cubit/store_admin_role_detail_cubit.h"

#include "core/errors/error_message.h"
#include "feature/permission/domain/permission_grouping.h"
#include "feature/store_management/domain/repositories/store_management_repository.h"

#include <exception>

namespace zv::store_admin {

const StoreAdminRoleData *storeAdminRoleDataOf(const StoreAdminRoleDetailState &state)
{
    return std::visit(
        [](const auto &s) -> const StoreAdminRoleData * {
            // Chosen at compile time by whether the state has a `data` member: the loaded state
            // and the three action states give a pointer; initial, loading and error give null.
            // The pointer leads into `state` itself, so it must not be used once that state is
            // replaced.
            if constexpr (requires { s.data; })
                return &s.data;
            else
                return nullptr;
        },
        state);
}

StoreAdminRoleDetailCubit::StoreAdminRoleDetailCubit(std::shared_ptr<StoreManagementRepository> repository, QObject *parent)
    : Cubit(StoreAdminRoleDetailInitial{}, parent), m_repository(std::move(repository))
{
}

QList<AdminRolePermissionResourceGroup>
StoreAdminRoleDetailCubit::buildPermissionGroups(const QList<StorePermissionItem> &permissions)
{
    return permission_groups::groupByResource<AdminRolePermissionResourceGroup>(permissions);
}

// The role id comes first here and the store id first in the other operations. Both are QString,
// so swapped arguments would still compile.
Job<> StoreAdminRoleDetailCubit::load(QString roleId, QString storeId)
{
    if (isClosed())
        co_return;
    emit(StoreAdminRoleDetailLoading{});
    std::shared_ptr<StoreManagementRepository> repository = m_repository;
    // Both requests leave before either answer is awaited.
    QCoro::Task<AdminStoreRole> roleTask = repository->getStoreRole(storeId, roleId);
    QCoro::Task<QList<StorePermissionItem>> permissionsTask = repository->getStoreRolePermissions(storeId, roleId);
    std::exception_ptr failure;
    AdminStoreRole role;
    QList<StorePermissionItem> permissions;
    try {
        role = co_await std::move(roleTask);
    } catch (...) {
        failure = std::current_exception();
    }
    // The permissions are awaited even when the role has failed, so the frame does not end with
    // that request unanswered. If both fail, the role's exception is kept and the later one
    // dropped.
    try {
        permissions = co_await std::move(permissionsTask);
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    if (failure)
        emit(StoreAdminRoleDetailError{errorMessage(failure)});
    else
        emit(StoreAdminRoleDetailLoaded{StoreAdminRoleData{role, permissions, buildPermissionGroups(permissions)}});
}

Job<> StoreAdminRoleDetailCubit::runAction(Action work, QString successKey)
{
    if (isClosed())
        co_return;
    const StoreAdminRoleData *shown = storeAdminRoleDataOf(state());
    if (!shown)
        co_return;
    // `shown` points into the current state, which the next emit replaces, so the data is copied
    // first. The same copy is shown again if the work throws.
    const StoreAdminRoleData before = *shown;
    emit(StoreAdminRoleDetailActionLoading{before});
    try {
        // `work` is a parameter held in this frame, so the lambda's captures stay alive while the
        // coroutine it returned is suspended.
        StoreAdminRoleData after = co_await work(this, before);
        emit(StoreAdminRoleDetailActionSuccess{std::move(after), successKey});
    } catch (...) {
        emit(StoreAdminRoleDetailActionError{before, errorMessage(std::current_exception())});
    }
}

Job<> StoreAdminRoleDetailCubit::updateRole(QString storeId, QString roleId, QString name, std::optional<QString> code,
                                            std::optional<QString> description, QString status)
{
    std::shared_ptr<StoreManagementRepository> repository = m_repository;
    const StoreRoleUpdate update{name, code, description, status};
    auto work = [repository, storeId, roleId, update](StoreAdminRoleDetailCubit *, StoreAdminRoleData) -> Job<StoreAdminRoleData> {
        const AdminStoreRole updated = co_await repository->updateStoreRole(storeId, roleId, update);
        const QList<StorePermissionItem> permissions = co_await repository->getStoreRolePermissions(storeId, roleId);
        co_return StoreAdminRoleData{updated, permissions, buildPermissionGroups(permissions)};
    };
    co_await runAction(work, QStringLiteral("roles.detail.success.updated"));
}

Job<> StoreAdminRoleDetailCubit::deleteRole(QString storeId, QString roleId)
{
    std::shared_ptr<StoreManagementRepository> repository = m_repository;
    auto work = [repository, storeId, roleId](StoreAdminRoleDetailCubit *, StoreAdminRoleData before) -> Job<StoreAdminRoleData> {
        co_await repository->deleteStoreRole(storeId, roleId);
        // The success state must carry data, so the deleted role's is handed back unchanged; the
        // success key is what tells a deletion from an edit.
        co_return before;
    };
    co_await runAction(work, QStringLiteral("roles.detail.delete.success"));
}

Job<> StoreAdminRoleDetailCubit::assignPermissions(QString storeId, QString roleId, QStringList permissionIds)
{
    const QStringList kept = permission_groups::assignableIds(permissionIds);
    std::shared_ptr<StoreManagementRepository> repository = m_repository;
    auto work = [repository, storeId, roleId, kept](StoreAdminRoleDetailCubit *, StoreAdminRoleData before) -> Job<StoreAdminRoleData> {
        co_await repository->setRolePermissions(storeId, roleId, kept);
        const QList<StorePermissionItem> permissions = co_await repository->getStoreRolePermissions(storeId, roleId);
        // The role is kept from before, while the permissions come from the new read and not from
        // the ids sent, so the list shows what the repository reports.
        co_return StoreAdminRoleData{before.role, permissions, buildPermissionGroups(permissions)};
    };
    co_await runAction(work, QStringLiteral("roles.detail.success.permissions_assigned"));
}

} // namespace zv::store_admin
