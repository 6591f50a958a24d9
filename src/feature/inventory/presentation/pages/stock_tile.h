#pragma once

#include "feature/inventory/domain/entities/inventory_item.h"
#include "feature/inventory/presentation/pages/stock_dashboard_services.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QListView>
#include <QString>

#include <functional>

namespace zv {

// What a stock row's tile shows, worked out once so that the painter and the tests agree.
struct StockTileView {
    QString title;
    QString statusKey; // without the "inventory_page." prefix
    QColor statusColor;
    int onHand = 0;
    int reserved = 0;
    int incoming = 0;
    int available = 0;
    QColor reservedColor;
    QColor incomingColor;
    QColor availableColor;
    QString announcement;
};

// `muted` is the colour of a figure that is zero.
StockTileView stockTileView(const InventoryItem &item, const QDateTime &now, const QColor &muted = QColor(0x75, 0x75, 0x75));

// The title of a row: the product's name unless it is blank, else the product id.
QString stockTileTitle(const InventoryItem &item);

// The stock list: one painted tile per row, built as rows scroll into view.
class StockTileList final : public QListView {
    Q_OBJECT
public:
    explicit StockTileList(std::function<QDateTime()> now, QWidget *parent = nullptr);
    ~StockTileList() override;

    void setItems(const QList<InventoryItem> &items);
    const QList<InventoryItem> &items() const;

Q_SIGNALS:
    void tileActivated(const zv::InventoryItem &item);

private:
    class Model;
    Model *m_model;
};

// Opens the action sheet of a row over `anchor`. Each action shows only for a user holding
// its permission; choosing one closes the sheet, pushes the action's page and runs `onDone`
// when that page closes with true.
void showStockActionSheet(QWidget *anchor, const InventoryItem &item, const StockDashboardServices &services,
                          std::function<void()> onDone);

} // namespace zv
