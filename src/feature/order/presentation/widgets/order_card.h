#pragma once

#include "core/utils/job.h"
#include "feature/order/domain/entities/order_entities.h"

#include <QFrame>
#include <QMargins>

#include <functional>
#include <memory>

class QMenu;
class QToolButton;

namespace zv {

class ImagePicker;
class OrderRepository;
class PermissionCubit;

// What an order card is built with: the tap opens the order, `onChanged` runs after a status
// change or a print went through. Rows keep the default margin; grid cells take none and are
// compact.
struct OrderCardOptions {
    PermissionCubit *permissions = nullptr;
    std::function<void()> onTap;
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
    QList<SaleOrderStatus> m_targets;
    // A tap is a press and a release on this card; the second half of a double click that
    // began on the card it replaced opens nothing.
    bool m_pressed = false;
};

} // namespace zv
