#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>

#include <chrono>

namespace zv::testing {

// Runs the event loop until `condition` holds or `timeoutMs` passes. Never sleeps blindly.
template <class Condition> bool waitUntil(Condition condition, int timeoutMs = 5000)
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
