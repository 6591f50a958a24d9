/*
 * Builds one role, r1, with a granted permission per action name and emits it as PermissionLoaded,
 * so no request is needed. The action "process" becomes "p-process" and "order.process"; an empty
 * list emits a role without permissions.
 */
#pragma once

#include "shared/bloc/permission_cubit.h"

#include <QStringList>

namespace zv::testing {

// A permission holder loaded with ("order", action) for each given action.
inline void grantOrderActions(PermissionCubit &holder, const QStringList &actions)
{
    QList<PermissionEntity> granted;
    for (const QString &action : actions)
        granted.append(PermissionEntity{QStringLiteral("p-") + action, QStringLiteral("order.") + action, QStringLiteral("orders"),
                                        QStringLiteral("order"), action, {}});
    holder.emit(PermissionLoaded{RolePermissionCatalogEntity{
        {RoleWithPermissionsEntity{QStringLiteral("r1"), QStringLiteral("Orders"), QStringLiteral("orders"), {}, granted}}}});
}

} // namespace zv::testing
