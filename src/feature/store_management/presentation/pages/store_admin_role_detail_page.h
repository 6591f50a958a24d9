#pragma once

#include "feature/permission/presentation/pages/role_detail_page.h"
#include "feature/store_management/data/models/store_admin_models.h"

#include <QString>

#include <memory>

namespace zv::store_admin {

class StoreManagementRepository;

// The role page over one store's role for the platform administrators: unguarded (their
// route is administrators-only), the picker over the whole platform catalog. With
// `openPermissions` the picker opens once, after the role's first load. With no repository
// the registry's is used.
RoleDetailPage *storeRoleDetailPage(const AdminStore &store, const QString &roleId, bool openPermissions,
                                    std::shared_ptr<StoreManagementRepository> repository = {});

} // namespace zv::store_admin
