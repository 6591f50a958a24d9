#pragma once

#include "feature/order/domain/entities/order_entities.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QVector>

#include <functional>

namespace zv {

// A tab's orders as rows or grid tiles. Every card of one layout has the same height, so the
// places of all of them are known without making one; cards exist only for the orders in view
// (and half a screen beyond). A message (loading, error, empty) replaces the orders.
class OrderCardsView final : public QAbstractScrollArea {
    Q_OBJECT
public:
    // Makes the card of an order; `compact` for a grid tile.
    using CardFactory = std::function<QWidget *(const SaleOrderEntity &order, bool compact)>;

    explicit OrderCardsView(CardFactory factory, QWidget *parent = nullptr);
    ~OrderCardsView() override;

    // Rows, or a grid of `columns` with tiles `tileHeight` high. When the orders only grew, the
    // cards made stay; `loadingMore` shows the busy bar after the last one.
    void setOrders(QList<SaleOrderEntity> orders, bool grid, int columns, int tileHeight, bool loadingMore);
    // Shown over the viewport instead of the orders; the view takes it. Null removes it.
    void setMessage(QWidget *message);
    QWidget *message() const { return m_message; }
    // Cards made again, as after a change of the width class the cards are built for.
    void rebuildCards();

    const QList<SaleOrderEntity> &orders() const { return m_orders; }
    const QVector<QRect> &itemRects() const { return m_rects; }
    int contentHeight() const { return m_contentHeight; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void dropCards();
    void relayout();
    void updateVisible();
    int rowHeight();

    CardFactory m_factory;
    QList<SaleOrderEntity> m_orders;
    bool m_grid = false;
    int m_columns = 2;
    int m_tileHeight = 0;
    bool m_loadingMore = false;
    int m_rowHeight = 0;
    int m_rowHeightWidth = -1;
    QVector<QRect> m_rects;
    int m_contentHeight = 0;
    QHash<int, QWidget *> m_active;
    QWidget *m_more = nullptr;
    QPointer<QWidget> m_message;
};

} // namespace zv
