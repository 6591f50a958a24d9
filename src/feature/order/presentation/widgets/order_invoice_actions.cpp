#include "feature/order/presentation/widgets/order_invoice_actions.h"

#include "core/di/service_locator.h"
#include "core/errors/app_exception.h"
#include "core/services/translator.h"
#include "feature/order/data/services/order_invoice_pdf_service.h"
#include "feature/order/domain/repositories/order_repository.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/dialog_result.h"
#include "shared/widgets/svg_icon.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace zv {

namespace {

bool invoiceActionsShown(const QPointer<QWidget> &view)
{
    return view && view->isVisible();
}

} // namespace

QCoro::Task<bool> OrderInvoiceActions::confirmPrint(QWidget *context, const SaleOrderEntity &order)
{
    QPointer<QDialog> dialog = new QDialog(context);
    DeleteLaterGuard guard{dialog};
    dialog->setObjectName(QStringLiteral("orderPrintConfirm"));
    dialog->setModal(true);
    dialog->setWindowTitle(t("order.print.confirm_title"));
    auto *title = new QLabel(t("order.print.confirm_title"), dialog);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    auto *body = new QLabel(t(order.printedAt ? "order.print.confirm_reprint_message" : "order.print.confirm_message",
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
    dialog->open();
    const int result = co_await dialogResult(dialog.data());
    co_return result == QDialog::Accepted;
}

QCoro::Task<> OrderInvoiceActions::printInvoice(QWidget *context, SaleOrderEntity order, std::function<void()> onPrinted,
                                                std::shared_ptr<OrderRepository> repository)
{
    co_await run(context, std::move(order), false, std::move(onPrinted), std::move(repository));
}

QCoro::Task<> OrderInvoiceActions::savePdf(QWidget *context, SaleOrderEntity order, std::shared_ptr<OrderRepository> repository)
{
    co_await run(context, std::move(order), true, {}, std::move(repository));
}

QCoro::Task<> OrderInvoiceActions::run(QWidget *context, SaleOrderEntity order, bool save, std::function<void()> onPrinted,
                                       std::shared_ptr<OrderRepository> repository)
{
    QPointer<QWidget> view(context);
    try {
        if (!save) {
            const bool confirmed = co_await confirmPrint(view, order);
            if (!confirmed || !invoiceActionsShown(view))
                co_return;
        }
        if (!repository)
            repository = sl().get<OrderRepository>();
        if (!order.lines || order.lines->isEmpty()) {
            AppMessage::info(view, t("order.action.preparing_invoice"));
            try {
                order = co_await repository->getOrderDetail(order.id);
            } catch (const NotFoundException &) {
                if (invoiceActionsShown(view))
                    AppMessage::error(view, t("order.print.order_deleted"));
                co_return;
            }
        }
        if (save) {
            const std::optional<QString> path = co_await OrderInvoicePdfService::saveToPickedLocation(order, view);
            if (path && invoiceActionsShown(view))
                AppMessage::success(view, t("order.action.saved_to", {{"0", *path}}));
            co_return;
        }
        const bool printed = co_await OrderInvoicePdfService::previewAndPrint(order, view);
        if (!printed)
            co_return;
        bool marked = true;
        try {
            co_await repository->markPrinted(QStringList{order.id});
        } catch (const std::exception &) {
            marked = false;
        }
        if (onPrinted)
            onPrinted();
        if (!invoiceActionsShown(view))
            co_return;
        // Only say it was marked when the service took it.
        if (marked)
            AppMessage::success(view, t("order.print.marked_printed"));
        else
            AppMessage::warning(view, t("order.print.mark_failed"));
    } catch (const std::exception &e) {
        if (invoiceActionsShown(view))
            AppMessage::error(view, QString::fromUtf8(e.what()));
    }
}

} // namespace zv
