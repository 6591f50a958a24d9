#pragma once

#include "core/utils/job.h"
#include "feature/store_management/data/models/store_admin_models.h"
#include "shared/bloc/cubit.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace zv::store_admin {

class StoreManagementRepository;

struct StoreAdminRoleDetailInitial {
    bool operator==(const StoreAdminRoleDetailInitial &) const = default;
};
struct StoreAdminRoleDetailLoading {
    bool operator==(const StoreAdminRoleDetailLoading &) const = default;
};
// What every state that shows the role carries.
struct StoreAdminRoleData {
    AdminStoreRole role;
    QList<StorePermissionItem> permissions;
    QList<AdminRolePermissionResourceGroup> groups;
    bool operator==(const StoreAdminRoleData &) const = default;
};
struct StoreAdminRoleDetailLoaded {
    StoreAdminRoleData data;
    bool operator==(const StoreAdminRoleDetailLoaded &) const = default;
};
struct StoreAdminRoleDetailError {
    QString message;
    bool operator==(const StoreAdminRoleDetailError &) const = default;
};
struct StoreAdminRoleDetailActionLoading {
    StoreAdminRoleData data;
    bool operator==(const StoreAdminRoleDetailActionLoading &) const = default;
};
struct StoreAdminRoleDetailActionSuccess {
    StoreAdminRoleData data;
    QString message; // a translation key
    bool operator==(const StoreAdminRoleDetailActionSuccess &) const = default;
};
struct StoreAdminRoleDetailActionError {
    StoreAdminRoleData data;
    QString message;
    bool operator==(const StoreAdminRoleDetailActionError &) const = default;
};

using StoreAdminRoleDetailState =
    std::variant<StoreAdminRoleDetailInitial, StoreAdminRoleDetailLoading, StoreAdminRoleDetailLoaded,
                 StoreAdminRoleDetailError, StoreAdminRoleDetailActionLoading, StoreAdminRoleDetailActionSuccess,
                 StoreAdminRoleDetailActionError>;

// The role and permissions of a state that shows them, or null.
const StoreAdminRoleData *storeAdminRoleDataOf(const StoreAdminRoleDetailState &state);

// One store role with its permissions. Edits, deletion and a new permission set run as
// actions that keep the role shown; none of the operations throws.
class StoreAdminRoleDetailCubit final : public Cubit<StoreAdminRoleDetailState> {
    Q_OBJECT
public:
    explicit StoreAdminRoleDetailCubit(std::shared_ptr<StoreManagementRepository> repository, QObject *parent = nullptr);

    static QList<AdminRolePermissionResourceGroup> buildPermissionGroups(const QList<StorePermissionItem> &permissions);

    Job<> load(QString roleId, QString storeId);
    Job<> updateRole(QString storeId, QString roleId, QString name, std::optional<QString> code,
                     std::optional<QString> description, QString status);
    Job<> deleteRole(QString storeId, QString roleId);
    // Sends the trimmed assignable ids, in the order given.
    Job<> assignPermissions(QString storeId, QString roleId, QStringList permissionIds);

private:
    // `work` is handed this holder to be bound to, so that none of its requests follows one
    // answered after the holder went.
    using Action = std::function<Job<StoreAdminRoleData>(StoreAdminRoleDetailCubit *holder, StoreAdminRoleData before)>;
    Job<> runAction(Action work, QString successKey);

    std::shared_ptr<StoreManagementRepository> m_repository;
};

} // namespace zv::store_admin
