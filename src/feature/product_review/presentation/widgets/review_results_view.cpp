#include "feature/product_review/presentation/widgets/review_results_view.h"

#include "shared/bloc/permission_cubit.h"
#include "shared/bloc/state_holder.h"
#include "shared/widgets/masonry_layout.h"

#include <QAbstractScrollArea>
#include <QResizeEvent>
#include <QScrollBar>

#include <algorithm>

namespace zv {

ReviewResultsView::ReviewResultsView(PermissionCubit *permissions, ReviewCard::Actions actions, QWidget *parent)
    : QWidget(parent), m_permissions(permissions), m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("reviewsResults"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_canManage = ReviewCard::canManage(permissions);
    if (permissions)
        connect(permissions, &StateHolder::stateChanged, this, [this] {
            const bool manage = ReviewCard::canManage(m_permissions);
            if (manage == m_canManage)
                return;
            m_canManage = manage;
            // Every card is bound again: the reply button's row comes or goes.
            for (auto it = m_cards.begin(); it != m_cards.end(); it = m_cards.erase(it))
                release(it.value());
            relayout();
        });
}

QSize ReviewResultsView::sizeHint() const
{
    return QSize(320, m_contentHeight);
}

QSize ReviewResultsView::minimumSizeHint() const
{
    return QSize(200, m_contentHeight);
}

QList<ReviewCard *> ReviewResultsView::cards() const
{
    QList<int> indices = m_cards.keys();
    std::sort(indices.begin(), indices.end());
    QList<ReviewCard *> out;
    out.reserve(indices.size());
    for (int index : indices)
        out.append(m_cards.value(index));
    return out;
}

ReviewCard *ReviewResultsView::cardAt(int index) const
{
    return m_cards.value(index);
}

void ReviewResultsView::setReviews(const QList<ProductReview> &reviews, int columns)
{
    columns = std::max(1, columns);
    // Cards of reviews that changed or moved are bound again; the others stay as they are.
    for (auto it = m_cards.begin(); it != m_cards.end();) {
        const int index = it.key();
        if (columns == m_columns && index < reviews.size() && reviews.at(index) == it.value()->review()) {
            ++it;
        } else {
            release(it.value());
            it = m_cards.erase(it);
        }
    }
    m_reviews = reviews;
    m_columns = columns;
    relayout();
}

void ReviewResultsView::watchScrollArea(QAbstractScrollArea *area)
{
    m_viewport = area->viewport();
    m_viewport->installEventFilter(this);
    connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { updateCards(); });
}

QRect ReviewResultsView::visibleArea() const
{
    if (!m_viewport || !isVisible())
        return {};
    return QRect(mapFrom(m_viewport.data(), QPoint(0, 0)), m_viewport->size());
}

void ReviewResultsView::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    updateCards();
}

void ReviewResultsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    updateCards();
}

bool ReviewResultsView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_viewport && event->type() == QEvent::Resize)
        updateCards();
    return QWidget::eventFilter(watched, event);
}

int ReviewResultsView::heightOf(int index, int width)
{
    const ProductReview &review = m_reviews.at(index);
    auto it = m_heights.find(review.id);
    if (it != m_heights.end() && it->width == width && it->canManage == m_canManage && it->review == review)
        return it->height;
    const int height = ReviewCard::heightFor(review, width, m_canManage);
    m_heights.insert(review.id, Measured{review, width, m_canManage, height});
    return height;
}

void ReviewResultsView::relayout()
{
    const int width = std::max(1, this->width());
    const int columnWidth = masonryColumnWidth(m_columns, width, columnGap);
    QVector<int> heights;
    heights.reserve(m_reviews.size());
    for (int i = 0; i < m_reviews.size(); ++i)
        heights.append(heightOf(i, columnWidth));
    m_rects = masonryLayout(heights, m_columns, width, columnGap, rowGap, &m_contentHeight);
    m_laidWidth = width;
    if (height() != m_contentHeight) {
        setFixedHeight(m_contentHeight);
        updateGeometry();
    }
    for (auto it = m_cards.begin(); it != m_cards.end(); ++it)
        it.value()->setGeometry(m_rects.at(it.key()));
    updateCards();
}

void ReviewResultsView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (event->size().width() != m_laidWidth)
        relayout();
}

void ReviewResultsView::release(ReviewCard *card)
{
    card->hide();
    m_spare.append(card);
}

ReviewCard *ReviewResultsView::takeCard(int index)
{
    if (m_spare.isEmpty())
        return new ReviewCard(m_reviews.at(index), m_permissions, m_actions, this);
    ReviewCard *card = m_spare.takeLast();
    card->setReview(m_reviews.at(index));
    return card;
}

void ReviewResultsView::updateCards()
{
    // Half a view more above and below, so that a scroll finds the next cards made. A card
    // that leaves it waits hidden to show the next review that comes into it.
    const QRect visible = visibleArea();
    const int spare = std::max(200, visible.height() / 2);
    const QRect wanted = visible.isValid() ? visible.adjusted(0, -spare, 0, spare) : QRect();
    for (auto it = m_cards.begin(); it != m_cards.end();) {
        if (!wanted.intersects(m_rects.value(it.key()))) {
            release(it.value());
            it = m_cards.erase(it);
        } else {
            ++it;
        }
    }
    if (!wanted.isValid())
        return;
    for (int i = 0; i < m_rects.size(); ++i) {
        if (m_cards.contains(i) || !wanted.intersects(m_rects.at(i)))
            continue;
        ReviewCard *card = takeCard(i);
        card->setGeometry(m_rects.at(i));
        card->show();
        m_cards.insert(i, card);
    }
}

} // namespace zv
