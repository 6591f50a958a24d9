/*
 * Lets the role page work on one store's roles by passing its calls to the store management
 * repository with the store id filled in. Roles that are read or updated go through remember(),
 * which stores the service's raw status and returns the page's simpler record. updateRole() later
 * uses that raw status to avoid overwriting one the page cannot show. Methods copy the shared
 * pointers they need into locals, so a waiting request does not depend on this object.
 */
#include "feature/store_management/data/repositories/store_role_source.h"

#include "feature/store_management/domain/repositories/store_management_repository.h"

namespace zv::store_admin {

StoreRoleSource::StoreRoleSource(std::shared_ptr<StoreManagementRepository> repository, QString storeId)
    : m_repository(std::move(repository)), m_storeId(std::move(storeId))
{
}

// The page knows two statuses, so whatever isActive() denies becomes inactive. The original text
// is lost in this record, which is why remember() keeps it separately.
Role StoreRoleSource::toRole(const AdminStoreRole &role)
{
    Role out;
    out.id = role.id;
    out.name = role.name;
    out.code = role.code;
    out.description = role.description;
    out.status = role.isActive() ? RoleStatus::active : RoleStatus::inactive;
    out.isProvisionedAdmin = role.isProvisionedAdmin;
    return out;
}

Role StoreRoleSource::remember(StatusesRead &statuses, const AdminStoreRole &role)
{
    // A later read or update replaces the earlier status for the same role, so the map holds the
    // latest answer.
    statuses.insert(role.id, role.status);
    return toRole(role);
}

QCoro::Task<Role> StoreRoleSource::getRole(QString id)
{
    std::shared_ptr<StoreManagementRepository> repository = m_repository;
    // The map is held here because it is written after the wait, when the source's own pointer may
    // no longer exist.
    std::shared_ptr<StatusesRead> statuses = m_statusRead;
    const AdminStoreRole role = co_await repository->getStoreRole(m_storeId, id);
    co_return remember(*statuses, role);
}

QCoro::Task<QList<Permission>> StoreRoleSource::getRolePermissions(QString id)
{
    std::shared_ptr<StoreManagementRepository> repository = m_repository;
    co_return co_await repository->getStoreRolePermissions(m_storeId, id);
}

QCoro::Task<Role> StoreRoleSource::updateRole(QString id, RoleUpdateInput input)
{
    // Turns an empty text into an absent one. Blanks are not trimmed, so a text of spaces is still
    // sent.
    auto given = [](const std::optional<QString> &text) {
        return text && !text->isEmpty() ? text : std::nullopt;
    };
    QString status = input.status.value_or(QString());
    const QString read = m_statusRead->value(id);
    const bool readShown = read == u"active" || read == u"inactive";
    // The page hands back the status it displayed, so a match with the displayed form means nobody
    // chose another. If "archived" was read and shows as inactive, then inactive is sent as
    // "archived", while active is sent as active. A role not read before has an empty entry and
    // keeps the input.
    if (!read.isEmpty() && !readShown && status == roleStatusWire(roleStatusFromString(read)))
        status = read;
    const StoreRoleUpdate update{input.name.value_or(QString()), given(input.code), given(input.description), status};
    std::shared_ptr<StoreManagementRepository> repository = m_repository;
    std::shared_ptr<StatusesRead> statuses = m_statusRead;
    const AdminStoreRole role = co_await repository->updateStoreRole(m_storeId, id, update);
    co_return remember(*statuses, role);
}

QCoro::Task<> StoreRoleSource::deleteRole(QString id)
{
    std::shared_ptr<StoreManagementRepository> repository = m_repository;
    co_await repository->deleteStoreRole(m_storeId, id);
}

QCoro::Task<std::optional<QStringList>> StoreRoleSource::getRoleHolders(QString id)
{
    std::shared_ptr<StoreManagementRepository> repository = m_repository;
    // Copied because the second request starts after the first wait, when the member may be gone.
    const QString storeId = m_storeId;
    const StoreStaffPage staff = co_await repository->getStoreStaffUsers(storeId);
    const StoreUsersPage users = co_await repository->getStoreUsers(storeId);
    QStringList names;
    QStringList seen;
    auto take = [&](const QString &userId, const QString &name, const std::optional<QString> &roleId) {
        // An absent role id never equals the wanted one. People are told apart by id, so two with
        // the same name are both listed, while someone in both lists appears once, under the staff
        // name because staff are taken first.
        if (roleId == id && !seen.contains(userId)) {
            seen.append(userId);
            names.append(name);
        }
    };
    for (const StoreStaffUser &user : staff.users)
        take(user.id, user.name, user.roleId);
    for (const AdminStoreUser &user : users.users)
        take(user.id, user.name, user.roleId);
    // The result is a list even when nobody holds the role; it is then empty, not absent.
    co_return names;
}

QCoro::Task<std::optional<QList<Permission>>> StoreRoleSource::assignRolePermissions(QString id, QStringList permissionIds)
{
    std::shared_ptr<StoreManagementRepository> repository = m_repository;
    co_await repository->setRolePermissions(m_storeId, id, permissionIds);
    co_return std::nullopt; // the administrators' service answers without the set
}

QCoro::Task<QList<PermissionGroup>> StoreRoleSource::getPermissionCatalog()
{
    std::shared_ptr<StoreManagementRepository> repository = m_repository;
    const QList<StorePermissionItem> items = co_await repository->getPermissionCatalog();
    // An empty catalog gives no groups at all, so the picker does not receive a group without
    // permissions.
    if (items.isEmpty())
        co_return QList<PermissionGroup>{};
    co_return QList<PermissionGroup>{PermissionGroup{items}};
}

} // namespace zv::store_admin
