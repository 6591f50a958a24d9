#pragma once

#include "core/session/permission_entities.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// Wire records of the permission answer. Required keys that are missing or of the wrong kind
// throw json::JsonReadError; toJson() writes every key (null when absent) in wire order.
namespace zv {

struct PermissionModel {
    std::optional<QString> id;
    std::optional<QString> permission;
    QString module;
    QString resource;
    QString action;
    std::optional<QString> description;

    static PermissionModel fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    QString toString() const;
    PermissionEntity toEntity() const;
    bool operator==(const PermissionModel &) const = default;
};

struct RoleWithPermissionsModel {
    QString id;
    QString name;
    QString code;
    std::optional<QString> description;
    std::optional<QList<PermissionModel>> permissions;

    static RoleWithPermissionsModel fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    QString toString() const;
    RoleWithPermissionsEntity toEntity() const;
    bool operator==(const RoleWithPermissionsModel &) const = default;
};

struct RolePermissionCatalogModel {
    QList<RoleWithPermissionsModel> roles;
    std::optional<QList<PermissionModel>> permissions;

    static RolePermissionCatalogModel fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    QString toString() const;
    // The roles, plus an "__effective__" role holding the top-level permissions when any.
    RolePermissionCatalogEntity toEntity() const;
    bool operator==(const RolePermissionCatalogModel &) const = default;
};

} // namespace zv
