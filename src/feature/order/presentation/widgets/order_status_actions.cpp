#include "feature/order/presentation/widgets/order_status_actions.h"

#include "core/services/translator.h"
#include "shared/widgets/dialog_result.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace zv {

QCoro::Task<bool> OrderStatusActions::confirmComplete(QWidget *context)
{
    QPointer<QDialog> dialog = new QDialog(context);
    DeleteLaterGuard guard{dialog};
    dialog->setObjectName(QStringLiteral("orderCompleteConfirm"));
    dialog->setModal(true);
    dialog->setWindowTitle(t("order.action.complete_confirm_title"));
    auto *title = new QLabel(t("order.action.complete_confirm_title"), dialog);
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    title->setFont(bold);
    auto *body = new QLabel(t("order.action.complete_confirm_body"), dialog);
    body->setWordWrap(true);
    auto *cancel = new QPushButton(t("common.cancel"), dialog);
    cancel->setObjectName(QStringLiteral("orderCompleteCancel"));
    cancel->setFlat(true);
    auto *confirm = new QPushButton(t("order.action.mark_completed"), dialog);
    confirm->setObjectName(QStringLiteral("orderCompleteConfirmButton"));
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
    dialog->open();
    const int result = co_await dialogResult(dialog.data());
    co_return result == QDialog::Accepted;
}

} // namespace zv
