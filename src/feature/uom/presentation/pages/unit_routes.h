#pragma once

#include "core/routing/seller_routes.h"
#include "feature/uom/presentation/pages/unit_management_page.h"

#include <functional>

namespace zv {

class PermissionCubit;

// Registers the unit page as the shell's "/units" page. Inline, so that the units do not
// depend on the shell that opens them.
inline void registerUnitRoutes(std::function<PermissionCubit *()> permissions)
{
    SellerRoutes::shared().registerPage(QStringLiteral("/units"),
                                        [permissions](Navigator *navigator, const QVariant &) -> QWidget * {
                                            return new UnitManagementPage(navigator, permissions());
                                        });
}

} // namespace zv
