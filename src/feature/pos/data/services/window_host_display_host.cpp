/*
 * Opens customer display windows through the shared WindowHost and hands each out behind the
 * CustomerDisplayWindow interface, whose calls are forwarded to the window's controller.
 * createWindow resumes its caller only after waitUntilStarted has finished.
 */
#include "feature/pos/data/services/window_host_display_host.h"

#include "core/window/window_host.h"

namespace zv {

namespace {

class HostedDisplayWindow final : public CustomerDisplayWindow {
public:
    explicit HostedDisplayWindow(std::shared_ptr<WindowController> controller) : m_controller(std::move(controller)) {}

    QCoro::Task<> show() override { return m_controller->showWindow(); }
    QCoro::Task<> call(const QString &method, std::optional<QString> argument) override
    {
        return m_controller->call(method, std::move(argument));
    }
    qint64 processId() const override { return m_controller->processId(); }

private:
    // Shared ownership keeps the controller alive for as long as the caller holds the window.
    std::shared_ptr<WindowController> m_controller;
};

} // namespace

QCoro::Task<std::shared_ptr<CustomerDisplayWindow>> WindowHostDisplayHost::createWindow(const QString &argument)
{
    auto controller = WindowHost::instance().createWindow(argument, m_program);
    co_await controller->waitUntilStarted();
    co_return std::make_shared<HostedDisplayWindow>(std::move(controller));
}

} // namespace zv
