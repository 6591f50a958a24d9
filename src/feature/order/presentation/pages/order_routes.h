#pragma once

#include "feature/order/presentation/pages/order_list_page.h"
#include "feature/seller/presentation/seller_routes.h"

namespace zv {

// Registers the order list as the shell's "/orders" page. Inline, so that the orders do not
// depend on the shell that opens them.
inline void registerOrderRoutes()
{
    SellerRoutes::shared().registerPage(QStringLiteral("/orders"), [](Navigator *navigator, const QVariant &) -> QWidget * {
        return new OrderListPage(navigator);
    });
}

} // namespace zv
