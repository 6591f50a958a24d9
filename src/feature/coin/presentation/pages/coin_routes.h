#pragma once

#include "core/di/service_locator.h"
#include "feature/coin/domain/repositories/coin_repository.h"
#include "feature/coin/presentation/pages/seller_coin_page.h"
#include "feature/coin/presentation/widgets/customer_coins_card.h"
#include "feature/inventory/presentation/widgets/date_picker.h"
#include "feature/order/presentation/widgets/order_detail_sections.h"
#include "feature/seller/presentation/seller_routes.h"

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

// Registers the seller coin page as the shell's "/coins" and the customer coins card in the
// order detail page's coin slot. Inline, so that the coins depend neither on the shell nor on
// the orders.
inline void registerCoinRoutes(std::function<PermissionCubit *()> permissions)
{
    SellerRoutes::shared().registerPage(QStringLiteral("/coins"), [permissions](Navigator *, const QVariant &) -> QWidget * {
        return new SellerCoinPage(sellerCoinPageServicesFromRegistry(permissions ? permissions() : nullptr));
    });
    setOrderCoinCardBuilder([permissions](std::optional<QString> customerId, QString customerName) -> QWidget * {
        return new CustomerCoinsCard(std::move(customerId),
                                     customerName.isEmpty() ? std::nullopt : std::optional<QString>(customerName),
                                     sl().get<CoinRepository>(), permissions ? permissions() : nullptr);
    });
}

} // namespace zv
