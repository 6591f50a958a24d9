#include "feature/store_management/presentation/widgets/admin_role_status_badge.h"

#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "feature/permission/presentation/widgets/status_badges.h"
#include "feature/store_management/data/models/store_admin_models.h"

namespace zv::store_admin {

PillBadge *adminRoleStatusBadge(const AdminStoreRole &role, QWidget *parent)
{
    const ColorScheme &scheme = AppTheme::current().scheme();
    const bool active = role.isActive();
    auto *badge = new PillBadge(t(active ? "roles.status.active" : "roles.status.inactive"),
                                active ? BadgeColours{scheme.primaryContainer, scheme.onPrimaryContainer}
                                       : BadgeColours{scheme.errorContainer, scheme.onErrorContainer},
                                true, parent);
    badge->setObjectName(QStringLiteral("storeRoleStatusBadge"));
    return badge;
}

} // namespace zv::store_admin
