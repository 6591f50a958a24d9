/*
 * Joins the permission lists of the roles; without roles the result is empty.
 */
#include "core/session/permission_entities.h"

namespace zv {

QList<PermissionEntity> RolePermissionCatalogEntity::allPermissions() const
{
    QList<PermissionEntity> out;
    for (const auto &role : roles)
        out.append(role.permissions);
    return out;
}

} // namespace zv
