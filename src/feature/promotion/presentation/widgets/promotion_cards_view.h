#pragma once

#include "shared/widgets/card_list_view.h"

#include <QList>
#include <QMargins>
#include <QVector>
#include <QWidget>

#include <functional>
#include <optional>

namespace zv {

// The cards of a promotion section's status tabs on the shared card list: a grid of tiles of
// one height, or a single column, by the window's width. Every card has the same floor height,
// so the whole layout is known without a card; cards exist only for what is on screen and are
// bound again to the rows that come in. Each tab keeps its own scroll position.
class PromotionCardsView : public CardListView {
    Q_OBJECT
public:
    static constexpr int spacing = 12;

    void setCurrentTab(int tab);
    int currentTab() const { return m_tab; }
    // Extra scroll room below the content, so that a header over the list can close fully.
    void setScrollReserve(int reserve);
    int columnCount() const { return m_columns; }
    // Binds every card again (what the cards offer changed).
    void rebind();
    void relayout() override;

protected:
    // `listMargins` around the single column; `emptyInset` each side of the message of an
    // empty tab, which the view takes.
    PromotionCardsView(int tabs, QMargins listMargins, QWidget *empty, int emptyInset, QWidget *parent);

    // The rows of the current tab now number `count`; a row for which `unchanged` holds keeps
    // its card as it is, the others are bound again.
    void rowsChanged(int count, const std::function<bool(int index)> &unchanged);
    // Rows appended after the end of the current tab.
    void rowsAppended(int count);
    // The floor of every card (a list row's height, and the least a tile is).
    void setCardFloor(int floor) { m_cardFloor = floor; }
    QWidget *emptyWidget() const { return m_empty; }

    template <typename Card>
    QList<Card *> cardsAs() const
    {
        QList<Card *> out;
        for (QWidget *card : list().cards())
            out.append(static_cast<Card *>(card));
        return out;
    }

    virtual int rowCount(int tab) const = 0;
    virtual QWidget *makeCard(QWidget *parent) = 0;
    virtual void bindCard(QWidget *card, int index) = 0;
    // The grid's columns for a viewport `width` wide in a window `windowWidth` wide; 1 for a list.
    virtual int columnsFor(int width, int windowWidth) const = 0;
    // A tile's width over its height.
    virtual double tileRatio(int windowWidth) const = 0;

private:
    // Lays the cards out, at `top` when given.
    void arrange(std::optional<int> top);

    QVector<int> m_offsets;
    int m_tab = 0;
    QMargins m_listMargins;
    QWidget *m_empty;
    int m_emptyInset = 0;
    int m_columns = 1;
    int m_reserve = 0;
    int m_cardFloor = 0;
};

} // namespace zv
