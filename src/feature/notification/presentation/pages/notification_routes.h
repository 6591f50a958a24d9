#pragma once

#include "feature/notification/presentation/pages/notification_page.h"
#include "core/routing/seller_routes.h"

namespace zv {

// Registers the inbox as the shell's "/notifications" page; its taps open the shell's pages.
// Inline, so that the inbox itself does not depend on the shell, which shows its badge.
inline void registerNotificationRoutes()
{
    SellerRoutes::shared().registerPage(
        QStringLiteral("/notifications"),
        notificationPageBuilder([](const QString &route, Navigator *navigator, const QVariant &arguments) {
            return SellerRoutes::shared().build(route, navigator, arguments);
        }));
}

} // namespace zv
