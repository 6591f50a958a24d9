#pragma once

#include "feature/promotion/domain/entities/promotion.h"

#include <QDateTime>
#include <QFrame>

#include <functional>

class QLabel;
class QPushButton;

namespace zv {

class ElidedLabel;

// What a flash sale card's buttons run; a button whose action is not given is disabled.
struct FlashSaleCardActions {
    std::function<void()> onEdit;
    std::function<void()> onStop;
    std::function<void()> onBoost;
    std::function<void()> onDelete;
    std::function<void()> onAnalytics;
};

// One flash sale: a header coloured by status with the product and the status, the prices
// and discount, the time line, the sold quantity with its bar and the buttons its status
// allows. The time line is computed at `now` when the card is bound; it does not tick.
class FlashSaleCard final : public QFrame {
    Q_OBJECT
public:
    explicit FlashSaleCard(QWidget *parent = nullptr);

    void setSale(const FlashSale &sale, FlashSaleCardActions actions, const QDateTime &now);
    const FlashSale &sale() const { return m_sale; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    FlashSale m_sale;
    FlashSaleCardActions m_actions;
    QDateTime m_now;
    QWidget *m_header;
    ElidedLabel *m_product;
    QWidget *m_boost;
    QLabel *m_status;
    QLabel *m_price;
    QLabel *m_original;
    QLabel *m_discount;
    QWidget *m_time;
    QLabel *m_sold;
    QLabel *m_percent;
    QWidget *m_bar;
    QPushButton *m_buttons[5];
};

} // namespace zv
