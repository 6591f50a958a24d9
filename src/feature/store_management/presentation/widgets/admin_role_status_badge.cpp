/*
 * Reduces a store role to one of two statuses, active or inactive, and hands it to the permission
 * feature's badge in its alerting look, under a fixed object name for lookup.
 */
#include "feature/store_management/presentation/widgets/admin_role_status_badge.h"

#include "feature/permission/presentation/widgets/status_badges.h"
#include "feature/store_management/data/models/store_admin_models.h"

namespace zv::store_admin {

PillBadge *adminRoleStatusBadge(const AdminStoreRole &role, QWidget *parent)
{
    auto *badge = new RoleStatusBadge(role.isActive() ? RoleStatus::active : RoleStatus::inactive, true, parent,
                                      RoleStatusLook::alerting);
    badge->setObjectName(QStringLiteral("storeRoleStatusBadge"));
    return badge;
}

} // namespace zv::store_admin
