#pragma once

#include "core/services/notification_service.h"

namespace zv {

// Shows notification toasts as information toasts of the window's AppMessageOverlay.
NotificationToastPresenter appMessageNotificationPresenter();

} // namespace zv
