#pragma once

#include "shared/widgets/card_list_view.h"

#include <functional>

namespace zv::store_admin {

// A column of store cards of differing heights on the shared card list. Cards exist only while
// their store is in view (and half a screen beyond), and one that leaves is told the store that
// comes in; each store's height is measured once, on a card shown with it when it arrives, so a
// page appended measures only its own stores.
class StoreCardsView final : public CardListView {
    Q_OBJECT
public:
    using CardFactory = std::function<QWidget *(int index)>;
    // Shows store `index` on a card made earlier; false where that card cannot show it.
    using CardBinder = std::function<bool(QWidget *card, int index)>;

    explicit StoreCardsView(CardFactory factory, CardBinder binder = {}, QWidget *parent = nullptr);
    ~StoreCardsView() override;

    // Shown under the last card while shown; the view takes it.
    void setFooter(QWidget *footer);

    int count() const { return list().count(); }
    // The cards made, in the order of their stores.
    QList<QWidget *> cards() const { return list().cards(); }

private:
    CardFactory m_factory;
    CardBinder m_binder;
};

} // namespace zv::store_admin
