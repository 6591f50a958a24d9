/*
 * Looks up the permission holder registered under the root name, checking first so that a missing
 * registration gives null.
 */
#include "shared/bloc/root_permissions.h"

#include "core/di/service_locator.h"
#include "shared/bloc/permission_cubit.h"

#include <QString>

namespace zv {

PermissionCubit *rootPermissions()
{
    const QString name = QString::fromLatin1(rootPermissionHolder);
    return sl().isRegistered<PermissionCubit>(name) ? sl().get<PermissionCubit>(name).get() : nullptr;
}

} // namespace zv
