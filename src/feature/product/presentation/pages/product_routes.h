#pragma once

#include "core/di/service_locator.h"
#include "feature/product/domain/repositories/product_repository.h"
#include "feature/product/presentation/pages/product_list_placeholder_page.h"
#include "feature/seller/presentation/seller_routes.h"

namespace zv {

// Registers the store's products as the shell's "/products" page. Inline, so that the product
// feature does not depend on the shell.
inline void registerProductRoutes()
{
    SellerRoutes::shared().registerPage(QStringLiteral("/products"), [](Navigator *navigator, const QVariant &) -> QWidget * {
        return new ProductListPlaceholderPage(sl().get<ProductRepository>(), navigator);
    });
}

} // namespace zv
