#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>

class QWidget;

namespace zv {

// True when the window argument is JSON of an object whose "type" is "customer_display";
// false for anything else (empty, not JSON, another kind of JSON). Never throws.
bool isCustomerDisplayWindow(const QString &argument);
// The argument of a window made to be the customer display: {"type":"customer_display"}.
QString customerDisplayWindowArgs();

// Starts this window's customer display.
using CustomerDisplayBootstrap = std::function<QCoro::Task<>()>;

// Runs the customer display role: awaits `bootstrap`; when it fails (or there is none) the
// failure is logged and the window shows the fixed error page instead, which is returned
// (owned by the caller). Returns nullptr when the display started.
QCoro::Task<QWidget *> runCustomerDisplayRole(CustomerDisplayBootstrap bootstrap);

} // namespace zv
