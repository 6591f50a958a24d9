#pragma once

#include "core/di/service_locator.h"
#include "shared/widgets/date_picker.h"
#include "shared/widgets/time_picker.h"
#include "feature/product/domain/repositories/product_repository.h"
#include "feature/promotion/domain/repositories/promotion_repository.h"
#include "feature/promotion/presentation/pages/promotions_page.h"
#include "feature/promotion/presentation/widgets/coupon_forms.h"
#include "core/routing/seller_routes.h"

#include <QDateTime>

#include <functional>
#include <memory>

namespace zv {

class PermissionCubit;

// The registry's repositories, the stock forms' calendar and clock dialog, the system clock and
// secure codes.
inline PromotionPageServices promotionPageServicesFromRegistry(PermissionCubit *permissions)
{
    PromotionPageServices services;
    services.repository = sl().get<PromotionRepository>();
    services.permissions = permissions;
    services.datePicker = std::make_shared<CalendarDatePicker>();
    services.timePicker = std::make_shared<DialogTimePicker>();
    if (sl().isRegistered<ProductRepository>())
        services.products = sl().get<ProductRepository>();
    services.now = [] { return QDateTime::currentDateTime(); };
    services.randomIndex = couponSystemRandom();
    return services;
}

// Registers the promotions page as the shell's "/promotions". Inline, so that the promotions
// do not depend on the shell that opens them.
inline void registerPromotionRoutes(std::function<PermissionCubit *()> permissions)
{
    SellerRoutes::shared().registerPage(QStringLiteral("/promotions"), [permissions](Navigator *, const QVariant &) -> QWidget * {
        return new PromotionsPage(promotionPageServicesFromRegistry(permissions()));
    });
}

} // namespace zv
