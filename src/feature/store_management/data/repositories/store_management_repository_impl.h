/*
 * Declares the store management repository that works over the API client. It keeps no records
 * between calls, so each read asks the service again and the client is its only state. Text and
 * records are taken by value because the methods are coroutines: a parameter held by reference
 * could be gone by the time the answer arrives.
 */
#pragma once

#include "feature/store_management/domain/repositories/store_management_repository.h"

#include <memory>

namespace zv {
// A forward declaration is enough for the shared pointer member and keeps the client's header out
// of every user of this class.
class ApiClient;
}

namespace zv::store_admin {

class StoreManagementRepositoryImpl final : public StoreManagementRepository {
public:
    explicit StoreManagementRepositoryImpl(std::shared_ptr<ApiClient> client);

    // Default arguments follow the static type of the call, so this one must stay equal to the
    // interface's, or the same call would differ between the two types. The same holds for the
    // reason below.
    QCoro::Task<AdminStorePage> getStores(int page, std::optional<QString> search,
                                          std::optional<StoreStatus> status = std::nullopt) override;
    QCoro::Task<> updateStoreStatus(QString storeId, StoreStatus status, QString reason = QString()) override;
    QCoro::Task<StoreUsersPage> getStoreUsers(QString storeId) override;
    QCoro::Task<> assignUser(QString storeId, QString userId, QString accessLevel, std::optional<QString> roleId) override;
    QCoro::Task<> updateUserAssignment(QString assignmentId, QString accessLevel, std::optional<QString> roleId,
                                       QString status) override;
    QCoro::Task<> removeUserStore(QString assignmentId) override;
    QCoro::Task<PlatformUsersPage> searchUsers(std::optional<QString> search) override;
    QCoro::Task<StoreStaffPage> getStoreStaffUsers(QString storeId) override;
    QCoro::Task<StoreStaffUser> createStoreStaffUser(QString storeId, StaffAccountInput input) override;
    QCoro::Task<> changeStaffUserRole(QString storeId, QString staffId, QString roleId) override;

    QCoro::Task<StoreAccessMeta> getStoreAccessMeta(QString storeId) override;
    QCoro::Task<AdminStoreRolePage> getStoreRoles(QString storeId) override;
    QCoro::Task<AdminStoreRole> getStoreRole(QString storeId, QString roleId) override;
    QCoro::Task<AdminStoreRole> createStoreRole(QString storeId, QString name) override;
    QCoro::Task<AdminStoreRole> updateStoreRole(QString storeId, QString roleId, StoreRoleUpdate update) override;
    QCoro::Task<> deleteStoreRole(QString storeId, QString roleId) override;
    QCoro::Task<QList<StorePermissionItem>> getStoreRolePermissions(QString storeId, QString roleId) override;
    QCoro::Task<> setRolePermissions(QString storeId, QString roleId, QStringList permissionIds) override;
    QCoro::Task<QList<StorePermissionItem>> getPermissionCatalog() override;

private:
    // Shared ownership keeps the client alive for as long as this repository exists.
    std::shared_ptr<ApiClient> m_client;
};

} // namespace zv::store_admin
