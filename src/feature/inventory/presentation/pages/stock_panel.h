#pragma once

#include "core/services/translator.h"
#include "feature/inventory/presentation/pages/stock_dashboard_services.h"

#include <QString>

#include <functional>
#include <initializer_list>

class QWidget;

namespace zv {

class InventoryCubit;

// A text of the stock dashboard: the key under "inventory_page.".
QString dashboardTr(const QString &key, std::initializer_list<TrArg> args = {});

// The stock panel of the dashboard: search, image chips and banner, and the list of tiles.
// `moved` is told after each stock movement made from the panel.
QWidget *createStockPanel(InventoryCubit *cubit, StockDashboardServices services, std::function<void()> moved,
                          QWidget *parent);

} // namespace zv
