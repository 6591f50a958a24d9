/*
 * Prompts for a cancellation reason and offers the prompt as a coroutine: ask() creates and opens
 * the dialog, waits for it to finish, and gives back the text or nothing. The confirm button's
 * check and ask() both read the field through reason(), so the text that passed the check is the
 * text the caller receives.
 */
#include "feature/order/presentation/widgets/cancel_order_dialog.h"

#include "core/services/translator.h"
#include "shared/widgets/dialog_result.h"
#include "shared/widgets/plain_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace zv {

CancelOrderDialog::CancelOrderDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("cancelOrderDialog"));
    setModal(true);
    setWindowTitle(t("order.action.cancel"));
    auto *title = plainLabel(t("order.action.cancel"), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    auto *label = plainLabel(t("order.action.cancel_reason"), this);
    m_reason = new QPlainTextEdit(this);
    m_reason->setObjectName(QStringLiteral("cancelOrderReason"));
    m_reason->setPlaceholderText(t("order.action.cancel_reason_hint"));
    // Tab moves on to the buttons instead of typing a tab character into the reason.
    m_reason->setTabChangesFocus(true);
    // At most three lines show; longer reasons scroll.
    m_reason->setFixedHeight(QFontMetrics(m_reason->font()).lineSpacing() * 3 + 16);
    label->setBuddy(m_reason);
    auto *dismiss = new QPushButton(t("common.cancel"), this);
    dismiss->setObjectName(QStringLiteral("cancelOrderDismiss"));
    dismiss->setFlat(true);
    auto *confirm = new QPushButton(t("order.action.cancel"), this);
    confirm->setObjectName(QStringLiteral("cancelOrderConfirm"));
    confirm->setStyleSheet(QStringLiteral("QPushButton { background: #C62828; color: white; border-radius: 18px; padding: 8px 18px; }"));
    connect(dismiss, &QPushButton::clicked, this, &QDialog::reject);
    // A blank reason leaves the dialog open.
    connect(confirm, &QPushButton::clicked, this, [this] {
        // The check sees the trimmed text, so a reason of three spaces or a lone line break counts
        // as blank.
        if (!reason().isEmpty())
            accept();
    });
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(dismiss);
    buttons->addWidget(confirm);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(12);
    column->addWidget(title);
    column->addWidget(label);
    column->addWidget(m_reason);
    column->addLayout(buttons);
    m_reason->setFocus();
}

QString CancelOrderDialog::reason() const
{
    return m_reason->toPlainText().trimmed();
}

Job<std::optional<QString>> CancelOrderDialog::ask(QWidget *parent)
{
    // Becomes null if the dialog is destroyed during the wait, for example together with its
    // parent.
    QPointer<CancelOrderDialog> dialog = new CancelOrderDialog(parent);
    DeleteLaterGuard guard{QPointer<QDialog>(dialog.data())};
    // open() returns at once, without the nested event loop of exec(); the co_await below does the
    // waiting.
    dialog->open();
    const int result = co_await dialogResult(dialog.data());
    // The null test comes first because reason() below needs a living dialog.
    if (!dialog || result != QDialog::Accepted)
        co_return std::nullopt;
    co_return dialog->reason();
}

} // namespace zv
