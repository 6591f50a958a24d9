#pragma once

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace zv::printer_worker {

template <class T> struct Outcome {
    std::optional<T> value;
    std::exception_ptr error;
};

// Runs `work` on `pool` and resumes the caller with its result; its failure reaches the
// caller as the original exception. The worker catches, so the await needs no try block.
template <class Work> auto run(QThreadPool *pool, Work work) -> QCoro::Task<std::invoke_result_t<Work>>
{
    using T = std::invoke_result_t<Work>;
    using Stored = std::conditional_t<std::is_void_v<T>, bool, T>;
    QFuture<Outcome<Stored>> future = QtConcurrent::run(pool ? pool : QThreadPool::globalInstance(),
                                                       [work = std::move(work)]() mutable -> Outcome<Stored> {
        try {
            if constexpr (std::is_void_v<T>) {
                work();
                return {true, nullptr};
            } else {
                return {work(), nullptr};
            }
        } catch (...) {
            return {std::nullopt, std::current_exception()};
        }
    });
    Outcome<Stored> outcome = co_await future;
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    if constexpr (!std::is_void_v<T>)
        co_return std::move(*outcome.value);
}

} // namespace zv::printer_worker
