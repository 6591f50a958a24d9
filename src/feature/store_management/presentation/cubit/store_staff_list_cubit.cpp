/*
 * Binds the shared list cubit to a store's staff accounts: each method wraps a repository call in
 * a lambda and leaves states and errors to the base. Both changes reload the same store's list on
 * success.
 */
#include "feature/store_management/presentation/cubit/store_staff_list_cubit.h"

#include "feature/store_management/domain/repositories/store_management_repository.h"

namespace zv::store_admin {

StoreStaffListCubit::StoreStaffListCubit(std::shared_ptr<StoreManagementRepository> repository, QObject *parent)
    : StoreHubListCubit(std::move(repository), parent)
{
}

Job<> StoreStaffListCubit::load(QString storeId)
{
    co_await loadPage([storeId](StoreManagementRepository &r) { return r.getStoreStaffUsers(storeId); });
}

Job<bool> StoreStaffListCubit::createStaffUser(QString storeId, StaffAccountInput input)
{
    co_return co_await runAction(
        [storeId, input](StoreManagementRepository &r) -> QCoro::Task<> {
            // runAction expects a task without a result, so this small coroutine awaits the
            // creation and drops the account; the reload fetches it. The task is passed as a
            // parameter, not captured, because the temporary lambda is gone before the coroutine
            // finishes.
            return [](QCoro::Task<StoreStaffUser> made) -> QCoro::Task<> { co_await std::move(made); }(
                       r.createStoreStaffUser(storeId, input));
        },
        [this, storeId] { return load(storeId); });
}

Job<bool> StoreStaffListCubit::changeRole(QString storeId, QString staffId, QString roleId)
{
    co_return co_await runAction(
        [storeId, staffId, roleId](StoreManagementRepository &r) { return r.changeStaffUserRole(storeId, staffId, roleId); },
        [this, storeId] { return load(storeId); });
}

} // namespace zv::store_admin
