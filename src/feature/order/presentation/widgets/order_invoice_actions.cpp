/*
 * Takes one order's invoice to the printer or into a PDF file, as coroutines that wait for dialogs
 * and the service without blocking the window. Both public entries end in run, whose save flag
 * splits the path: printing asks through confirmPrint first, saving goes straight on. Either way
 * an order without lines is fetched in full before the PDF service gets it. After a finished print
 * the order is marked at the repository and the caller's callback runs. Exceptions caught in run
 * become a message on the context widget if it is still visible.
 */
#include "feature/order/presentation/widgets/order_invoice_actions.h"

#include "core/di/service_locator.h"
#include "core/errors/app_exception.h"
#include "core/services/translator.h"
#include "feature/order/data/services/order_invoice_pdf_service.h"
#include "feature/order/domain/repositories/order_repository.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/dialog_result.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QStringList>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace zv {

Job<bool> OrderInvoiceActions::confirmPrint(QWidget *context, SaleOrderEntity order)
{
    QPointer<QDialog> dialog = new QDialog(context);
    DeleteLaterGuard guard{dialog};
    dialog->setObjectName(QStringLiteral("orderPrintConfirm"));
    dialog->setModal(true);
    dialog->setWindowTitle(t("order.print.confirm_title"));
    auto *title = plainLabel(t("order.print.confirm_title"), dialog);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    // An order that already has a print time gets the reprint wording. The order number fills
    // placeholder 0 in both texts.
    auto *body = plainLabel(t(order.printedAt ? "order.print.confirm_reprint_message" : "order.print.confirm_message",
                              {{"0", order.orderNumber}}),
                            dialog);
    body->setObjectName(QStringLiteral("orderPrintConfirmText"));
    body->setWordWrap(true);
    auto *cancel = new QPushButton(t("common.cancel"), dialog);
    cancel->setObjectName(QStringLiteral("orderPrintCancel"));
    cancel->setFlat(true);
    auto *print = new QPushButton(SvgIcon::icon(QStringLiteral("order_print"), Qt::white, 18), t("order.action.print_invoice"), dialog);
    print->setObjectName(QStringLiteral("orderPrintConfirmButton"));
    print->setProperty("variant", QStringLiteral("filled"));
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(print, &QPushButton::clicked, dialog, &QDialog::accept);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(print);
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(12);
    column->addWidget(title);
    column->addWidget(body);
    column->addLayout(buttons);
    // open() returns at once, unlike exec(), so the wait is the co_await below and not a nested
    // event loop.
    dialog->open();
    const int result = co_await dialogResult(dialog.data());
    // Escape ends in reject as well, so it counts as a refusal just like the cancel button.
    co_return result == QDialog::Accepted;
}

Job<> OrderInvoiceActions::printInvoice(QWidget *context, SaleOrderEntity order, std::function<void()> onPrinted,
                                        std::shared_ptr<OrderRepository> repository)
{
    return run(context, std::move(order), false, std::move(onPrinted), std::move(repository));
}

Job<> OrderInvoiceActions::savePdf(QWidget *context, SaleOrderEntity order, std::shared_ptr<OrderRepository> repository)
{
    // The empty callback is never reached: run returns from its save branch before the marking
    // step.
    return run(context, std::move(order), true, {}, std::move(repository));
}

Job<> OrderInvoiceActions::run(QWidget *context, SaleOrderEntity order, bool save, std::function<void()> onPrinted,
                               std::shared_ptr<OrderRepository> repository)
{
    // The print went through: marking it and telling the list run on when the context goes
    // meanwhile. True when the service took the mark.
    const auto markPrinted = [](std::shared_ptr<OrderRepository> repository, QString id,
                                std::function<void()> onPrinted) -> QCoro::Task<bool> {
        bool marked = true;
        try {
            co_await repository->markPrinted(QStringList{id});
        } catch (const std::exception &) {
            // The print is already done, so a failed mark does not go on to the outer handler; it
            // becomes false and later picks the warning text.
            marked = false;
        }
        // Runs after a failed mark too, so a callback must not take the call as proof that the
        // order is marked.
        if (onPrinted)
            onPrinted();
        co_return marked;
    };
    try {
        if (!save) {
            const bool confirmed = co_await confirmPrint(context, order);
            if (!confirmed || !context->isVisible())
                co_return;
        }
        if (!repository)
            repository = sl().get<OrderRepository>();
        // Missing and empty lines are treated alike: an order with 3 lines skips the fetch, one
        // with an empty list is fetched. The answer replaces the whole order, so the invoice takes
        // its other fields from it too.
        if (!order.lines || order.lines->isEmpty()) {
            AppMessage::info(context, t("order.action.preparing_invoice"));
            try {
                order = co_await repository->getOrderDetail(order.id);
            } catch (const NotFoundException &) {
                if (context->isVisible())
                    AppMessage::error(context, t("order.print.order_deleted"));
                co_return;
            }
        }
        if (save) {
            // Without a path there is no file to report, so the run ends without a message.
            const std::optional<QString> path = co_await OrderInvoicePdfService::saveToPickedLocation(order, context);
            if (path && context->isVisible())
                AppMessage::success(context, t("order.action.saved_to", {{"0", *path}}));
            co_return;
        }
        const bool printed = co_await OrderInvoicePdfService::previewAndPrint(order, context);
        if (!printed)
            co_return;
        // The lambda captures nothing and takes its arguments by value, so the task's own frame
        // holds the repository, id and callback should this one end first.
        const bool marked = co_await markPrinted(repository, order.id, std::move(onPrinted));
        if (!context->isVisible())
            co_return;
        // Only say it was marked when the service took it.
        if (marked)
            AppMessage::success(context, t("order.print.marked_printed"));
        else
            AppMessage::warning(context, t("order.print.mark_failed"));
    } catch (const std::exception &e) {
        if (context->isVisible())
            AppMessage::error(context, QString::fromUtf8(e.what()));
    }
}

} // namespace zv
