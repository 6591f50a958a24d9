#pragma once

#include <QCoro/QCoroTask>

class QWidget;

namespace zv {

// The confirmation steps asked before an order moves on.
class OrderStatusActions {
public:
    // Asks before an order is marked completed: true only when the user confirmed; declining
    // or closing the dialog any other way is false.
    static QCoro::Task<bool> confirmComplete(QWidget *context);
};

} // namespace zv
