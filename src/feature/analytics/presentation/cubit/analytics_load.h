#pragma once

#include "core/errors/app_exception.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <exception>
#include <optional>

namespace zv {

// One request of a load, run to its end: its value or its failure, and when it finished
// among the load's requests (the first failure to occur is the one shown).
template <class T> struct Settled {
    std::optional<T> value;
    std::exception_ptr failure;
    int finishedAs = 0;
};

template <class T> QCoro::Task<Settled<T>> settle(QCoro::Task<T> task, int &finished)
{
    Settled<T> out;
    try {
        auto value = co_await std::move(task);
        out.value = std::move(value);
    } catch (...) {
        out.failure = std::current_exception();
    }
    out.finishedAs = ++finished;
    co_return out;
}

// The text an analytics holder shows for a failure: an AppException's message as it is,
// otherwise the failure's text without its first "Exception: ", trimmed.
QString analyticsUserMessage(std::exception_ptr failure);

} // namespace zv
