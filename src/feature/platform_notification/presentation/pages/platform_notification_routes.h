#pragma once

#include "core/di/service_locator.h"
#include "core/services/auth_service.h"
#include "shared/widgets/date_picker.h"
#include "shared/widgets/time_picker.h"
#include "feature/platform_notification/domain/repositories/platform_notification_repository.h"
#include "feature/platform_notification/presentation/pages/notification_hub_page.h"
#include "core/routing/seller_routes.h"
#include "shared/widgets/admin_only_page.h"
#include "shared/widgets/image_picker.h"

#include <memory>

namespace zv {

// The registry's repository, the file dialog for pictures, the stock forms' calendar and a
// time field; the clock and a single-shot timer by default.
inline NotificationPageServices notificationPageServicesFromRegistry(Navigator *navigator)
{
    NotificationPageServices services;
    services.repository = sl().get<PlatformNotificationRepository>();
    services.imagePicker = std::make_shared<FileDialogImagePicker>();
    services.datePicker = std::make_shared<CalendarDatePicker>();
    services.timePicker = std::make_shared<DialogTimePicker>();
    services.navigator = navigator;
    return services;
}

// Registers the administrators' announcements as the shell's "/platform-notifications" (built
// only for an administrator). Inline, so that the announcements do not depend on the shell.
inline void registerPlatformNotificationRoutes()
{
    SellerRoutes::shared().registerPage(QStringLiteral("/platform-notifications"), [](Navigator *navigator, const QVariant &) -> QWidget * {
        return new AdminOnlyPage([navigator] { return new NotificationHubPage(notificationPageServicesFromRegistry(navigator)); },
                                 sl().get<AuthService>());
    });
}

} // namespace zv
