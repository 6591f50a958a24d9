/*
 * Reads the permission answer from JSON into records, writes or prints those records, and builds
 * entities from them. Reading goes from the outside in: the catalog reads its roles, each role its
 * permissions, and one bad element throws and fails the whole read. An optional permission list
 * keeps the difference between absent and empty through reading, writing and printing. That
 * difference is lost when entities are built, because their lists are plain.
 */
#include "feature/permission/data/models/permission_models.h"

#include "core/utils/json_read.h"

#include <QJsonArray>

namespace zv {

namespace {

// Keeps an absent text as an explicit null, so the key still appears in the written object.
QJsonValue orNull(const std::optional<QString> &v)
{
    return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null);
}

QString text(const std::optional<QString> &v)
{
    return v ? *v : QStringLiteral("null");
}

// A missing key and a null both give nullopt, while [] gives an empty list. Any other kind throws,
// and so does an element that is not an object, so a partly readable list is never returned.
std::optional<QList<PermissionModel>> readPermissions(const QJsonObject &json)
{
    const QJsonValue v = json.value(QLatin1String("permissions"));
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isArray())
        throw json::JsonReadError("field \"permissions\" must be a list");
    QList<PermissionModel> out;
    for (const QJsonValue &item : v.toArray()) {
        if (!item.isObject())
            throw json::JsonReadError("a permission must be an object");
        out.append(PermissionModel::fromJson(item.toObject()));
    }
    return out;
}

// The reverse of readPermissions: nullopt becomes null and an empty list becomes [], so both read
// back as they were.
QJsonValue writePermissions(const std::optional<QList<PermissionModel>> &list)
{
    if (!list)
        return QJsonValue(QJsonValue::Null);
    QJsonArray out;
    for (const auto &p : *list)
        out.append(p.toJson());
    return out;
}

QString describePermissions(const std::optional<QList<PermissionModel>> &list)
{
    if (!list)
        return QStringLiteral("null");
    QStringList parts;
    for (const auto &p : *list)
        parts.append(p.toString());
    return u'[' + parts.join(QStringLiteral(", ")) + u']';
}

} // namespace

// module, resource and action must be present. The other three may be absent and then stay
// nullopt; toEntity() later finds a substitute for the id and the code.
PermissionModel PermissionModel::fromJson(const QJsonObject &json)
{
    PermissionModel m;
    m.id = json::strictString(json, "_id");
    m.permission = json::strictString(json, "permission");
    m.module = json::requireString(json, "module");
    m.resource = json::requireString(json, "resource");
    m.action = json::requireString(json, "action");
    m.description = json::strictString(json, "description");
    return m;
}

QJsonObject PermissionModel::toJson() const
{
    return QJsonObject{{QStringLiteral("_id"), orNull(id)},          {QStringLiteral("permission"), orNull(permission)},
                       {QStringLiteral("module"), module},            {QStringLiteral("resource"), resource},
                       {QStringLiteral("action"), action},            {QStringLiteral("description"), orNull(description)}};
}

QString PermissionModel::toString() const
{
    // One arg() call with all the values replaces the markers in a single pass, so a description
    // containing %1 is printed as it is.
    return QStringLiteral("PermissionModel(id: %1, permission: %2, module: %3, resource: %4, action: %5, description: %6)")
        .arg(text(id), text(permission), module, resource, action, text(description));
}

PermissionEntity PermissionModel::toEntity() const
{
    PermissionEntity e;
    const QString trimmedKey = permission.value_or(QString()).trimmed();
    // The trimmed code wins. A missing or blank one is rebuilt from its parts, so module "order",
    // resource "item" and action "view" give "order.item.view".
    e.key = !trimmedKey.isEmpty() ? trimmedKey : module + u'.' + resource + u'.' + action;
    const QString trimmedId = id.value_or(QString()).trimmed();
    // Needs e.key to be set already, because a permission with a missing or blank id is identified
    // by its key.
    e.id = !trimmedId.isEmpty() ? trimmedId : e.key;
    e.module = module;
    e.resource = resource;
    e.action = action;
    e.description = description;
    return e;
}

RoleWithPermissionsModel RoleWithPermissionsModel::fromJson(const QJsonObject &json)
{
    RoleWithPermissionsModel m;
    m.id = json::requireString(json, "_id");
    m.name = json::requireString(json, "name");
    m.code = json::requireString(json, "code");
    m.description = json::strictString(json, "description");
    m.permissions = readPermissions(json);
    return m;
}

QJsonObject RoleWithPermissionsModel::toJson() const
{
    return QJsonObject{{QStringLiteral("_id"), id},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("code"), code},
                       {QStringLiteral("description"), orNull(description)},
                       {QStringLiteral("permissions"), writePermissions(permissions)}};
}

QString RoleWithPermissionsModel::toString() const
{
    return QStringLiteral("RoleWithPermissionsModel(id: %1, name: %2, code: %3, description: %4, permissions: %5)")
        .arg(id, name, code, text(description), describePermissions(permissions));
}

RoleWithPermissionsEntity RoleWithPermissionsModel::toEntity() const
{
    RoleWithPermissionsEntity e{id, name, code, description, {}};
    for (const auto &p : permissions.value_or(QList<PermissionModel>()))
        e.permissions.append(p.toEntity());
    return e;
}

RolePermissionCatalogModel RolePermissionCatalogModel::fromJson(const QJsonObject &json)
{
    RolePermissionCatalogModel m;
    const QJsonValue roles = json.value(QLatin1String("roles"));
    // Unlike the permissions, the roles are required: a missing key reads as undefined, which is
    // not an array, and throws.
    if (!roles.isArray())
        throw json::JsonReadError("field \"roles\" must be a list");
    for (const QJsonValue &role : roles.toArray()) {
        if (!role.isObject())
            throw json::JsonReadError("a role must be an object");
        m.roles.append(RoleWithPermissionsModel::fromJson(role.toObject()));
    }
    m.permissions = readPermissions(json);
    return m;
}

QJsonObject RolePermissionCatalogModel::toJson() const
{
    QJsonArray list;
    for (const auto &r : roles)
        list.append(r.toJson());
    return QJsonObject{{QStringLiteral("roles"), list}, {QStringLiteral("permissions"), writePermissions(permissions)}};
}

QString RolePermissionCatalogModel::toString() const
{
    QStringList parts;
    for (const auto &r : roles)
        parts.append(r.toString());
    return QStringLiteral("RolePermissionCatalogModel(roles: [%1], permissions: %2)")
        .arg(parts.join(QStringLiteral(", ")), describePermissions(permissions));
}

RolePermissionCatalogEntity RolePermissionCatalogModel::toEntity() const
{
    RolePermissionCatalogEntity e;
    for (const auto &r : roles)
        e.roles.append(r.toEntity());
    // Top-level permissions belong to no listed role, so they travel as one extra role, appended
    // last. Two roles and three top-level permissions give three roles, the last holding three
    // permissions; a null or empty list leaves the two. Code that counts or lists the roles must
    // expect this entry.
    if (permissions && !permissions->isEmpty()) {
        const QString effective = QStringLiteral("__effective__");
        RoleWithPermissionsEntity role{effective, effective, effective, std::nullopt, {}};
        for (const auto &p : *permissions)
            role.permissions.append(p.toEntity());
        e.roles.append(role);
    }
    return e;
}

} // namespace zv
