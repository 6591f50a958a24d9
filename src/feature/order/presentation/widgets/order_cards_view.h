#pragma once

#include "feature/order/domain/entities/order_entities.h"
#include "shared/widgets/card_list_view.h"

#include <QList>

#include <functional>

namespace zv {

// A tab's orders as rows or grid tiles on the shared card list. Every card of one layout has
// the same height, so the places of all of them are known without making one; cards exist only
// for the orders in view (and half a screen beyond), and the factory's order cards are shown
// another order as the view scrolls. A message (loading, error, empty) replaces the orders.
class OrderCardsView final : public CardListView {
    Q_OBJECT
public:
    // Makes the card of an order (an `OrderCard`, so that it can be reused); `compact` for a grid tile.
    using CardFactory = std::function<QWidget *(const SaleOrderEntity &order, bool compact)>;

    explicit OrderCardsView(CardFactory factory, QWidget *parent = nullptr);
    ~OrderCardsView() override;

    // Rows, or a grid of `columns` with tiles `tileHeight` high. When the orders only grew, the
    // cards made stay; `loadingMore` shows the busy bar after the last one.
    void setOrders(QList<SaleOrderEntity> orders, bool grid, int columns, int tileHeight, bool loadingMore);
    // Cards made again, as after a change of the width class the cards are built for.
    void rebuildCards();

    const QList<SaleOrderEntity> &orders() const { return m_orders; }

private:
    int rowHeight(int width);

    CardFactory m_factory;
    QList<SaleOrderEntity> m_orders;
    bool m_grid = false;
    int m_rowHeight = 0;
    int m_rowHeightWidth = -1;
};

} // namespace zv
