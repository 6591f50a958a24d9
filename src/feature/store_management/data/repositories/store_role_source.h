#pragma once

#include "feature/permission/domain/repositories/role_source.h"
#include "feature/permission/domain/repositories/roles_repository.h"
#include "feature/store_management/data/models/store_admin_models.h"

#include <QHash>

#include <memory>

namespace zv::store_admin {

class StoreManagementRepository;

// The roles of one store as the role page reads them, over the administrators' service, and
// the platform catalog as the permission picker reads it (one group of all permissions).
class StoreRoleSource final : public RoleSource, public PermissionCatalogRepository {
public:
    StoreRoleSource(std::shared_ptr<StoreManagementRepository> repository, QString storeId);

    // The role page's record of a store role.
    static Role toRole(const AdminStoreRole &role);

    QCoro::Task<Role> getRole(QString id) override;
    QCoro::Task<QList<Permission>> getRolePermissions(QString id) override;
    // A blank code or description is left out, so the stored value stays. A status the page
    // cannot show is sent back as it was read unless another one was chosen.
    QCoro::Task<Role> updateRole(QString id, RoleUpdateInput input) override;
    QCoro::Task<> deleteRole(QString id) override;
    // The store's staff and assigned users whose store role it is.
    QCoro::Task<std::optional<QStringList>> getRoleHolders(QString id) override;
    // The service answers nothing for a new set, so the set is read again after it.
    QCoro::Task<std::optional<QList<Permission>>> assignRolePermissions(QString id, QStringList permissionIds) override;
    QCoro::Task<QList<PermissionGroup>> getPermissionCatalog() override;

private:
    using StatusesRead = QHash<QString, QString>; // role id -> the status as the service gave it

    // Shared with the requests, which may answer after this source went.
    static Role remember(StatusesRead &statuses, const AdminStoreRole &role);

    std::shared_ptr<StoreManagementRepository> m_repository;
    QString m_storeId;
    std::shared_ptr<StatusesRead> m_statusRead = std::make_shared<StatusesRead>();
};

} // namespace zv::store_admin
