/*
 * Turns a dialog's finished or destroyed signal into one awaited result code. The coroutine's own
 * latch keeps whichever comes first, and the coroutine reads its answer from there after the
 * dialog is gone.
 */
#include "shared/widgets/dialog_answer.h"

#include <QCoro/QCoroSignal>
#include <QDialog>
#include <QObject>
#include <QPointer>

namespace zv {

namespace {

// Outlives the dialog, so the queued resume has an object to arrive on.
class DialogAnswerLatch final : public QObject {
    Q_OBJECT
public:
    void release(int result)
    {
        // A dialog deleted on close can report finished and then destroyed; the first one counts,
        // so Accepted is not overwritten by Rejected.
        if (m_released)
            return;
        m_released = true;
        m_result = result;
        Q_EMIT released();
    }
    bool isReleased() const { return m_released; }
    int result() const { return m_result; }

Q_SIGNALS:
    void released();

private:
    bool m_released = false;
    int m_result = QDialog::Rejected;
};

} // namespace

QCoro::Task<int> openDialog(QDialog *dialog, std::function<void(int)> onFinished)
{
    if (!dialog)
        co_return QDialog::Rejected;
    DialogAnswerLatch latch;
    QObject::connect(dialog, &QDialog::finished, &latch, [&latch, &onFinished](int result) {
        if (onFinished)
            onFinished(result);
        latch.release(result);
    });
    QObject::connect(dialog, &QObject::destroyed, &latch, [&latch] { latch.release(QDialog::Rejected); });
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    // If the dialog finished inside open(), released has already been emitted and waiting for it
    // now would never resume.
    if (!latch.isReleased())
        co_await qCoro(&latch, &DialogAnswerLatch::released);
    co_return latch.result();
}

} // namespace zv

#include "dialog_answer.moc"
