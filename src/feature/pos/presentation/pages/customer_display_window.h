#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>

class QWidget;

namespace zv {

class CustomerDisplayControllerImpl;

// Applies one call from the selling window to the display window's model. Unknown methods
// change nothing; a bad payload throws and changes nothing.
void handleCustomerDisplayMethodCall(std::optional<QString> argument, CustomerDisplayControllerImpl &model,
                                     const QString &method);

// The whole start-up of a display window: translations and the stored language, the light
// theme, the model, the call handler, then the window shows itself. No box, no network.
// Fails when a step fails.
QCoro::Task<> runCustomerDisplayWindow();

// The display window around the customer screen of `model`: it never takes the keyboard focus.
std::unique_ptr<QWidget> makeCustomerDisplayWindow(std::shared_ptr<CustomerDisplayControllerImpl> model);

// The display window's frame around the customer screen (its own process keeps one).
QWidget *customerDisplayWindowWidget();

} // namespace zv
