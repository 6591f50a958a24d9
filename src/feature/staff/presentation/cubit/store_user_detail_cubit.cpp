/*
 * Drives the detail view of one staff account: load() reads the account, its direct permissions,
 * its roles and the roles on offer into one data set, and the change methods act on that set. A
 * change first takes a snapshot through changeable(), publishes a busy state, calls the repository
 * and then publishes the outcome. A refused change brings the snapshot back with an error, while
 * an accepted one ends in finish(). Changes therefore need loaded data first. States go out
 * through publish(), and the current state is the only place where the data is kept between calls.
 */
#include "feature/staff/presentation/cubit/store_user_detail_cubit.h"

#include "core/errors/error_message.h"
#include "feature/permission/domain/permission_grouping.h"
#include "feature/permission/domain/repositories/roles_repository.h"
#include "feature/staff/domain/repositories/store_users_repository.h"
#include "feature/staff/domain/staff_role_gathering.h"

#include <exception>

namespace zv {

namespace {

const QString kDetailRolesGranted = QStringLiteral("Roles granted.");
const QString kDetailRolesRevoked = QStringLiteral("Roles revoked.");
const QString kDetailAllRolesRevoked = QStringLiteral("All roles revoked.");
const QString kDetailPermissionsAssigned = QStringLiteral("Permissions updated successfully.");
const QString kDetailPermissionGranted = QStringLiteral("Permission granted.");
const QString kDetailPermissionRevoked = QStringLiteral("Permission revoked.");
const QString kDetailUserUpdated = QStringLiteral("User updated successfully.");
const QString kDetailStatusChanged = QStringLiteral("Status changed successfully.");
const QString kDetailPasswordReset = QStringLiteral("Password reset successfully.");
const QString kDetailUserDeleted = QStringLiteral("User deleted successfully.");

// Trimmed, without blanks and repeats, in the given order.
QStringList detailCleanIds(const QStringList &ids)
{
    QStringList out;
    for (const QString &id : ids) {
        // Trimming comes before the comparison, so " a", "a " and "" leave a single "a".
        const QString trimmed = id.trimmed();
        if (!trimmed.isEmpty() && !out.contains(trimmed))
            out.append(trimmed);
    }
    return out;
}

} // namespace

// The result of one complete read. It is filled apart from the current state, so a read that fails
// halfway leaves the shown data untouched.
struct StoreUserDetailCubit::Payload {
    QList<StoreRoleWithPermissions> availableRoles;
    StoreUserDetail detail;
    QList<StoreUserPermission> directPermissions;
    QList<StoreUserRole> roles;
};

// `roles` may be null, in which case the roles on offer come from the users repository's catalog.
// `users` is used without a null check and must be set.
StoreUserDetailCubit::StoreUserDetailCubit(std::shared_ptr<StoreUsersRepository> users,
                                           std::shared_ptr<RolesRepository> roles, QObject *parent)
    : Cubit(StoreUserDetailState{}, parent), m_users(std::move(users)), m_roles(std::move(roles))
{
}

QList<StoreUserPermissionResourceGroup>
StoreUserDetailCubit::buildPermissionGroups(const QList<StoreUserPermission> &permissions)
{
    return permission_groups::groupByResource<StoreUserPermissionResourceGroup>(permissions);
}

// Gives each state a new serial, so two publishes in a row with the same content still differ in
// it.
void StoreUserDetailCubit::publish(StoreUserDetailVariant next)
{
    emit(StoreUserDetailState{std::move(next), ++m_serial});
}

// Points into the current state, or is null when that state has no `data` member. The next publish
// replaces the state, so callers copy the value at once instead of keeping the pointer.
const StoreUserDetailData *StoreUserDetailCubit::data() const
{
    return std::visit(
        [](const auto &s) -> const StoreUserDetailData * {
            if constexpr (requires { s.data; })
                return &s.data;
            else
                return nullptr;
        },
        current());
}

// The gate each change passes first: it gives nothing when the cubit is closed, when a role change
// is still running or when no data is loaded, and the caller then returns without publishing.
// Otherwise the caller gets its own copy, which stays valid across the awaits.
std::optional<StoreUserDetailData> StoreUserDetailCubit::changeable() const
{
    if (isClosed() || std::holds_alternative<StoreUserDetailRolesUpdating>(current()))
        return std::nullopt;
    const StoreUserDetailData *d = data();
    if (!d)
        return std::nullopt;
    StoreUserDetailData copy = *d;
    // The copy is published again if the change fails, and must not show roles as still being
    // updated.
    copy.updatingRoleIds.clear();
    return copy;
}

// Tries the paged roles first, then the catalog, and ends with an empty list if both fail.
// Failures of these reads do not reach the caller, so an account can still be shown when the role
// choices cannot be read.
Job<QList<StoreRoleWithPermissions>> StoreUserDetailCubit::availableRoles()
{
    std::shared_ptr<RolesRepository> roles = m_roles;
    std::shared_ptr<StoreUsersRepository> users = m_users;
    try {
        // Only an exception or a null repository leads to the catalog; an empty list read without
        // error is returned as it is.
        if (roles)
            co_return co_await loadAllRolesForDropdown(roles);
    } catch (...) {
        // The catalog's roles stand in below.
    }
    try {
        co_return (co_await users->getRolePermissionCatalog()).roles;
    } catch (...) {
        co_return QList<StoreRoleWithPermissions>{};
    }
}

// Reads all that the view needs, or throws. load() turns the exception into an error state, while
// updateUser() treats it as a failed read after a change that is already done.
Job<StoreUserDetailCubit::Payload> StoreUserDetailCubit::payload(QString userId)
{
    std::shared_ptr<StoreUsersRepository> users = m_users;
    // Started together; awaited in order, so the first failure in that order is reported.
    auto detailTask = users->getStoreUserDetail(userId);
    auto directTask = users->getStoreUserDirectPermissions(userId);
    auto rolesTask = users->getStoreUserRoles(userId);
    Payload out;
    std::exception_ptr failure;
    // Each task has its own try block, so all three are awaited even after one has failed. If the
    // direct permissions and the roles both fail, the error of the direct permissions is the one
    // kept.
    try {
        out.detail = co_await std::move(detailTask);
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        out.directPermissions = co_await std::move(directTask);
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    try {
        out.roles = co_await std::move(rolesTask);
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    if (failure)
        std::rethrow_exception(failure);
    // Comes after the rethrow, so the role choices are not requested for an account that could not
    // be read.
    out.availableRoles = co_await availableRoles();
    co_return out;
}

// Does not pass changeable(), so it also works before any data exists and can be repeated after an
// error. A failure publishes the message alone and does not bring back earlier data.
Job<> StoreUserDetailCubit::load(QString userId)
{
    if (isClosed())
        co_return;
    publish(StoreUserDetailLoading{});
    std::exception_ptr failure;
    Payload loaded;
    try {
        loaded = co_await payload(userId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        publish(StoreUserDetailError{errorMessage(failure)});
        co_return;
    }
    // The groups are built from the same list that is stored beside them, so the two agree. The
    // closing empty braces mean that no role is being updated.
    StoreUserDetailData data{loaded.detail, loaded.directPermissions, buildPermissionGroups(loaded.directPermissions),
                             loaded.roles, loaded.availableRoles, {}};
    publish(StoreUserDetailLoaded{std::move(data)});
}

// Ends a change the service has accepted. With `readFailure` set, two states follow each other:
// success, because the change is done, then an error with the same data, because parts of it may
// be out of date. The error is then the state that remains.
void StoreUserDetailCubit::finish(StoreUserDetailData done, const QString &message, std::exception_ptr readFailure)
{
    done.updatingRoleIds.clear();
    publish(StoreUserDetailActionSuccess{done, message});
    if (readFailure)
        publish(StoreUserDetailActionError{std::move(done), errorMessage(readFailure)});
}

Job<> StoreUserDetailCubit::grantRoles(QString userId, QStringList roleIds)
{
    co_await changeRoles(std::move(userId), RoleChange::grant, std::move(roleIds));
}

Job<> StoreUserDetailCubit::revokeRoles(QString userId, QStringList roleIds)
{
    co_await changeRoles(std::move(userId), RoleChange::revoke, std::move(roleIds));
}

Job<> StoreUserDetailCubit::revokeAllRoles(QString userId)
{
    co_await changeRoles(std::move(userId), RoleChange::revokeAll, {});
}

// Shared path of the three role changes. It narrows the ids to those that would change something,
// marks them as updating, sends the request and takes over the role list from the answer.
Job<> StoreUserDetailCubit::changeRoles(QString userId, RoleChange kind, QStringList ids)
{
    const std::optional<StoreUserDetailData> before = changeable();
    if (!before)
        co_return;
    QStringList assigned;
    for (const StoreUserRole &role : before->roles)
        assigned.append(role.id);
    QStringList chosen;
    if (kind == RoleChange::revokeAll) {
        // For revokeAll these ids serve the empty check and the updating marks; the request itself
        // carries only the user id.
        chosen = assigned;
    } else {
        for (const QString &id : detailCleanIds(ids))
            if (assigned.contains(id) == (kind == RoleChange::revoke))
                chosen.append(id);
    }
    // Nothing would change, so neither a state nor a request goes out. Granting only roles already
    // held ends here.
    if (chosen.isEmpty())
        co_return;
    StoreUserDetailData updating = *before;
    // Marks the affected roles in the published data. While RolesUpdating is the current state,
    // changeable() refuses further changes.
    updating.updatingRoleIds = QSet<QString>(chosen.cbegin(), chosen.cend());
    publish(StoreUserDetailRolesUpdating{updating});

    std::shared_ptr<StoreUsersRepository> users = m_users;
    QList<StoreUserRole> answered;
    std::exception_ptr failure;
    try {
        if (kind == RoleChange::grant)
            answered = co_await users->grantStoreUserRoles(userId, chosen);
        else if (kind == RoleChange::revoke)
            answered = co_await users->revokeStoreUserRoles(userId, chosen);
        else
            answered = co_await users->revokeAllStoreUserRoles(userId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        publish(StoreUserDetailActionError{*before, errorMessage(failure)});
        co_return;
    }
    // The state may have moved on during the await, so the newest data is the base; the snapshot
    // serves only when the current state has none.
    StoreUserDetailData done = data() ? *data() : *before;
    done.roles = answered;
    const QString message = kind == RoleChange::grant    ? kDetailRolesGranted
                            : kind == RoleChange::revoke ? kDetailRolesRevoked
                                                         : kDetailAllRolesRevoked;
    finish(std::move(done), message);
}

Job<> StoreUserDetailCubit::grantPermissions(QString userId, QStringList permissionIds)
{
    co_await changePermissions(std::move(userId), PermissionChange::grant, std::move(permissionIds));
}

Job<> StoreUserDetailCubit::revokePermissions(QString userId, QStringList permissionIds)
{
    co_await changePermissions(std::move(userId), PermissionChange::revoke, std::move(permissionIds));
}

Job<> StoreUserDetailCubit::assignPermissions(QString userId, QStringList permissionIds)
{
    co_await changePermissions(std::move(userId), PermissionChange::assign,
                               permission_groups::assignableIds(permissionIds));
}

// Shared path of the three permission changes. `failure` means the change itself failed and the
// snapshot returns; `readFailure` means it was done but a later read failed, which still counts as
// success. Ids for grant and revoke go out as they came, without the comparison with held ones
// that role changes make.
Job<> StoreUserDetailCubit::changePermissions(QString userId, PermissionChange kind, QStringList ids)
{
    const std::optional<StoreUserDetailData> before = changeable();
    if (!before)
        co_return;
    publish(StoreUserDetailActionLoading{*before});
    std::shared_ptr<StoreUsersRepository> users = m_users;
    std::optional<StoreUserDetail> detail;
    std::optional<QList<StoreUserPermission>> direct;
    std::exception_ptr failure;
    std::exception_ptr readFailure;
    try {
        if (kind == PermissionChange::grant)
            detail = co_await users->grantStoreUserPermissions(userId, ids);
        else if (kind == PermissionChange::revoke)
            detail = co_await users->revokeStoreUserPermissions(userId, ids);
        else
            detail = co_await users->assignStoreUserPermissions(userId, ids);
    } catch (const StoreUserReadAfterChangeError &e) {
        // `detail` stays empty here, so the direct permissions are not read either and the earlier
        // data is shown with the success and the error that follow.
        readFailure = e.readFailure();
    } catch (...) {
        failure = std::current_exception();
    }
    // The change answers the account's detail but not which permissions are held directly, so
    // those need a read of their own. If it fails, the new detail is kept beside the earlier
    // direct list.
    if (detail) {
        try {
            direct = co_await users->getStoreUserDirectPermissions(userId);
        } catch (...) {
            readFailure = std::current_exception();
        }
    }
    if (failure) {
        publish(StoreUserDetailActionError{*before, errorMessage(failure)});
        co_return;
    }
    StoreUserDetailData done = data() ? *data() : *before;
    if (detail)
        done.detail = *detail;
    if (direct) {
        done.directPermissions = *direct;
        // Groups are derived from the direct list and must be rebuilt whenever it is replaced, or
        // the two would disagree.
        done.permissionGroups = buildPermissionGroups(*direct);
    }
    const QString message = kind == PermissionChange::grant    ? kDetailPermissionGranted
                            : kind == PermissionChange::revoke ? kDetailPermissionRevoked
                                                               : kDetailPermissionsAssigned;
    finish(std::move(done), message, readFailure);
}

// Works in two steps, the update and then a full new read. Only a failure of the first brings the
// snapshot back; a failure of the second is passed to finish() as a read failure.
Job<> StoreUserDetailCubit::updateUser(QString userId, QString firstName, QString lastName,
                                       std::optional<QString> phone)
{
    const std::optional<StoreUserDetailData> before = changeable();
    if (!before)
        co_return;
    publish(StoreUserDetailActionLoading{*before});
    std::shared_ptr<StoreUsersRepository> users = m_users;
    StoreUser updated;
    try {
        // Both names are sent even when empty, the phone only when given, and the avatar is left
        // out, so this method never changes it.
        updated = co_await users->updateStoreUser(userId, StoreUserUpdateInput{firstName, lastName, phone, std::nullopt});
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        publish(StoreUserDetailActionError{*before, errorMessage(failure)});
        co_return;
    }
    std::optional<Payload> fresh;
    std::exception_ptr readFailure;
    try {
        fresh = co_await payload(userId);
    } catch (...) {
        readFailure = std::current_exception();
    }
    StoreUserDetailData done = data() ? *data() : *before;
    if (fresh) {
        done.detail = fresh->detail;
        done.directPermissions = fresh->directPermissions;
        done.permissionGroups = buildPermissionGroups(fresh->directPermissions);
        done.roles = fresh->roles;
        done.availableRoles = fresh->availableRoles;
    } else {
        // Without the new read, the update's answer is still newer than the shown account, so it
        // replaces that part while permissions and roles stay.
        done.detail.user = updated;
    }
    finish(std::move(done), kDetailUserUpdated, readFailure);
}

// The answer to a status change already holds the new detail, so only the direct permissions are
// read afterwards. If that read fails, the new detail is still shown, with the earlier direct list
// and an error after the success.
Job<> StoreUserDetailCubit::changeStatus(QString userId, QString status, std::optional<QString> reason)
{
    const std::optional<StoreUserDetailData> before = changeable();
    if (!before)
        co_return;
    publish(StoreUserDetailActionLoading{*before});
    std::shared_ptr<StoreUsersRepository> users = m_users;
    StoreUserDetail detail;
    try {
        detail = co_await users->changeStoreUserStatus(userId, status, reason);
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        publish(StoreUserDetailActionError{*before, errorMessage(failure)});
        co_return;
    }
    std::optional<QList<StoreUserPermission>> direct;
    std::exception_ptr readFailure;
    try {
        direct = co_await users->getStoreUserDirectPermissions(userId);
    } catch (...) {
        readFailure = std::current_exception();
    }
    StoreUserDetailData done = data() ? *data() : *before;
    done.detail = detail;
    if (direct) {
        done.directPermissions = *direct;
        done.permissionGroups = buildPermissionGroups(*direct);
    }
    finish(std::move(done), kDetailStatusChanged, readFailure);
}

// The data set has no part that this call answers, so success publishes the present data again
// with a message and reads nothing.
Job<> StoreUserDetailCubit::resetPassword(QString userId, QString newPassword, bool mustChangePassword)
{
    const std::optional<StoreUserDetailData> before = changeable();
    if (!before)
        co_return;
    publish(StoreUserDetailActionLoading{*before});
    std::shared_ptr<StoreUsersRepository> users = m_users;
    std::exception_ptr failure;
    try {
        co_await users->resetStoreUserPassword(userId, std::move(newPassword), mustChangePassword);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        publish(StoreUserDetailActionError{*before, errorMessage(failure)});
    else
        finish(data() ? *data() : *before, kDetailPasswordReset);
}

// After a deletion there is no account left to read, so the last known data goes out with the
// success message.
Job<> StoreUserDetailCubit::deleteUser(QString userId)
{
    const std::optional<StoreUserDetailData> before = changeable();
    if (!before)
        co_return;
    publish(StoreUserDetailActionLoading{*before});
    std::shared_ptr<StoreUsersRepository> users = m_users;
    std::exception_ptr failure;
    try {
        co_await users->deleteStoreUser(userId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        publish(StoreUserDetailActionError{*before, errorMessage(failure)});
    else
        finish(data() ? *data() : *before, kDetailUserDeleted);
}

} // namespace zv
