#pragma once

#include <QCoro/QCoroTask>
#include <QString>

namespace zv {

// The customer-facing second window, seen from the selling window.
class CustomerDisplayWindowService {
public:
    virtual ~CustomerDisplayWindowService() = default;

    // Shows the display window, creating it when there is none, and brings it up to date;
    // fails when the window cannot be created.
    virtual QCoro::Task<void> openDisplay() = 0;
    // The console's interface language ("en", "km", "ar"), for the display's texts and money.
    virtual QCoro::Task<void> sendLanguage(QString code)
    {
        Q_UNUSED(code);
        co_return;
    }
};

} // namespace zv
