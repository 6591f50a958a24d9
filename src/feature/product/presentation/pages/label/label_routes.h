#pragma once

#include "core/di/service_locator.h"
#include "feature/product/presentation/bloc/label/product_label_cubit.h"
#include "feature/product/presentation/pages/label/product_label_page.h"
#include "core/routing/seller_routes.h"

namespace zv {

// The label designer over a sample label, as the store settings open it, under the shell's
// "/label-designer". Inline, so that the product feature does not depend on the shell.
inline void registerLabelRoutes()
{
    SellerRoutes::shared().registerPage(QStringLiteral("/label-designer"), [](Navigator *, const QVariant &) -> QWidget * {
        ProductLabelData sample;
        sample.name = QStringLiteral("កាហ្វេទឹកកក Iced Coffee");
        sample.price = 2.5;
        sample.barcode = QStringLiteral("SKU-001");
        sample.sku = QStringLiteral("SKU-001");
        return new ProductLabelPage(sl().get<ProductLabelCubit>(), ProductLabelPage::Content(sample));
    });
}

} // namespace zv
