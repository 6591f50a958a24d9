#pragma once

#include "core/di/service_locator.h"
#include "core/services/auth_service.h"
#include "feature/banner/domain/repositories/banner_repository.h"
#include "feature/banner/presentation/pages/banners_page.h"
#include "shared/widgets/date_picker.h"
#include "core/routing/seller_routes.h"
#include "shared/widgets/admin_only_page.h"
#include "shared/widgets/image_picker.h"

#include <QDateTime>

#include <functional>
#include <memory>

namespace zv {

class PermissionCubit;

// The registry's repository, the file dialog, the stock forms' calendar and the system clock.
inline BannerPageServices bannerPageServicesFromRegistry(PermissionCubit *permissions)
{
    BannerPageServices services;
    services.repository = sl().get<BannerRepository>();
    services.permissions = permissions;
    services.imagePicker = std::make_shared<FileDialogImagePicker>();
    services.datePicker = std::make_shared<CalendarDatePicker>();
    services.now = [] { return QDateTime::currentDateTime(); };
    return services;
}

// Registers the administrators' banners as the shell's "/banners". Inline, so that the banners
// do not depend on the shell that opens them.
inline void registerBannerRoutes(std::function<PermissionCubit *()> permissions)
{
    SellerRoutes::shared().registerPage(QStringLiteral("/banners"), [permissions](Navigator *, const QVariant &) -> QWidget * {
        return new AdminOnlyPage([permissions] { return new BannersPage(bannerPageServicesFromRegistry(permissions())); },
                                 sl().get<AuthService>());
    });
}

} // namespace zv
