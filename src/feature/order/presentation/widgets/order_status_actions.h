#pragma once

#include "core/utils/job.h"
#include "feature/order/domain/entities/order_entities.h"

#include <QColor>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace zv {

class ImagePicker;
class OrderRepository;
class PermissionCubit;

// How a target status is offered: its colour, icon and label key.
struct OrderStatusPresentation {
    QColor colour;
    QString icon;
    QString labelKey;
};

// The one table of an order's allowed status changes, the permission each target needs, and
// the procedure that carries a change out with what the target asks of the user.
class OrderStatusActions {
public:
    // The targets offered from a status, in the order they are shown.
    static QList<SaleOrderStatus> targetsFor(SaleOrderStatus current);
    // Whether the signed-in user may move an order to `target`; no holder, or a set not yet
    // loaded, answers no.
    static bool canPerform(const PermissionCubit *permissions, SaleOrderStatus target);
    // targetsFor, kept to those canPerform allows.
    static QList<SaleOrderStatus> allowedTargets(const PermissionCubit *permissions, SaleOrderStatus current);
    static OrderStatusPresentation presentationFor(SaleOrderStatus target);
    static QString successKeyFor(SaleOrderStatus target);

    // Carries out one change: asks what the target needs (photo, confirmation, reason), calls
    // the service once and tells the user. True when the order changed; false when the user
    // backed out, the call failed, or a change of the same order is still running. Without a
    // repository or picker, the registry's repository and the file dialog. `onChanged` runs
    // once the service took the change, after the user was told, and also when the context
    // went meanwhile (a card scrolled away or rebuilt).
    static Job<bool> changeStatus(QWidget *context, SaleOrderEntity order, SaleOrderStatus target,
                                  std::shared_ptr<OrderRepository> repository = {}, std::shared_ptr<ImagePicker> picker = {},
                                  std::function<void()> onChanged = {});

    // Asks before an order is marked completed: true only when the user confirmed; declining
    // or closing the dialog any other way is false.
    static Job<bool> confirmComplete(QWidget *context);
    // The trimmed reason, or nothing when the user backed out.
    static Job<std::optional<QString>> askCancelReason(QWidget *context);
};

} // namespace zv
