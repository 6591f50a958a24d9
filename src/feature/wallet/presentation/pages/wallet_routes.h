#pragma once

#include "core/di/service_locator.h"
#include "core/services/auth_service.h"
#include "core/routing/seller_routes.h"
#include "feature/wallet/presentation/pages/admin_store_withdrawals_page.h"
#include "feature/wallet/presentation/pages/store_wallet_page.h"
#include "shared/widgets/admin_only_page.h"

#include <functional>

namespace zv {

class PermissionCubit;

// Registers the store's "/wallet" and the administrators' "/withdrawals" with the shell.
// Inline, so that the wallet does not depend on the shell that opens it.
inline void registerWalletRoutes(std::function<PermissionCubit *()> permissions)
{
    SellerRoutes::shared().registerPage(QStringLiteral("/wallet"),
                                        [permissions](Navigator *, const QVariant &) -> QWidget * {
                                            return StoreWalletPage::fromRegistry(permissions());
                                        });
    SellerRoutes::shared().registerPage(QStringLiteral("/withdrawals"), [](Navigator *, const QVariant &) -> QWidget * {
        return new AdminOnlyPage([] { return AdminStoreWithdrawalsPage::fromRegistry(); }, sl().get<AuthService>());
    });
}

} // namespace zv
