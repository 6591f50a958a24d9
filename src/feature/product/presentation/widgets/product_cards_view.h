#pragma once

#include "feature/product/domain/entities/product.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <QVector>

#include <functional>

namespace zv {

class ProductGridCard;
class ProductListCard;

// The products as list rows or grid tiles. Every item's place comes from the product alone,
// so the whole layout is known without making a card; cards exist only for the items in view
// and are reused as the view scrolls. A message (loading, error, empty) replaces the items.
class ProductCardsView final : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum class Mode { list, grid };
    using ProductAction = std::function<void(const Product &)>;

    explicit ProductCardsView(QWidget *parent = nullptr);
    ~ProductCardsView() override;

    void setProducts(QList<Product> products, QStringList selectedIds, Mode mode);
    // Shown over the viewport instead of the items; the view takes it. Null removes it.
    void setMessage(QWidget *message);
    QWidget *message() const { return m_message; }
    void setOnOpen(ProductAction action) { m_onOpen = std::move(action); }
    void setOnLabel(ProductAction action) { m_onLabel = std::move(action); }

    Mode mode() const { return m_mode; }
    int columnCount() const { return m_columns; }
    int contentHeight() const { return m_contentHeight; }
    const QVector<QRect> &itemRects() const { return m_rects; }
    const QList<Product> &products() const { return m_products; }
    QList<ProductListCard *> listCards() const;
    QList<ProductGridCard *> gridCards() const;
    void relayout();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    QWidget *takeCard();
    void bind(QWidget *card, int index);
    void recycleAll();
    void updateVisible();
    int windowWidth() const;

    QList<Product> m_products;
    QStringList m_selected;
    Mode m_mode = Mode::list;
    QVector<QRect> m_rects;
    int m_contentHeight = 0;
    int m_columns = 1;
    QHash<int, QWidget *> m_active;
    QList<QWidget *> m_spareList;
    QList<QWidget *> m_spareGrid;
    QPointer<QWidget> m_message;
    ProductAction m_onOpen;
    ProductAction m_onLabel;
};

} // namespace zv
