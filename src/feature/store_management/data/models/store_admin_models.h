#pragma once

#include "core/network/list_answer.h"
#include "feature/permission/domain/entities/role_entities.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The platform administrators' records of stores, their user assignments, staff, roles and
// the permission catalog. Text fields take the text form of any scalar JSON value; null
// counts as absent.
namespace zv::store_admin {

enum class StoreStatus { active, inactive, suspended };
QString storeStatusWire(StoreStatus status);
// "inactive" and "suspended" as such; any other text is active.
StoreStatus storeStatusFromText(const QString &text);

enum class StoreManagementStatus { initial, loading, loaded, error };

struct AdminStore {
    QString id;
    QString name;
    QString code;
    QString status = QStringLiteral("active");
    std::optional<QString> logo{};
    std::optional<QString> kycStatus{};
    std::optional<QString> phone{};
    std::optional<QString> contactEmail{};
    std::optional<QDateTime> createdAt{};

    static AdminStore fromJson(const QJsonObject &json);
    bool operator==(const AdminStore &) const = default;
};

// One account's assignment to a store; `id` is the assignment's own.
struct AdminStoreUser {
    QString id;
    QString name = QStringLiteral("Unknown");
    std::optional<QString> email{};
    QString accessLevel = QStringLiteral("staff");
    QString status = QStringLiteral("active");
    std::optional<QString> roleId{};

    static AdminStoreUser fromJson(const QJsonObject &json);
    bool operator==(const AdminStoreUser &) const = default;
};

struct StoreStaffUser {
    QString id;
    QString name = QStringLiteral("Unknown");
    std::optional<QString> email{};
    QString status = QStringLiteral("active");
    std::optional<QString> roleId{};

    static StoreStaffUser fromJson(const QJsonObject &json);
    bool operator==(const StoreStaffUser &) const = default;
};

struct AdminPlatformUser {
    QString id;
    QString displayName;
    std::optional<QString> email{};
    std::optional<QString> phoneNumber{};
    QString status = QStringLiteral("active");

    static AdminPlatformUser fromJson(const QJsonObject &json);
    bool operator==(const AdminPlatformUser &) const = default;
};

struct AdminStoreRole {
    QString id;
    QString name;
    QString code;
    std::optional<QString> description{};
    QString status = QStringLiteral("active");
    int permissionCount = 0;
    bool isProvisionedAdmin = false;

    // A "permission_count" that is no number, or an "is_provisioned_admin" that is no
    // boolean, throws json::JsonReadError.
    static AdminStoreRole fromJson(const QJsonObject &json);
    // "active" in any case.
    bool isActive() const;
    // The name's first character in upper case, "?" for no name.
    QString initial() const;
    bool operator==(const AdminStoreRole &) const = default;
};

struct StoreAccessMeta {
    QList<AdminStoreRole> roles;

    static StoreAccessMeta fromJson(const QJsonObject &json);
    bool operator==(const StoreAccessMeta &) const = default;
};

// The platform's permissions are the records of the store's own roles pages.
using StorePermissionItem = Permission;
StorePermissionItem storePermissionItemFromJson(const QJsonObject &json);

// A role's or the catalog's permissions of one resource.
using AdminRolePermissionResourceGroup = PermissionResourceGroup;
using AdminPermissionResourceGroup = PermissionResourceGroup;

struct AdminStorePage {
    QList<AdminStore> stores;
    int total = 0;
};
template <class User> struct AdminUserPage {
    int total = 0;
    QList<User> users;
};
using StoreUsersPage = AdminUserPage<AdminStoreUser>;
using StoreStaffPage = AdminUserPage<StoreStaffUser>;
using PlatformUsersPage = AdminUserPage<AdminPlatformUser>;
struct AdminStoreRolePage {
    QList<AdminStoreRole> roles;
    int total = 0;
};

// The rows of a list, each read with `read`; a row that cannot be read is skipped. Data that is
// no list gives none.
template <class T> QList<T> parseList(const QJsonValue &data, T (*read)(const QJsonObject &))
{
    if (!data.isArray())
        return {};
    return readListRows(data.toArray(), read, "store administration record");
}

// The platform catalog from any of the shapes the service answers: a flat list, or module
// groups of resource groups (whose entries take the group's module and resource unless they
// name their own). An entry without an assignable id takes its permission text as its id.
// Never throws.
QList<StorePermissionItem> parseStorePermissionCatalog(const QJsonValue &value);

// A role's permissions: a list, or an object whose "data" is one; anything else is empty.
QList<StorePermissionItem> parseRolePermissions(const QJsonValue &value);

// Trimmed, exactly 24 hexadecimal digits: an id the service can assign.
bool isAssignablePermissionId(const QString &id);

} // namespace zv::store_admin
