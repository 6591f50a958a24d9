#pragma once

#include "core/routing/app_router.h"
#include "feature/order/presentation/pages/order_detail_page.h"
#include "feature/order/presentation/pages/order_list_page.h"
#include "shared/widgets/permission_page_gate.h"
#include "core/routing/seller_routes.h"

#include <QVariant>
#include <QVariantMap>

#include <functional>

namespace zv {

class PermissionCubit;

// Whether the arguments name an order: {"orderId": text}.
inline bool orderDetailRouteNamesAnOrder(const QVariant &arguments)
{
    const QVariant id = arguments.toMap().value(QStringLiteral("orderId"));
    return id.metaType() == QMetaType::fromType<QString>() && !id.toString().isEmpty();
}

// The detail page of {"orderId": text}; nullptr without one.
inline QWidget *buildOrderDetailRoutePage(const QVariant &arguments, PermissionCubit *permissions)
{
    if (!orderDetailRouteNamesAnOrder(arguments))
        return nullptr;
    return new OrderDetailPage(arguments.toMap().value(QStringLiteral("orderId")).toString(), permissions);
}

// Registers the order list as the shell's "/orders" page and the order detail with the shell
// and the application's router (order notifications push it on the main window). Inline, so
// that the orders do not depend on the shell that opens them.
inline void registerOrderRoutes(AppRouter &router, std::function<PermissionCubit *()> permissions)
{
    SellerRoutes::shared().registerPage(QStringLiteral("/orders"), [](Navigator *navigator, const QVariant &) -> QWidget * {
        return new OrderListPage(navigator);
    });
    SellerRoutes::shared().registerPage(QStringLiteral("/order-detail"),
                                        [permissions](Navigator *, const QVariant &arguments) -> QWidget * {
                                            return buildOrderDetailRoutePage(arguments, permissions ? permissions() : nullptr);
                                        });
    // A notification opens the detail on the main window: the same pair as the shell's orders.
    router.registerPage(AppPage::orderDetail, [permissions](const QVariant &arguments) -> QWidget * {
        PermissionCubit *holder = permissions ? permissions() : nullptr;
        if (!orderDetailRouteNamesAnOrder(arguments))
            return nullptr;
        return new PermissionPageGate([arguments, holder] { return buildOrderDetailRoutePage(arguments, holder); },
                                      QStringLiteral("order"), QStringLiteral("view"), holder);
    });
}

} // namespace zv
