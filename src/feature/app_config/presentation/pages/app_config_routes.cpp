#include "feature/app_config/presentation/pages/app_config_routes.h"

#include "core/di/service_locator.h"
#include "feature/app_config/presentation/pages/app_config_page.h"
#include "core/routing/seller_routes.h"

namespace zv {

// Kept apart from the page: only the application, which links the seller shell, calls it.
void registerAppConfigRoutes()
{
    SellerRoutes::shared().registerPage(QStringLiteral("/app-config"),
                                        [](Navigator *, const QVariant &) -> QWidget * { return AppConfigPage::create(sl()); });
}

} // namespace zv
