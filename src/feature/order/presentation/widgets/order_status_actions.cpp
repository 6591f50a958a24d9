/*
 * Decides which status an order may move to, who may move it, and carries the move out. targetsFor
 * holds the transitions and canPerform the permissions; allowedTargets joins the two for the
 * buttons, which presentationFor dresses. changeStatus then asks the user for what the target
 * needs, makes one repository call and reports the outcome. A process-wide set of order ids keeps
 * two changes of the same order from overlapping, and a local object in changeStatus frees the id
 * and runs the callback however the coroutine ends.
 */
#include "feature/order/presentation/widgets/order_status_actions.h"

#include "core/di/service_locator.h"
#include "core/errors/error_message.h"
#include "core/services/translator.h"
#include "feature/order/domain/repositories/order_repository.h"
#include "feature/order/presentation/widgets/cancel_order_dialog.h"
#include "feature/order/presentation/widgets/shipping_image_upload_sheet.h"
#include "shared/bloc/permission_cubit.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/dialog_result.h"
#include "shared/widgets/image_picker.h"
#include "shared/widgets/font_size.h"
#include "shared/widgets/plain_label.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

namespace zv {

namespace {

// A null holder answers false, so without permissions no target is allowed.
bool orderActionsHolds(const PermissionCubit *permissions, const char *action)
{
    return permissions && permissions->hasPermission(QStringLiteral("order"), QString::fromLatin1(action));
}

// Orders whose change is on its way: a second press while it runs sends nothing.
QSet<QString> &orderActionsRunning()
{
    // One set for the whole process, made on first use, so a card and a detail page showing the
    // same order block each other. It has no lock, so its users must share one thread.
    static QSet<QString> running;
    return running;
}

} // namespace

// Moves go forward or to cancelled, and steps may be skipped: approved can go straight to
// completed. No list contains draft, and completed and cancelled are final.
QList<SaleOrderStatus> OrderStatusActions::targetsFor(SaleOrderStatus current)
{
    using S = SaleOrderStatus;
    switch (current) {
    case S::draft: return {S::approved, S::cancelled};
    case S::approved: return {S::posted, S::partiallyShipped, S::completed, S::cancelled};
    case S::posted: return {S::partiallyShipped, S::completed, S::cancelled};
    case S::partiallyShipped: return {S::completed, S::cancelled};
    case S::completed:
    case S::cancelled: return {};
    }
    // Reached only by a value outside the enum. Leaving out a default lets the compiler warn when
    // a new status is not handled above.
    return {};
}

// Looks at the permission alone, not at whether the order's current status leads to the target;
// that half is targetsFor's.
bool OrderStatusActions::canPerform(const PermissionCubit *permissions, SaleOrderStatus target)
{
    using S = SaleOrderStatus;
    switch (target) {
    case S::draft: return orderActionsHolds(permissions, "manage");
    case S::approved: return orderActionsHolds(permissions, "process");
    case S::posted:
    // Either permission is enough here, while approved needs "process" and completed needs
    // "manage".
    case S::partiallyShipped: return orderActionsHolds(permissions, "process") || orderActionsHolds(permissions, "manage");
    case S::completed: return orderActionsHolds(permissions, "manage");
    case S::cancelled: return orderActionsHolds(permissions, "cancel");
    }
    return false;
}

// Keeps the order of targetsFor. For an approved order and a user holding just "process", posted
// and partiallyShipped pass, while completed and cancelled drop out, which gives two targets.
QList<SaleOrderStatus> OrderStatusActions::allowedTargets(const PermissionCubit *permissions, SaleOrderStatus current)
{
    QList<SaleOrderStatus> out;
    for (SaleOrderStatus target : targetsFor(current))
        if (canPerform(permissions, target))
            out.append(target);
    return out;
}

// The colours are written as 0xAARRGGBB: 0xFF1E88E5 is red 30, green 136, blue 229. QColor ignores
// the alpha byte of such a number and makes the colour opaque. The label is a translation key, so
// the caller still has to pass it through t().
OrderStatusPresentation OrderStatusActions::presentationFor(SaleOrderStatus target)
{
    using S = SaleOrderStatus;
    switch (target) {
    case S::approved: return {QColor(0xFF1E88E5), QStringLiteral("check_circle"), QStringLiteral("order.action.confirm")};
    case S::posted: return {QColor(0xFFF57C00), QStringLiteral("home_inventory"), QStringLiteral("order.action.mark_posted")};
    case S::partiallyShipped:
        return {QColor(0xFFE65100), QStringLiteral("home_local_shipping"), QStringLiteral("order.action.mark_partially_shipped")};
    case S::completed: return {QColor(0xFF2E7D32), QStringLiteral("check"), QStringLiteral("order.action.mark_completed")};
    case S::cancelled: return {QColor(0xFFC62828), QStringLiteral("cancel"), QStringLiteral("order.action.cancel")};
    // Draft shares the fallback below with values outside the enum.
    case S::draft: break;
    }
    return {QColor(0xFF607D8B), QStringLiteral("edit"), QStringLiteral("order.status.draft")};
}

QString OrderStatusActions::successKeyFor(SaleOrderStatus target)
{
    using S = SaleOrderStatus;
    switch (target) {
    case S::draft:
    case S::approved: return QStringLiteral("order.action.confirm_success");
    case S::posted: return QStringLiteral("order.action.mark_posted_success");
    case S::partiallyShipped: return QStringLiteral("order.action.mark_partially_shipped_success");
    case S::completed: return QStringLiteral("order.action.mark_completed_success");
    case S::cancelled: return QStringLiteral("order.action.cancel_success");
    }
    return {};
}

// Consults neither targetsFor nor canPerform, so the target has to be chosen beforehand, as
// allowedTargets does.
Job<bool> OrderStatusActions::changeStatus(QWidget *context, SaleOrderEntity order, SaleOrderStatus target,
                                           std::shared_ptr<OrderRepository> repository, std::shared_ptr<ImagePicker> picker,
                                           std::function<void()> onChanged)
{
    const QString id = order.id;
    // Nothing suspends between this look and the insert, so two quick presses cannot both get
    // through. The second one ends without a message.
    if (orderActionsRunning().contains(id))
        co_return false;
    orderActionsRunning().insert(id);
    // Both end with this frame, also when it ends early because the context went: the mark
    // frees the order, and a change the service took is still told.
    struct RunningMark {
        QString id;
        std::function<void()> onChanged;
        // Shared and not a plain bool, because send may still write to it after this frame and its
        // mark are gone.
        std::shared_ptr<bool> taken = std::make_shared<bool>(false);
        ~RunningMark()
        {
            // The id is freed before the callback runs, so a callback that starts another change
            // of the same order is not turned away.
            orderActionsRunning().remove(id);
            if (*taken && onChanged)
                onChanged();
        }
    } mark{id, std::move(onChanged)};
    // Raises the flag once the service took the change; the call runs to its end even when this
    // frame ends early, so the flag is right when the mark above is ended with it.
    const auto send = [](QCoro::Task<> call, std::shared_ptr<bool> taken) -> QCoro::Task<> {
        // If the call throws, the flag line is skipped and the exception travels on to the catch
        // in changeStatus.
        co_await std::move(call);
        *taken = true;
    };
    if (!repository)
        repository = sl().get<OrderRepository>();
    using S = SaleOrderStatus;
    try {
        switch (target) {
        case S::approved: co_await send(repository->confirmOrder(id), mark.taken); break;
        case S::draft:
        // These targets ask the user nothing; nullopt says that no image list comes with the
        // change.
        case S::posted: co_await send(repository->updateOrderStatus(id, target, std::nullopt), mark.taken); break;
        case S::partiallyShipped: {
            if (!context->isVisible())
                co_return false;
            if (!picker)
                picker = std::make_shared<FileDialogImagePicker>();
            const std::optional<QStringList> images = co_await ShippingImageUploadSheet::showSheet(context, repository, picker);
            // Nothing and an empty list differ: nothing means the user backed out and the order
            // stays as it is, while an empty list means the photo was skipped and the change is
            // still sent.
            if (!images)
                co_return false;
            co_await send(repository->updateOrderStatus(id, target, *images), mark.taken);
            break;
        }
        case S::completed: {
            const bool confirmed = co_await confirmComplete(context);
            // Declining leaves the flag down, so the mark frees the order without running the
            // callback.
            if (!confirmed)
                co_return false;
            co_await send(repository->updateOrderStatus(id, target, std::nullopt), mark.taken);
            break;
        }
        case S::cancelled: {
            const std::optional<QString> reason = co_await askCancelReason(context);
            if (!reason)
                co_return false;
            co_await send(repository->cancelOrder(id, *reason), mark.taken);
            break;
        }
        }
    } catch (const std::exception &e) {
        // A refusal most often means the order changed elsewhere: the lists show it as it is now.
        *mark.taken = true;
        // The answer is false, yet onChanged still runs when the mark ends, as the flag was raised
        // just above.
        if (context->isVisible())
            AppMessage::error(context, errorMessage(e));
        co_return false;
    }
    // Shown while the mark is still alive, which puts the message before onChanged.
    if (context->isVisible())
        AppMessage::success(context, t(successKeyFor(target)));
    co_return true;
}

Job<std::optional<QString>> OrderStatusActions::askCancelReason(QWidget *context)
{
    return CancelOrderDialog::ask(context);
}

Job<bool> OrderStatusActions::confirmComplete(QWidget *context)
{
    QPointer<QDialog> dialog = new QDialog(context);
    DeleteLaterGuard guard{dialog};
    dialog->setObjectName(QStringLiteral("orderCompleteConfirm"));
    dialog->setModal(true);
    dialog->setWindowTitle(t("order.action.complete_confirm_title"));
    auto *title = plainLabel(t("order.action.complete_confirm_title"), dialog);
    QFont bold = title->font();
    bold.setBold(true);
    bold = scaledFont(bold, 1.2);
    title->setFont(bold);
    auto *body = plainLabel(t("order.action.complete_confirm_body"), dialog);
    body->setWordWrap(true);
    auto *cancel = new QPushButton(t("common.cancel"), dialog);
    cancel->setObjectName(QStringLiteral("orderCompleteCancel"));
    cancel->setFlat(true);
    auto *confirm = new QPushButton(t("order.action.mark_completed"), dialog);
    confirm->setObjectName(QStringLiteral("orderCompleteConfirmButton"));
    // The same green as presentationFor gives for completed; change the two together.
    confirm->setStyleSheet(QStringLiteral("QPushButton { background: #2E7D32; color: white; border-radius: 18px; padding: 8px 18px; }"));
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(confirm, &QPushButton::clicked, dialog, &QDialog::accept);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(12);
    column->addWidget(title);
    column->addWidget(body);
    column->addLayout(buttons);
    // Returns at once; the coroutine suspends on the next line until a button, Escape or the
    // window's close ends the dialog.
    dialog->open();
    const int result = co_await dialogResult(dialog.data());
    co_return result == QDialog::Accepted;
}

} // namespace zv
