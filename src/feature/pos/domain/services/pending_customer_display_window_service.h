#pragma once

#include "feature/pos/domain/services/customer_display_window_service.h"

namespace zv {

// Until the second window can be started: opening it always fails, so the selling screen
// shows the in-app customer screen.
class PendingCustomerDisplayWindowService final : public CustomerDisplayWindowService {
public:
    QCoro::Task<void> openDisplay() override;
};

} // namespace zv
