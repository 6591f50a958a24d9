#pragma once

#include "core/di/service_locator.h"
#include "core/routing/navigator.h"
#include "core/services/auth_service.h"
#include "feature/permission/presentation/bloc/permission_cubit.h"
#include "feature/pos/domain/repositories/currency_repository.h"
#include "feature/product/domain/repositories/product_repository.h"
#include "feature/product/presentation/pages/product_detail_page.h"
#include "feature/product/presentation/pages/product_list_placeholder_page.h"
#include "feature/seller/presentation/seller_routes.h"

#include <functional>

namespace zv {

// The detail page's services from the registry and the session.
inline ProductDetailPageDeps productDetailDeps(std::function<PermissionCubit *()> permissions)
{
    ProductDetailPageDeps deps;
    deps.repository = sl().get<ProductRepository>();
    deps.hasPermission = [permissions](const QString &resource, const QString &action) {
        PermissionCubit *cubit = permissions ? permissions() : nullptr;
        return cubit && cubit->hasPermission(resource, action);
    };
    if (sl().isRegistered<CurrencyRepository>())
        deps.currency = sl().get<CurrencyRepository>();
    deps.accessToken = []() -> std::optional<QString> {
        const auto &session = AuthService::shared()->authResponse();
        return session ? session->accessToken : std::nullopt;
    };
    return deps;
}

// Registers the store's products as the shell's "/products" page; a row opens the product's
// detail page. Inline, so that the product feature does not depend on the shell.
inline void registerProductRoutes(std::function<PermissionCubit *()> permissions = {})
{
    SellerRoutes::shared().registerPage(QStringLiteral("/products"), [permissions](Navigator *navigator, const QVariant &) -> QWidget * {
        auto opener = [permissions](Navigator *nav, QString productId) -> QCoro::Task<QVariant> {
            if (!nav)
                return []() -> QCoro::Task<QVariant> { co_return QVariant(); }();
            auto *page = new ProductDetailPage(productId, QStringLiteral("product_image_") + productId,
                                               productDetailDeps(permissions), nav);
            return nav->pushPage(page, RouteSettings{QStringLiteral("/products/detail"), productId});
        };
        return new ProductListPlaceholderPage(sl().get<ProductRepository>(), navigator, opener);
    });
}

} // namespace zv
