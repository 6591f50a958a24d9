#pragma once

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

class QDialog;

namespace zv {

// Opens `dialog`, deleted on close, and waits until it finishes; yields its result code, or
// QDialog::Rejected when the dialog is destroyed without finishing (its window went first).
// `onFinished` runs as the dialog finishes, while it still exists: the dialog is gone by the
// time a queued resume reaches the waiting code, so whatever is read from it is read there.
QCoro::Task<int> openDialog(QDialog *dialog, std::function<void(int)> onFinished = {});

// Opens `dialog` and yields `read(*dialog, result)`, taken as the dialog finishes; a
// default-constructed answer when the dialog is destroyed without finishing.
template <class Dialog, class Read>
QCoro::Task<std::invoke_result_t<Read &, Dialog &, int>> openForAnswer(Dialog *dialog, Read read)
{
    using Answer = std::invoke_result_t<Read &, Dialog &, int>;
    auto answer = std::make_shared<Answer>();
    co_await openDialog(dialog, [dialog, answer, read = std::move(read)](int result) mutable {
        *answer = read(*dialog, result);
    });
    co_return std::move(*answer);
}

} // namespace zv
