#pragma once

#include "feature/product/domain/entities/product.h"

#include <QFrame>

class QHBoxLayout;
class QLabel;
class QToolButton;

namespace zv {

class StockBadge;

// One row of the product list: thumbnail with the discount badge, name and status pills, code
// and rating, price pills, stock and the label button. The whole card is the tap target.
class ProductListCard final : public QFrame {
    Q_OBJECT
public:
    static constexpr int rowHeight = 104;

    explicit ProductListCard(QWidget *parent = nullptr);
    void setProduct(const Product &product, bool selected);
    const Product &product() const { return m_product; }

Q_SIGNALS:
    void tapped();
    void labelRequested();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    Product m_product;
    QWidget *m_thumbHost = nullptr;
    QWidget *m_thumb = nullptr;
    QLabel *m_discount = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_status = nullptr;
    QLabel *m_ecommerce = nullptr;
    QLabel *m_code = nullptr;
    QLabel *m_rating = nullptr;
    QLabel *m_price = nullptr;
    QLabel *m_coin = nullptr;
    QLabel *m_compareAt = nullptr;
    StockBadge *m_stock = nullptr;
    QToolButton *m_label = nullptr;
};

// Shared look of the small pills on both cards.
QString productCardPillStyle(const QColor &background, const QColor &foreground);

} // namespace zv
