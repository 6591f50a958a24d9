#pragma once

#include "feature/brand/presentation/pages/brand_list_page.h"
#include "core/routing/seller_routes.h"

#include <functional>

namespace zv {

class PermissionCubit;

// Registers the brand list as the shell's "/brands" page. Inline, so that the brands do not
// depend on the shell that opens them.
inline void registerBrandRoutes(std::function<PermissionCubit *()> permissions)
{
    SellerRoutes::shared().registerPage(QStringLiteral("/brands"),
                                        [permissions](Navigator *navigator, const QVariant &) -> QWidget * {
                                            return new BrandListPage(navigator, permissions());
                                        });
}

} // namespace zv
