#include "feature/app_config/presentation/pages/app_config_routes.h"

#include "core/di/service_locator.h"
#include "feature/app_config/presentation/pages/app_config_page.h"
#include "core/routing/seller_routes.h"
#include "core/services/auth_service.h"
#include "shared/widgets/admin_only_page.h"

namespace zv {

// Kept apart from the page: only the application, which links the seller shell, calls it.
void registerAppConfigRoutes()
{
    // Administrators only, however the route is reached.
    SellerRoutes::shared().registerPage(QStringLiteral("/app-config"), [](Navigator *, const QVariant &) -> QWidget * {
        return new AdminOnlyPage([] { return AppConfigPage::create(sl()); }, sl().get<AuthService>());
    });
}

} // namespace zv
