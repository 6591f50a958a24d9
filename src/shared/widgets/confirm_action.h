#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

class QWidget;

namespace zv {

// What an action that moves money or cannot be undone asks before it is sent.
struct ConfirmRequest {
    QString title;
    // What happens, in a sentence.
    QString message;
    // The amount moved, already grouped in its currency (confirmUsd, confirmCoins).
    std::optional<QString> amount;
    // Whom or what it affects: a store, a user, the staff holding a role.
    QStringList affects;
    enum class Reason { none, optional, required };
    Reason reason = Reason::none;
    QString reasonLabel;
    // The confirming button's text ("Reject", "Delete", "Request withdrawal").
    QString confirmText;
    // Destructive: Cancel is the default button, so Enter never deletes or rejects by itself.
    bool destructive = false;
    // A required reason shorter than this keeps the confirming button off.
    int reasonMinimum = 1;
    // The declining button's text when it says more than "Cancel" ("Keep plan").
    QString cancelText{};
    // Lines the reason box shows; above one it is a multi-line box where Return starts a line.
    int reasonLines = 1;
};

struct ConfirmAnswer {
    bool confirmed = false;
    // The reason typed, trimmed; empty when none was asked or given.
    QString reason;
};

// "$1,234.50"
QString confirmUsd(qint64 cents);
// "99,999 coins"
QString confirmCoins(qint64 coins);

// The one confirmation: a dialog over `anchor`'s window with the title, the message, the amount
// in large type, whom it affects and the reason field; Esc and Cancel decline, Enter presses the
// default button (Cancel for a destructive action), and a required reason keeps the confirming
// button off until one is typed. Yields the answer once the dialog has closed.
QCoro::Task<ConfirmAnswer> confirmAction(QWidget *anchor, ConfirmRequest request);

} // namespace zv
