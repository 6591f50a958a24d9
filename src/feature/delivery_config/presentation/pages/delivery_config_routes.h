#pragma once

#include "feature/delivery_config/presentation/pages/delivery_config_page.h"
#include "core/routing/seller_routes.h"
#include "core/di/service_locator.h"
#include "core/services/auth_service.h"
#include "shared/widgets/admin_only_page.h"

namespace zv {

// Registers the administrators' "/delivery-config" page with the shell. Inline, so that the
// delivery settings do not depend on the shell that opens them.
inline void registerDeliveryConfigRoutes()
{
    SellerRoutes::shared().registerPage(QStringLiteral("/delivery-config"),
                                        [](Navigator *, const QVariant &) -> QWidget * {
                                            // Administrators only, however the route is reached.
                                            return new AdminOnlyPage([] { return DeliveryConfigPage::fromRegistry(); },
                                                                     sl().get<AuthService>());
                                        });
}

} // namespace zv
