#pragma once

#include "core/utils/job.h"
#include "feature/staff/domain/entities/staff_entities.h"
#include "shared/bloc/cubit.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <variant>

namespace zv {

class RolesRepository;
class StoreUsersRepository;

// What the detail page shows of one account.
struct StoreUserDetailData {
    StoreUserDetail detail;
    QList<StoreUserPermission> directPermissions;
    QList<StoreUserPermissionResourceGroup> permissionGroups;
    QList<StoreUserRole> roles;
    QList<StoreRoleWithPermissions> availableRoles;
    QSet<QString> updatingRoleIds;
    bool operator==(const StoreUserDetailData &) const = default;
};

struct StoreUserDetailInitial {
    bool operator==(const StoreUserDetailInitial &) const = default;
};
struct StoreUserDetailLoading {
    bool operator==(const StoreUserDetailLoading &) const = default;
};
struct StoreUserDetailError {
    QString message;
    bool operator==(const StoreUserDetailError &) const = default;
};
struct StoreUserDetailLoaded {
    StoreUserDetailData data;
    bool operator==(const StoreUserDetailLoaded &) const = default;
};
// A change other than a role change is running.
struct StoreUserDetailActionLoading {
    StoreUserDetailData data;
    bool operator==(const StoreUserDetailActionLoading &) const = default;
};
struct StoreUserDetailActionSuccess {
    StoreUserDetailData data;
    QString message;
    bool operator==(const StoreUserDetailActionSuccess &) const = default;
};
struct StoreUserDetailActionError {
    StoreUserDetailData data;
    QString message;
    bool operator==(const StoreUserDetailActionError &) const = default;
};
struct StoreUserDetailRolesUpdating {
    StoreUserDetailData data;
    bool operator==(const StoreUserDetailRolesUpdating &) const = default;
};

using StoreUserDetailVariant =
    std::variant<StoreUserDetailInitial, StoreUserDetailLoading, StoreUserDetailError, StoreUserDetailLoaded,
                 StoreUserDetailActionLoading, StoreUserDetailActionSuccess, StoreUserDetailActionError,
                 StoreUserDetailRolesUpdating>;

// Every state reaches the page, an equal one too: the serial makes each one new.
struct StoreUserDetailState {
    StoreUserDetailVariant value;
    quint64 serial = 0;
    bool operator==(const StoreUserDetailState &) const = default;
};

// The account with its roles, direct permissions and grantable roles, and every change the
// detail page offers. A change needs a loaded account and no role change under way; when
// the service accepted a change and only the read after it failed, the success is shown,
// then the read's failure.
class StoreUserDetailCubit final : public Cubit<StoreUserDetailState> {
    Q_OBJECT
public:
    StoreUserDetailCubit(std::shared_ptr<StoreUsersRepository> users, std::shared_ptr<RolesRepository> roles,
                         QObject *parent = nullptr);

    const StoreUserDetailVariant &current() const { return state().value; }
    // The data of the current state, in the five states that carry it.
    const StoreUserDetailData *data() const;

    Job<> load(QString userId);
    Job<> grantRoles(QString userId, QStringList roleIds);
    Job<> revokeRoles(QString userId, QStringList roleIds);
    Job<> revokeAllRoles(QString userId);
    Job<> grantPermissions(QString userId, QStringList permissionIds);
    Job<> revokePermissions(QString userId, QStringList permissionIds);
    // Replaces the whole set; only 24-digit hexadecimal ids are sent, an empty list too.
    Job<> assignPermissions(QString userId, QStringList permissionIds);
    Job<> updateUser(QString userId, QString firstName, QString lastName, std::optional<QString> phone);
    Job<> changeStatus(QString userId, QString status, std::optional<QString> reason);
    Job<> resetPassword(QString userId, QString newPassword, bool mustChangePassword);
    Job<> deleteUser(QString userId);

    static QList<StoreUserPermissionResourceGroup> buildPermissionGroups(const QList<StoreUserPermission> &permissions);

private:
    enum class RoleChange { grant, revoke, revokeAll };
    enum class PermissionChange { grant, revoke, assign };
    struct Payload;

    void publish(StoreUserDetailVariant next);
    // The data a change starts from: none before a load succeeded or during a role change.
    std::optional<StoreUserDetailData> changeable() const;
    Job<Payload> payload(QString userId);
    Job<QList<StoreRoleWithPermissions>> availableRoles();
    Job<> changeRoles(QString userId, RoleChange kind, QStringList ids);
    Job<> changePermissions(QString userId, PermissionChange kind, QStringList ids);
    // Success with `done`, then, when `readFailure` is set, the read's failure over the same data.
    void finish(StoreUserDetailData done, const QString &message, std::exception_ptr readFailure = {});

    std::shared_ptr<StoreUsersRepository> m_users;
    std::shared_ptr<RolesRepository> m_roles;
    quint64 m_serial = 0;
};

} // namespace zv
