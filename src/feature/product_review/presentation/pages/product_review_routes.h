#pragma once

#include "core/di/service_locator.h"
#include "feature/product_review/domain/repositories/product_review_repository.h"
#include "feature/product_review/presentation/pages/product_reviews_page.h"
#include "core/routing/seller_routes.h"

#include <functional>

namespace zv {

class PermissionCubit;

// Registers the store's "/product-reviews" page with the shell. Inline, so that the reviews do
// not depend on the shell that opens them.
inline void registerProductReviewRoutes(std::function<PermissionCubit *()> permissions)
{
    SellerRoutes::shared().registerPage(QStringLiteral("/product-reviews"),
                                        [permissions](Navigator *, const QVariant &) -> QWidget * {
                                            return new ProductReviewsPage(sl().get<ProductReviewRepository>(),
                                                                          permissions());
                                        });
}

} // namespace zv
