#pragma once

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QDialog>
#include <QFuture>
#include <QPointer>
#include <QPromise>

#include <memory>

namespace zv {

// Deletes a dialog later when the scope that reads it ends.
struct DeleteLaterGuard {
    QPointer<QDialog> dialog;
    ~DeleteLaterGuard()
    {
        if (dialog)
            dialog->deleteLater();
    }
};

// The result code of an opened dialog once it finishes; Rejected when it is destroyed
// without finishing.
inline QCoro::Task<int> dialogResult(QDialog *dialog)
{
    auto promise = std::make_shared<QPromise<int>>();
    promise->start();
    QFuture<int> answer = promise->future();
    auto settle = [promise](int result) {
        if (promise->future().isFinished())
            return;
        promise->addResult(result);
        promise->finish();
    };
    QObject::connect(dialog, &QDialog::finished, dialog, settle);
    QObject::connect(dialog, &QObject::destroyed, dialog, [settle] { settle(QDialog::Rejected); });
    const int result = co_await answer;
    co_return result;
}

} // namespace zv
