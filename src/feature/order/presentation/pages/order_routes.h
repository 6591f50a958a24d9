#pragma once

#include "core/routing/app_router.h"
#include "feature/order/presentation/pages/order_detail_page.h"
#include "feature/order/presentation/pages/order_list_page.h"
#include "feature/seller/presentation/seller_routes.h"

#include <QVariant>
#include <QVariantMap>

#include <functional>

namespace zv {

class PermissionCubit;

// The detail page of {"orderId": text}; nullptr without one.
inline QWidget *buildOrderDetailRoutePage(const QVariant &arguments, PermissionCubit *permissions)
{
    const QVariant id = arguments.toMap().value(QStringLiteral("orderId"));
    if (id.metaType() != QMetaType::fromType<QString>() || id.toString().isEmpty())
        return nullptr;
    return new OrderDetailPage(id.toString(), permissions);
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
    router.registerPage(AppPage::orderDetail, [permissions](const QVariant &arguments) -> QWidget * {
        return buildOrderDetailRoutePage(arguments, permissions ? permissions() : nullptr);
    });
}

} // namespace zv
