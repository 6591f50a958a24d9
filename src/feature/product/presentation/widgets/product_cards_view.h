#pragma once

#include "feature/product/domain/entities/product.h"
#include "shared/widgets/card_list_view.h"

#include <QList>
#include <QStringList>

#include <functional>

namespace zv {

class ProductGridCard;
class ProductListCard;

// The products as list rows or masonry tiles on the shared card list. Every item's place
// comes from the product alone, so the whole layout is known without making a card; cards
// exist only for the items in view and are reused as the view scrolls. A message (loading,
// error, empty) replaces the items.
class ProductCardsView final : public CardListView {
    Q_OBJECT
public:
    enum class Mode { list, grid };
    using ProductAction = std::function<void(const Product &)>;

    explicit ProductCardsView(QWidget *parent = nullptr);
    ~ProductCardsView() override;

    void setProducts(QList<Product> products, QStringList selectedIds, Mode mode);
    void setOnOpen(ProductAction action) { m_onOpen = std::move(action); }
    void setOnLabel(ProductAction action) { m_onLabel = std::move(action); }

    Mode mode() const { return m_mode; }
    int columnCount() const { return m_columns; }
    const QList<Product> &products() const { return m_products; }
    QList<ProductListCard *> listCards() const;
    QList<ProductGridCard *> gridCards() const;
    void relayout() override;

private:
    QWidget *makeCard(QWidget *parent);
    bool bind(QWidget *card, int index);
    CardArrangement arrangementNow();

    QList<Product> m_products;
    QStringList m_selected;
    Mode m_mode = Mode::list;
    int m_columns = 1;
    ProductAction m_onOpen;
    ProductAction m_onLabel;
};

} // namespace zv
