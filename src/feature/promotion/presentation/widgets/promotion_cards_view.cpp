/*
 * Lays out promotion cards as a grid or a single-column list and keeps a scroll offset for each
 * tab. One card list serves the tabs: switching resets its rows, and the subclass supplies counts,
 * cards and bindings for the current tab. Changes of rows, tab or reserve all end in arrange,
 * which sets the geometry, then the scroll range, then the position. A subclass must update its
 * data before announcing rows.
 */
#include "feature/promotion/presentation/widgets/promotion_cards_view.h"

#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace zv {

PromotionCardsView::PromotionCardsView(int tabs, QMargins listMargins, QWidget *empty, int emptyInset, QWidget *parent)
    : CardListView(CardDelegate{[this](int, int) { return m_cardFloor; },
                                [this](int index, QWidget *host) {
                                    // A new card is bound at once, so that it has content before
                                    // the list uses it.
                                    QWidget *card = makeCard(host);
                                    bindCard(card, index);
                                    return card;
                                },
                                [this](QWidget *card, int index) {
                                    bindCard(card, index);
                                    return true;
                                },
                                {}},
                   parent),
      m_offsets(std::max(1, tabs), 0), m_listMargins(listMargins), m_empty(empty), m_emptyInset(emptyInset)
{
    m_empty->setParent(viewport());
    m_empty->hide();
}

void PromotionCardsView::setCurrentTab(int tab)
{
    tab = std::clamp(tab, 0, int(m_offsets.size()) - 1);
    if (tab == m_tab)
        return;
    // Saved before the index changes, or the old tab's position would land under the new one.
    m_offsets[m_tab] = verticalScrollBar()->value();
    m_tab = tab;
    list().reset(rowCount(m_tab));
    arrange(m_offsets.at(m_tab));
}

void PromotionCardsView::setScrollReserve(int reserve)
{
    if (reserve == m_reserve)
        return;
    m_reserve = reserve;
    relayout();
}

void PromotionCardsView::rebind()
{
    rowsChanged(rowCount(m_tab), [](int) { return false; });
}

void PromotionCardsView::rowsChanged(int count, const std::function<bool(int index)> &unchanged)
{
    list().updateRows(count, unchanged);
    relayout();
}

void PromotionCardsView::rowsAppended(int count)
{
    list().setCount(count);
    relayout();
}

void PromotionCardsView::relayout()
{
    arrange(std::nullopt);
}

// Without a top the scroll position is left to the bar, which may still clamp it to the new range.
void PromotionCardsView::arrange(std::optional<int> top)
{
    const int width = viewport()->width();
    const int windowWidth = window()->width();
    m_columns = std::max(1, columnsFor(width, windowWidth));
    CardArrangement arrangement;
    arrangement.rowGap = spacing;
    // With a column 300 wide, a ratio of 1.5 gives 200; a card floor of 240 then wins.
    if (m_columns > 1) {
        arrangement.kind = CardArrangement::Kind::grid;
        arrangement.columns = m_columns;
        arrangement.margins = QMargins(spacing, spacing, spacing, spacing);
        arrangement.columnGap = spacing;
        // No tile lower than the tallest card, so that none is cut.
        arrangement.tileHeight =
            std::max(m_cardFloor, int(std::floor(cardColumnWidth(arrangement, width) / tileRatio(windowWidth))));
    } else {
        arrangement.margins = m_listMargins;
    }
    // The list's own, not the view's: a change between grid and list keeps the scroll position.
    list().setArrangement(arrangement);
    list().layout(width);
    m_empty->setVisible(list().count() == 0);
    m_empty->setGeometry(viewport()->rect().adjusted(m_emptyInset, 0, -m_emptyInset, -m_reserve));
    QScrollBar *bar = verticalScrollBar();
    // With a viewport of 600 and a reserve of 80, content of 300 scrolls by 80 and content of 900
    // by 300.
    bar->setPageStep(viewport()->height());
    // Always scrollable by the reserve, so a pull can refresh a short list.
    bar->setRange(0, std::max(0, std::max(list().contentHeight(), viewport()->height() + m_reserve) - viewport()->height()));
    // Set after the range, since a scroll bar clamps its value to the range it has.
    if (top)
        bar->setValue(*top);
    place();
}

} // namespace zv
