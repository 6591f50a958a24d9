#pragma once

#include "core/di/service_locator.h"
#include "core/services/auth_service.h"
#include "core/routing/seller_routes.h"
#include "feature/streak/presentation/pages/streak_config_page.h"
#include "shared/widgets/admin_only_page.h"

namespace zv {

// Registers the administrators' "/coin-streak" with the shell. Inline, so that the streak
// does not depend on the shell that opens it.
inline void registerStreakRoutes()
{
    SellerRoutes::shared().registerPage(QStringLiteral("/coin-streak"), [](Navigator *, const QVariant &) -> QWidget * {
        return new AdminOnlyPage([] { return StreakConfigPage::fromRegistry(); }, sl().get<AuthService>());
    });
}

} // namespace zv
