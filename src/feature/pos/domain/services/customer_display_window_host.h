#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace zv {

// One display window as the selling window's channel sees it.
class CustomerDisplayWindow {
public:
    virtual ~CustomerDisplayWindow() = default;

    virtual QCoro::Task<> show() = 0;
    // Completes once the window's handler has run; fails with a text holding
    // "CHANNEL_UNREGISTERED" or "CHANNEL_NOT_FOUND" when the window is not ready or gone.
    virtual QCoro::Task<> call(const QString &method, std::optional<QString> argument) = 0;
    virtual qint64 processId() const { return 0; }
};

// Creates display windows, hidden at launch.
class CustomerDisplayWindowHost {
public:
    virtual ~CustomerDisplayWindowHost() = default;

    virtual QCoro::Task<std::shared_ptr<CustomerDisplayWindow>> createWindow(const QString &argument) = 0;
};

} // namespace zv
