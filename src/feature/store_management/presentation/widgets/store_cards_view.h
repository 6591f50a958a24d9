#pragma once

#include "shared/widgets/card_list_view.h"

#include <functional>

namespace zv::store_admin {

// A column of store cards of differing heights on the shared card list. A card is made by the
// factory only while its store is in view (and half a screen beyond); each store's height is
// measured once, on a card made for it when it arrives, so a page appended measures only its
// own stores.
class StoreCardsView final : public CardListView {
    Q_OBJECT
public:
    using CardFactory = std::function<QWidget *(int index)>;

    explicit StoreCardsView(CardFactory factory, QWidget *parent = nullptr);
    ~StoreCardsView() override;

    // Shown under the last card while shown; the view takes it.
    void setFooter(QWidget *footer);

    int count() const { return list().count(); }
    // The cards made, in the order of their stores.
    QList<QWidget *> cards() const { return list().cards(); }

private:
    CardFactory m_factory;
};

} // namespace zv::store_admin
