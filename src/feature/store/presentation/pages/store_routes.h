#pragma once

#include "core/routing/seller_routes.h"
#include "feature/store/presentation/pages/store_settings_page.h"

#include <functional>

namespace zv {

// Registers the store settings as the shell's "/settings" page. Inline, so that the store
// feature does not depend on the shell that opens it.
inline void registerStoreRoutes(std::function<PermissionCubit *()> permissions)
{
    SellerRoutes::shared().registerPage(QStringLiteral("/settings"),
                                        [permissions](Navigator *navigator, const QVariant &) -> QWidget * {
                                            StoreSettingsServices services;
                                            services.subscriptionPage = [](Navigator *on) {
                                                return SellerRoutes::shared().build(QStringLiteral("/subscription"), on);
                                            };
                                            return new StoreSettingsPage(navigator, permissions(), services);
                                        });
}

} // namespace zv
