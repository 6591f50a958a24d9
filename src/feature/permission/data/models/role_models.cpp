/*
 * Turns the roles and permission catalog answers into entities, going from JSON through wire
 * records whose toEntity() does the last step. The readers in role_wire take the whole data value,
 * unwrap the envelope it came in and hand each object to a record. In the catalog a list of the
 * wrong kind or a stray element is skipped, but a text field of the wrong kind throws out of the
 * whole read. addGroup rewrites nested catalog entries into the flat group form, so one record
 * type serves all the shapes.
 */
#include "feature/permission/data/models/role_models.h"

#include "core/network/list_answer.h"
#include "core/utils/api_date_time.h"
#include "core/utils/json_read.h"
#include "feature/permission/domain/permission_grouping.h"

#include <QJsonArray>

namespace zv {

namespace {

// An absent field becomes an empty string, so callers cannot tell the two apart.
QString roleWireText(const QJsonObject &o, const json::Keys &keys)
{
    return json::strictString(o, keys).value_or(QString());
}

std::optional<QDateTime> roleWireTime(const QJsonObject &o, const char *key)
{
    return parseApiDateTime(o.value(QLatin1String(key)));
}

} // namespace

RoleModel RoleModel::fromJson(const QJsonObject &json)
{
    RoleModel m;
    m.id = roleWireText(json, {"_id", "id"});
    m.name = roleWireText(json, "name");
    m.code = roleWireText(json, "code");
    m.description = json::strictString(json, "description");
    // A role without a status counts as inactive, so leaving the key out never activates it.
    m.status = json::strictString(json, "status").value_or(QStringLiteral("inactive"));
    m.storeId = roleWireText(json, "store_id");
    m.createdAt = roleWireTime(json, "created_at");
    m.updatedAt = roleWireTime(json, "updated_at");
    return m;
}

// Absent description and times are left out rather than written as null. The id goes out under
// "_id" even when it was read from "id".
QJsonObject RoleModel::toJson() const
{
    QJsonObject o{{QStringLiteral("_id"), id}, {QStringLiteral("name"), name}, {QStringLiteral("code"), code}};
    if (description)
        o.insert(QStringLiteral("description"), *description);
    o.insert(QStringLiteral("status"), status);
    o.insert(QStringLiteral("store_id"), storeId);
    if (createdAt)
        o.insert(QStringLiteral("created_at"), toApiUtcString(*createdAt));
    if (updatedAt)
        o.insert(QStringLiteral("updated_at"), toApiUtcString(*updatedAt));
    return o;
}

Role RoleModel::toEntity() const
{
    // Filled by position: id, name and code are all strings, so reordering the fields of Role
    // would still compile and mix them up. The store id and the update time are dropped, and
    // isProvisionedAdmin keeps its default of false.
    return Role{id, name, code, description, roleStatusFromString(status), createdAt};
}

CatalogPermissionModel CatalogPermissionModel::fromJson(const QJsonObject &json)
{
    CatalogPermissionModel m;
    m.id = roleWireText(json, {"_id", "id"});
    m.permission = roleWireText(json, "permission");
    m.module = roleWireText(json, "module");
    m.resource = roleWireText(json, "resource");
    m.action = roleWireText(json, "action");
    m.description = json::strictString(json, "description");
    return m;
}

QJsonObject CatalogPermissionModel::toJson() const
{
    QJsonObject o{{QStringLiteral("_id"), id},
                  {QStringLiteral("permission"), permission},
                  {QStringLiteral("module"), module},
                  {QStringLiteral("resource"), resource},
                  {QStringLiteral("action"), action}};
    if (description)
        o.insert(QStringLiteral("description"), *description);
    return o;
}

Permission CatalogPermissionModel::toEntity() const
{
    return Permission{id, permission, module, resource, action, description};
}

PermissionGroupModel PermissionGroupModel::fromJson(const QJsonObject &json)
{
    PermissionGroupModel m;
    m.module = roleWireText(json, "module");
    m.resource = roleWireText(json, "resource");
    const QJsonValue list = json.value(QLatin1String("permissions"));
    // No list means an empty group, and elements that are not objects are skipped; an object with
    // a wrongly typed text still throws.
    if (list.isArray())
        for (const QJsonValue &item : list.toArray())
            if (item.isObject())
                m.permissions.append(CatalogPermissionModel::fromJson(item.toObject()));
    return m;
}

// The group's own module and resource are not carried over, so each permission has to name its
// own; addGroup sees to that for nested entries.
PermissionGroup PermissionGroupModel::toEntity() const
{
    PermissionGroup g;
    g.permissions.reserve(permissions.size());
    for (const CatalogPermissionModel &p : permissions)
        g.permissions.append(p.toEntity());
    return g;
}

namespace role_wire {

RoleListPage readRoleListPage(const QJsonValue &data, int requestedPage, int requestedLimit)
{
    RoleListPage page;
    page.page = requestedPage;
    page.limit = requestedLimit;
    const ListAnswer answer = readListAnswer(data);
    page.total = answer.paging.total.value_or(0);
    page.page = answer.paging.page.value_or(requestedPage);
    page.limit = answer.paging.limit.value_or(requestedLimit);
    page.data = readListRows(answer.rows, [](const QJsonObject &o) { return RoleModel::fromJson(o).toEntity(); }, "role");
    // A total that is absent or 0 is replaced by the rows at hand: three rows without paging,
    // asked for as page 2 with limit 20, give page 2, limit 20 and total 3.
    if (page.total == 0)
        page.total = int(page.data.size());
    return page;
}

QList<Permission> readPermissionList(const QJsonValue &data)
{
    return readListRows(data, [](const QJsonObject &o) { return CatalogPermissionModel::fromJson(o).toEntity(); },
                        "permission");
}

QJsonObject addGroup(const QString &module, const QString &resource, const QJsonArray &rawPermissions)
{
    QJsonArray permissions;
    for (const QJsonValue &raw : rawPermissions) {
        if (!raw.isObject())
            continue;
        QJsonObject p = raw.toObject();
        // Only a missing key is filled in; a module the entry names itself wins over the enclosing
        // one.
        if (!p.contains(QLatin1String("module")))
            p.insert(QStringLiteral("module"), module);
        if (!p.contains(QLatin1String("resource")))
            p.insert(QStringLiteral("resource"), resource);
        const QJsonValue id = json::pick(p, {"_id", "id"});
        // An id that is not a string or not assignable gives way to the code: {"permission":
        // "order.view"} gets "order.view" as its "_id". Without a code the "_id" becomes an empty
        // string.
        if (!id.isString() || !permission_groups::isAssignableId(id.toString()))
            p.insert(QStringLiteral("_id"), p.value(QLatin1String("permission")).toString());
        permissions.append(p);
    }
    return QJsonObject{{QStringLiteral("module"), module},
                       {QStringLiteral("resource"), resource},
                       {QStringLiteral("permissions"), permissions}};
}

QList<PermissionGroup> readCatalog(const QJsonValue &data)
{
    QJsonArray groups;
    if (data.isArray()) {
        groups = data.toArray();
    } else if (data.isObject()) {
        const QJsonObject o = data.toObject();
        const QJsonValue inner = o.value(QLatin1String("data"));
        const QJsonValue modules = o.value(QLatin1String("groups"));
        // "data" is tried first, so "groups" counts only when "data" is not a list.
        if (inner.isArray()) {
            groups = inner.toArray();
        } else if (modules.isArray()) {
            for (const QJsonValue &m : modules.toArray()) {
                if (!m.isObject())
                    continue;
                const QJsonObject moduleGroup = m.toObject();
                const QJsonValue resources = moduleGroup.value(QLatin1String("resources"));
                // Checked before the module's name is read, so a module without a resource list is
                // skipped even when its name would throw.
                if (!resources.isArray())
                    continue;
                const QString module = roleWireText(moduleGroup, "module");
                for (const QJsonValue &r : resources.toArray()) {
                    if (!r.isObject())
                        continue;
                    const QJsonObject res = r.toObject();
                    const QJsonValue raw = res.value(QLatin1String("permissions"));
                    if (!raw.isArray())
                        continue;
                    // Flattens the module and resource levels: one module with two resources that
                    // both have a permission list gives two groups.
                    groups.append(addGroup(module, roleWireText(res, "resource"), raw.toArray()));
                }
            }
        }
    }
    QList<PermissionGroup> out;
    for (const QJsonValue &g : groups)
        if (g.isObject())
            out.append(PermissionGroupModel::fromJson(g.toObject()).toEntity());
    return out;
}

} // namespace role_wire

} // namespace zv
