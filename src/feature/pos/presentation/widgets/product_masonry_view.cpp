/*
 * Keeps the product list and cart counts behind a scrolling masonry of product cards, and supplies
 * the callbacks with which the shared card list measures, makes and rebinds them. Making and
 * rebinding both end in bind(), which hands a card its product, its count and its tap action. A
 * new product list rebinds the cards whose product changed, while new counts go straight to the
 * cards that exist without a new layout.
 */
#include "feature/pos/presentation/widgets/product_masonry_view.h"

#include "core/services/translator.h"
#include "feature/pos/presentation/widgets/pos_product_card.h"
#include "feature/pos/presentation/widgets/product_grid.h"
#include "shared/widgets/loading_error.h"

#include <QScrollBar>

#include <utility>

namespace zv {

// The lambdas capture this before the members below the base are constructed, so the base
// constructor may store them but must not call them.
ProductMasonryView::ProductMasonryView(QWidget *parent)
    : CardListView(CardDelegate{[this](int index, int width) {
                                    return PosProductCard::heightFor(m_products.at(index), width, font());
                                },
                                [this](int index, QWidget *parent) {
                                    auto *card = new PosProductCard(parent);
                                    // Connected once per card: the product is read when the press
                                    // comes, since the card may have been bound to another one
                                    // since it was made.
                                    connect(card, &PosProductCard::longPressed, this, [this, card] {
                                        if (m_onLongPress)
                                            m_onLongPress(card->product());
                                    });
                                    bind(card, index);
                                    return card;
                                },
                                [this](QWidget *card, int index) {
                                    bind(static_cast<PosProductCard *>(card), index);
                                    return true;
                                },
                                {}},
                   parent)
{
    setObjectName(QStringLiteral("productMasonryView"));
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

ProductMasonryView::~ProductMasonryView() = default;

void ProductMasonryView::setProducts(QList<PosProductEntity> products)
{
    // The new list must be in place before updateRows(), because the callbacks read m_products.
    // Going from A, B, C to A, C keeps index 0 and rebinds index 1, which held B.
    const QList<PosProductEntity> previous = std::exchange(m_products, std::move(products));
    if (m_products.isEmpty()) {
        if (!message()) {
            auto *empty = new EmptyView(t("pos.products.empty"));
            empty->setObjectName(QStringLiteral("productGridEmpty"));
            setMessage(empty);
        }
    } else {
        setMessage(nullptr);
    }
    // A card whose index now holds another product is bound again; the others stay as they are.
    updateRows(int(m_products.size()),
               [&](int index) { return index < previous.size() && previous.at(index) == m_products.at(index); });
}

void ProductMasonryView::setCartCounts(QHash<QString, qint64> counts)
{
    if (counts == m_counts)
        return;
    m_counts = std::move(counts);
    // A count changes no card's height: the cards shown are only told it.
    for (int i = 0; i < list().count(); ++i)
        if (QWidget *card = list().cardAt(i))
            bind(static_cast<PosProductCard *>(card), i);
}

QList<PosProductCard *> ProductMasonryView::cards() const
{
    QList<PosProductCard *> out;
    for (QWidget *card : list().cards())
        out.append(static_cast<PosProductCard *>(card));
    return out;
}

// Null means only that no card shows the product now; it may still be in the list, out of view.
PosProductCard *ProductMasonryView::cardFor(const QString &productId) const
{
    for (QWidget *card : list().cards())
        if (auto *product = static_cast<PosProductCard *>(card); product->product().id == productId)
            return product;
    return nullptr;
}

void ProductMasonryView::relayout()
{
    // The column count follows the window, which may have changed while this was hidden.
    CardArrangement arrangement;
    arrangement.kind = CardArrangement::Kind::masonry;
    arrangement.columns = ProductGrid::columnsFor(window()->width(), viewport()->width());
    const int gap = ProductGrid::spacing;
    arrangement.margins = QMargins(gap, gap, gap, gap);
    arrangement.rowGap = gap;
    arrangement.columnGap = gap;
    // The arrangement has to be set before the base lays out, or the items would be placed with
    // the old column count.
    list().setArrangement(arrangement);
    CardListView::relayout();
}

void ProductMasonryView::scrollToY(int y)
{
    verticalScrollBar()->setValue(y);
    place();
}

void ProductMasonryView::bind(PosProductCard *card, int index)
{
    const PosProductEntity &product = m_products.at(index);
    const bool canSell = posProductCanBeSold(product);
    // An out-of-stock card shows no cart count, whatever the cart holds.
    const qint64 count = canSell ? m_counts.value(product.id, 0) : 0;
    std::function<void()> onTap;
    // The action copies the product and looks up m_onTap when it runs, so a handler set later also
    // reaches cards already bound. A product that cannot be sold gets an empty function.
    if (canSell)
        onTap = [this, product] {
            if (m_onTap)
                m_onTap(product);
        };
    card->setProduct(product, count, std::move(onTap));
}

} // namespace zv
