#pragma once

#include "feature/inventory/presentation/pages/stock_dashboard_page.h"
#include "feature/inventory/presentation/pages/stock_routes.h"
#include "core/routing/seller_routes.h"
#include "feature/warehouse/presentation/pages/warehouse_list_page.h"

#include <functional>

namespace zv {

class PermissionCubit;

// The stock pages a warehouse leads to, over the registry's repositories.
inline WarehousePageLinks warehouseConsoleLinks(PermissionCubit *permissions)
{
    WarehousePageLinks links;
    links.permissions = permissions;
    QPointer<PermissionCubit> holder(permissions);
    links.stockDashboard = [holder](const QString &warehouseId, int initialTabIndex) -> QWidget * {
        return new InventoryDashboardPage(StockDashboardServices::fromRegistry(holder, buildStockActionPage), warehouseId,
                                          initialTabIndex);
    };
    links.stockTransfer = [](const QString &warehouseId) -> QWidget * {
        return buildStockTransferPage(std::nullopt, warehouseId);
    };
    return links;
}

// Registers the warehouse list as the shell's "/warehouse" page. It lives in the composition
// root, which sees both the warehouses and the stock pages they open.
inline void registerWarehouseRoutes(std::function<PermissionCubit *()> permissions)
{
    SellerRoutes::shared().registerPage(QStringLiteral("/warehouse"), [permissions](Navigator *, const QVariant &) -> QWidget * {
        return new WarehouseListPage(warehouseConsoleLinks(permissions ? permissions() : nullptr));
    });
}

} // namespace zv
