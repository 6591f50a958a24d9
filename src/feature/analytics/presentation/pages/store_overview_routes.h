#pragma once

#include "feature/analytics/presentation/pages/store_overview_page.h"
#include "core/routing/seller_routes.h"

namespace zv {

// Registers the store overview as the shell's home page "/". Inline, so that the analytics do
// not depend on the shell that shows them.
inline void registerStoreOverviewRoutes()
{
    SellerRoutes::shared().registerPage(QStringLiteral("/"), [](Navigator *navigator, const QVariant &) -> QWidget * {
        return new StoreOverviewPage(navigator);
    });
}

} // namespace zv
