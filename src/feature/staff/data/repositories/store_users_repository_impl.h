/*
 * Declares the staff account repository that works through a shared ApiClient and fills every
 * operation of StoreUsersRepository. Callers such as the cubits hold it through that interface, so
 * they need neither this type nor the client.
 */
#pragma once

#include "feature/staff/domain/repositories/store_users_repository.h"

#include <memory>

namespace zv {

class ApiClient;

class StoreUsersRepositoryImpl final : public StoreUsersRepository {
public:
    // Shares ownership of the client, so the client lives at least as long as this repository.
    explicit StoreUsersRepositoryImpl(std::shared_ptr<ApiClient> client);

    // Arguments are taken by value here and below, so a suspended coroutine keeps its own copies
    // and does not depend on the caller's variables.
    QCoro::Task<QList<StoreUser>> getStoreUsers(int page, std::optional<QString> search,
                                                std::optional<QString> status) override;
    QCoro::Task<StoreUser> createStoreUser(StoreUserCreateInput input) override;
    QCoro::Task<StoreUserDetail> getStoreUserDetail(QString id) override;
    QCoro::Task<StoreUser> updateStoreUser(QString id, StoreUserUpdateInput input) override;
    QCoro::Task<> deleteStoreUser(QString id) override;
    QCoro::Task<StoreUserDetail> changeStoreUserStatus(QString id, QString status, std::optional<QString> reason) override;
    QCoro::Task<> resetStoreUserPassword(QString id, QString newPassword, bool mustChangePassword) override;
    QCoro::Task<QList<StoreUserRole>> getStoreUserRoles(QString id) override;
    QCoro::Task<QList<StoreUserRole>> grantStoreUserRoles(QString id, QStringList roleIds) override;
    QCoro::Task<QList<StoreUserRole>> revokeStoreUserRoles(QString id, QStringList roleIds) override;
    QCoro::Task<QList<StoreUserRole>> revokeAllStoreUserRoles(QString id) override;
    QCoro::Task<QList<StoreUserPermission>> getStoreUserDirectPermissions(QString id) override;
    QCoro::Task<StoreUserDetail> grantStoreUserPermissions(QString id, QStringList permissionIds) override;
    QCoro::Task<StoreUserDetail> revokeStoreUserPermissions(QString id, QStringList permissionIds) override;
    QCoro::Task<StoreUserDetail> assignStoreUserPermissions(QString id, QStringList permissionIds) override;
    QCoro::Task<RolePermissionCatalog> getRolePermissionCatalog() override;

private:
    // Yields the full detail that the three permission changes must answer with. When only this
    // read fails, callers need a StoreUserReadAfterChangeError, because they treat other
    // exceptions as a failed change.
    QCoro::Task<StoreUserDetail> readAfterChange(QString id);

    std::shared_ptr<ApiClient> m_client;
};

} // namespace zv
