/*
 * Connects the administrators' store pages to navigation: two routes are registered on the shared
 * SellerRoutes, and the store list gets a function that pushes a store's hub. Each page is wrapped
 * in an AdminOnlyPage, which receives a factory for the page and the auth service.
 */
#pragma once

#include "core/di/service_locator.h"
#include "core/routing/navigator.h"
#include "core/services/auth_service.h"
#include "core/utils/job.h"
#include "core/routing/seller_routes.h"
#include "feature/store_management/data/models/store_admin_models.h"
#include "feature/store_management/presentation/pages/store_admin_hub_page.h"
#include "feature/store_management/presentation/pages/store_admin_role_detail_page.h"
#include "feature/store_management/presentation/pages/store_management_page.h"
#include "shared/widgets/admin_only_page.h"

#include <QVariant>
#include <QVariantMap>

#include <functional>

namespace zv::store_admin {

// Arguments of "/store-role-detail": {"store": AdminStore, "roleId", "openPermissions"}.
inline QVariantMap storeRoleDetailArguments(const AdminStore &store, const QString &roleId, bool openPermissions)
{
    // The keys and the AdminStore type must match what the "/store-role-detail" handler reads
    // back.
    return QVariantMap{{QStringLiteral("store"), QVariant::fromValue(store)},
                       {QStringLiteral("roleId"), roleId},
                       {QStringLiteral("openPermissions"), openPermissions}};
}

// Pushes one store's hub, for administrators only, on `navigator`.
inline std::function<void(const AdminStore &)> storeHubOpener(Navigator *navigator)
{
    return [navigator](const AdminStore &store) {
        if (!navigator)
            return;
        // The factory holds its own copy of the store, since the reference is good just for this
        // call.
        auto *hub = new AdminOnlyPage([store] { return new StoreAdminHubPage(store); }, sl().get<AuthService>());
        // The coroutine takes its inputs as parameters, which are copied into its frame. Captures
        // would live in the lambda object, which is gone once the opener returns while the push
        // may still be waiting.
        auto run = [](Navigator *on, QWidget *page, QVariant arguments) -> Job<> {
            co_await on->pushPage(page, RouteSettings{QStringLiteral("/store-admin-hub"), arguments});
        };
        (void)run(navigator, hub, QVariant::fromValue(store));
    };
}

// Registers the administrators' store pages on the shell. Inline, so that these pages do not
// depend on the shell that opens them.
inline void registerStoreAdminRoutes()
{
    SellerRoutes &routes = SellerRoutes::shared();
    routes.registerPage(QStringLiteral("/stores"), [](Navigator *navigator, const QVariant &) -> QWidget * {
        return new AdminOnlyPage([navigator] { return new StoreManagementPage({}, storeHubOpener(navigator)); }, sl().get<AuthService>());
    });
    routes.registerPage(QStringLiteral("/store-role-detail"), [](Navigator *, const QVariant &arguments) -> QWidget * {
        // Arguments that are missing or are not a map raise no error here: the role id becomes an
        // empty string, openPermissions false and the store a default one.
        const QVariantMap map = arguments.toMap();
        const AdminStore store = map.value(QStringLiteral("store")).value<AdminStore>();
        const QString roleId = map.value(QStringLiteral("roleId")).toString();
        const bool openPermissions = map.value(QStringLiteral("openPermissions")).toBool();
        return new AdminOnlyPage([store, roleId, openPermissions] { return storeRoleDetailPage(store, roleId, openPermissions); },
                                 sl().get<AuthService>());
    });
}

} // namespace zv::store_admin
