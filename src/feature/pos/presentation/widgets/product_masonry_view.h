#pragma once

#include "feature/pos/domain/entities/pos_entities.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QList>
#include <QRect>
#include <QVector>

#include <functional>

namespace zv {

class PosProductCard;

// The scrolling body of ProductGrid. Card heights come from the products alone, so the whole
// layout is known without making a card; cards exist only for the items in view and are
// reused as the view scrolls.
class ProductMasonryView final : public QAbstractScrollArea {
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
    int columnCount() const { return m_columns; }
    int contentHeight() const { return m_contentHeight; }
    const QVector<QRect> &itemRects() const { return m_rects; }
    QList<PosProductCard *> cards() const;
    PosProductCard *cardFor(const QString &productId) const;
    QWidget *emptyView() const { return m_empty; }

    // Lays the items out again for the window's current width.
    void relayout();
    void scrollToY(int y);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void updateScrollRange();
    void updateVisible();
    void bind(PosProductCard *card, int index);
    PosProductCard *takeCard();

    QList<PosProductEntity> m_products;
    QHash<QString, qint64> m_counts;
    std::function<void(const PosProductEntity &)> m_onTap;
    std::function<void(const PosProductEntity &)> m_onLongPress;
    QVector<QRect> m_rects;
    int m_contentHeight = 0;
    int m_columns = 2;
    int m_laidOutWidth = -1;
    QHash<int, PosProductCard *> m_active;
    QList<PosProductCard *> m_spare;
    QWidget *m_empty = nullptr;
};

} // namespace zv
