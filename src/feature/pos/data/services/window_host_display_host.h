#pragma once

#include "feature/pos/domain/services/customer_display_window_host.h"

namespace zv {

// Display windows through the console's window host: the program started again (or
// `program`, for tests) with the window argument.
class WindowHostDisplayHost final : public CustomerDisplayWindowHost {
public:
    explicit WindowHostDisplayHost(QString program = {}) : m_program(std::move(program)) {}

    QCoro::Task<std::shared_ptr<CustomerDisplayWindow>> createWindow(const QString &argument) override;

private:
    QString m_program;
};

} // namespace zv
