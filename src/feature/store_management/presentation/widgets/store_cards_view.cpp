/*
 * Adapts a card factory and an optional binder to the shared card list, with fixed margins and one
 * gap for both cards and footer.
 */
#include "feature/store_management/presentation/widgets/store_cards_view.h"

#include <QPalette>

namespace zv::store_admin {

namespace {

constexpr int kStoreCardsSide = 16;
constexpr int kStoreCardsTop = 8;
constexpr int kStoreCardsBottom = 16;
constexpr int kStoreCardsSpacing = 10;

} // namespace

// The base is built before m_factory and m_binder, so the lambdas reach them through `this` and
// must not be called during base construction. Without a binder the answer is false: no card can
// be rebound.
StoreCardsView::StoreCardsView(CardFactory factory, CardBinder binder, QWidget *parent)
    : CardListView(CardDelegate{{}, [this](int index, QWidget *) { return m_factory(index); },
                                [this](QWidget *card, int index) { return m_binder && m_binder(card, index); }, {}},
                   parent),
      m_factory(std::move(factory)), m_binder(std::move(binder))
{
    // As a scroll area's: the cards' texts take their window colours, not an edit field's.
    viewport()->setBackgroundRole(QPalette::NoRole);
    CardArrangement arrangement;
    arrangement.margins = QMargins(kStoreCardsSide, kStoreCardsTop, kStoreCardsSide, kStoreCardsBottom);
    arrangement.rowGap = kStoreCardsSpacing;
    setArrangement(arrangement);
}

StoreCardsView::~StoreCardsView() = default;

void StoreCardsView::setFooter(QWidget *footer)
{
    CardListView::setFooter(footer, kStoreCardsSpacing);
}

} // namespace zv::store_admin
