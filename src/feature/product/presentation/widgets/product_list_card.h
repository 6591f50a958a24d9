#pragma once

#include "feature/product/domain/entities/product.h"
#include "feature/product/presentation/widgets/drawn_product_card.h"
#include "feature/product/presentation/widgets/stock_badge.h"

#include <QColor>
#include <QRect>
#include <QString>

class QLabel;
class QToolButton;

namespace zv {

// Where the parts of a list row go; an empty rectangle is a part not shown.
struct ProductListCardLayout {
    QRect thumb;
    QRect name; // two lines at most
    QRect status;
    QRect ecommerce;
    QRect code;
    QRect rating;
    QRect price;
    QRect coin;
    QRect compareAt;
    QRect stock;
    QRect label; // the label button
};

// One row of the product list: thumbnail with the discount badge, name and status pills, code
// and rating, price pills, stock and the label button. The row's frame and texts are drawn in
// one piece; the thumbnail, its discount badge and the label button stay widgets.
class ProductListCard final : public DrawnProductCard {
    Q_OBJECT
public:
    static constexpr int rowHeight = 104;

    explicit ProductListCard(QWidget *parent = nullptr);
    void setProduct(const Product &product, bool selected);
    const Product &product() const { return m_product; }
    bool isSelected() const { return m_selected; }
    // Where the parts go at the row's width, in its font.
    const ProductListCardLayout &layout() const { return m_layout; }

    // What the row shows; empty when a part is not shown.
    QString nameText() const { return m_product.name; }
    QString statusText() const { return m_statusText; }
    QString ecommerceText() const { return m_ecommerceText; }
    QString codeText() const { return m_codeText; }
    QString ratingText() const { return m_ratingText; }
    QString priceText() const { return m_priceText; }
    QString coinText() const { return m_coinText; }
    QString compareAtText() const { return m_compareAtText; }
    // Empty while the answer carried no stock (a photo search's does not).
    QString stockText() const { return m_stockKnown ? m_stock.look().mainText : QString(); }
    QColor stockColour() const { return m_stock.mainColour(); }
    QWidget *pictureWidget() const { return m_picture.widget(); }

protected:
    void paintCard(QPainter &p) const override;
    QString toolTipAt(const QPoint &pos) const override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeParts();

    Product m_product;
    bool m_selected = false;
    QString m_statusText;
    QColor m_statusColour;
    QString m_ecommerceText;
    QColor m_ecommerceColour;
    QString m_codeText;
    QString m_ratingText;
    QString m_priceText;
    QString m_coinText;
    QString m_compareAtText;
    StockBadge m_stock;
    bool m_stockKnown = true;
    ProductListCardLayout m_layout;
    QWidget *m_thumbHost = nullptr;
    ProductCardPicture m_picture;
    QLabel *m_discount = nullptr;
    QToolButton *m_label = nullptr;
};

// Shared look of the small pills on both cards that stay labels.
QString productCardPillStyle(const QColor &background, const QColor &foreground);

} // namespace zv
