#pragma once

#include "core/utils/job.h"

#include <QDialog>

#include <optional>

class QPlainTextEdit;

namespace zv {

// Asks for the reason of a cancellation. "common.cancel" closes it without a result, so
// nothing is cancelled; "order.action.cancel" confirms with the reason, and does nothing while
// the reason is blank.
class CancelOrderDialog final : public QDialog {
    Q_OBJECT
public:
    explicit CancelOrderDialog(QWidget *parent = nullptr);

    // The typed reason without surrounding blanks.
    QString reason() const;
    // The reason, or nothing when dismissed.
    static Job<std::optional<QString>> ask(QWidget *parent);

private:
    QPlainTextEdit *m_reason = nullptr;
};

} // namespace zv
