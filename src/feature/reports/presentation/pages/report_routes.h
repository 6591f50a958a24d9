#pragma once

#include "core/routing/seller_routes.h"

#include <QVariant>

#include <functional>

class QWidget;

namespace zv {

class Navigator;
class PermissionCubit;

// The "/reports" page over the registry's holders, with the tabs registered so far.
QWidget *buildReportsRoutePage(PermissionCubit *permissions);
// Registers the report tabs this build has with the reports page.
void registerReportTabs();

// Registers "/reports" with the seller shell. Inline, so that the reports do not depend on the
// shell that opens them.
inline void registerReportRoutes(std::function<PermissionCubit *()> permissions)
{
    registerReportTabs();
    SellerRoutes::shared().registerPage(QStringLiteral("/reports"), [permissions](Navigator *, const QVariant &) -> QWidget * {
        return buildReportsRoutePage(permissions ? permissions() : nullptr);
    });
}

} // namespace zv
