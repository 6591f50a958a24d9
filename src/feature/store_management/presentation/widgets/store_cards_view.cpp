#include "feature/store_management/presentation/widgets/store_cards_view.h"

#include "shared/widgets/widget_rebuild.h"

#include <QPalette>
#include <QResizeEvent>
#include <QScrollBar>
#include <QShowEvent>

#include <algorithm>

namespace zv::store_admin {

namespace {

constexpr int kStoreCardsSide = 16;
constexpr int kStoreCardsTop = 8;
constexpr int kStoreCardsBottom = 16;
constexpr int kStoreCardsSpacing = 10;

} // namespace

StoreCardsView::StoreCardsView(CardFactory factory, QWidget *parent) : QAbstractScrollArea(parent), m_factory(std::move(factory))
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setSingleStep(40);
    // As a scroll area's: the cards' texts take their window colours, not an edit field's.
    viewport()->setBackgroundRole(QPalette::NoRole);
}

StoreCardsView::~StoreCardsView() = default;

void StoreCardsView::setCount(int count)
{
    const int before = int(m_heights.size());
    for (auto it = m_active.begin(); it != m_active.end();) {
        if (it.key() >= count) {
            drop(it.value());
            it = m_active.erase(it);
        } else {
            ++it;
        }
    }
    m_heights.resize(count);
    for (int i = before; i < count; ++i)
        m_heights[i] = measure(i);
    relayout();
}

void StoreCardsView::changed(int index)
{
    if (index < 0 || index >= m_heights.size())
        return;
    if (QWidget *card = m_active.take(index))
        drop(card);
    m_heights[index] = measure(index);
    relayout();
}

void StoreCardsView::remakeCards()
{
    dropCards();
    updateVisible();
}

void StoreCardsView::reset(int count)
{
    dropCards();
    m_heights.clear();
    setCount(count);
}

void StoreCardsView::setFooter(QWidget *footer)
{
    m_footer = footer;
    m_footer->setParent(viewport());
    m_footer->hide();
    relayout();
}

void StoreCardsView::setFooterShown(bool shown)
{
    if (shown == m_footerShown)
        return;
    m_footerShown = shown;
    relayout();
}

QList<QWidget *> StoreCardsView::cards() const
{
    QList<int> indices = m_active.keys();
    std::sort(indices.begin(), indices.end());
    QList<QWidget *> out;
    for (int index : indices)
        out.append(m_active.value(index));
    return out;
}

int StoreCardsView::measure(int index)
{
    // The card made to measure is kept: the stores that arrive are often the ones in view.
    QWidget *card = m_factory(index);
    card->setParent(viewport());
    card->ensurePolished();
    m_active.insert(index, card);
    return std::max(card->sizeHint().height(), card->minimumSizeHint().height());
}

void StoreCardsView::drop(QWidget *card)
{
    // Later, not now: the card may be the one whose press led here.
    retireWidget(card);
}

void StoreCardsView::dropCards()
{
    for (QWidget *card : std::as_const(m_active))
        drop(card);
    m_active.clear();
}

void StoreCardsView::relayout()
{
    m_tops.resize(m_heights.size());
    int y = kStoreCardsTop;
    for (qsizetype i = 0; i < m_heights.size(); ++i) {
        m_tops[i] = y;
        y += m_heights.at(i) + kStoreCardsSpacing;
    }
    if (m_footerShown && m_footer)
        y += m_footer->sizeHint().height() + kStoreCardsSpacing;
    m_contentHeight = y - kStoreCardsSpacing + kStoreCardsBottom;
    QScrollBar *bar = verticalScrollBar();
    bar->setPageStep(viewport()->height());
    bar->setRange(0, std::max(0, m_contentHeight - viewport()->height()));
    updateVisible();
}

void StoreCardsView::updateVisible()
{
    const int top = verticalScrollBar()->value();
    // Half a screen beyond each edge, so a short scroll finds its cards made.
    const int extra = viewport()->height() / 2;
    const int from = top - extra;
    const int to = top + viewport()->height() + extra;
    auto inView = [&](int i) { return i < m_tops.size() && m_tops.at(i) + m_heights.at(i) > from && m_tops.at(i) < to; };
    for (auto it = m_active.begin(); it != m_active.end();) {
        if (!inView(it.key())) {
            drop(it.value());
            it = m_active.erase(it);
        } else {
            ++it;
        }
    }
    const int width = std::max(1, viewport()->width() - 2 * kStoreCardsSide);
    // The tops are in order, so the first store in view is found by halving.
    const int first = int(std::upper_bound(m_tops.cbegin(), m_tops.cend(), from) - m_tops.cbegin());
    for (int i = std::max(0, first - 1); i < m_tops.size() && m_tops.at(i) < to; ++i) {
        if (!inView(i))
            continue;
        QWidget *card = m_active.value(i);
        if (!card) {
            card = m_factory(i);
            card->setParent(viewport());
            m_active.insert(i, card);
        }
        card->setGeometry(kStoreCardsSide, m_tops.at(i) - top, width, m_heights.at(i));
        card->show();
    }
    if (m_footer && m_footerShown && !m_heights.isEmpty()) {
        const int footerTop = m_tops.last() + m_heights.last() + kStoreCardsSpacing;
        m_footer->setGeometry(kStoreCardsSide, footerTop - top, width, m_footer->sizeHint().height());
        m_footer->show();
    } else if (m_footer) {
        m_footer->hide();
    }
}

void StoreCardsView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    relayout();
}

void StoreCardsView::showEvent(QShowEvent *event)
{
    QAbstractScrollArea::showEvent(event);
    relayout();
}

void StoreCardsView::scrollContentsBy(int, int)
{
    updateVisible();
}

} // namespace zv::store_admin
