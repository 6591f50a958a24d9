/*
 * Reads the staff answers from JSON and turns them into the entities used by the rest of the
 * program. The functions in staff_wire are the way in: they check the outer shape, have a model's
 * fromJson read each record and convert it at once with toEntity. The models stand between wire
 * and entity and hold some values that the entities do not receive. Unexpected containers are
 * mostly tolerated as empty or unset, whereas a single record that is not an object raises an
 * error.
 */
#include "feature/staff/data/models/staff_models.h"

#include "core/network/list_answer.h"
#include "core/utils/api_date_time.h"
#include "core/utils/json_read.h"

#include <QJsonArray>

namespace zv {

namespace {

// Turns a missing text into an empty one, for fields held as plain QString. Optional fields call
// json::strictString directly, which keeps absent apart from empty.
QString staffWireText(const QJsonObject &o, const json::Keys &keys)
{
    return json::strictString(o, keys).value_or(QString());
}

QDateTime staffWireTime(const QJsonObject &o, const char *key)
{
    // Because the fallback is the clock, two readings of the same answer without this time can
    // compare unequal.
    return parseApiDateTime(o.value(QLatin1String(key))).value_or(QDateTime::currentDateTime());
}

// An absent or non-array "permissions" gives an empty list, and entries that are not objects are
// passed over. An error thrown while reading an entry is not caught here, so it ends the whole
// read.
QList<StoreUserPermissionModel> staffWirePermissions(const QJsonObject &o)
{
    QList<StoreUserPermissionModel> out;
    const QJsonValue list = o.value(QLatin1String("permissions"));
    if (list.isArray())
        for (const QJsonValue &item : list.toArray())
            if (item.isObject())
                out.append(StoreUserPermissionModel::fromJson(item.toObject()));
    return out;
}

QJsonArray staffWireRows(const QJsonValue &data)
{
    return readListAnswer(data).rows;
}

// `what` begins the error text: "a staff" gives "a staff answer must be an object".
QJsonObject staffWireObject(const QJsonValue &data, const char *what)
{
    if (!data.isObject())
        throw json::JsonReadError(std::string(what) + " answer must be an object");
    return data.toObject();
}

} // namespace

StoreUserRoleModel StoreUserRoleModel::fromJson(const QJsonObject &json)
{
    // The values are matched by position and all three are QString, so the compiler would not
    // notice a changed field order in the struct.
    return StoreUserRoleModel{staffWireText(json, {"_id", "id"}), staffWireText(json, "name"), staffWireText(json, "code")};
}

QJsonObject StoreUserRoleModel::toJson() const
{
    return QJsonObject{{QStringLiteral("_id"), id}, {QStringLiteral("name"), name}, {QStringLiteral("code"), code}};
}

StoreUserRole StoreUserRoleModel::toEntity() const
{
    return StoreUserRole{id, name, code};
}

StoreUserModel StoreUserModel::fromJson(const QJsonObject &json)
{
    StoreUserModel m;
    m.id = staffWireText(json, {"_id", "id"});
    m.firstName = staffWireText(json, "first_name");
    m.lastName = staffWireText(json, "last_name");
    m.userName = staffWireText(json, "user_name");
    m.email = json::strictString(json, "email");
    m.phoneNumber = json::strictString(json, "phone_number");
    // A record without a status counts as inactive, so a missing value never makes an account look
    // active.
    m.status = json::strictString(json, "status").value_or(QStringLiteral("inactive"));
    m.avatarUrl = json::strictString(json, "avatar_url");
    const QJsonValue role = json.value(QLatin1String("role"));
    // A role that is null, a bare id or anything else but an object leaves the optional unset and
    // raises no error.
    if (role.isObject())
        m.role = StoreUserRoleModel::fromJson(role.toObject());
    m.mustChangePassword = json::strictBool(json, "must_change_password");
    m.createdAt = staffWireTime(json, "created_at");
    m.updatedAt = staffWireTime(json, "updated_at");
    return m;
}

QJsonObject StoreUserModel::toJson() const
{
    // QJsonObject sorts its keys; the order written here is the order of the record.
    QJsonObject o{{QStringLiteral("_id"), id},
                  {QStringLiteral("first_name"), firstName},
                  {QStringLiteral("last_name"), lastName},
                  {QStringLiteral("user_name"), userName}};
    // Unset optionals are left out instead of written as null, so fromJson finds them absent
    // again. A set but empty text is still written.
    if (email)
        o.insert(QStringLiteral("email"), *email);
    if (phoneNumber)
        o.insert(QStringLiteral("phone_number"), *phoneNumber);
    o.insert(QStringLiteral("status"), status);
    if (avatarUrl)
        o.insert(QStringLiteral("avatar_url"), *avatarUrl);
    if (role)
        o.insert(QStringLiteral("role"), role->toJson());
    if (mustChangePassword)
        o.insert(QStringLiteral("must_change_password"), *mustChangePassword);
    o.insert(QStringLiteral("created_at"), toApiUtcString(createdAt));
    o.insert(QStringLiteral("updated_at"), toApiUtcString(updatedAt));
    return o;
}

// The status text becomes an enum value here. updatedAt is not passed on and stays in the record.
StoreUser StoreUserModel::toEntity() const
{
    StoreUser u;
    u.id = id;
    u.firstName = firstName;
    u.lastName = lastName;
    u.userName = userName;
    u.email = email;
    u.phoneNumber = phoneNumber;
    u.status = storeUserStatusFromString(status);
    u.avatarUrl = avatarUrl;
    if (role)
        u.role = role->toEntity();
    u.mustChangePassword = mustChangePassword;
    u.createdAt = createdAt;
    return u;
}

StoreUserPermissionModel StoreUserPermissionModel::fromJson(const QJsonObject &json)
{
    StoreUserPermissionModel m;
    m.id = staffWireText(json, {"_id", "id"});
    m.permission = staffWireText(json, "permission");
    m.module = staffWireText(json, "module");
    m.resource = staffWireText(json, "resource");
    m.action = staffWireText(json, "action");
    m.description = json::strictString(json, "description");
    return m;
}

QJsonObject StoreUserPermissionModel::toJson() const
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

StoreUserPermission StoreUserPermissionModel::toEntity() const
{
    // Positional again, with five texts in a row. The description is not carried into the entity.
    return StoreUserPermission{id, permission, module, resource, action};
}

StoreUserRoleDetailModel StoreUserRoleDetailModel::fromJson(const QJsonObject &json)
{
    StoreUserRoleDetailModel m;
    m.id = staffWireText(json, {"_id", "id"});
    m.name = staffWireText(json, "name");
    m.code = staffWireText(json, "code");
    m.description = json::strictString(json, "description");
    m.permissions = staffWirePermissions(json);
    return m;
}

StoreUserDetailModel StoreUserDetailModel::fromJson(const QJsonObject &json)
{
    StoreUserDetailModel m;
    const QJsonValue user = json.value(QLatin1String("user"));
    // With {"user": {...}, "permissions": [...]} the account comes from the inner object; in the
    // flat form it comes from `json` itself. The permissions and the detailed role are read from
    // the outer object in both cases.
    m.user = StoreUserModel::fromJson(user.isObject() ? user.toObject() : json);
    m.permissions = staffWirePermissions(json);
    const QJsonValue role = json.value(QLatin1String("role"));
    // In the flat form the same "role" object is read twice: as id, name and code into
    // m.user.role, and here together with its description and permissions.
    if (role.isObject())
        m.role = StoreUserRoleDetailModel::fromJson(role.toObject());
    return m;
}

// Only the account and its own permission list go on. The role that reaches the entity is the
// short one inside `user`, not the detailed `role` with its permissions.
StoreUserDetail StoreUserDetailModel::toEntity() const
{
    StoreUserDetail d;
    d.user = user.toEntity();
    d.permissions.reserve(permissions.size());
    for (const StoreUserPermissionModel &p : permissions)
        d.permissions.append(p.toEntity());
    return d;
}

StaffRoleWithPermissionsModel StaffRoleWithPermissionsModel::fromJson(const QJsonObject &json)
{
    StaffRoleWithPermissionsModel m;
    m.id = staffWireText(json, {"_id", "id"});
    m.name = staffWireText(json, "name");
    m.code = staffWireText(json, "code");
    m.description = json::strictString(json, "description");
    m.permissions = staffWirePermissions(json);
    return m;
}

StoreRoleWithPermissions StaffRoleWithPermissionsModel::toEntity() const
{
    // The role's permissions are read by fromJson but not handed on, so a catalog entity holds
    // just the four texts. A malformed permission can still fail the read.
    return StoreRoleWithPermissions{id, name, code, description};
}

namespace staff_wire {

QList<StoreUser> readUserList(const QJsonValue &data)
{
    // The model lives only inside the lambda; callers receive finished entities. The last argument
    // names the kind of row to readListRows.
    return readListRows(staffWireRows(data), [](const QJsonObject &o) { return StoreUserModel::fromJson(o).toEntity(); },
                        "staff member");
}

QList<StoreUserRole> readRoleList(const QJsonValue &data)
{
    return readListRows(staffWireRows(data), [](const QJsonObject &o) { return StoreUserRoleModel::fromJson(o).toEntity(); },
                        "staff role");
}

QList<StoreUserPermission> readPermissionList(const QJsonValue &data)
{
    return readListRows(staffWireRows(data), [](const QJsonObject &o) { return StoreUserPermissionModel::fromJson(o).toEntity(); },
                        "staff permission");
}

StoreUser readUser(const QJsonValue &data)
{
    return StoreUserModel::fromJson(staffWireObject(data, "a staff")).toEntity();
}

StoreUserDetail readDetail(const QJsonValue &data)
{
    return StoreUserDetailModel::fromJson(staffWireObject(data, "a staff detail")).toEntity();
}

RolePermissionCatalog readCatalog(const QJsonValue &data)
{
    // The answer itself must be an object, but a missing or non-array "roles" is accepted and
    // gives an empty catalog.
    const QJsonObject o = staffWireObject(data, "the role catalog");
    RolePermissionCatalog catalog;
    const QJsonValue roles = o.value(QLatin1String("roles"));
    if (roles.isArray())
        for (const QJsonValue &role : roles.toArray())
            if (role.isObject())
                catalog.roles.append(StaffRoleWithPermissionsModel::fromJson(role.toObject()).toEntity());
    return catalog;
}

} // namespace staff_wire

} // namespace zv
