#pragma once

#include "feature/permission/domain/entities/role_entities.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace zv {

struct RoleListQuery {
    int page = 1;
    int limit = 20;
    std::optional<QString> search;
    std::optional<QString> status;
};

struct RoleCreateInput {
    QString name;
    QString code;
    std::optional<QString> description;
    QString status;
};

// Only the fields given are sent; an empty text is sent as it is.
struct RoleUpdateInput {
    std::optional<QString> name;
    std::optional<QString> code;
    std::optional<QString> description;
    std::optional<QString> status;
};

// The store's roles and each role's permission set. Ids travel as one path segment, so an
// empty id fails before any request.
class RolesRepository {
public:
    virtual ~RolesRepository() = default;
    virtual QCoro::Task<RoleListPage> listRoles(RoleListQuery query) = 0;
    virtual QCoro::Task<Role> getRole(QString id) = 0;
    virtual QCoro::Task<Role> createRole(RoleCreateInput input) = 0;
    virtual QCoro::Task<Role> updateRole(QString id, RoleUpdateInput input) = 0;
    virtual QCoro::Task<> deleteRole(QString id) = 0;
    virtual QCoro::Task<QList<Permission>> getRolePermissions(QString id) = 0;
    // Replaces the role's whole set; answers the set after the change.
    virtual QCoro::Task<QList<Permission>> assignRolePermissions(QString id, QStringList permissionIds) = 0;
};

// Every permission a role can be given, in the service's groups.
class PermissionCatalogRepository {
public:
    virtual ~PermissionCatalogRepository() = default;
    virtual QCoro::Task<QList<PermissionGroup>> getPermissionCatalog() = 0;
};

} // namespace zv
