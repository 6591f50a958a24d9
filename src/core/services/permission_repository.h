#pragma once

#include "core/session/permission_entities.h"

#include <QCoro/QCoroTask>

namespace zv {

class PermissionRepository {
public:
    virtual ~PermissionRepository() = default;
    // The signed-in user's roles and permissions ("users/meta").
    virtual QCoro::Task<RolePermissionCatalogEntity> getRolePermissionCatalog() = 0;
};

} // namespace zv
