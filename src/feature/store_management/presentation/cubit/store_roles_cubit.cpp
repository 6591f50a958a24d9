#include "feature/store_management/presentation/cubit/store_roles_cubit.h"

#include "core/errors/error_message.h"
#include "feature/store_management/domain/repositories/store_management_repository.h"

#include <QPointer>

#include <exception>

namespace zv::store_admin {

StoreRolesCubit::StoreRolesCubit(std::shared_ptr<StoreManagementRepository> repository, QObject *parent)
    : Cubit(StoreRolesState{}, parent), m_repository(std::move(repository))
{
}

QCoro::Task<> StoreRolesCubit::load(QString storeId)
{
    if (isClosed())
        co_return;
    const quint64 query = ++m_load;
    StoreRolesState next = state();
    next.status = StoreManagementStatus::loading;
    next.error.reset();
    emit(next);
    QPointer<StoreRolesCubit> self(this);
    std::shared_ptr<StoreManagementRepository> repository = m_repository;
    try {
        const AdminStoreRolePage page = co_await repository->getStoreRoles(storeId);
        if (!self || query != m_load)
            co_return;
        StoreRolesState done = state();
        done.status = StoreManagementStatus::loaded;
        done.roles = page.roles;
        done.total = page.total;
        emit(done);
    } catch (...) {
        if (!self || query != m_load)
            co_return;
        StoreRolesState failed = state();
        failed.status = StoreManagementStatus::error;
        failed.error = errorMessage(std::current_exception());
        emit(failed);
    }
}

QCoro::Task<bool> StoreRolesCubit::createRole(QString storeId, QString name)
{
    if (isClosed())
        co_return false;
    StoreRolesState busy = state();
    busy.actionLoading = true;
    busy.error.reset();
    emit(busy);
    QPointer<StoreRolesCubit> self(this);
    std::shared_ptr<StoreManagementRepository> repository = m_repository;
    try {
        co_await repository->createStoreRole(storeId, name);
    } catch (...) {
        if (!self)
            co_return false;
        StoreRolesState failed = state();
        failed.actionLoading = false;
        failed.error = errorMessage(std::current_exception());
        emit(failed);
        co_return false;
    }
    if (!self)
        co_return false;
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

QCoro::Task<std::optional<StoreAccessMeta>> StoreAdminMetaCubit::load(QString storeId)
{
    if (isClosed())
        co_return std::nullopt;
    const quint64 query = ++m_load;
    QPointer<StoreAdminMetaCubit> self(this);
    std::shared_ptr<StoreManagementRepository> repository = m_repository;
    std::optional<StoreAccessMeta> meta;
    try {
        meta = co_await repository->getStoreAccessMeta(storeId);
    } catch (...) {
        meta.reset();
    }
    if (self && query == m_load)
        emit(meta);
    co_return meta;
}

QList<AdminStoreRole> StoreAdminMetaCubit::roles() const
{
    return state() ? state()->roles : QList<AdminStoreRole>{};
}

} // namespace zv::store_admin
