#pragma once

#include "feature/product/domain/entities/product.h"
#include "feature/product/presentation/widgets/drawn_product_card.h"

#include <QRect>
#include <QString>

class QFont;
class QLabel;
class QToolButton;

namespace zv {

// Where the texts of a grid tile go at one width; the tile's height follows from them alone.
struct ProductGridCardLayout {
    int side = 0; // the square picture
    QRect name;   // two lines at most
    QRect price;  // the price, then the struck compare-at price
    QRect code;   // the code pill; empty without a code
    QRect bottom; // rating on the left, stock on the right
    int height = 0;
};

// One tile of the product grid: a square picture with the coin, discount and label button over
// it, then name, price, code chip, rating and stock. The frame and texts are drawn in one piece;
// the picture and the controls over it stay widgets of their own.
class ProductGridCard final : public DrawnProductCard {
    Q_OBJECT
public:
    explicit ProductGridCard(QWidget *parent = nullptr);
    void setProduct(const Product &product);
    const Product &product() const { return m_product; }
    // The tile's height at a width, from the product alone, so a grid is laid out without tiles.
    static int heightFor(const Product &product, int width);
    // Where the texts go at a width in a font (the tile's own).
    static ProductGridCardLayout layoutFor(const Product &product, int width, const QFont &font);

    // What the tile shows; empty when a part is not shown.
    QString nameText() const { return m_product.name; }
    QString priceText() const { return m_priceText; }
    QString compareAtText() const { return m_compareAtText; }
    QString codeText() const { return m_codeText; }
    QString ratingText() const { return m_ratingText; }
    QString stockText() const { return m_stockText; }
    bool stockInErrorColour() const { return m_stockEmpty; }
    QWidget *pictureWidget() const { return m_picture.widget(); }

protected:
    void paintCard(QPainter &p) const override;
    QString toolTipAt(const QPoint &pos) const override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeOverlays();

    Product m_product;
    QString m_priceText;
    QString m_compareAtText;
    QString m_codeText;
    QString m_ratingText;
    QString m_stockText;
    bool m_stockEmpty = false;
    QWidget *m_imageHost = nullptr;
    ProductCardPicture m_picture;
    QLabel *m_coin = nullptr;
    QLabel *m_discount = nullptr;
    QToolButton *m_label = nullptr;
};

} // namespace zv
