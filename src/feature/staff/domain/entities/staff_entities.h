#pragma once

#include "feature/permission/domain/entities/role_entities.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace zv {

// A role held by a staff account.
struct StoreUserRole {
    QString id;
    QString name;
    QString code;
    bool operator==(const StoreUserRole &) const = default;
};

// One permission of a staff account, held directly or through a role.
struct StoreUserPermission {
    QString id;
    QString permission; // its code, "order.view"
    QString module;
    QString resource;
    QString action;
    bool operator==(const StoreUserPermission &) const = default;
};

// One staff account of the store.
struct StoreUser {
    QString id;
    QString firstName;
    QString lastName;
    QString userName;
    std::optional<QString> email;
    std::optional<QString> phoneNumber;
    StoreUserStatus status = StoreUserStatus::inactive;
    std::optional<QString> avatarUrl;
    std::optional<StoreUserRole> role;
    std::optional<bool> mustChangePassword;
    QDateTime createdAt;

    // First and last name joined by a blank, trimmed.
    QString fullName() const;
    // The first letters of the first and last names in upper case; an empty name adds none.
    QString initials() const;
    bool operator==(const StoreUser &) const = default;
};

struct StoreUserDetail {
    StoreUser user;
    QList<StoreUserPermission> permissions; // effective, in the answer's order
    bool operator==(const StoreUserDetail &) const = default;
};

// A role that can be given to a staff account.
struct StoreRoleWithPermissions {
    QString id;
    QString name;
    QString code;
    std::optional<QString> description;
    bool operator==(const StoreRoleWithPermissions &) const = default;
};

StoreRoleWithPermissions storeRoleFromRole(const Role &role);

struct RolePermissionCatalog {
    QList<StoreRoleWithPermissions> roles;
    bool operator==(const RolePermissionCatalog &) const = default;
};

// An account's direct permissions of one resource.
struct StoreUserPermissionResourceGroup {
    QString resource;
    QList<StoreUserPermission> permissions;
    QStringList modules;
    bool operator==(const StoreUserPermissionResourceGroup &) const = default;
};

} // namespace zv
