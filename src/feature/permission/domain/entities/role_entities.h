#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace zv {

enum class RoleStatus { active, inactive };

// "active" in any case is active; everything else, blanks around included, is inactive.
RoleStatus roleStatusFromString(const QString &text);
QString roleStatusWire(RoleStatus status);

struct Role {
    QString id;
    QString name;
    QString code;
    std::optional<QString> description;
    RoleStatus status = RoleStatus::inactive;
    std::optional<QDateTime> createdAt;
    // A store's provisioned administrator role: the ceiling of the store's rights, never
    // deleted, its code fixed.
    bool isProvisionedAdmin = false;

    // The name's first character in upper case, "R" for a role without a name.
    QString initial() const;
    bool operator==(const Role &) const = default;
};

// One entry of the permission catalog or of a role's permission set.
struct Permission {
    QString id;
    QString permission; // its code, "order.view"
    QString module;
    QString resource;
    QString action;
    std::optional<QString> description{};
    bool operator==(const Permission &) const = default;
};

struct PermissionGroup {
    QList<Permission> permissions;
    bool operator==(const PermissionGroup &) const = default;
};

// One page of the roles list.
struct RoleListPage {
    QList<Role> data;
    int limit = 0;
    int page = 1;
    int total = 0;
    bool operator==(const RoleListPage &) const = default;
};

// Permissions of one resource: a role's on its detail page, the catalog's in the picker.
struct PermissionResourceGroup {
    QString resource;
    QStringList modules;
    QList<Permission> permissions;
    bool operator==(const PermissionResourceGroup &) const = default;
};
using RolePermissionResourceGroup = PermissionResourceGroup;

// The state of a staff account.
enum class StoreUserStatus { active, inactive, invited, suspended };

// Compared in lower case with the four names; any other text is inactive.
StoreUserStatus storeUserStatusFromString(const QString &text);
QString storeUserStatusWire(StoreUserStatus status);

} // namespace zv
