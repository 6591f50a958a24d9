#pragma once

#include "core/di/service_locator.h"
#include "core/services/auth_service.h"
#include "feature/coin/domain/repositories/coin_repository.h"
#include "feature/coin/presentation/pages/admin_coin_page.h"
#include "feature/coin/presentation/pages/seller_coin_page.h"
#include "feature/coin/presentation/widgets/customer_coins_card.h"
#include "shared/widgets/date_picker.h"
#include "feature/order/presentation/widgets/order_detail_sections.h"
#include "core/routing/seller_routes.h"
#include "shared/widgets/admin_only_page.h"

#include <QDateTime>

#include <functional>
#include <memory>

namespace zv {

class PermissionCubit;

// The registry's repository, the stock forms' calendar and the system clock.
inline SellerCoinPageServices sellerCoinPageServicesFromRegistry(PermissionCubit *permissions)
{
    SellerCoinPageServices services;
    services.repository = sl().get<CoinRepository>();
    services.permissions = permissions;
    services.datePicker = std::make_shared<CalendarDatePicker>();
    services.now = [] { return QDateTime::currentDateTime(); };
    return services;
}

// Registers the seller coin page as the shell's "/coins", the administrators' coin console as
// "/coin-platform" (built only for an administrator) and the customer coins card in the order
// detail page's coin slot. Inline, so that the coins depend neither on the shell nor on
// the orders.
inline void registerCoinRoutes(std::function<PermissionCubit *()> permissions)
{
    SellerRoutes::shared().registerPage(QStringLiteral("/coins"), [permissions](Navigator *, const QVariant &) -> QWidget * {
        return new SellerCoinPage(sellerCoinPageServicesFromRegistry(permissions ? permissions() : nullptr));
    });
    SellerRoutes::shared().registerPage(QStringLiteral("/coin-platform"), [](Navigator *, const QVariant &) -> QWidget * {
        return new AdminOnlyPage([] { return new AdminCoinPage(sl().get<CoinRepository>()); }, sl().get<AuthService>());
    });
    setOrderCoinCardBuilder([permissions](std::optional<QString> customerId, QString customerName) -> QWidget * {
        return new CustomerCoinsCard(std::move(customerId),
                                     customerName.isEmpty() ? std::nullopt : std::optional<QString>(customerName),
                                     sl().get<CoinRepository>(), permissions ? permissions() : nullptr);
    });
}

} // namespace zv
