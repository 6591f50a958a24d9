#pragma once

#include "feature/category/presentation/pages/category_list_page.h"
#include "core/routing/seller_routes.h"

#include <functional>

namespace zv {

class PermissionCubit;

// Registers the store category list as the shell's "/categories" page. Inline, so that the
// categories do not depend on the shell that opens them.
inline void registerCategoryRoutes(std::function<PermissionCubit *()> permissions)
{
    SellerRoutes::shared().registerPage(QStringLiteral("/categories"),
                                        [permissions](Navigator *navigator, const QVariant &) -> QWidget * {
                                            return new CategoryListPage(navigator, permissions());
                                        });
}

} // namespace zv
