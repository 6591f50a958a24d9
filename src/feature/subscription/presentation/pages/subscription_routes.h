#pragma once

#include "core/di/service_locator.h"
#include "feature/seller/presentation/seller_routes.h"
#include "feature/subscription/domain/repositories/subscription_repository.h"
#include "feature/subscription/presentation/pages/subscription_page.h"

namespace zv {

// Registers the store's subscription as the shell's "/subscription" (the store settings page
// opens it). Inline, so that the subscription does not depend on the shell that opens it.
inline void registerSubscriptionRoutes()
{
    SellerRoutes::shared().registerPage(QStringLiteral("/subscription"), [](Navigator *, const QVariant &) -> QWidget * {
        return new SubscriptionPage(sl().get<SubscriptionRepository>());
    });
}

} // namespace zv
