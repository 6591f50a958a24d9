/*
 * Binds the shared list cubit to the user assignments of a store. Assigning and updating reload
 * the list after success, while removal edits the loaded rows directly. The account search
 * bypasses the state and hands its page straight to the caller.
 */
#include "feature/store_management/presentation/cubit/store_users_cubit.h"

#include "feature/store_management/domain/repositories/store_management_repository.h"

namespace zv::store_admin {

StoreUsersCubit::StoreUsersCubit(std::shared_ptr<StoreManagementRepository> repository, QObject *parent)
    : StoreHubListCubit(std::move(repository), parent)
{
}

Job<> StoreUsersCubit::load(QString storeId)
{
    co_await loadPage([storeId](StoreManagementRepository &r) { return r.getStoreUsers(storeId); });
}

Job<bool> StoreUsersCubit::assignUser(QString storeId, QString userId, QString accessLevel, std::optional<QString> roleId)
{
    co_return co_await runAction(
        [storeId, userId, accessLevel, roleId](StoreManagementRepository &r) {
            return r.assignUser(storeId, userId, accessLevel, roleId);
        },
        [this, storeId] { return load(storeId); });
}

// The assignment id alone identifies the record to the repository; the store id serves the reload
// afterwards.
Job<bool> StoreUsersCubit::updateAssignment(QString storeId, QString assignmentId, QString accessLevel,
                                            std::optional<QString> roleId, QString status)
{
    co_return co_await runAction(
        [assignmentId, accessLevel, roleId, status](StoreManagementRepository &r) {
            return r.updateUserAssignment(assignmentId, accessLevel, roleId, status);
        },
        [this, storeId] { return load(storeId); });
}

Job<bool> StoreUsersCubit::removeUser(QString assignmentId)
{
    // No store id is passed in, so there is nothing to reload with and the state is edited
    // instead. With 20 rows listed of a total of 45, removing a listed one leaves 19 of 44. On
    // failure the callback is skipped, and rows and total stay.
    co_return co_await runActionInPlace([assignmentId](StoreManagementRepository &r) { return r.removeUserStore(assignmentId); },
                                        [assignmentId](StoreUserState &state) {
                                            state.users.removeIf([&](const AdminStoreUser &u) { return u.id == assignmentId; });
                                            state.total -= 1;
                                        });
}

Job<PlatformUsersPage> StoreUsersCubit::searchUsers(std::optional<QString> text)
{
    std::shared_ptr<StoreManagementRepository> repository = m_repository;
    // There is no catch here, unlike in the actions, so the caller must handle exceptions from the
    // search.
    co_return co_await repository->searchUsers(text);
}

} // namespace zv::store_admin
