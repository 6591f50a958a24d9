#pragma once

#include "core/routing/navigator.h"
#include "core/utils/async.h"
#include "feature/location/presentation/pages/location_form_page.h"
#include "feature/location/presentation/pages/location_list_page.h"
#include "feature/seller/presentation/seller_routes.h"

#include <QPointer>

namespace zv {

// The location chooser under the shell's "/locations", until the warehouse form opens it:
// a chosen location opens in the form for editing. Inline, so that the locations do not
// depend on the shell that opens them.
inline void registerLocationRoutes()
{
    SellerRoutes::shared().registerPage(QStringLiteral("/locations"), [](Navigator *navigator, const QVariant &) -> QWidget * {
        QPointer<Navigator> nav(navigator);
        return new LocationListPage([nav](const LocationModel &location) {
            if (!nav)
                return;
            auto *form = new LocationFormPage(location);
            const auto pushForm = [](QPointer<Navigator> n, QWidget *page) -> QCoro::Task<> {
                if (n)
                    co_await n->pushPage(page, RouteSettings{QStringLiteral("/locations/form"), {}});
            };
            detach(pushForm(nav, form), QStringLiteral("[LocationRoutes]"));
        });
    });
}

} // namespace zv
