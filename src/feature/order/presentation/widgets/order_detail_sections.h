#pragma once

#include "feature/order/domain/entities/order_entities.h"
#include "shared/widgets/pill_label.h"

#include <QColor>
#include <QLabel>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QKeyEvent;
class QScrollArea;
class QWheelEvent;

class QEvent;

namespace zv {

// "$1,234.50" of whole cents, as order views write money.
QString orderMoneyText(money::Cents cents);
// The customer the coin card is for: the creator, else the customer, trimmed; none when blank.
std::optional<QString> coinCustomerId(const SaleOrderEntity &order);
// "web_store" -> "Web Store": underscores become blanks, each word starts in capitals.
QString formatOrderSource(const QString &text);
// The shown name of a payment method code; empty for none.
QString orderPaymentMethodLabel(const std::optional<QString> &code);
// The number of lines and the sum of their quantities.
struct OrderItemsSummary {
    qint64 items = 0;
    qint64 units = 0;
};
OrderItemsSummary orderItemsSummary(const QList<OrderLineItem> &lines);
QColor orderStatusColour(SaleOrderStatus status);

// The status pill shared by the detail page and the order card.
class OrderStatusChip final : public PillLabel {
public:
    explicit OrderStatusChip(SaleOrderStatus status, qreal fontSize = 12, QWidget *parent = nullptr);
    void setStatus(SaleOrderStatus status);
};

class PaymentStatusChip final : public PillLabel {
public:
    explicit PaymentStatusChip(PaymentStatus status, qreal fontSize = 11, QWidget *parent = nullptr);
    void setStatus(PaymentStatus status);
};

// The detail page's cards. Each answers nullptr where the order has nothing for it.
QWidget *buildOrderHeaderCard(const SaleOrderEntity &order);
QWidget *buildOrderLineItemsSection(const QList<OrderLineItem> &lines);
QWidget *buildOrderTotalsCard(const SaleOrderEntity &order);
QWidget *buildOrderCustomerCard(const SaleOrderEntity &order);
QWidget *buildOrderPaymentCard(const SaleOrderEntity &order);
QWidget *buildOrderAddressCard(const SaleOrderEntity &order);
QWidget *buildOrderShippingImagesCard(const SaleOrderEntity &order);

// The coin card of a customer, filled by the loyalty feature once it registers a builder;
// until then the slot stays empty.
using OrderCoinCardBuilder = std::function<QWidget *(std::optional<QString> customerId, QString customerName)>;
void setOrderCoinCardBuilder(OrderCoinCardBuilder builder);
QWidget *buildOrderCoinCard(const SaleOrderEntity &order);

// The full-screen photo pager: left and right (keys or buttons) move, the wheel zooms 1 to 4
// times, dragging pans.
class ShippingImageViewer final : public QWidget {
    Q_OBJECT
public:
    ShippingImageViewer(QStringList images, int start, QWidget *parent = nullptr);
    int index() const { return m_index; }
    qreal zoom() const { return m_zoom; }
    void showIndex(int index);
    void setZoom(qreal zoom);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QStringList m_images;
    // The viewport size the shown photo was fitted to.
    QSize m_fittedTo;
    int m_index = 0;
    qreal m_zoom = 1;
    QScrollArea *m_scroll = nullptr;
    QLabel *m_counter = nullptr;
};

} // namespace zv
