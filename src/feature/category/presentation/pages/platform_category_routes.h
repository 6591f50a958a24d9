#pragma once

#include "feature/category/presentation/pages/platform_category_page.h"
#include "core/routing/seller_routes.h"

namespace zv {

// Registers the administrators' platform categories as the shell's "/platform-categories".
// Inline, so that the categories do not depend on the shell that opens them.
inline void registerPlatformCategoryRoutes()
{
    SellerRoutes::shared().registerPage(QStringLiteral("/platform-categories"),
                                        [](Navigator *, const QVariant &) -> QWidget * { return new PlatformCategoryPage(); });
}

} // namespace zv
