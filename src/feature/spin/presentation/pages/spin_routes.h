#pragma once

#include "core/di/service_locator.h"
#include "core/services/auth_service.h"
#include "core/routing/seller_routes.h"
#include "feature/spin/presentation/pages/spin_games_list_page.h"
#include "shared/widgets/admin_only_page.h"

namespace zv {

// Registers the administrators' "/spin-games" with the shell; the list pushes each game's
// editor itself. Inline, so that the spin pages do not depend on the shell that opens them.
inline void registerSpinRoutes()
{
    SellerRoutes::shared().registerPage(QStringLiteral("/spin-games"), [](Navigator *, const QVariant &) -> QWidget * {
        return new AdminOnlyPage([] { return SpinGamesListPage::fromRegistry(); }, sl().get<AuthService>());
    });
}

} // namespace zv
