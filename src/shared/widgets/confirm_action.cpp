/*
 * Builds a confirmation dialog out of a ConfirmRequest and waits for it inside a coroutine. Rows
 * are added from top to bottom, and the optional ones appear only when the request carries
 * something for them. The reason is typed into one of two widgets, a line or a box, and later
 * steps choose by which pointer is set. When the dialog ends, the callback passed to openDialog
 * writes the outcome into a shared answer, which the coroutine returns once it resumes. Built-in
 * wording goes through a lookup with an English fallback.
 */
#include "shared/widgets/confirm_action.h"

#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "core/utils/money.h"
#include "shared/widgets/dialog_answer.h"
#include "shared/widgets/plain_label.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace zv {

namespace {

// has() is asked first, so a key without a translation shows the fallback wording.
QString confirmText(const char *key, const char *fallback)
{
    const QString k = QString::fromLatin1(key);
    return Translator::instance().has(k) ? t(k) : QString::fromUtf8(fallback);
}

} // namespace

QString confirmUsd(qint64 cents)
{
    return money::usdText(cents);
}

QString confirmCoins(qint64 coins)
{
    return money::groupedWhole(coins) + u' ' + confirmText("shared_widgets.confirm.coins", "coins");
}

// The request is taken by value, so the coroutine holds its own copy and the caller's may go away.
// The anchor is used only before the co_await, as the dialog's parent.
QCoro::Task<ConfirmAnswer> confirmAction(QWidget *anchor, ConfirmRequest request)
{
    auto *dialog = new QDialog(anchor);
    dialog->setObjectName(QStringLiteral("confirmAction"));
    dialog->setWindowTitle(request.title);
    dialog->setMinimumWidth(360);
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(12);
    const ColorScheme &scheme = AppTheme::current().scheme();

    auto *title = plainLabel(request.title, dialog);
    title->setObjectName(QStringLiteral("confirmActionTitle"));
    title->setStyleSheet(QStringLiteral("font-weight: 700; font-size: 18px;"));
    title->setWordWrap(true);
    column->addWidget(title);
    if (!request.message.isEmpty()) {
        auto *message = plainLabel(request.message, dialog);
        message->setObjectName(QStringLiteral("confirmActionMessage"));
        message->setWordWrap(true);
        column->addWidget(message);
    }
    // Presence decides here, not content: an amount that is set but empty still gets its row,
    // whereas an empty message gets none.
    if (request.amount) {
        auto *amount = plainLabel(*request.amount, dialog);
        amount->setObjectName(QStringLiteral("confirmActionAmount"));
        amount->setStyleSheet(QStringLiteral("font-weight: 700; font-size: 24px;"));
        // Amounts read left to right in every language.
        amount->setLayoutDirection(Qt::LeftToRight);
        column->addWidget(amount);
    }
    if (!request.affects.isEmpty()) {
        auto *affects = plainLabel(request.affects.join(u'\n'), dialog);
        affects->setObjectName(QStringLiteral("confirmActionAffects"));
        affects->setWordWrap(true);
        QPalette palette = affects->palette();
        palette.setColor(QPalette::WindowText, scheme.onSurfaceVariant);
        affects->setPalette(palette);
        column->addWidget(affects);
    }
    // At most one of reason and reasonBox is set, and reasonField points to the same widget for
    // the steps that suit both. All three stay null when no reason is asked.
    QLineEdit *reason = nullptr;
    QPlainTextEdit *reasonBox = nullptr;
    QWidget *reasonField = nullptr;
    if (request.reason != ConfirmRequest::Reason::none) {
        QString label = request.reasonLabel.isEmpty() ? confirmText("shared_widgets.confirm.reason", "Reason")
                                                       : request.reasonLabel;
        if (request.reason == ConfirmRequest::Reason::optional)
            label += u' ' + confirmText("shared_widgets.confirm.optional", "(optional)");
        column->addWidget(plainLabel(label, dialog));
        // A minimum of 10 gives "At least 10 characters"; a minimum of 1 or an optional reason
        // leaves the placeholder empty.
        const QString hint = request.reason == ConfirmRequest::Reason::required && request.reasonMinimum > 1
            ? confirmText("shared_widgets.confirm.at_least", "At least %1 characters").arg(request.reasonMinimum)
            : QString();
        if (request.reasonLines > 1) {
            reasonBox = new QPlainTextEdit(dialog);
            // Tab moves on to the buttons instead of typing a tab into the reason.
            reasonBox->setTabChangesFocus(true);
            reasonBox->setPlaceholderText(hint);
            const QMargins m = reasonBox->contentsMargins();
            // Room for whole lines plus the margins around them: 3 lines of 16 pixels, a document
            // margin of 4 and widget margins of 1 come to 48 + 8 + 2 + 8 = 66.
            reasonBox->setFixedHeight(request.reasonLines * reasonBox->fontMetrics().lineSpacing()
                                      + 2 * static_cast<int>(reasonBox->document()->documentMargin()) + m.top() + m.bottom() + 8);
            // QPlainTextEdit has no maximum length, so the text is cut after the change.
            // setPlainText emits textChanged again, but that nested call finds 500 characters and
            // stops. It also puts the cursor at the start, hence the move to the end.
            QObject::connect(reasonBox, &QPlainTextEdit::textChanged, reasonBox, [reasonBox] {
                const QString text = reasonBox->toPlainText();
                if (text.size() > 500) {
                    reasonBox->setPlainText(text.left(500));
                    reasonBox->moveCursor(QTextCursor::End);
                }
            });
            reasonField = reasonBox;
        } else {
            reason = new QLineEdit(dialog);
            reason->setMaxLength(500);
            reason->setPlaceholderText(hint);
            reasonField = reason;
        }
        reasonField->setObjectName(QStringLiteral("confirmActionReason"));
        column->addWidget(reasonField);
    }

    auto *row = new QHBoxLayout;
    row->addStretch();
    auto *cancel = new QPushButton(request.cancelText.isEmpty() ? confirmText("common.cancel", "Cancel") : request.cancelText, dialog);
    cancel->setObjectName(QStringLiteral("confirmActionCancel"));
    auto *confirm = new QPushButton(request.confirmText.isEmpty() ? confirmText("common.confirm", "Confirm") : request.confirmText,
                                    dialog);
    confirm->setObjectName(QStringLiteral("confirmActionConfirm"));
    confirm->setProperty("variant", request.destructive ? QStringLiteral("danger") : QStringLiteral("filled"));
    // One default: the safe button for what cannot be undone, the asked action otherwise.
    QPushButton *preferred = request.destructive ? cancel : confirm;
    QPushButton *other = request.destructive ? confirm : cancel;
    preferred->setDefault(true);
    preferred->setAutoDefault(true);
    // Push buttons in a dialog are auto-default unless told otherwise, and a focused one takes
    // Enter over. With this off, Enter still presses the preferred button while the other has the
    // focus.
    other->setAutoDefault(false);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(confirm, &QPushButton::clicked, dialog, &QDialog::accept);
    row->addWidget(cancel);
    row->addWidget(confirm);
    column->addLayout(row);
    // The field starts empty, so the button starts off and each edit decides again.
    if (reasonField && request.reason == ConfirmRequest::Reason::required) {
        confirm->setEnabled(false);
        // At least 1, so a minimum of 0 cannot let a blank reason through. Spaces at the ends do
        // not count: with a minimum of 3, "  ab " stays at 2 and keeps the button off. The minimum
        // must not exceed the 500 characters the fields hold.
        const int least = std::max(1, request.reasonMinimum);
        if (reason)
            QObject::connect(reason, &QLineEdit::textChanged, confirm,
                             [confirm, least](const QString &text) { confirm->setEnabled(text.trimmed().size() >= least); });
        else
            QObject::connect(reasonBox, &QPlainTextEdit::textChanged, confirm, [confirm, reasonBox, least] {
                confirm->setEnabled(reasonBox->toPlainText().trimmed().size() >= least);
            });
    }
    if (reason && !request.destructive) {
        // Enter in the reason confirms only when the action may be confirmed.
        QObject::connect(reason, &QLineEdit::returnPressed, confirm, [confirm] {
            if (confirm->isEnabled())
                confirm->click();
        });
    }
    if (reasonField)
        reasonField->setFocus(Qt::OtherFocusReason);
    else
        preferred->setFocus(Qt::OtherFocusReason);

    // Shared by the coroutine and the callback, so neither depends on the other's lifetime. It
    // starts as a decline and changes only when the dialog is accepted.
    auto answer = std::make_shared<ConfirmAnswer>();
    co_await openDialog(dialog, [dialog, reason, reasonBox, answer](int result) {
        answer->confirmed = result == QDialog::Accepted;
        // The text is read here, while the dialog is ending, rather than after the co_await, when
        // its fields may be gone. A declined dialog drops whatever was typed.
        if (answer->confirmed && reason)
            answer->reason = reason->text().trimmed();
        if (answer->confirmed && reasonBox)
            answer->reason = reasonBox->toPlainText().trimmed();
        Q_UNUSED(dialog);
    });
    co_return *answer;
}

} // namespace zv
