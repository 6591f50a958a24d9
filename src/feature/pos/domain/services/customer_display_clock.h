#pragma once

#include <QtGlobal>

#include <functional>
#include <memory>

namespace zv {

// A pending one-shot callback; releasing it cancels the callback.
class CustomerDisplayTimer {
public:
    virtual ~CustomerDisplayTimer() = default;
};

// The time and the one-shot timers of the customer display's channel and state, so that
// tests can step them.
class CustomerDisplayClock {
public:
    virtual ~CustomerDisplayClock() = default;

    // A monotonic time in microseconds.
    virtual qint64 nowUs() const = 0;
    virtual std::unique_ptr<CustomerDisplayTimer> startTimer(int delayMs, std::function<void()> fire) = 0;
};

// The wall clock and Qt's timers.
std::shared_ptr<CustomerDisplayClock> systemCustomerDisplayClock();

} // namespace zv
