/*
 * Refuses to open a customer display window.
 */
#include "feature/pos/domain/services/pending_customer_display_window_service.h"

#include <stdexcept>

namespace zv {

QCoro::Task<void> PendingCustomerDisplayWindowService::openDisplay()
{
    throw std::runtime_error("customer display window is not available");
    // Makes this function a coroutine, so the failure travels through the returned task.
    co_return;
}

} // namespace zv
