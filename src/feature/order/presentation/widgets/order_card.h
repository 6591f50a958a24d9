#pragma once

#include "core/utils/job.h"
#include "feature/order/domain/entities/order_entities.h"

#include <QFrame>
#include <QMargins>

#include <functional>
#include <memory>

class QLabel;
class QMenu;
class QToolButton;

namespace zv {

class ImagePicker;
class OrderRepository;
class OrderStatusChip;
class PaymentStatusChip;
class PillLabel;
class PermissionCubit;

// What an order card is built with: the tap opens the order, `onChanged` runs after a status
// change or a print went through. Rows keep the default margin; grid cells take none and are
// compact.
struct OrderCardOptions {
    PermissionCubit *permissions = nullptr;
    std::function<void()> onTap;
    std::function<void(const SaleOrderEntity &order)> onOpen; // the tap, told the order the card shows
    std::function<void()> onChanged;
    QMargins margin{16, 6, 16, 6};
    bool compact = false;
    bool desktop = false;
    bool tablet = false;
    std::shared_ptr<OrderRepository> repository; // none: the registry's
    std::shared_ptr<ImagePicker> picker;         // none: the file dialog
};

// One order of a list tab: number, status menu, quick print and save, customer meta, chips
// and total.
class OrderCard final : public QFrame {
    Q_OBJECT
public:
    OrderCard(SaleOrderEntity order, OrderCardOptions options, QWidget *parent = nullptr);

    const SaleOrderEntity &order() const { return m_order; }
    bool compact() const { return m_options.compact; }
    // Shows another order with the same options, as a card reused for another row.
    void showOrder(SaleOrderEntity order);
    // The status targets the menu offers; empty when only the chip shows.
    QList<SaleOrderStatus> menuTargets() const { return m_targets; }
    // Runs the change as a menu entry does; true when the order changed.
    Job<bool> chooseTarget(SaleOrderStatus target);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QMenu *buildStatusMenu(QWidget *owner);

    SaleOrderEntity m_order;
    OrderCardOptions m_options;
    QLabel *m_number = nullptr;
    OrderStatusChip *m_chip = nullptr;     // where the status cannot be changed here
    QToolButton *m_menuButton = nullptr;   // where it can
    OrderStatusChip *m_menuChip = nullptr;
    QToolButton *m_print = nullptr;
    QLabel *m_customer = nullptr;
    QLabel *m_phone = nullptr;
    QLabel *m_date = nullptr;
    PillLabel *m_printed = nullptr;
    PaymentStatusChip *m_payment = nullptr;
    PillLabel *m_fulfilment = nullptr;
    QLabel *m_total = nullptr;
    QList<SaleOrderStatus> m_targets;
    // A tap is a press and a release on this card; the second half of a double click that
    // began on the card it replaced opens nothing.
    bool m_pressed = false;
};

} // namespace zv
