/*
 * Shows products as rows or masonry tiles by giving the base card list a delegate that measures,
 * makes and binds cards from m_products. setProducts swaps in the new data, tells the list which
 * items are unchanged and ends in relayout(), which works out margins and columns again from the
 * window's width. m_mode decides the kind of card in the measuring, making and binding steps
 * alike. Taps and label requests go from a card to the m_onOpen and m_onLabel callbacks.
 */
#include "feature/product/presentation/widgets/product_cards_view.h"

#include "feature/product/presentation/widgets/product_card_format.h"
#include "feature/product/presentation/widgets/product_grid_card.h"
#include "feature/product/presentation/widgets/product_list_card.h"

#include <QScrollBar>

#include <algorithm>
#include <utility>

namespace zv {

namespace {

constexpr int kCardsSpacing = 10;

} // namespace

// The base class is built before the members these lambdas read, so they must not be called until
// construction is done.
ProductCardsView::ProductCardsView(QWidget *parent)
    : CardListView(CardDelegate{[this](int index, int width) {
                                    return m_mode == Mode::grid ? ProductGridCard::heightFor(m_products.at(index), width)
                                                                : ProductListCard::rowHeight;
                                },
                                [this](int index, QWidget *parent) {
                                    QWidget *card = makeCard(parent);
                                    // The result can be ignored: the card was just made for the
                                    // current mode, so it fits.
                                    bind(card, index);
                                    return card;
                                },
                                [this](QWidget *card, int index) { return bind(card, index); }, {}},
                   parent)
{
    setObjectName(QStringLiteral("productCardsView"));
}

ProductCardsView::~ProductCardsView() = default;

// Goes by the window's width, not the view's own, so margins and columns follow the screen class.
// Rows keep the default kind and columns of CardArrangement.
CardArrangement ProductCardsView::arrangementNow()
{
    const int windowWidth = window()->width();
    const int margin = productListSideMargin(windowWidth);
    CardArrangement arrangement;
    arrangement.margins = QMargins(margin, kCardsSpacing, margin, kCardsSpacing);
    arrangement.rowGap = kCardsSpacing;
    if (m_mode == Mode::grid) {
        arrangement.kind = CardArrangement::Kind::masonry;
        arrangement.columns = productGridColumnsFor(windowWidth);
        arrangement.columnGap = kCardsSpacing;
    }
    return arrangement;
}

void ProductCardsView::setProducts(QList<Product> products, QStringList selectedIds, Mode mode)
{
    if (mode != m_mode) {
        m_mode = mode;
        // An offset among rows has no meaning among tiles, so a change of mode starts at the top;
        // new products in the same mode leave the scroll position alone here.
        verticalScrollBar()->setValue(0);
    }
    list().setArrangement(arrangementNow());
    // The new data goes in before updateRows because the delegate reads m_products and m_selected;
    // the old lists are kept only for the comparison below.
    const QList<Product> previous = std::exchange(m_products, std::move(products));
    const QStringList previousSelected = std::exchange(m_selected, std::move(selectedIds));
    // Cards in view keep their place and are bound again where their index now holds another
    // product: hiding and showing them would lay every card out again.
    list().updateRows(int(m_products.size()), [&](int index) {
        // True means the item at this index looks as before. Selection is compared apart from the
        // product, since it is held in a separate list of ids.
        const Product &now = m_products.at(index);
        return index < previous.size() && previous.at(index) == now
               && previousSelected.contains(now.id) == m_selected.contains(now.id);
    });
    relayout();
}

void ProductCardsView::relayout()
{
    list().setArrangement(arrangementNow());
    // Read back from the list so that columnCount() reports the arrangement in force; rows count
    // as one column.
    m_columns = list().arrangement().kind == CardArrangement::Kind::masonry ? list().arrangement().columns : 1;
    CardListView::relayout();
}

// Gives only the cards that exist at the moment, not one for each product.
QList<ProductListCard *> ProductCardsView::listCards() const
{
    QList<ProductListCard *> out;
    for (QWidget *card : list().cards())
        if (auto *row = qobject_cast<ProductListCard *>(card))
            out.append(row);
    return out;
}

QList<ProductGridCard *> ProductCardsView::gridCards() const
{
    QList<ProductGridCard *> out;
    for (QWidget *card : list().cards())
        if (auto *tile = qobject_cast<ProductGridCard *>(card))
            out.append(tile);
    return out;
}

QWidget *ProductCardsView::makeCard(QWidget *parent)
{
    if (m_mode == Mode::grid) {
        auto *card = new ProductGridCard(parent);
        // The product is asked of the card at the time of the tap. Cards are reused for other
        // products, so an index or product captured here would go stale.
        connect(card, &ProductGridCard::tapped, this, [this, card] {
            if (m_onOpen)
                m_onOpen(card->product());
        });
        connect(card, &ProductGridCard::labelRequested, this, [this, card] {
            if (m_onLabel)
                m_onLabel(card->product());
        });
        return card;
    }
    auto *card = new ProductListCard(parent);
    connect(card, &ProductListCard::tapped, this, [this, card] {
        if (m_onOpen)
            m_onOpen(card->product());
    });
    connect(card, &ProductListCard::labelRequested, this, [this, card] {
        if (m_onLabel)
            m_onLabel(card->product());
    });
    return card;
}

// Fills a card with the product at index, which must be within m_products. False means the card is
// of the other mode's kind and was left untouched. Only rows show the selection.
bool ProductCardsView::bind(QWidget *card, int index)
{
    const Product &product = m_products.at(index);
    if (m_mode == Mode::list) {
        if (auto *row = qobject_cast<ProductListCard *>(card)) {
            row->setProduct(product, m_selected.contains(product.id));
            return true;
        }
    } else if (auto *tile = qobject_cast<ProductGridCard *>(card)) {
        tile->setProduct(product);
        return true;
    }
    return false;
}

} // namespace zv
