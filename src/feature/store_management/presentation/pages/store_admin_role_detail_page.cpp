/*
 * Creates the permission feature's role page for a role of one store, by giving it a data source
 * bound to that store's id.
 */
#include "feature/store_management/presentation/pages/store_admin_role_detail_page.h"

#include "core/di/service_locator.h"
#include "feature/permission/presentation/pages/role_detail_page.h"
#include "feature/store_management/data/repositories/store_role_source.h"
#include "feature/store_management/domain/repositories/store_management_repository.h"

namespace zv::store_admin {

RoleDetailPage *storeRoleDetailPage(const AdminStore &store, const QString &roleId, bool openPermissions,
                                    std::shared_ptr<StoreManagementRepository> repository)
{
    if (!repository)
        repository = sl().get<StoreManagementRepository>();
    // The source takes over the repository, so the registry fallback has to be settled before this
    // line.
    auto source = std::make_shared<StoreRoleSource>(std::move(repository), store.id);
    RoleDetailOptions options;
    options.guarded = false;
    options.openPermissions = openPermissions;
    options.unnamedInitial = QStringLiteral("?");
    options.errorTitle = true;
    options.noteUnassignable = false;
    options.alertingStatus = true;
    // One source object fills both of the last parameters, so both work through the same
    // repository and store id.
    return new RoleDetailPage(roleId, options, source, source);
}

} // namespace zv::store_admin
