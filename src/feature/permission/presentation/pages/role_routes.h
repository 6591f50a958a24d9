#pragma once

#include "feature/permission/presentation/pages/roles_page.h"
#include "core/routing/seller_routes.h"

#include <functional>

namespace zv {

// Registers the roles list as the shell's "/roles" page. Inline, so that the permission
// feature does not depend on the shell that opens it.
inline void registerRoleRoutes(std::function<PermissionCubit *()> permissions)
{
    SellerRoutes::shared().registerPage(QStringLiteral("/roles"),
                                        [permissions](Navigator *navigator, const QVariant &) -> QWidget * {
                                            return new RolesPage(navigator, permissions());
                                        });
}

} // namespace zv
