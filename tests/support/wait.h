#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>

#include <chrono>

namespace zv::testing {

// Runs the event loop until `condition` holds or `timeoutMs` passes. Never sleeps blindly. The
// limit is generous because it only matters when the event never comes: a busy machine (a
// parallel build, a 2-core runner) may take seconds for what is instant on an idle one.
template <class Condition> bool waitUntil(Condition condition, int timeoutMs = 30000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return condition();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(1);
    }
    return true;
}

// Runs the event loop for `ms` (for checks that something does NOT happen).
inline void spinFor(int ms)
{
    waitUntil([] { return false; }, ms);
}

} // namespace zv::testing

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>
#include <stdexcept>

namespace zv::testing {

// Blocks on a task (or a Job) until it finishes and hands back its result, rethrowing its failure.
// (A failing task would leave QCoro::waitFor's loop running for ever.)
template <class Awaitable, class T = QCoro::detail::awaitable_return_type_t<Awaitable>>
T await(Awaitable task, int timeoutMs = 15000)
{
    std::exception_ptr error;
    bool done = false;
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> result;
    auto runner = [&]() -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(task);
                result = true;
            } else {
                result = co_await std::move(task);
            }
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
    };
    auto running = runner();
    if (!waitUntil([&] { return done; }, timeoutMs))
        throw std::runtime_error("task did not finish in time");
    if (error)
        std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*result);
}

} // namespace zv::testing
