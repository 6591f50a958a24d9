/*
 * Shows a tab's orders as rows or grid tiles by answering the shared card list's questions from
 * m_orders and m_grid. setOrders() therefore stores both before it hands the list an arrangement
 * and a count, since the delegate's callbacks read them when asked for a height, a new card or a
 * reused one. Row heights come from one probe card measured per width, and rebuildCards() drops
 * that measurement together with the cards.
 */
#include "feature/order/presentation/widgets/order_cards_view.h"

#include "feature/order/presentation/widgets/order_card.h"
#include "shared/widgets/loading_error.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QScrollBar>

#include <algorithm>

namespace zv {

namespace {

constexpr int kOrderCardsMargin = 12;
constexpr int kOrderCardsBottom = 24;
constexpr int kOrderRowSpacing = 8;
constexpr int kOrderGridSpacing = 12;
constexpr int kOrderMoreHeight = 40;

} // namespace

// The callbacks capture `this` while the base is being built, before m_factory and m_orders exist,
// so they may run only after this constructor's initialisers. In grid mode the height answer is 0,
// as the tile height travels in the arrangement.
OrderCardsView::OrderCardsView(CardFactory factory, QWidget *parent)
    : CardListView(CardDelegate{[this](int, int width) { return m_grid ? 0 : rowHeight(width); },
                                [this](int index, QWidget *) { return m_factory(m_orders.at(index), m_grid); },
                                [this](QWidget *card, int index) {
                                    auto *orderCard = qobject_cast<OrderCard *>(card);
                                    // Compactness is fixed in a card's options, so showOrder()
                                    // cannot turn a row into a tile.
                                    if (!orderCard || orderCard->compact() != m_grid)
                                        return false;
                                    orderCard->showOrder(m_orders.at(index));
                                    return true;
                                },
                                {}},
                   parent),
      m_factory(std::move(factory))
{
    setObjectName(QStringLiteral("orderTabScroll"));
    auto *more = new QWidget;
    more->setFixedHeight(kOrderMoreHeight);
    auto *row = new QHBoxLayout(more);
    row->setContentsMargins(0, 8, 0, 8);
    row->addWidget(busyBar(QStringLiteral("orderTabMore"), more), 0, Qt::AlignCenter);
    setFooter(more, 0);
}

OrderCardsView::~OrderCardsView() = default;

void OrderCardsView::setOrders(QList<SaleOrderEntity> orders, bool grid, int columns, int tileHeight, bool loadingMore)
{
    CardArrangement arrangement;
    arrangement.margins = QMargins(kOrderCardsMargin, kOrderCardsMargin, kOrderCardsMargin, kOrderCardsBottom);
    if (grid) {
        arrangement.kind = CardArrangement::Kind::grid;
        arrangement.columns = std::max(1, columns);
        arrangement.rowGap = kOrderGridSpacing;
        arrangement.columnGap = kOrderGridSpacing;
        arrangement.tileHeight = tileHeight;
    } else {
        arrangement.rowGap = kOrderRowSpacing;
    }
    const bool sameLayout = arrangement == list().arrangement();
    // With 20 orders held and 40 given whose first 20 are equal, the list just gets a new count;
    // one changed order among those 20 resets it. The size test must come first, since
    // std::equal() reads as many new orders as there are old ones.
    const bool grew = sameLayout && orders.size() >= m_orders.size()
        && std::equal(m_orders.cbegin(), m_orders.cend(), orders.cbegin());
    if (grid != m_grid)
        verticalScrollBar()->setValue(0);
    m_orders = std::move(orders);
    m_grid = grid;
    list().setArrangement(arrangement);
    if (grew)
        list().setCount(int(m_orders.size()));
    else
        list().reset(int(m_orders.size()));
    list().setFooterShown(loadingMore && !m_orders.isEmpty());
    relayout();
}

void OrderCardsView::rebuildCards()
{
    // No real width is -1, so the next rowHeight() measures a new probe.
    m_rowHeightWidth = -1;
    list().remakeCards();
    list().forgetHeights();
    relayout();
}

int OrderCardsView::rowHeight(int width)
{
    // Measured once per width on a card with every optional part, so that no row is cut.
    if (m_rowHeightWidth != width || m_rowHeight <= 0) {
        SaleOrderEntity fullest = m_orders.isEmpty() ? SaleOrderEntity{} : m_orders.first();
        fullest.customerPhone = fullest.customerPhone.value_or(QStringLiteral("012 345 678"));
        fullest.createdAt = fullest.createdAt.value_or(QDateTime::currentDateTimeUtc());
        fullest.printedAt = fullest.printedAt.value_or(QDateTime::currentDateTimeUtc());
        fullest.fulfillmentStatus = fullest.fulfillmentStatus.value_or(FulfillmentStatus::partial);
        QWidget *probe = m_factory(fullest, false);
        // Parented before polishing, so that inherited styles count in the size.
        probe->setParent(viewport());
        probe->ensurePolished();
        m_rowHeight = std::max(probe->sizeHint().height(), probe->minimumSizeHint().height());
        delete probe;
        m_rowHeightWidth = width;
    }
    return m_rowHeight;
}

} // namespace zv
