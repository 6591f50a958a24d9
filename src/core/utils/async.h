#pragma once

#include <QCoro/QCoroTask>
#include <QString>

namespace zv {

// Runs a task whose result nobody awaits. A failure is caught and logged under `tag`
// instead of being lost inside the dropped task or escaping into the event loop.
void detach(QCoro::Task<> task, const QString &tag);

} // namespace zv
