#pragma once

#include "core/routing/seller_routes.h"
#include "feature/staff/presentation/pages/store_users_page.h"

#include <functional>

namespace zv {

class PermissionCubit;

// Registers the staff list as the shell's "/users" page. Inline, so that the staff feature
// does not depend on the shell that opens it.
inline void registerStaffRoutes(std::function<PermissionCubit *()> permissions)
{
    SellerRoutes::shared().registerPage(QStringLiteral("/users"),
                                        [permissions](Navigator *navigator, const QVariant &) -> QWidget * {
                                            return new StoreUsersPage(navigator, permissions());
                                        });
}

} // namespace zv
