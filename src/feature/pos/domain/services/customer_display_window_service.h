#pragma once

#include <QCoro/QCoroTask>

namespace zv {

// The customer-facing second window, seen from the selling window.
class CustomerDisplayWindowService {
public:
    virtual ~CustomerDisplayWindowService() = default;

    // Shows the display window, creating it when there is none, and brings it up to date;
    // fails when the window cannot be created.
    virtual QCoro::Task<void> openDisplay() = 0;
};

} // namespace zv
