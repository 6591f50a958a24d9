#pragma once

#include "core/di/service_locator.h"
#include "core/routing/navigator.h"
#include "core/services/auth_service.h"
#include "core/utils/job.h"
#include "shared/bloc/permission_cubit.h"
#include "feature/pos/domain/repositories/currency_repository.h"
#include "feature/product/eproduct/domain/repositories/eproduct_repository.h"
#include "feature/store_management/domain/repositories/store_management_repository.h"
#include "feature/product/eproduct/presentation/pages/eproduct_page.h"
#include "feature/product/domain/repositories/product_repository.h"
#include "feature/product/presentation/pages/product_detail_page.h"
#include "feature/product/presentation/pages/product_create_page.h"
#include "feature/product/presentation/pages/product_list_page.h"
#include "feature/product/presentation/widgets/label/print_label_sheet.h"
#include "core/routing/seller_routes.h"
#include "shared/widgets/barcode_scanner_page.h"

#include <QWidget>

#include <functional>
#include <optional>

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

// The camera scanner pushed on the navigator; completes with the code, or none when cancelled.
// The navigator is asked once, before the wait: nothing after the answer touches it.
inline const auto productScanBarcode = [](Navigator *nav) -> QCoro::Task<std::optional<QString>> {
    if (!nav)
        co_return std::nullopt;
    const QVariant result =
        co_await nav->pushPage(new BarcodeScannerPage(), RouteSettings{QStringLiteral("/barcode-scanner"), {}});
    if (!result.isValid())
        co_return std::nullopt;
    co_return result.toString();
};

// The list page's services from the registry; its rows open the detail page, its add button the
// creation page, its scan button the camera scanner and a card's label icon the print sheet.
inline ProductListPageDeps productListDeps(std::function<PermissionCubit *()> permissions)
{
    ProductListPageDeps deps;
    deps.repository = sl().get<ProductRepository>();
    deps.permissions = permissions ? permissions() : nullptr;
    deps.openDetail = [permissions](Navigator *nav, QString productId, QString heroTag) -> QCoro::Task<QVariant> {
        if (!nav)
            return []() -> QCoro::Task<QVariant> { co_return QVariant(); }();
        auto *page = new ProductDetailPage(productId, heroTag, productDetailDeps(permissions), nav);
        return nav->pushPage(page, RouteSettings{QStringLiteral("/products/detail"), productId});
    };
    deps.openCreate = [](Navigator *nav) -> QCoro::Task<QVariant> {
        if (!nav)
            return []() -> QCoro::Task<QVariant> { co_return QVariant(); }();
        return nav->pushPage(new ProductCreatePage(productCreatePageDeps(nav), nav),
                             RouteSettings{QStringLiteral("/products/create"), {}});
    };
    deps.scanBarcode = productScanBarcode;
    deps.openLabel = [](QWidget *opener, const Product &product) {
        (void)PrintLabelSheet::show(opener, product);
    };
    return deps;
}

// Registers the store's products as the shell's "/products" page and marketplace moderation as
// "/eproduct". Inline, so that the product
// feature does not depend on the shell.
inline void registerProductRoutes(std::function<PermissionCubit *()> permissions = {})
{
    SellerRoutes::shared().registerPage(QStringLiteral("/products"), [permissions](Navigator *navigator, const QVariant &) -> QWidget * {
        return new ProductListPage(productListDeps(permissions), navigator);
    });
    // Moderation is for administrators; the page tells anyone else so and asks nothing.
    SellerRoutes::shared().registerPage(QStringLiteral("/eproduct"), [](Navigator *navigator, const QVariant &) -> QWidget * {
        const auto &session = AuthService::shared()->authResponse();
        const bool administrator = session && session->user && session->user->userType == UserType::admin;
        return new EProductPage(sl().get<EProductRepository>(), administrator, navigator,
                                productScanBarcode, sl().get<store_admin::StoreManagementRepository>());
    });
}

} // namespace zv
