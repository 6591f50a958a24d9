#pragma once

#include "feature/pos/domain/entities/pos_entities.h"
#include "shared/widgets/card_list_view.h"

#include <QHash>
#include <QList>

#include <functional>

namespace zv {

class PosProductCard;

// The scrolling body of ProductGrid, a masonry on the shared card list. Card heights come from
// the products alone, so the whole layout is known without making a card; cards exist only for
// the items in view and are bound again to other products as the view scrolls.
class ProductMasonryView final : public CardListView {
    Q_OBJECT
public:
    explicit ProductMasonryView(QWidget *parent = nullptr);
    ~ProductMasonryView() override;

    void setProducts(QList<PosProductEntity> products);
    void setCartCounts(QHash<QString, qint64> counts);
    void setOnTap(std::function<void(const PosProductEntity &)> onTap) { m_onTap = std::move(onTap); }
    void setOnLongPress(std::function<void(const PosProductEntity &)> onLongPress)
    {
        m_onLongPress = std::move(onLongPress);
    }

    const QList<PosProductEntity> &products() const { return m_products; }
    int columnCount() const { return list().arrangement().columns; }
    QList<PosProductCard *> cards() const;
    PosProductCard *cardFor(const QString &productId) const;
    QWidget *emptyView() const { return message(); }

    // Lays the items out again for the window's current width.
    void relayout() override;
    void scrollToY(int y);

private:
    void bind(PosProductCard *card, int index);

    QList<PosProductEntity> m_products;
    QHash<QString, qint64> m_counts;
    std::function<void(const PosProductEntity &)> m_onTap;
    std::function<void(const PosProductEntity &)> m_onLongPress;
};

} // namespace zv
