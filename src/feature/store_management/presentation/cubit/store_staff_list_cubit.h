#pragma once

#include "feature/store_management/presentation/cubit/store_hub_list_cubit.h"

namespace zv::store_admin {

struct StaffAccountInput;

using StoreStaffListState = StoreHubListState<StoreStaffUser>;

// One store's first 20 staff accounts, a new staff account and a staff account's role.
class StoreStaffListCubit final : public StoreHubListCubit<StoreStaffUser> {
    Q_OBJECT
public:
    explicit StoreStaffListCubit(std::shared_ptr<StoreManagementRepository> repository, QObject *parent = nullptr);

    Job<> load(QString storeId);
    Job<bool> createStaffUser(QString storeId, StaffAccountInput input);
    Job<bool> changeRole(QString storeId, QString staffId, QString roleId);
};

} // namespace zv::store_admin
