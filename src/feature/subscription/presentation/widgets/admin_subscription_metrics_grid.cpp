/*
 * Lays cards out in a grid whose cell size follows the widget's width. New cards and resizes both
 * end in relayout(), which places each card and then fixes the widget's height to what
 * heightForWidth() gives.
 */
#include "feature/subscription/presentation/widgets/admin_subscription_metrics_grid.h"

#include "shared/widgets/widget_rebuild.h"

#include <QResizeEvent>

#include <algorithm>
#include <utility>

namespace zv {

namespace {
constexpr int metricsGap = 12;
constexpr double metricsAspect = 1.55;
} // namespace

AdminSubscriptionMetricsGrid::AdminSubscriptionMetricsGrid(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("adminMetricsGrid"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void AdminSubscriptionMetricsGrid::setCards(const QList<QWidget *> &cards)
{
    for (QWidget *card : std::as_const(m_cards))
        retireWidget(card);
    m_cards = cards;
    for (QWidget *card : m_cards) {
        card->setParent(this);
        // Reparenting hides a widget, so each card has to be shown again.
        card->show();
    }
    relayout();
}

int AdminSubscriptionMetricsGrid::heightForWidth(int w) const
{
    // Must keep the same threshold as columns(), or the height would not fit the placed cards.
    const int cols = w > 900 ? 4 : 2;
    const int cellWidth = (w - (cols - 1) * metricsGap) / cols;
    const int rows = (int(m_cards.size()) + cols - 1) / cols;
    // Four cards at width 600 give two columns of 294, cells 189 high and a height of 2 * 189 + 12
    // = 390. No cards give zero rows and height 0.
    return rows * int(cellWidth / metricsAspect) + std::max(0, rows - 1) * metricsGap;
}

QSize AdminSubscriptionMetricsGrid::sizeHint() const
{
    return QSize(600, heightForWidth(std::max(width(), 600)));
}

void AdminSubscriptionMetricsGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void AdminSubscriptionMetricsGrid::relayout()
{
    const int cols = columns();
    const int cellWidth = (width() - (cols - 1) * metricsGap) / cols;
    const int cellHeight = int(cellWidth / metricsAspect);
    for (int i = 0; i < m_cards.size(); ++i)
        m_cards[i]->setGeometry((i % cols) * (cellWidth + metricsGap), (i / cols) * (cellHeight + metricsGap), cellWidth,
                                cellHeight);
    const int h = heightForWidth(width());
    // Fixing the height can cause another resize and relayout; the height depends only on width
    // and card count, so that pass stops here.
    if (minimumHeight() != h)
        setFixedHeight(h);
}

} // namespace zv
