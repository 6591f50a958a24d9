/*
 * Plain value types for a catalogue of roles, in which each role holds its own copies of its
 * permissions. Comparison goes member by member, so the order of the lists counts and an absent
 * description differs from an empty one.
 */
#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace zv {

struct PermissionEntity {
    QString id;
    QString key;
    QString module;
    QString resource;
    QString action;
    std::optional<QString> description;
    bool operator==(const PermissionEntity &) const = default;
};

struct RoleWithPermissionsEntity {
    QString id;
    QString name;
    QString code;
    std::optional<QString> description;
    QList<PermissionEntity> permissions;
    bool operator==(const RoleWithPermissionsEntity &) const = default;
};

struct RolePermissionCatalogEntity {
    QList<RoleWithPermissionsEntity> roles;
    // Every role's permissions, role by role, duplicates kept.
    QList<PermissionEntity> allPermissions() const;
    bool operator==(const RolePermissionCatalogEntity &) const = default;
};

} // namespace zv
