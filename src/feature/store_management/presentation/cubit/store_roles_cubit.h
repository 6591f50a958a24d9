#pragma once

#include "core/utils/job.h"
#include "feature/store_management/data/models/store_admin_models.h"
#include "shared/bloc/cubit.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace zv::store_admin {

class StoreManagementRepository;

struct StoreRolesState {
    StoreManagementStatus status = StoreManagementStatus::initial;
    QList<AdminStoreRole> roles;
    int total = 0;
    std::optional<QString> error;
    bool actionLoading = false; // a role is being created
    bool operator==(const StoreRolesState &) const = default;
};

// One store's roles (a page of 50) and creating a role by name.
class StoreRolesCubit final : public Cubit<StoreRolesState> {
    Q_OBJECT
public:
    explicit StoreRolesCubit(std::shared_ptr<StoreManagementRepository> repository, QObject *parent = nullptr);

    // Never fails; a failure keeps the roles listed and stores its text.
    Job<> load(QString storeId);
    // True once the role was made and the roles reloaded.
    Job<bool> createRole(QString storeId, QString name);

private:
    std::shared_ptr<StoreManagementRepository> m_repository;
    Newest m_loads;
};

// The store's access meta, whose roles the access and staff tabs offer; none until it has
// loaded and after a failure. The meta shown stays until the next answer.
class StoreAdminMetaCubit final : public Cubit<std::optional<StoreAccessMeta>> {
    Q_OBJECT
public:
    explicit StoreAdminMetaCubit(std::shared_ptr<StoreManagementRepository> repository, QObject *parent = nullptr);

    Job<std::optional<StoreAccessMeta>> load(QString storeId);
    // The meta's roles, or none.
    QList<AdminStoreRole> roles() const;

private:
    std::shared_ptr<StoreManagementRepository> m_repository;
    Newest m_loads;
};

} // namespace zv::store_admin
