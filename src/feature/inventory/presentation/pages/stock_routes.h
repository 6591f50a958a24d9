#pragma once

#include "core/routing/app_router.h"
#include "feature/inventory/domain/entities/inventory_item.h"
#include "feature/inventory/presentation/pages/stock_dashboard_page.h"
#include "core/routing/seller_routes.h"
#include "shared/widgets/permission_page_gate.h"

#include <QVariant>

#include <functional>
#include <optional>

class QWidget;

namespace zv {

class Navigator;
class PermissionCubit;

// The stock-in page of the "/stock-in" route, given {"productId": text} or nothing. Without
// the ("inventory", "stock-in") permission it is a blank page that closes itself at once with
// an error toast and sends nothing.
QWidget *buildStockInRoutePage(const QVariant &arguments, PermissionCubit *permissions);

// The transfer page of the "/stock-transfer" route, given {"inventoryItem": InventoryItem} (a
// stock row) or {"sourceWarehouseId": text}; with neither the source is chosen on the page.
QWidget *buildStockTransferRoutePage(const QVariant &arguments);

// Registers "/stock-in" with the seller shell and the application's router. Inline, so that
// the stock pages do not depend on the shell that opens them.
inline void registerStockRoutes(AppRouter &router, std::function<PermissionCubit *()> permissions)
{
    SellerRoutes::shared().registerPage(QStringLiteral("/stock-transfer"),
                                        [](Navigator *, const QVariant &arguments) -> QWidget * {
                                            return buildStockTransferRoutePage(arguments);
                                        });
    SellerRoutes::shared().registerPage(QStringLiteral("/stock-in"),
                                        [permissions](Navigator *, const QVariant &arguments) -> QWidget * {
                                            return buildStockInRoutePage(arguments,
                                                                         permissions ? permissions() : nullptr);
                                        });
    SellerRoutes::shared().registerPage(QStringLiteral("/stock"), [permissions](Navigator *, const QVariant &) -> QWidget * {
        return buildStockDashboardRoutePage(permissions ? permissions() : nullptr);
    });
    // A notification opens it on the main window: behind the same gate as the shell's "/stock-in".
    router.registerPage(AppPage::stockIn, [permissions](const QVariant &arguments) -> QWidget * {
        PermissionCubit *holder = permissions ? permissions() : nullptr;
        const auto pair = sellerRoutePermission(QStringLiteral("/stock-in"));
        return new PermissionPageGate([arguments, holder] { return buildStockInRoutePage(arguments, holder); },
                                      pair->first, pair->second, holder);
    });
}

// The adjustment page of a stock row, naming the signed-in user (none while signed out).
QWidget *buildStockAdjustmentPage(const InventoryItem &inventoryItem);

// The transfer page of a stock row (its warehouse, bin and one line) or of a preset source
// warehouse, over the registry's repositories; it pops with true once the transfer is accepted.
QWidget *buildStockTransferPage(std::optional<InventoryItem> inventoryItem,
                                std::optional<QString> sourceWarehouseId = std::nullopt);

// The selling screen's stock-in dialog content: the form over a holder of its own, with the
// first warehouse chosen; `onRecorded` runs after each recorded receipt.
QWidget *buildPosStockInForm(const QString &productId, std::function<void()> onRecorded, QWidget *parent);

} // namespace zv
