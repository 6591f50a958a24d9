#pragma once

#include "feature/store_management/data/models/store_admin_models.h"

#include <QString>
#include <QWidget>

#include <memory>

namespace zv::store_admin {

class StoreAdminRoleDetailCubit;
class StoreManagementRepository;

// One role of one store for the platform administrators: its data and its permissions by
// resource; edit, delete (not the store's provisioned administrator role) and a new
// permission set picked from the whole catalog. Closes itself with true after a delete.
class StoreAdminRoleDetailPage final : public QWidget {
    Q_OBJECT
public:
    // The head of the permissions card is one row from this width up.
    static constexpr int wideCardFrom = 380;

    // With no repository the registry's is used. With `openPermissions` the catalog sheet
    // opens once, after the role's first load.
    StoreAdminRoleDetailPage(AdminStore store, QString roleId, bool openPermissions,
                             std::shared_ptr<StoreManagementRepository> repository = {}, QWidget *parent = nullptr);
    ~StoreAdminRoleDetailPage() override;

    StoreAdminRoleDetailCubit *cubit() const;

private:
    struct Parts;
    std::unique_ptr<Parts> m_d;
};

} // namespace zv::store_admin
