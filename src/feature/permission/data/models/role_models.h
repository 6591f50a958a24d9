#pragma once

#include "feature/permission/domain/entities/role_entities.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

// Wire records of the roles and the permission catalog. A text field holding another kind
// of value (a number under "name") throws json::JsonReadError, which fails the whole answer.
namespace zv {

struct RoleModel {
    QString id;
    QString name;
    QString code;
    std::optional<QString> description;
    QString status = QStringLiteral("inactive");
    QString storeId;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> updatedAt;

    static RoleModel fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    Role toEntity() const;
    bool operator==(const RoleModel &) const = default;
};

struct CatalogPermissionModel {
    QString id;
    QString permission;
    QString module;
    QString resource;
    QString action;
    std::optional<QString> description;

    static CatalogPermissionModel fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    Permission toEntity() const;
    bool operator==(const CatalogPermissionModel &) const = default;
};

struct PermissionGroupModel {
    QString module;
    QString resource;
    QList<CatalogPermissionModel> permissions;

    static PermissionGroupModel fromJson(const QJsonObject &json);
    PermissionGroup toEntity() const;
    bool operator==(const PermissionGroupModel &) const = default;
};

namespace role_wire {

// The data of a roles answer: a bare list, or {"data": [...], "meta": {...}}. A missing
// "page" or "limit" keeps the requested one; a total of 0 becomes the number of rows.
RoleListPage readRoleListPage(const QJsonValue &data, int requestedPage, int requestedLimit);
// A list of permission objects, or {"data": [...]}; anything else is no permissions.
QList<Permission> readPermissionList(const QJsonValue &data);
// The catalog in any of its three shapes: a list of groups, {"data": [groups]}, or
// {"groups": [{"module", "resources": [{"resource", "permissions"}]}]}.
QList<PermissionGroup> readCatalog(const QJsonValue &data);
// One group object of the third shape: every permission knows its module and resource, and
// one without a backend id is identified by its code.
QJsonObject addGroup(const QString &module, const QString &resource, const QJsonArray &rawPermissions);

} // namespace role_wire

} // namespace zv
