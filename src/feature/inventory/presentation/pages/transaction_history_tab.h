#pragma once

#include "feature/inventory/domain/entities/inventory.h"
#include "feature/inventory/domain/entities/inventory_transaction.h"
#include "feature/inventory/presentation/pages/stock_dashboard_services.h"

#include <QColor>
#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

#include <optional>

class QHBoxLayout;
class QStackedLayout;
class QToolButton;

namespace zv {

class TransactionHistoryCubit;

// How a movement's type and quantity are shown.
struct TransactionTypeLook {
    QString label;
    QColor color;
    QString icon;
    QString quantity;
    QColor quantityColor;
};

TransactionTypeLook transactionTypeLook(const QString &type, int quantity);
QString transactionTitle(const InventoryTransaction &transaction);
// The detail sheet's lines in order: label (translated) and value, only those with a value.
// A movement's remarks as shown: a leading reason key reads as its label ("Damaged: cracked lid").
QString transactionRemarksText(const InventoryTransaction &transaction);
QList<QPair<QString, QString>> transactionDetailRows(const InventoryTransaction &transaction);
// The tab's request: whole local days, both bounds inclusive, written in UTC.
TransactionListQuery transactionHistoryQuery(const std::optional<QString> &warehouseId,
                                             const std::optional<QString> &type,
                                             const std::optional<DateRange> &range);
QString transactionHistorySummary(int total);

// The movement history with its type and date filters, the paged list and the detail sheet.
class TransactionHistoryTab final : public QWidget {
    Q_OBJECT
public:
    TransactionHistoryTab(TransactionHistoryCubit *cubit, std::optional<QString> warehouseId,
                          StockDashboardServices services, QWidget *parent = nullptr);
    ~TransactionHistoryTab() override;

    // A movement was made beside the history: once it has started, it loads again with its filters.
    void followMovement();

    const std::optional<QString> &chosenType() const { return m_type; }
    const std::optional<DateRange> &chosenRange() const { return m_range; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    class List;
    TransactionListQuery buildQuery() const;
    void selectType(std::optional<QString> type);
    void pickDateRange();
    void clearDates();
    void rebuildFilterBar();
    void render();

    TransactionHistoryCubit *m_cubit;
    std::optional<QString> m_warehouseId;
    StockDashboardServices m_services;
    std::optional<QString> m_type;
    std::optional<DateRange> m_range;
    bool m_started = false;
    QHBoxLayout *m_filterRow;
    QStackedLayout *m_stack;
    QWidget *m_stateView = nullptr;
    List *m_list;
};

} // namespace zv
