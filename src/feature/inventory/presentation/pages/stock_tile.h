#pragma once

#include "feature/inventory/domain/entities/inventory_item.h"
#include "feature/inventory/presentation/pages/stock_dashboard_services.h"
#include "shared/widgets/card_list_view.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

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

// A variant chip's width for `chip` in `font`, and the text it shows at `chipWidth` (elided
// only where the tile is narrower than the chip would be).
int stockTileChipWidth(const QFont &font, const QString &chip);
QString stockTileChipText(const QFont &font, const QString &chip, int chipWidth);

// The stock list: one painted tile per row on the shared card list, so that a further page
// costs its own rows, not the rows held.
class StockTileList final : public CardListView {
    Q_OBJECT
public:
    explicit StockTileList(std::function<QDateTime()> now, QWidget *parent = nullptr);
    ~StockTileList() override;

    // Shows these rows in place of those held.
    void setItems(const QList<InventoryItem> &items);
    // Shows these rows below those held (a further page), which stay as they are.
    void appendItems(const QList<InventoryItem> &items);
    const QList<InventoryItem> &items() const { return m_items; }
    // Where row `row`'s tile is, in the viewport's coordinates (empty for no such row).
    QRect tileRect(int row) const;

Q_SIGNALS:
    void tileActivated(const zv::InventoryItem &item);

protected:
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    class Painter;
    int rowAtViewport(const QPoint &pos) const;

    std::shared_ptr<Painter> m_painter;
    QList<InventoryItem> m_items;
    int m_pressed = -1;
};

// Opens the action sheet of a row over `anchor`. Each action shows only for a user holding
// its permission; choosing one closes the sheet, pushes the action's page and runs `onDone`
// when that page closes with true.
void showStockActionSheet(QWidget *anchor, const InventoryItem &item, const StockDashboardServices &services,
                          std::function<void()> onDone);

} // namespace zv
