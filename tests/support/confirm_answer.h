#pragma once

#include "support/wait.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace zv::testing {

// The one confirmation while it is shown, wherever it was opened.
inline QDialog *shownConfirmation()
{
    for (QWidget *w : QApplication::allWidgets())
        if (auto *d = qobject_cast<QDialog *>(w); d && d->objectName() == u"confirmAction" && d->isVisible())
            return d;
    return nullptr;
}

inline QDialog *waitForConfirmation()
{
    QDialog *dialog = nullptr;
    waitUntil([&] { return (dialog = shownConfirmation()) != nullptr; });
    return dialog;
}

// A part's text: "Title", "Message", "Amount" or "Affects"; empty when the part is not shown.
inline QString confirmationText(QDialog *dialog, const char *part)
{
    auto *label = dialog ? dialog->findChild<QLabel *>(QStringLiteral("confirmAction") + QLatin1String(part)) : nullptr;
    return label ? label->text() : QString();
}

inline QPushButton *confirmationButton(QDialog *dialog, bool confirm)
{
    return dialog ? dialog->findChild<QPushButton *>(confirm ? QStringLiteral("confirmActionConfirm")
                                                             : QStringLiteral("confirmActionCancel"))
                  : nullptr;
}

// Presses Cancel (or Return on the default, when `byReturn`) and waits for the dialog to go.
inline bool declineConfirmation(QDialog *dialog, bool byReturn = false)
{
    if (!dialog)
        return false;
    if (byReturn)
        QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : dialog, Qt::Key_Return);
    else
        QTest::mouseClick(confirmationButton(dialog, false), Qt::LeftButton);
    return waitUntil([] { return shownConfirmation() == nullptr; });
}

// Types `reason` when the dialog asks one, presses the confirming button and waits for the dialog to go.
inline bool acceptConfirmation(QDialog *dialog, const QString &reason = {})
{
    if (!dialog)
        return false;
    if (auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("confirmActionReason")); field && !reason.isEmpty())
        field->setText(reason);
    if (auto *box = dialog->findChild<QPlainTextEdit *>(QStringLiteral("confirmActionReason")); box && !reason.isEmpty())
        box->setPlainText(reason);
    QPushButton *confirm = confirmationButton(dialog, true);
    if (!confirm || !confirm->isEnabled())
        return false;
    QTest::mouseClick(confirm, Qt::LeftButton);
    return waitUntil([] { return shownConfirmation() == nullptr; });
}

} // namespace zv::testing
