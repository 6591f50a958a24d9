/*
 * Declares the role operations and the permission catalog lookup; each class holds a shared
 * ApiClient and no other state, so results are not cached between calls.
 */
#pragma once

#include "feature/permission/domain/repositories/roles_repository.h"

#include <memory>

namespace zv {

// Enough for the shared_ptr members; only the source file needs the full type.
class ApiClient;

class RolesRepositoryImpl final : public RolesRepository {
public:
    explicit RolesRepositoryImpl(std::shared_ptr<ApiClient> client);

    // Arguments come by value so that each coroutine owns its copy while suspended; a reference
    // could dangle once the caller has moved on.
    QCoro::Task<RoleListPage> listRoles(RoleListQuery query) override;
    QCoro::Task<Role> getRole(QString id) override;
    QCoro::Task<Role> createRole(RoleCreateInput input) override;
    QCoro::Task<Role> updateRole(QString id, RoleUpdateInput input) override;
    QCoro::Task<> deleteRole(QString id) override;
    QCoro::Task<std::optional<QStringList>> getRoleHolders(QString id) override;
    QCoro::Task<QList<Permission>> getRolePermissions(QString id) override;
    QCoro::Task<std::optional<QList<Permission>>> assignRolePermissions(QString id, QStringList permissionIds) override;

private:
    std::shared_ptr<ApiClient> m_client;
};

class PermissionCatalogRepositoryImpl final : public PermissionCatalogRepository {
public:
    explicit PermissionCatalogRepositoryImpl(std::shared_ptr<ApiClient> client);
    QCoro::Task<QList<PermissionGroup>> getPermissionCatalog() override;

private:
    std::shared_ptr<ApiClient> m_client;
};

} // namespace zv
