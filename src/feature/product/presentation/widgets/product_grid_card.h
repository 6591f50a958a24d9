#pragma once

#include "feature/product/domain/entities/product.h"

#include <QFrame>
#include <QString>

class QFont;
class QLabel;
class QToolButton;

namespace zv {

// One tile of the product grid: a square picture with the coin, discount and label button over
// it, then name, price, code chip, rating and stock. The whole tile is the tap target.
class ProductGridCard final : public QFrame {
    Q_OBJECT
public:
    explicit ProductGridCard(QWidget *parent = nullptr);
    void setProduct(const Product &product);
    const Product &product() const { return m_product; }
    // The tile's height at a width, from the product alone, so a grid is laid out without tiles.
    static int heightFor(const Product &product, int width);

Q_SIGNALS:
    void tapped();
    void labelRequested();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeOverlays();

    Product m_product;
    QWidget *m_imageHost = nullptr;
    QWidget *m_image = nullptr;
    QString m_imageUrl;
    QLabel *m_coin = nullptr;
    QLabel *m_discount = nullptr;
    QToolButton *m_label = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_price = nullptr;
    QLabel *m_compareAt = nullptr;
    QLabel *m_code = nullptr;
    QLabel *m_rating = nullptr;
    QLabel *m_stock = nullptr;
};

} // namespace zv
