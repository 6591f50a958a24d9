/*
 * Hands the shared SellerRoutes registry one page-building lambda per route name. The subscription
 * page is built directly, while the three administrator pages are wrapped in AdminOnlyPage, which
 * receives a factory and the AuthService instead of a finished page. Repositories are looked up in
 * the service locator inside the lambdas, so they must be registered there by the time a page is
 * built.
 */
#pragma once

#include "core/di/service_locator.h"
#include "core/services/auth_service.h"
#include "core/routing/seller_routes.h"
#include "feature/subscription/domain/repositories/admin_subscription_repository.h"
#include "feature/subscription/domain/repositories/subscription_repository.h"
#include "feature/subscription/presentation/pages/admin_plan_editor_page.h"
#include "feature/subscription/presentation/pages/admin_subscription_dashboard_page.h"
#include "feature/subscription/presentation/pages/admin_subscription_detail_page.h"
#include "feature/subscription/presentation/pages/subscription_page.h"
#include "shared/widgets/admin_only_page.h"

namespace zv {

// Registers the store's subscription as the shell's "/subscription" (the store settings page
// opens it), the administrators' dashboard as "/subscriptions-admin" and the pages it pushes. Inline, so that the
// subscription pages do not depend on the shell that opens them.
inline void registerSubscriptionRoutes()
{
    SellerRoutes &routes = SellerRoutes::shared();
    routes.registerPage(QStringLiteral("/subscription"), [](Navigator *, const QVariant &) -> QWidget * {
        return new SubscriptionPage(sl().get<SubscriptionRepository>());
    });
    routes.registerPage(QStringLiteral("/subscriptions-admin"), [](Navigator *navigator, const QVariant &) -> QWidget * {
        return new AdminOnlyPage(
            [navigator] {
                AdminSubscriptionDashboardServices services;
                services.repository = sl().get<AdminSubscriptionRepository>();
                services.navigator = navigator;
                // Sends the dashboard's own page requests back through the same registry with the
                // same navigator. The pointer is captured by value, so the navigator must outlive
                // the dashboard.
                services.buildRoute = [navigator](const QString &route, const QVariant &arguments) {
                    return SellerRoutes::shared().build(route, navigator, arguments);
                };
                return new AdminSubscriptionDashboardPage(services);
            },
            sl().get<AuthService>());
    });
    routes.registerPage(QStringLiteral("/subscription-detail"), [](Navigator *, const QVariant &arguments) -> QWidget * {
        // Arguments that hold no map give an empty one, and a missing key gives an empty string,
        // so the page is then built with an empty id or name.
        const QVariantMap map = arguments.toMap();
        const QString storeId = map.value(QStringLiteral("storeId")).toString();
        const QString storeName = map.value(QStringLiteral("storeName")).toString();
        // The strings are captured by value because `arguments` is only a reference and may be
        // gone when the factory runs.
        return new AdminOnlyPage(
            [storeId, storeName] { return new AdminSubscriptionDetailPage(sl().get<AdminSubscriptionRepository>(), storeId, storeName); },
            sl().get<AuthService>());
    });
    routes.registerPage(QStringLiteral("/subscription-plans"), [](Navigator *, const QVariant &) -> QWidget * {
        return new AdminOnlyPage([] { return new AdminPlanEditorPage(sl().get<AdminSubscriptionRepository>()); }, sl().get<AuthService>());
    });
}

} // namespace zv
