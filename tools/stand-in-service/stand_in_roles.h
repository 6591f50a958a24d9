#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The roles area's seeded records, for the areas that name roles and permissions (staff).
// They read the store of the latest install; the roles area installs before them.
namespace zv::standin {

std::optional<QJsonObject> standInRole(const QString &id);
QList<QJsonObject> standInRoles();
// Every catalog entry; the last few have no "_id".
QList<QJsonObject> standInPermissionCatalog();
QStringList standInRolePermissionIds(const QString &roleId);

} // namespace zv::standin
