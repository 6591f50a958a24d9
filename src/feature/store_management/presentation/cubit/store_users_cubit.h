#pragma once

#include "feature/store_management/presentation/cubit/store_hub_list_cubit.h"

namespace zv::store_admin {

using StoreUserState = StoreHubListState<AdminStoreUser>;

// Which platform accounts may work in one store: its first 20 assignments, assigning an
// account, changing and removing an assignment, and the account search of the assign sheet.
class StoreUsersCubit final : public StoreHubListCubit<AdminStoreUser> {
    Q_OBJECT
public:
    explicit StoreUsersCubit(std::shared_ptr<StoreManagementRepository> repository, QObject *parent = nullptr);

    Job<> load(QString storeId);
    Job<bool> assignUser(QString storeId, QString userId, QString accessLevel, std::optional<QString> roleId);
    Job<bool> updateAssignment(QString storeId, QString assignmentId, QString accessLevel, std::optional<QString> roleId,
                               QString status);
    // Drops the assignment from the list and the total by one, without a reload.
    Job<bool> removeUser(QString assignmentId);
    // The first 20 accounts found; the state stays as it is. Failures leave as they are.
    Job<PlatformUsersPage> searchUsers(std::optional<QString> text);
};

} // namespace zv::store_admin
