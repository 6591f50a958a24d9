#include "feature/order/presentation/widgets/cancel_order_dialog.h"

#include "core/services/translator.h"
#include "shared/widgets/dialog_result.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace zv {

CancelOrderDialog::CancelOrderDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("cancelOrderDialog"));
    setModal(true);
    setWindowTitle(t("order.action.cancel_title"));
    auto *title = new QLabel(t("order.action.cancel_title"), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    m_reason = new QLineEdit(this);
    m_reason->setObjectName(QStringLiteral("cancelOrderReason"));
    m_reason->setPlaceholderText(t("order.action.cancel_reason"));
    auto *dismiss = new QPushButton(t("common.cancel"), this);
    dismiss->setObjectName(QStringLiteral("cancelOrderDismiss"));
    dismiss->setFlat(true);
    auto *confirm = new QPushButton(t("order.action.cancel"), this);
    confirm->setObjectName(QStringLiteral("cancelOrderConfirm"));
    confirm->setStyleSheet(QStringLiteral("QPushButton { background: #C62828; color: white; border-radius: 18px; padding: 8px 18px; }"));
    connect(dismiss, &QPushButton::clicked, this, &QDialog::reject);
    connect(confirm, &QPushButton::clicked, this, &QDialog::accept);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(dismiss);
    buttons->addWidget(confirm);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(12);
    column->addWidget(title);
    column->addWidget(m_reason);
    column->addLayout(buttons);
}

QString CancelOrderDialog::reason() const
{
    return m_reason->text();
}

QCoro::Task<std::optional<QString>> CancelOrderDialog::ask(QWidget *parent)
{
    QPointer<CancelOrderDialog> dialog = new CancelOrderDialog(parent);
    DeleteLaterGuard guard{QPointer<QDialog>(dialog.data())};
    dialog->open();
    const int result = co_await dialogResult(dialog.data());
    if (!dialog || result != QDialog::Accepted)
        co_return std::nullopt;
    co_return dialog->reason();
}

} // namespace zv
