/*
 * Turns the service's JSON into records of stores, users, roles and permissions for
 * administrators. Each fromJson() reads one object and fills gaps with defaults such as "active",
 * "staff" or "Unknown", while optional fields stay empty. Lists go through parseList(), which
 * applies such a reader row by row. The permission catalog has several possible layouts, so its
 * parser tests them in a fixed order and flattens grouped ones into the same plain list.
 */
#include "feature/store_management/data/models/store_admin_models.h"

#include "core/utils/json_read.h"
#include "feature/permission/domain/permission_grouping.h"

#include <QJsonArray>

namespace zv::store_admin {

namespace {

// First and last name joined, then the user name, then the e-mail.
std::optional<QString> storeAdminComposedName(const QJsonObject &person)
{
    // Empty parts are left out before joining, so a person with only the first name "Ana" gives
    // "Ana" without a trailing space. Names made of blanks alone trim to nothing and fall through
    // to the user name.
    QStringList parts;
    for (const char *key : {"first_name", "last_name"}) {
        const QString part = json::readString(person, key);
        if (!part.isEmpty())
            parts.append(part);
    }
    const QString joined = parts.join(u' ').trimmed();
    if (!joined.isEmpty())
        return joined;
    if (auto userName = json::readOptString(person, "user_name"))
        return userName;
    return json::readOptString(person, "email");
}

// Missing text and text that is no ISO time both come back as nullopt, so callers never receive an
// invalid QDateTime.
std::optional<QDateTime> storeAdminIsoTime(const QJsonObject &json, const char *key)
{
    const std::optional<QString> text = json::readOptString(json, key);
    if (!text)
        return std::nullopt;
    QDateTime time = QDateTime::fromString(text->trimmed(), Qt::ISODateWithMs);
    if (!time.isValid())
        time = QDateTime::fromString(text->trimmed(), Qt::ISODate);
    return time.isValid() ? std::optional<QDateTime>(time) : std::nullopt;
}

// Takes the entry by value, so filling in keys leaves the caller's JSON as it was. The entry is
// appended whether or not an id was found for it.
void storeAdminAddCatalogEntry(QList<StorePermissionItem> &out, const QString &module, const QString &resource,
                               QJsonObject entry)
{
    // Tests for the key and not its content: an entry that carries an empty or null "module" keeps
    // it, and the group's value is not put in its place. The same holds for "resource" below.
    if (!entry.contains(QLatin1String("module")))
        entry.insert(QStringLiteral("module"), module);
    if (!entry.contains(QLatin1String("resource")))
        entry.insert(QStringLiteral("resource"), resource);
    const std::optional<QString> candidate = json::readOptString(entry, {"_id", "id"});
    if (!(candidate && isAssignablePermissionId(*candidate))) {
        const QString permission = json::readString(entry, "permission");
        if (!permission.isEmpty())
            entry.insert(QStringLiteral("_id"), permission);
    }
    out.append(storePermissionItemFromJson(entry));
}

// Walks module groups, then their resources, then the permissions, and keeps that order in one
// flat list. A level of the wrong type skips only its own branch: if one of two resources has no
// "permissions" array, the other's entries are still added.
QList<StorePermissionItem> storeAdminReadGroups(const QJsonArray &groups)
{
    QList<StorePermissionItem> out;
    for (const QJsonValue &g : groups) {
        if (!g.isObject())
            continue;
        const QJsonObject group = g.toObject();
        const QString module = json::readString(group, "module");
        const QJsonValue resources = group.value(QLatin1String("resources"));
        if (!resources.isArray())
            continue;
        for (const QJsonValue &r : resources.toArray()) {
            if (!r.isObject())
                continue;
            const QJsonObject resourceGroup = r.toObject();
            const QString resource = json::readString(resourceGroup, "resource");
            const QJsonValue permissions = resourceGroup.value(QLatin1String("permissions"));
            if (!permissions.isArray())
                continue;
            for (const QJsonValue &p : permissions.toArray())
                if (p.isObject())
                    storeAdminAddCatalogEntry(out, module, resource, p.toObject());
        }
    }
    return out;
}

} // namespace

// The switch names every status and has no default, so a compiler can warn when a new one is
// added. Active leaves through the final return, which also covers a value outside the enum.
QString storeStatusWire(StoreStatus status)
{
    switch (status) {
    case StoreStatus::inactive:
        return QStringLiteral("inactive");
    case StoreStatus::suspended:
        return QStringLiteral("suspended");
    case StoreStatus::active:
        break;
    }
    return QStringLiteral("active");
}

// The inverse of storeStatusWire() for its three texts. The comparison is exact, so upper and
// lower case matter here, unlike in AdminStoreRole::isActive().
StoreStatus storeStatusFromText(const QString &text)
{
    if (text == u"inactive")
        return StoreStatus::inactive;
    if (text == u"suspended")
        return StoreStatus::suspended;
    return StoreStatus::active;
}

// The status is kept as the text received and not turned into a StoreStatus, so an unfamiliar
// value survives in the record. The creation time is left empty when it cannot be parsed.
AdminStore AdminStore::fromJson(const QJsonObject &json)
{
    AdminStore store;
    store.id = json::readString(json, "_id");
    store.name = json::readString(json, "name");
    store.code = json::readString(json, "code");
    store.status = json::readString(json, "status", QStringLiteral("active"));
    store.kycStatus = json::readOptString(json, "kyc_status");
    store.logo = json::readOptString(json, "logo");
    store.phone = json::readOptString(json, "phone");
    store.contactEmail = json::readOptString(json, {"contact_email", "email"});
    store.createdAt = storeAdminIsoTime(json, "created_at");
    return store;
}

// The outer object is the assignment and "user" inside it is the person. The id, access level,
// status and role come from the outer one, the name and e-mail from the inner one.
AdminStoreUser AdminStoreUser::fromJson(const QJsonObject &json)
{
    AdminStoreUser user;
    user.id = json::readString(json, "_id");
    const QJsonValue nested = json.value(QLatin1String("user"));
    // Without a nested object the name keeps the "Unknown" set in the struct and the e-mail stays
    // empty; the assignment itself is still returned.
    if (nested.isObject()) {
        const QJsonObject person = nested.toObject();
        user.name = storeAdminComposedName(person).value_or(QStringLiteral("Unknown"));
        user.email = json::readOptString(person, "email");
    }
    user.accessLevel = json::readString(json, "access_level", QStringLiteral("staff"));
    user.status = json::readString(json, "status", QStringLiteral("active"));
    user.roleId = json::readOptString(json, "role_id");
    return user;
}

// Unlike an assignment, a staff record carries the person's name and e-mail at its top level, so
// the composed name is read from the same object as the id.
StoreStaffUser StoreStaffUser::fromJson(const QJsonObject &json)
{
    StoreStaffUser user;
    user.id = json::readString(json, {"_id", "id"});
    user.name = storeAdminComposedName(json).value_or(QStringLiteral("Unknown"));
    user.email = json::readOptString(json, "email");
    user.status = json::readString(json, "status", QStringLiteral("active"));
    const QJsonValue role = json.value(QLatin1String("role"));
    if (role.isObject())
        user.roleId = json::readOptString(role.toObject(), "_id");
    // The nested role's "_id" wins. The flat "role_id" is used when "role" is no object, for
    // example a plain text, or is an object without an "_id".
    if (!user.roleId)
        user.roleId = json::readOptString(json, "role_id");
    return user;
}

// The display name draws on three keys in one read, ending with the e-mail, and has no "Unknown"
// fallback as the assignment and staff records do.
AdminPlatformUser AdminPlatformUser::fromJson(const QJsonObject &json)
{
    AdminPlatformUser user;
    user.id = json::readString(json, "_id");
    user.displayName = json::readString(json, {"display_name", "user_name", "email"});
    user.email = json::readOptString(json, "email");
    user.phoneNumber = json::readOptString(json, "phone_number");
    user.status = json::readString(json, "status", QStringLiteral("active"));
    return user;
}

AdminStoreRole AdminStoreRole::fromJson(const QJsonObject &json)
{
    AdminStoreRole role;
    role.id = json::readString(json, {"id", "_id"});
    role.name = json::readString(json, "name");
    role.code = json::readString(json, "code");
    role.description = json::readOptString(json, "description");
    role.status = json::readString(json, "status", QStringLiteral("active"));
    // An absent count becomes 0 and an absent flag below becomes false, but a value of the wrong
    // type throws. When roles are read through parseList(), that costs only the one row: a role
    // whose count is a list is dropped and its neighbours stay.
    role.permissionCount = int(json::strictInt(json, "permission_count").value_or(0));
    role.isProvisionedAdmin = json::strictBool(json, "is_provisioned_admin").value_or(false);
    return role;
}

bool AdminStoreRole::isActive() const
{
    return status.compare(QLatin1String("active"), Qt::CaseInsensitive) == 0;
}

QString AdminStoreRole::initial() const
{
    return name.isEmpty() ? QStringLiteral("?") : name.left(1).toUpper();
}

// A missing "roles" key gives a value that is not an array, which parseList() turns into an empty
// list.
StoreAccessMeta StoreAccessMeta::fromJson(const QJsonObject &json)
{
    return StoreAccessMeta{parseList<AdminStoreRole>(json.value(QLatin1String("roles")), &AdminStoreRole::fromJson)};
}

// The values are matched to Permission's fields by position, so this order must follow the order
// of its declaration: id, permission, module, resource, action.
StorePermissionItem storePermissionItemFromJson(const QJsonObject &json)
{
    return StorePermissionItem{json::readString(json, {"id", "_id"}), json::readString(json, "permission"),
                               json::readString(json, "module"), json::readString(json, "resource"),
                               json::readString(json, "action")};
}

// Tries the layouts from the plainest on: a bare list, a list under one of the wrapper keys,
// groups inside a wrapper, then groups at the top level. Only the grouped layouts pass through
// storeAdminReadGroups(); entries of a flat list are read exactly as they stand.
QList<StorePermissionItem> parseStorePermissionCatalog(const QJsonValue &value)
{
    if (value.isArray())
        return parseList<StorePermissionItem>(value, &storePermissionItemFromJson);
    if (!value.isObject())
        return {};
    const QJsonObject object = value.toObject();
    QJsonValue catalog = json::pick(object, {"permission_catalog", "permissions", "data"});
    if (catalog.isArray())
        return parseList<StorePermissionItem>(catalog, &storePermissionItemFromJson);
    // A wrapper object without a "groups" array is not the end of the search. {"data": {"groups":
    // [...]}} is answered here, while {"data": {}, "groups": [...]} goes on to the top-level test
    // below.
    if (catalog.isObject() && catalog.toObject().value(QLatin1String("groups")).isArray())
        return storeAdminReadGroups(catalog.toObject().value(QLatin1String("groups")).toArray());
    if (object.value(QLatin1String("groups")).isArray())
        return storeAdminReadGroups(object.value(QLatin1String("groups")).toArray());
    return {};
}

// An object without "data" yields an undefined value, which parseList() treats like any other
// non-list.
QList<StorePermissionItem> parseRolePermissions(const QJsonValue &value)
{
    const QJsonValue list = value.isObject() ? value.toObject().value(QLatin1String("data")) : value;
    return parseList<StorePermissionItem>(list, &storePermissionItemFromJson);
}

// Hands the decision to permission_groups, so the catalog here and the permission feature share
// one rule for what counts as an id.
bool isAssignablePermissionId(const QString &id)
{
    return permission_groups::isAssignableId(id);
}

} // namespace zv::store_admin
