#pragma once

#include "feature/category/presentation/pages/platform_category_page.h"
#include "core/routing/seller_routes.h"
#include "core/di/service_locator.h"
#include "core/services/auth_service.h"
#include "shared/widgets/admin_only_page.h"

namespace zv {

// Registers the administrators' platform categories as the shell's "/platform-categories".
// Inline, so that the categories do not depend on the shell that opens them.
inline void registerPlatformCategoryRoutes()
{
    // Administrators only, however the route is reached.
    SellerRoutes::shared().registerPage(QStringLiteral("/platform-categories"), [](Navigator *, const QVariant &) -> QWidget * {
        return new AdminOnlyPage([] { return new PlatformCategoryPage(); }, sl().get<AuthService>());
    });
}

} // namespace zv
