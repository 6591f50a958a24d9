#pragma once

#include <QCoro/QCoroTask>
#include <QDialog>

#include <optional>

class QLineEdit;

namespace zv {

// Asks for the reason of a cancellation. "common.cancel" closes it without a result, so
// nothing is cancelled; "order.action.cancel" confirms with the reason.
class CancelOrderDialog final : public QDialog {
    Q_OBJECT
public:
    explicit CancelOrderDialog(QWidget *parent = nullptr);

    QString reason() const;
    // The reason, or nothing when dismissed.
    static QCoro::Task<std::optional<QString>> ask(QWidget *parent);

private:
    QLineEdit *m_reason = nullptr;
};

} // namespace zv
