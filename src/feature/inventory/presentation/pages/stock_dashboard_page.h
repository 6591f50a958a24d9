#pragma once

#include "feature/inventory/presentation/pages/stock_dashboard_services.h"

#include <QString>

#include <functional>
#include <QWidget>

#include <memory>
#include <optional>

class QStackedWidget;
class QTabBar;
class QVBoxLayout;

class QToolButton;

namespace zv {

class InventoryCubit;
class TransactionHistoryCubit;

// The stock screen: the stock rows with name, barcode and image search, and the movement
// history; side by side from 950 px wide, as two tabs below that. Each panel and each state
// holder is made when first needed and lives as long as the page.
class InventoryDashboardPage final : public QWidget {
    Q_OBJECT
public:
    static constexpr int sideBySideFrom = 950;

    InventoryDashboardPage(StockDashboardServices services, std::optional<QString> warehouseId = std::nullopt,
                           int initialTabIndex = 0, QWidget *parent = nullptr);
    ~InventoryDashboardPage() override;

    bool isSideBySide() const { return m_sideBySide; }
    int currentTab() const;
    InventoryCubit *inventoryCubit();
    TransactionHistoryCubit *historyCubit();
    bool hasInventoryCubit() const { return m_inventory != nullptr; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void applyLayout();
    QWidget *stockPanel();
    QWidget *historyPanel();

    StockDashboardServices m_services;
    std::optional<QString> m_warehouseId;
    std::unique_ptr<InventoryCubit> m_inventory;
    std::unique_ptr<TransactionHistoryCubit> m_history;
    QWidget *m_stockPanel = nullptr;
    QWidget *m_historyPanel = nullptr;
    QStackedWidget *m_body;
    QToolButton *m_back;
    QVBoxLayout *m_wideStock;
    QVBoxLayout *m_wideHistory;
    QTabBar *m_tabs;
    QStackedWidget *m_tabStack;
    QVBoxLayout *m_tabStock;
    QVBoxLayout *m_tabHistory;
    bool m_sideBySide = false;
    bool m_laidOut = false;
};

// The page of a stock action for one row (the tile's action sheet opens it).
QWidget *buildStockActionPage(StockAction action, const InventoryItem &item);

// The "/stock" page of the seller shell: every warehouse, the stock tab first.
QWidget *buildStockDashboardRoutePage(PermissionCubit *permissions);

} // namespace zv
