/*
 * Two cubits for a store's roles: one lists them and creates new ones, the other holds the access
 * meta. Each passes its loads through its own Newest. The role list keeps separate flags for
 * loading and creating, and its old rows stay visible during a load. The meta cubit has no loading
 * or error state, just a value or none.
 */
#include "feature/store_management/presentation/cubit/store_roles_cubit.h"

#include "core/errors/error_message.h"
#include "feature/store_management/domain/repositories/store_management_repository.h"

#include <exception>

namespace zv::store_admin {

StoreRolesCubit::StoreRolesCubit(std::shared_ptr<StoreManagementRepository> repository, QObject *parent)
    : Cubit(StoreRolesState{}, parent), m_repository(std::move(repository))
{
}

Job<> StoreRolesCubit::load(QString storeId)
{
    if (isClosed())
        co_return;
    StoreRolesState next = state();
    next.status = StoreManagementStatus::loading;
    next.error.reset();
    emit(next);
    std::shared_ptr<StoreManagementRepository> repository = m_repository;
    try {
        const AdminStoreRolePage page = co_await m_loads.start(repository->getStoreRoles(storeId));
        // Read again after the await, so that a creation started meanwhile keeps its actionLoading
        // flag.
        StoreRolesState done = state();
        done.status = StoreManagementStatus::loaded;
        done.roles = page.roles;
        done.total = page.total;
        emit(done);
    } catch (...) {
        StoreRolesState failed = state();
        failed.status = StoreManagementStatus::error;
        failed.error = errorMessage(std::current_exception());
        emit(failed);
    }
}

Job<bool> StoreRolesCubit::createRole(QString storeId, QString name)
{
    if (isClosed())
        co_return false;
    StoreRolesState busy = state();
    busy.actionLoading = true;
    busy.error.reset();
    emit(busy);
    std::shared_ptr<StoreManagementRepository> repository = m_repository;
    try {
        co_await repository->createStoreRole(storeId, name);
    } catch (...) {
        StoreRolesState failed = state();
        failed.actionLoading = false;
        failed.error = errorMessage(std::current_exception());
        emit(failed);
        co_return false;
    }
    // The creation has succeeded by this point, so the flag is cleared before the reload. load
    // turns its own failure into state, so a failed reload leaves an error text while the result
    // is still true.
    StoreRolesState done = state();
    done.actionLoading = false;
    emit(done);
    co_await load(storeId);
    co_return true;
}

StoreAdminMetaCubit::StoreAdminMetaCubit(std::shared_ptr<StoreManagementRepository> repository, QObject *parent)
    : Cubit(std::nullopt, parent), m_repository(std::move(repository))
{
}

Job<std::optional<StoreAccessMeta>> StoreAdminMetaCubit::load(QString storeId)
{
    if (isClosed())
        co_return std::nullopt;
    std::shared_ptr<StoreManagementRepository> repository = m_repository;
    std::optional<StoreAccessMeta> meta;
    try {
        meta = co_await m_loads.start(repository->getStoreAccessMeta(storeId));
    } catch (...) {
        // A failure is emitted as an empty value, which replaces meta shown earlier; the caller
        // gets the same empty value and no exception.
        meta.reset();
    }
    emit(meta);
    co_return meta;
}

// An empty list can mean that no meta is held or that the meta has no roles; check the state to
// tell them apart.
QList<AdminStoreRole> StoreAdminMetaCubit::roles() const
{
    return state() ? state()->roles : QList<AdminStoreRole>{};
}

} // namespace zv::store_admin
