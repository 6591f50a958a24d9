/*
 * Carries out the role operations and the catalog lookup as requests under "roles" and
 * "permissions/catalog". A method builds its path and any body, waits for the client and, where it
 * returns something, gets it from a reader function passed along with the request. Writes announce
 * their change after the wait, so a request that throws is not announced. Answers without data are
 * treated in two ways: calls for a single role throw, while calls for a list return an empty
 * result.
 */
#include "feature/permission/data/repositories/roles_repository_impl.h"

#include "core/services/change_notice.h"
#include "core/network/api_client.h"
#include "core/utils/ordered_json.h"
#include "feature/permission/data/models/role_models.h"

#include <QJsonArray>
#include <QJsonObject>

#include <stdexcept>

namespace zv {

namespace {

Role rolesRepoReadRole(const QJsonValue &data)
{
    if (!data.isObject())
        throw json::JsonReadError("a role answer must be an object");
    return RoleModel::fromJson(data.toObject()).toEntity();
}

// There is no sensible empty role to return, so missing data is an error. In createRole and
// updateRole this throw comes before the change is announced.
Role rolesRepoRequireRole(const ApiResponse<Role> &response)
{
    if (!response.data)
        throw std::runtime_error("the role answer carried no data");
    return *response.data;
}

// Only the id goes through ApiClient::segment; the tail is appended as it stands and must bring
// its own leading slash, as "/users" does.
QString rolesRepoPath(const QString &id, const char *tail = nullptr)
{
    QString path = QStringLiteral("roles/") + ApiClient::segment(id);
    if (tail)
        path += QLatin1String(tail);
    return path;
}

} // namespace

RolesRepositoryImpl::RolesRepositoryImpl(std::shared_ptr<ApiClient> client) : m_client(std::move(client)) {}

QCoro::Task<RoleListPage> RolesRepositoryImpl::listRoles(RoleListQuery query)
{
    QueryItems items{{QStringLiteral("page"), QString::number(query.page)},
                     {QStringLiteral("limit"), QString::number(query.limit)}};
    // An empty search or status counts as no filter and is not sent.
    if (query.search && !query.search->isEmpty())
        items.append({QStringLiteral("q"), *query.search});
    if (query.status && !query.status->isEmpty())
        items.append({QStringLiteral("status"), *query.status});
    // Copied for the reader, which falls back on them when the answer carries no paging of its
    // own.
    const int page = query.page;
    const int limit = query.limit;
    const auto response = co_await m_client->getOrdered<RoleListPage>(
        QStringLiteral("roles"), items,
        [page, limit](const QJsonValue &data) { return role_wire::readRoleListPage(data, page, limit); });
    // The requested page and limit are set by hand because a new RoleListPage starts at page 1
    // with limit 0.
    if (!response.data) {
        RoleListPage empty;
        empty.page = page;
        empty.limit = limit;
        co_return empty;
    }
    co_return *response.data;
}

QCoro::Task<Role> RolesRepositoryImpl::getRole(QString id)
{
    const QString path = rolesRepoPath(id);
    co_return rolesRepoRequireRole(co_await m_client->get<Role>(path, rolesRepoReadRole));
}

QCoro::Task<Role> RolesRepositoryImpl::createRole(RoleCreateInput input)
{
    json::OrderedObject body;
    body.insert(QStringLiteral("name"), input.name);
    // Empty inputs are left out of the body; only the name is sent regardless.
    if (!input.code.isEmpty())
        body.insert(QStringLiteral("code"), input.code);
    if (input.description && !input.description->isEmpty())
        body.insert(QStringLiteral("description"), *input.description);
    if (!input.status.isEmpty())
        body.insert(QStringLiteral("status"), input.status);
    Role made = rolesRepoRequireRole(co_await m_client->post<Role>(QStringLiteral("roles"), body, rolesRepoReadRole));
    announceChange(RecordKind::role, made.id, ChangeType::created, {}, made);
    co_return made;
}

QCoro::Task<Role> RolesRepositoryImpl::updateRole(QString id, RoleUpdateInput input)
{
    const QString path = rolesRepoPath(id);
    json::OrderedObject body;
    // Here only an unset field is left out, so an empty text is still sent: a description of ""
    // goes into the body, where createRole would omit it.
    if (input.name)
        body.insert(QStringLiteral("name"), *input.name);
    if (input.code)
        body.insert(QStringLiteral("code"), *input.code);
    if (input.description)
        body.insert(QStringLiteral("description"), *input.description);
    if (input.status)
        body.insert(QStringLiteral("status"), *input.status);
    Role changed = rolesRepoRequireRole(co_await m_client->patch<Role>(path, body, rolesRepoReadRole));
    announceChange(RecordKind::role, id, ChangeType::updated, {}, changed);
    co_return changed;
}

QCoro::Task<> RolesRepositoryImpl::deleteRole(QString id)
{
    const QString path = rolesRepoPath(id);
    co_await m_client->del(path);
    announceChange(RecordKind::role, id, ChangeType::removed, {});
}

QCoro::Task<std::optional<QStringList>> RolesRepositoryImpl::getRoleHolders(QString id)
{
    const QString path = rolesRepoPath(id, "/users");
    const auto response = co_await m_client->get<QStringList>(path, [](const QJsonValue &data) {
        // A list, or the list under "data"; each holder by full name, else user name, else e-mail.
        const QJsonArray rows = data.isArray() ? data.toArray() : data.toObject().value(QLatin1String("data")).toArray();
        QStringList names;
        for (const QJsonValue &row : rows) {
            const QJsonObject user = row.toObject();
            // Trimming covers a missing half: first name "Ann" alone gives "Ann " and then "Ann",
            // and with neither name the single blank becomes empty.
            QString name = QString(user.value(QLatin1String("first_name")).toString() + u' '
                            + user.value(QLatin1String("last_name")).toString()).trimmed();
            for (const char *key : {"user_name", "username", "email"})
                if (name.isEmpty())
                    name = user.value(QLatin1String(key)).toString().trimmed();
            // A row with nothing usable is dropped, so the list can be shorter than the number of
            // holders.
            if (!name.isEmpty())
                names.append(name);
        }
        return names;
    });
    // No data gives an empty list; this implementation never returns nullopt.
    co_return response.data.value_or(QStringList{});
}

QCoro::Task<QList<Permission>> RolesRepositoryImpl::getRolePermissions(QString id)
{
    const QString path = rolesRepoPath(id, "/permissions");
    const auto response = co_await m_client->get<QList<Permission>>(path, role_wire::readPermissionList);
    co_return response.data.value_or(QList<Permission>{});
}

QCoro::Task<std::optional<QList<Permission>>> RolesRepositoryImpl::assignRolePermissions(QString id, QStringList permissionIds)
{
    const QString path = rolesRepoPath(id, "/permissions");
    json::OrderedObject body;
    body.insert(QStringLiteral("permission_ids"), QJsonArray::fromStringList(permissionIds));
    const auto response = co_await m_client->put<QList<Permission>>(path, body, role_wire::readPermissionList);
    // Names the changed part and passes no role, since the answer holds permissions only. The
    // notice goes out even when the answer carries no data.
    announceChange(RecordKind::role, id, ChangeType::updated, {QStringLiteral("permissions")});
    co_return std::optional<QList<Permission>>(response.data.value_or(QList<Permission>{}));
}

PermissionCatalogRepositoryImpl::PermissionCatalogRepositoryImpl(std::shared_ptr<ApiClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<QList<PermissionGroup>> PermissionCatalogRepositoryImpl::getPermissionCatalog()
{
    // No data and a shape the reader does not know both end as an empty list.
    const auto response =
        co_await m_client->get<QList<PermissionGroup>>(QStringLiteral("permissions/catalog"), role_wire::readCatalog);
    co_return response.data.value_or(QList<PermissionGroup>{});
}

} // namespace zv
