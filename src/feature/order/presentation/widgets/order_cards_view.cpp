#include "feature/order/presentation/widgets/order_cards_view.h"

#include "shared/widgets/loading_error.h"
#include "shared/widgets/widget_rebuild.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QResizeEvent>
#include <QScrollBar>
#include <QShowEvent>

#include <algorithm>

namespace zv {

namespace {

constexpr int kOrderCardsMargin = 12;
constexpr int kOrderCardsBottom = 24;
constexpr int kOrderRowSpacing = 8;
constexpr int kOrderGridSpacing = 12;
constexpr int kOrderMoreHeight = 40;

} // namespace

OrderCardsView::OrderCardsView(CardFactory factory, QWidget *parent)
    : QAbstractScrollArea(parent), m_factory(std::move(factory))
{
    setObjectName(QStringLiteral("orderTabScroll"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setSingleStep(40);
    m_more = new QWidget(viewport());
    auto *row = new QHBoxLayout(m_more);
    row->setContentsMargins(0, 8, 0, 8);
    row->addWidget(busyBar(QStringLiteral("orderTabMore"), m_more), 0, Qt::AlignCenter);
    m_more->hide();
}

OrderCardsView::~OrderCardsView() = default;

void OrderCardsView::setOrders(QList<SaleOrderEntity> orders, bool grid, int columns, int tileHeight, bool loadingMore)
{
    const bool sameLayout = grid == m_grid && (!grid || (columns == m_columns && tileHeight == m_tileHeight));
    const bool grew = sameLayout && orders.size() >= m_orders.size()
        && std::equal(m_orders.cbegin(), m_orders.cend(), orders.cbegin());
    if (!grew)
        dropCards();
    if (grid != m_grid)
        verticalScrollBar()->setValue(0);
    m_orders = std::move(orders);
    m_grid = grid;
    m_columns = std::max(1, columns);
    m_tileHeight = tileHeight;
    m_loadingMore = loadingMore;
    relayout();
}

void OrderCardsView::setMessage(QWidget *message)
{
    if (m_message == message)
        return;
    // Out of view at once: the old message may be the one whose button led here.
    retireWidget(m_message);
    m_message = message;
    if (m_message) {
        m_message->setParent(viewport());
        m_message->setGeometry(viewport()->rect());
        m_message->show();
    }
}

void OrderCardsView::rebuildCards()
{
    dropCards();
    m_rowHeightWidth = -1;
    relayout();
}

void OrderCardsView::dropCards()
{
    // Later, not now: the card may be the one whose press led here.
    for (QWidget *card : std::as_const(m_active))
        retireWidget(card);
    m_active.clear();
}

int OrderCardsView::rowHeight()
{
    // Measured once per width on a card with every optional part, so that no row is cut.
    if (m_rowHeightWidth != viewport()->width() || m_rowHeight <= 0) {
        SaleOrderEntity fullest = m_orders.isEmpty() ? SaleOrderEntity{} : m_orders.first();
        fullest.customerPhone = fullest.customerPhone.value_or(QStringLiteral("012 345 678"));
        fullest.createdAt = fullest.createdAt.value_or(QDateTime::currentDateTimeUtc());
        fullest.printedAt = fullest.printedAt.value_or(QDateTime::currentDateTimeUtc());
        fullest.fulfillmentStatus = fullest.fulfillmentStatus.value_or(FulfillmentStatus::partial);
        QWidget *probe = m_factory(fullest, false);
        probe->setParent(viewport());
        probe->ensurePolished();
        m_rowHeight = std::max(probe->sizeHint().height(), probe->minimumSizeHint().height());
        delete probe;
        m_rowHeightWidth = viewport()->width();
    }
    return m_rowHeight;
}

void OrderCardsView::relayout()
{
    const int width = viewport()->width();
    const int inner = std::max(1, width - 2 * kOrderCardsMargin);
    m_rects.clear();
    m_rects.reserve(m_orders.size());
    int y = kOrderCardsMargin;
    if (m_orders.isEmpty()) {
        y = 0;
    } else if (m_grid) {
        const int cell = std::max(1, (inner - kOrderGridSpacing * (m_columns - 1)) / m_columns);
        for (qsizetype i = 0; i < m_orders.size(); ++i) {
            const int row = int(i / m_columns);
            const int column = int(i % m_columns);
            m_rects.append(QRect(kOrderCardsMargin + column * (cell + kOrderGridSpacing),
                                 kOrderCardsMargin + row * (m_tileHeight + kOrderGridSpacing), cell, m_tileHeight));
        }
        const int rows = int((m_orders.size() + m_columns - 1) / m_columns);
        y += rows * (m_tileHeight + kOrderGridSpacing) - kOrderGridSpacing;
    } else {
        const int height = rowHeight();
        for (qsizetype i = 0; i < m_orders.size(); ++i) {
            m_rects.append(QRect(kOrderCardsMargin, y, inner, height));
            y += height + kOrderRowSpacing;
        }
        y -= kOrderRowSpacing;
    }
    if (m_loadingMore && !m_orders.isEmpty())
        y += kOrderMoreHeight;
    m_contentHeight = m_orders.isEmpty() ? 0 : y + kOrderCardsBottom;
    QScrollBar *bar = verticalScrollBar();
    bar->setPageStep(viewport()->height());
    bar->setRange(0, std::max(0, m_contentHeight - viewport()->height()));
    updateVisible();
}

void OrderCardsView::updateVisible()
{
    const int top = verticalScrollBar()->value();
    // Half a screen beyond each edge, so a short scroll finds its cards made.
    const int extra = viewport()->height() / 2;
    const QRect visible(0, top - extra, viewport()->width(), viewport()->height() + 2 * extra);
    for (auto it = m_active.begin(); it != m_active.end();) {
        if (it.key() >= m_rects.size() || !m_rects.at(it.key()).intersects(visible)) {
            retireWidget(it.value());
            it = m_active.erase(it);
        } else {
            ++it;
        }
    }
    // The rects are in order of their top, so the ones in view are found by halving.
    auto first = std::lower_bound(m_rects.cbegin(), m_rects.cend(), visible.top(),
                                  [](const QRect &rect, int y) { return rect.bottom() < y; });
    for (auto it = first; it != m_rects.cend() && it->top() <= visible.bottom(); ++it) {
        const int i = int(it - m_rects.cbegin());
        QWidget *card = m_active.value(i);
        if (!card) {
            card = m_factory(m_orders.at(i), m_grid);
            card->setParent(viewport());
            m_active.insert(i, card);
        }
        card->setGeometry(it->translated(0, -top));
        card->show();
    }
    if (m_loadingMore && !m_rects.isEmpty()) {
        m_more->setGeometry(0, m_rects.last().bottom() + 1 - top, viewport()->width(), kOrderMoreHeight);
        m_more->show();
        m_more->raise();
    } else {
        m_more->hide();
    }
}

void OrderCardsView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    if (m_message)
        m_message->setGeometry(viewport()->rect());
    relayout();
}

void OrderCardsView::showEvent(QShowEvent *event)
{
    QAbstractScrollArea::showEvent(event);
    relayout();
}

void OrderCardsView::scrollContentsBy(int, int)
{
    updateVisible();
}

} // namespace zv
