/*
 * Carries out the staff account operations as coroutines over the API client. A call builds its
 * path and, where needed, an ordered body, awaits the client and has staff_wire read the answer.
 * Calls that change an account then announce it through announceChange, and since this comes after
 * the await, an exception from the request means no announcement. Parameters are taken by value
 * because a coroutine outlives the caller's expression, and references could dangle once it
 * suspends.
 */
#include "feature/staff/data/repositories/store_users_repository_impl.h"

#include "core/network/api_client.h"
#include "core/services/change_notice.h"
#include "core/utils/ordered_json.h"
#include "feature/staff/data/models/staff_models.h"

#include <QJsonArray>

#include <stdexcept>

namespace zv {

namespace {

// For calls whose result is a single record: an answer without data has no sensible substitute, so
// it throws. The list calls use value_or with an empty list instead.
template <class T> T staffRepoRequire(const ApiResponse<T> &response)
{
    if (!response.data)
        throw std::runtime_error("the staff answer carried no data");
    return *response.data;
}

// The id passes through ApiClient::segment, but the tail is appended as it stands, so it has to be
// a fixed text with its own leading slash. "/status" gives "users/<id>/status".
QString staffRepoUserPath(const QString &id, const char *tail = nullptr)
{
    QString path = QStringLiteral("users/") + ApiClient::segment(id);
    if (tail)
        path += QLatin1String(tail);
    return path;
}

QString staffRepoRolesPath(const QString &id, const char *tail = nullptr)
{
    QString path = QStringLiteral("roles/users/") + ApiClient::segment(id);
    if (tail)
        path += QLatin1String(tail);
    return path;
}

QString staffRepoPermissionsPath(const QString &id, const char *tail)
{
    return QStringLiteral("permissions/users/") + ApiClient::segment(id) + QLatin1String(tail);
}

// Builds a body with one array, such as {"role_ids": ["a", "b"]}. An empty list is still sent, as
// an empty array.
json::OrderedObject staffRepoIds(const char *key, const QStringList &ids)
{
    json::OrderedObject body;
    body.insert(QLatin1String(key), QJsonArray::fromStringList(ids));
    return body;
}

} // namespace

StoreUsersRepositoryImpl::StoreUsersRepositoryImpl(std::shared_ptr<ApiClient> client) : m_client(std::move(client)) {}

QCoro::Task<QList<StoreUser>> StoreUsersRepositoryImpl::getStoreUsers(int page, std::optional<QString> search,
                                                                      std::optional<QString> status)
{
    QueryItems items{{QStringLiteral("page"), QString::number(page)},
                     {QStringLiteral("limit"), QString::number(pageSize)}};
    // Both an unset and an empty filter leave the parameter out, so a cleared search box asks for
    // the unfiltered list.
    if (status && !status->isEmpty())
        items.append({QStringLiteral("status"), *status});
    if (search && !search->isEmpty())
        items.append({QStringLiteral("search"), *search});
    const auto response =
        co_await m_client->getOrdered<QList<StoreUser>>(QStringLiteral("users"), items, staff_wire::readUserList);
    // An answer without data looks the same to the caller as a page with no accounts.
    co_return response.data.value_or(QList<StoreUser>{});
}

QCoro::Task<StoreUser> StoreUsersRepositoryImpl::createStoreUser(StoreUserCreateInput input)
{
    json::OrderedObject body;
    body.insert(QStringLiteral("first_name"), input.firstName);
    body.insert(QStringLiteral("last_name"), input.lastName);
    body.insert(QStringLiteral("email"), input.email);
    // The request keys differ from those in the answer: "username" and "phone" are sent, while
    // StoreUserModel reads "user_name" and "phone_number".
    body.insert(QStringLiteral("username"), input.userName);
    body.insert(QStringLiteral("password"), input.password);
    body.insert(QStringLiteral("role_id"), input.roleId);
    body.insert(QStringLiteral("must_change_password"), input.mustChangePassword);
    // The status is fixed, not taken from the input, so each account is requested as active.
    body.insert(QStringLiteral("status"), QStringLiteral("active"));
    if (input.phone && !input.phone->isEmpty())
        body.insert(QStringLiteral("phone"), *input.phone);
    StoreUser made = staffRepoRequire(co_await m_client->post<StoreUser>(QStringLiteral("users"), body, staff_wire::readUser));
    // The id comes from the answer, as the caller has none for a new account. The notice also
    // carries the new record.
    announceChange(RecordKind::staffUser, made.id, ChangeType::created, {}, made);
    co_return made;
}

QCoro::Task<StoreUserDetail> StoreUsersRepositoryImpl::getStoreUserDetail(QString id)
{
    const QString path = staffRepoUserPath(id);
    co_return staffRepoRequire(co_await m_client->get<StoreUserDetail>(path, staff_wire::readDetail));
}

QCoro::Task<StoreUser> StoreUsersRepositoryImpl::updateStoreUser(QString id, StoreUserUpdateInput input)
{
    const QString path = staffRepoUserPath(id);
    json::OrderedObject body;
    // Only fields that are set enter the body, so the others are not mentioned to the server.
    // Unlike in createStoreUser, a set but empty phone is sent.
    if (input.firstName)
        body.insert(QStringLiteral("first_name"), *input.firstName);
    if (input.lastName)
        body.insert(QStringLiteral("last_name"), *input.lastName);
    if (input.phone)
        body.insert(QStringLiteral("phone"), *input.phone);
    if (input.avatarUrl)
        body.insert(QStringLiteral("avatar_url"), *input.avatarUrl);
    StoreUser user = staffRepoRequire(co_await m_client->patch<StoreUser>(path, body, staff_wire::readUser));
    announceChange(RecordKind::staffUser, id, ChangeType::updated, {}, user);
    co_return user;
}

QCoro::Task<> StoreUsersRepositoryImpl::deleteStoreUser(QString id)
{
    const QString path = staffRepoUserPath(id);
    co_await m_client->del(path);
    // Uses the caller's id and carries no record, as nothing is read from the answer to the
    // delete.
    announceChange(RecordKind::staffUser, id, ChangeType::removed);
}

QCoro::Task<StoreUserDetail> StoreUsersRepositoryImpl::changeStoreUserStatus(QString id, QString status,
                                                                             std::optional<QString> reason)
{
    const QString path = staffRepoUserPath(id, "/status");
    json::OrderedObject body;
    body.insert(QStringLiteral("status"), status);
    if (reason && !reason->isEmpty())
        body.insert(QStringLiteral("reason"), *reason);
    StoreUserDetail detail = staffRepoRequire(co_await m_client->patch<StoreUserDetail>(path, body, staff_wire::readDetail));
    // The notice names the changed field and carries a StoreUserDetail, whereas create and update
    // attach a StoreUser. A listener that unpacks the record has to expect both types.
    announceChange(RecordKind::staffUser, id, ChangeType::updated, {QStringLiteral("status")}, detail);
    co_return detail;
}

QCoro::Task<> StoreUsersRepositoryImpl::resetStoreUserPassword(QString id, QString newPassword, bool mustChangePassword)
{
    const QString path = staffRepoUserPath(id, "/reset-password");
    json::OrderedObject body;
    body.insert(QStringLiteral("new_password"), newPassword);
    body.insert(QStringLiteral("must_change_password"), mustChangePassword);
    co_await m_client->patch(path, body);
    // Only the field's name goes into the notice; the new password stays in the request body.
    announceChange(RecordKind::staffUser, id, ChangeType::updated, {QStringLiteral("password")});
}

QCoro::Task<QList<StoreUserRole>> StoreUsersRepositoryImpl::getStoreUserRoles(QString id)
{
    const QString path = staffRepoRolesPath(id);
    const auto response = co_await m_client->get<QList<StoreUserRole>>(path, staff_wire::readRoleList);
    co_return response.data.value_or(QList<StoreUserRole>{});
}

QCoro::Task<QList<StoreUserRole>> StoreUsersRepositoryImpl::grantStoreUserRoles(QString id, QStringList roleIds)
{
    const QString path = staffRepoRolesPath(id, "/grant");
    const auto response = co_await m_client->post<QList<StoreUserRole>>(path, staffRepoIds("role_ids", roleIds),
                                                                        staff_wire::readRoleList);
    // Announced once the call returns, whether or not it brought data. No record is attached, so a
    // listener that needs the new roles has to fetch them.
    announceChange(RecordKind::staffUser, id, ChangeType::updated, {QStringLiteral("roles")});
    co_return response.data.value_or(QList<StoreUserRole>{});
}

QCoro::Task<QList<StoreUserRole>> StoreUsersRepositoryImpl::revokeStoreUserRoles(QString id, QStringList roleIds)
{
    const QString path = staffRepoRolesPath(id, "/revoke");
    const auto response = co_await m_client->post<QList<StoreUserRole>>(path, staffRepoIds("role_ids", roleIds),
                                                                        staff_wire::readRoleList);
    announceChange(RecordKind::staffUser, id, ChangeType::updated, {QStringLiteral("roles")});
    // An empty result can mean that no roles remain or that the answer held no data; the caller
    // cannot tell which.
    co_return response.data.value_or(QList<StoreUserRole>{});
}

QCoro::Task<QList<StoreUserRole>> StoreUsersRepositoryImpl::revokeAllStoreUserRoles(QString id)
{
    const QString path = staffRepoRolesPath(id);
    // Uses the same path as getStoreUserRoles; only the HTTP method tells reading from removing
    // everything.
    const auto response = co_await m_client->del<QList<StoreUserRole>>(path, {}, staff_wire::readRoleList);
    announceChange(RecordKind::staffUser, id, ChangeType::updated, {QStringLiteral("roles")});
    co_return response.data.value_or(QList<StoreUserRole>{});
}

QCoro::Task<QList<StoreUserPermission>> StoreUsersRepositoryImpl::getStoreUserDirectPermissions(QString id)
{
    const QString path = staffRepoPermissionsPath(id, "/direct");
    const auto response = co_await m_client->get<QList<StoreUserPermission>>(path, staff_wire::readPermissionList);
    co_return response.data.value_or(QList<StoreUserPermission>{});
}

// Fetches the account after a permission change has already gone through. A failure here is
// wrapped in its own error type, so the caller can tell "changed but not re-read" from "not
// changed" and need not repeat the change.
QCoro::Task<StoreUserDetail> StoreUsersRepositoryImpl::readAfterChange(QString id)
{
    std::exception_ptr failure;
    try {
        // The await has to stay inside the try, because the read's exception surfaces at that
        // point.
        co_return co_await getStoreUserDetail(id);
    } catch (...) {
        failure = std::current_exception();
    }
    // Reached only after a failed read, since success returns above. The original exception
    // travels along as the cause.
    throw StoreUserReadAfterChangeError(failure);
}

QCoro::Task<StoreUserDetail> StoreUsersRepositoryImpl::grantStoreUserPermissions(QString id, QStringList permissionIds)
{
    const QString path = staffRepoPermissionsPath(id, "/direct/grant");
    co_await m_client->post(path, staffRepoIds("permission_ids", permissionIds));
    // Comes before the read, so listeners hear of the change even when readAfterChange throws.
    announceChange(RecordKind::staffUser, id, ChangeType::updated, {QStringLiteral("permissions")});
    co_return co_await readAfterChange(id);
}

QCoro::Task<StoreUserDetail> StoreUsersRepositoryImpl::revokeStoreUserPermissions(QString id, QStringList permissionIds)
{
    const QString path = staffRepoPermissionsPath(id, "/direct/revoke");
    co_await m_client->post(path, staffRepoIds("permission_ids", permissionIds));
    announceChange(RecordKind::staffUser, id, ChangeType::updated, {QStringLiteral("permissions")});
    co_return co_await readAfterChange(id);
}

QCoro::Task<StoreUserDetail> StoreUsersRepositoryImpl::assignStoreUserPermissions(QString id, QStringList permissionIds)
{
    // This one goes to the account's own path with PUT, while grant and revoke post to the
    // "permissions/users/" paths.
    const QString path = staffRepoUserPath(id, "/permissions");
    co_await m_client->put(path, staffRepoIds("permission_ids", permissionIds));
    announceChange(RecordKind::staffUser, id, ChangeType::updated, {QStringLiteral("permissions")});
    co_return co_await readAfterChange(id);
}

QCoro::Task<RolePermissionCatalog> StoreUsersRepositoryImpl::getRolePermissionCatalog()
{
    // Needs no account id. Missing data throws, but an object without roles passes as an empty
    // catalog.
    co_return staffRepoRequire(
        co_await m_client->get<RolePermissionCatalog>(QStringLiteral("users/meta"), staff_wire::readCatalog));
}

} // namespace zv
