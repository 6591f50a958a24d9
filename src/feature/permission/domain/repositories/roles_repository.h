#pragma once

#include "feature/permission/domain/entities/role_entities.h"
#include "feature/permission/domain/repositories/role_source.h"

#include <QCoro/QCoroTask>

#include <memory>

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

// The store's roles and each role's permission set. Ids travel as one path segment, so an
// empty id fails before any request.
class RolesRepository : public RoleSource {
public:
    virtual QCoro::Task<RoleListPage> listRoles(RoleListQuery query) = 0;
    virtual QCoro::Task<Role> createRole(RoleCreateInput input) = 0;
};

// Every permission a role can be given, in the service's groups.
class PermissionCatalogRepository {
public:
    virtual ~PermissionCatalogRepository() = default;
    virtual QCoro::Task<QList<PermissionGroup>> getPermissionCatalog() = 0;
};

// One page of roles for a paged list: its rows alone, as a page shorter than asked ends the list
// (the answer's total is not used).
inline QCoro::Task<QList<Role>> roleListRows(std::shared_ptr<RolesRepository> repository, RoleListQuery query)
{
    RoleListPage answer = co_await repository->listRoles(std::move(query));
    co_return std::move(answer.data);
}

} // namespace zv
