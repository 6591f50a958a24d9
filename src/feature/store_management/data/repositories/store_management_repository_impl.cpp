/*
 * Turns each store administration call into one request through the shared API client and hands
 * the answer back as a typed result. The local helpers build the paths, check the shape of the
 * answer's data and work out list totals. A write fills a JSON body, awaits the request and only
 * then announces the change, so a request that throws announces nothing. Lists and permission
 * reads treat missing data as empty, while calls that promise a single role or staff account throw
 * instead.
 */
#include "feature/store_management/data/repositories/store_management_repository_impl.h"

#include "core/services/change_notice.h"
#include "core/network/api_client.h"
#include "core/utils/ordered_json.h"

#include <QJsonArray>
#include <QJsonObject>

#include <stdexcept>

namespace zv::store_admin {

namespace {

// Only the store id is encoded here. The tail is appended as it stands, so it must bring its own
// leading slash and have any ids in it encoded already: id 42 with tail "/status" gives
// super-admin/stores/42/status.
QString storeAdminStorePath(const QString &storeId, const QString &tail = {})
{
    return QStringLiteral("super-admin/stores/") + ApiClient::segment(storeId) + tail;
}

// Nests the role under its store by passing the role part on as the tail, with the role id encoded
// first. Store 42, role 7 and tail "/permissions" give super-admin/stores/42/roles/7/permissions.
QString storeAdminRolePath(const QString &storeId, const QString &roleId, const QString &tail = {})
{
    return storeAdminStorePath(storeId, QStringLiteral("/roles/") + ApiClient::segment(roleId) + tail);
}

// For lists whose methods take no page number: they ask for page 1 alone, so at most the given
// limit is requested however many records exist.
QueryItems storeAdminFirstPage(int limit)
{
    return {{QStringLiteral("page"), QStringLiteral("1")}, {QStringLiteral("limit"), QString::number(limit)}};
}

// List data must be a list; the client turns this failure into its UnknownException.
template <class T> FromJson<QList<T>> storeAdminListOf(T (*read)(const QJsonObject &))
{
    // The function pointer is captured by value, so the reader stays usable after this helper has
    // returned and the request is still waiting.
    return [read](const QJsonValue &data) {
        if (!data.isArray())
            throw std::runtime_error("the list answer's data is not a list");
        return parseList<T>(data, read);
    };
}

// Object counterpart of the list reader. The check matters because toObject() gives an empty
// object for a list or null, and the reader would then build a record out of nothing.
template <class T> FromJson<T> storeAdminObjectOf(T (*read)(const QJsonObject &))
{
    return [read](const QJsonValue &data) {
        if (!data.isObject())
            throw std::runtime_error("the answer's data is not an object");
        return read(data.toObject());
    };
}

// For answers that must carry a record. Callers that announce a change do so after this check,
// because the announcement follows a usable answer.
template <class T> T storeAdminRequired(const ApiResponse<T> &response)
{
    if (!response.data)
        throw std::runtime_error("the answer carried no data");
    return *response.data;
}

// The service's own count wins, since a page may hold fewer records than exist: 20 read with a
// meta total of 57 gives 57, and without meta the result is 20.
template <class T> int storeAdminTotal(const ApiResponse<QList<T>> &response, qsizetype read)
{
    return response.meta ? response.meta->total : int(read);
}

// Shared by the assigned, platform and staff user lists. Path and query are taken by value so that
// they live in the coroutine while it waits; the client is only referenced and has to outlive the
// request.
template <class User> QCoro::Task<AdminUserPage<User>> storeAdminUsers(ApiClient &client, QString path, QueryItems query)
{
    const auto response = co_await client.getOrdered<QList<User>>(path, query, storeAdminListOf<User>(&User::fromJson));
    AdminUserPage<User> out;
    // An answer without data becomes an empty page, and its total is then 0 unless meta says
    // otherwise.
    out.users = response.data.value_or(QList<User>{});
    out.total = storeAdminTotal(response, out.users.size());
    co_return out;
}

} // namespace

// The client must not be null, since every method dereferences it.
StoreManagementRepositoryImpl::StoreManagementRepositoryImpl(std::shared_ptr<ApiClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<AdminStorePage> StoreManagementRepositoryImpl::getStores(int page, std::optional<QString> search,
                                                                      std::optional<StoreStatus> status)
{
    // Pages count from 1, as in storeAdminFirstPage. The number is passed on without a range
    // check, so page 3 asks for page=3 with limit=20.
    QueryItems query{{QStringLiteral("page"), QString::number(page)},
                     {QStringLiteral("limit"), QString::number(storesPageSize)}};
    // An empty search text counts as no search and leaves the parameter out. The text is not
    // trimmed, so a single space is still sent.
    if (search && !search->isEmpty())
        query.append({QStringLiteral("search"), *search});
    if (status)
        query.append({QStringLiteral("status"), storeStatusWire(*status)});
    const auto response = co_await m_client->getOrdered<QList<AdminStore>>(QStringLiteral("super-admin/stores"), query,
                                                                           storeAdminListOf(&AdminStore::fromJson));
    AdminStorePage out;
    out.stores = response.data.value_or(QList<AdminStore>{});
    out.total = storeAdminTotal(response, out.stores.size());
    co_return out;
}

QCoro::Task<> StoreManagementRepositoryImpl::updateStoreStatus(QString storeId, StoreStatus status, QString reason)
{
    const QString path = storeAdminStorePath(storeId, QStringLiteral("/status"));
    json::OrderedObject body;
    body.insert(QStringLiteral("status"), storeStatusWire(status));
    // A reason of blanks only is left out, and any other loses its outer blanks: "  late payment "
    // is sent as "late payment".
    if (!reason.trimmed().isEmpty())
        body.insert(QStringLiteral("reason"), reason.trimmed());
    co_await m_client->patch(path, body);
    // Runs after the awaited patch, so listeners hear of the new status only once the request has
    // succeeded. The list names the part of the store that changed.
    announceChange(RecordKind::store, storeId, ChangeType::updated, {QStringLiteral("status")});
}

QCoro::Task<StoreUsersPage> StoreManagementRepositoryImpl::getStoreUsers(QString storeId)
{
    const QString path = storeAdminStorePath(storeId, QStringLiteral("/users"));
    co_return co_await storeAdminUsers<AdminStoreUser>(*m_client, path, storeAdminFirstPage(20));
}

QCoro::Task<> StoreManagementRepositoryImpl::assignUser(QString storeId, QString userId, QString accessLevel,
                                                        std::optional<QString> roleId)
{
    const QString path = storeAdminStorePath(storeId, QStringLiteral("/assign-user"));
    json::OrderedObject body;
    body.insert(QStringLiteral("user_id"), userId);
    body.insert(QStringLiteral("access_level"), accessLevel);
    // When assigning, an empty role id means no role and is left out, the same as an absent one.
    if (roleId && !roleId->isEmpty())
        body.insert(QStringLiteral("role_id"), *roleId);
    co_await m_client->post(path, body);
    announceChange(RecordKind::store, storeId, ChangeType::updated, {QStringLiteral("users")});
}

QCoro::Task<> StoreManagementRepositoryImpl::updateUserAssignment(QString assignmentId, QString accessLevel,
                                                                  std::optional<QString> roleId, QString status)
{
    const QString path = QStringLiteral("super-admin/user-stores/") + ApiClient::segment(assignmentId);
    json::OrderedObject body;
    body.insert(QStringLiteral("access_level"), accessLevel);
    body.insert(QStringLiteral("status"), status);
    // Differs from assignUser: only an absent role id is left out. A present but empty one is sent
    // as an empty string, so callers must choose between the two on purpose.
    if (roleId)
        body.insert(QStringLiteral("role_id"), *roleId);
    co_await m_client->patch(path, body);
    // Only the assignment id is known here, so the change is announced for stores with an empty id
    // instead of a particular one.
    announceChange(RecordKind::store, {}, ChangeType::updated, {QStringLiteral("users")});
}

QCoro::Task<> StoreManagementRepositoryImpl::removeUserStore(QString assignmentId)
{
    // An assignment is addressed by its own id, outside the store's path, which is why no store id
    // is needed.
    const QString path = QStringLiteral("super-admin/user-stores/") + ApiClient::segment(assignmentId);
    co_await m_client->del(path);
    announceChange(RecordKind::store, {}, ChangeType::updated, {QStringLiteral("users")});
}

QCoro::Task<PlatformUsersPage> StoreManagementRepositoryImpl::searchUsers(std::optional<QString> search)
{
    // Not const, because the search text may still be appended. Without one the request asks for
    // the first 20 platform users.
    QueryItems query = storeAdminFirstPage(20);
    if (search && !search->isEmpty())
        query.append({QStringLiteral("search"), *search});
    co_return co_await storeAdminUsers<AdminPlatformUser>(*m_client, QStringLiteral("super-admin/users"), query);
}

QCoro::Task<StoreStaffPage> StoreManagementRepositoryImpl::getStoreStaffUsers(QString storeId)
{
    const QString path = storeAdminStorePath(storeId, QStringLiteral("/staff-users"));
    co_return co_await storeAdminUsers<StoreStaffUser>(*m_client, path, storeAdminFirstPage(20));
}

QCoro::Task<StoreStaffUser> StoreManagementRepositoryImpl::createStoreStaffUser(QString storeId, StaffAccountInput input)
{
    const QString path = storeAdminStorePath(storeId, QStringLiteral("/staff-users"));
    json::OrderedObject body;
    body.insert(QStringLiteral("first_name"), input.firstName);
    body.insert(QStringLiteral("last_name"), input.lastName);
    body.insert(QStringLiteral("email"), input.email);
    body.insert(QStringLiteral("username"), input.userName);
    body.insert(QStringLiteral("password"), input.password);
    body.insert(QStringLiteral("role_id"), input.roleId);
    // Fixed for every account made here and not open to the caller: the account starts active and
    // is flagged for a password change.
    body.insert(QStringLiteral("must_change_password"), true);
    body.insert(QStringLiteral("status"), QStringLiteral("active"));
    // The phone is the one optional input, and an empty one is left out like an absent one.
    if (input.phone && !input.phone->isEmpty())
        body.insert(QStringLiteral("phone"), *input.phone);
    // The returned record is needed even if the caller ignores it, because the new account's id
    // for the announcement comes from it.
    StoreStaffUser made = storeAdminRequired(
        co_await m_client->post<StoreStaffUser>(path, body, storeAdminObjectOf(&StoreStaffUser::fromJson)));
    announceChange(RecordKind::staffUser, made.id, ChangeType::created);
    co_return made;
}

QCoro::Task<> StoreManagementRepositoryImpl::changeStaffUserRole(QString storeId, QString staffId, QString roleId)
{
    // The staff id sits inside the tail, which storeAdminStorePath does not encode, so it has to
    // be encoded here.
    const QString path = storeAdminStorePath(storeId, QStringLiteral("/staff-users/") + ApiClient::segment(staffId)
                                                          + QStringLiteral("/role"));
    json::OrderedObject body;
    body.insert(QStringLiteral("role_id"), roleId);
    co_await m_client->patch(path, body);
    announceChange(RecordKind::staffUser, staffId, ChangeType::updated, {QStringLiteral("roles")});
}

QCoro::Task<StoreAccessMeta> StoreManagementRepositoryImpl::getStoreAccessMeta(QString storeId)
{
    const QString path = storeAdminStorePath(storeId, QStringLiteral("/access-meta"));
    const auto response = co_await m_client->get<StoreAccessMeta>(path, storeAdminObjectOf(&StoreAccessMeta::fromJson));
    // Missing data gives default access details, but data that is present and not an object still
    // fails in the reader.
    co_return response.data.value_or(StoreAccessMeta{});
}

QCoro::Task<AdminStoreRolePage> StoreManagementRepositoryImpl::getStoreRoles(QString storeId)
{
    const QString path = storeAdminStorePath(storeId, QStringLiteral("/roles"));
    // Asks for the first 50 roles. A store with more is noticeable only through the total, and
    // only when the answer carries meta.
    const auto response = co_await m_client->getOrdered<QList<AdminStoreRole>>(
        path, storeAdminFirstPage(rolesPageSize), storeAdminListOf(&AdminStoreRole::fromJson));
    AdminStoreRolePage out;
    out.roles = response.data.value_or(QList<AdminStoreRole>{});
    out.total = storeAdminTotal(response, out.roles.size());
    co_return out;
}

QCoro::Task<AdminStoreRole> StoreManagementRepositoryImpl::getStoreRole(QString storeId, QString roleId)
{
    const QString path = storeAdminRolePath(storeId, roleId);
    // No empty fallback as in the lists: a default role could be mistaken for a real one, so
    // missing data is a failure.
    co_return storeAdminRequired(co_await m_client->get<AdminStoreRole>(path, storeAdminObjectOf(&AdminStoreRole::fromJson)));
}

QCoro::Task<AdminStoreRole> StoreManagementRepositoryImpl::createStoreRole(QString storeId, QString name)
{
    const QString path = storeAdminStorePath(storeId, QStringLiteral("/roles"));
    json::OrderedObject body;
    body.insert(QStringLiteral("name"), name);
    AdminStoreRole made = storeAdminRequired(
        co_await m_client->post<AdminStoreRole>(path, body, storeAdminObjectOf(&AdminStoreRole::fromJson)));
    // The id exists only in the answer, so the role cannot be announced before the record has been
    // read.
    announceChange(RecordKind::role, made.id, ChangeType::created);
    co_return made;
}

QCoro::Task<AdminStoreRole> StoreManagementRepositoryImpl::updateStoreRole(QString storeId, QString roleId,
                                                                           StoreRoleUpdate update)
{
    const QString path = storeAdminRolePath(storeId, roleId);
    json::OrderedObject body;
    body.insert(QStringLiteral("name"), update.name);
    // Code and description are sent whenever they hold a value, even an empty text.
    // StoreRoleSource turns empty texts into absent ones before calling, which keeps them out of
    // the body.
    if (update.code)
        body.insert(QStringLiteral("code"), *update.code);
    if (update.description)
        body.insert(QStringLiteral("description"), *update.description);
    // Name and status go out on every update, so the caller has to fill in both even when only one
    // of them changes.
    body.insert(QStringLiteral("status"), update.status);
    AdminStoreRole changed = storeAdminRequired(
        co_await m_client->patch<AdminStoreRole>(path, body, storeAdminObjectOf(&AdminStoreRole::fromJson)));
    announceChange(RecordKind::role, roleId, ChangeType::updated);
    co_return changed;
}

QCoro::Task<> StoreManagementRepositoryImpl::deleteStoreRole(QString storeId, QString roleId)
{
    const QString path = storeAdminRolePath(storeId, roleId);
    co_await m_client->del(path);
    announceChange(RecordKind::role, roleId, ChangeType::removed, {});
}

QCoro::Task<QList<StorePermissionItem>> StoreManagementRepositoryImpl::getStoreRolePermissions(QString storeId,
                                                                                                QString roleId)
{
    const QString path = storeAdminRolePath(storeId, roleId, QStringLiteral("/permissions"));
    // The parser is used directly, without storeAdminObjectOf or storeAdminListOf, so it receives
    // the data value as it came and decides itself which shapes it accepts.
    const FromJson<QList<StorePermissionItem>> read = &parseRolePermissions;
    const auto response = co_await m_client->get<QList<StorePermissionItem>>(path, read);
    co_return response.data.value_or(QList<StorePermissionItem>{});
}

QCoro::Task<> StoreManagementRepositoryImpl::setRolePermissions(QString storeId, QString roleId, QStringList permissionIds)
{
    const QString path = storeAdminRolePath(storeId, roleId, QStringLiteral("/permissions"));
    json::OrderedObject body;
    // The list is the whole set wanted for the role, not a difference to the current one. It is
    // sent in the given order, and an empty list goes out as an empty array.
    body.insert(QStringLiteral("permission_ids"), QJsonArray::fromStringList(permissionIds));
    co_await m_client->put(path, body);
    announceChange(RecordKind::role, roleId, ChangeType::updated, {QStringLiteral("permissions")});
}

QCoro::Task<QList<StorePermissionItem>> StoreManagementRepositoryImpl::getPermissionCatalog()
{
    const FromJson<QList<StorePermissionItem>> read = &parseStorePermissionCatalog;
    // The catalog belongs to the platform, so the path names no store and the result is the same
    // question for every store.
    const auto response = co_await m_client->get<QList<StorePermissionItem>>(QStringLiteral("super-admin/permission-catalog"), read);
    co_return response.data.value_or(QList<StorePermissionItem>{});
}

} // namespace zv::store_admin
