#pragma once

#include "feature/staff/domain/entities/staff_entities.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

// Wire records of the staff accounts. A text field holding another kind of value throws
// json::JsonReadError, which fails the whole answer.
namespace zv {

struct StoreUserRoleModel {
    QString id;
    QString name;
    QString code;

    static StoreUserRoleModel fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    StoreUserRole toEntity() const;
    bool operator==(const StoreUserRoleModel &) const = default;
};

struct StoreUserModel {
    QString id;
    QString firstName;
    QString lastName;
    QString userName;
    std::optional<QString> email;
    std::optional<QString> phoneNumber;
    QString status = QStringLiteral("inactive");
    std::optional<QString> avatarUrl;
    std::optional<StoreUserRoleModel> role;
    std::optional<bool> mustChangePassword;
    QDateTime createdAt; // the time of reading when absent or unreadable
    QDateTime updatedAt;

    static StoreUserModel fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    StoreUser toEntity() const;
    bool operator==(const StoreUserModel &) const = default;
};

struct StoreUserPermissionModel {
    QString id;
    QString permission;
    QString module;
    QString resource;
    QString action;
    std::optional<QString> description;

    static StoreUserPermissionModel fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    StoreUserPermission toEntity() const;
    bool operator==(const StoreUserPermissionModel &) const = default;
};

struct StoreUserRoleDetailModel {
    QString id;
    QString name;
    QString code;
    std::optional<QString> description;
    QList<StoreUserPermissionModel> permissions;

    static StoreUserRoleDetailModel fromJson(const QJsonObject &json);
};

struct StoreUserDetailModel {
    StoreUserModel user;
    QList<StoreUserPermissionModel> permissions;
    std::optional<StoreUserRoleDetailModel> role;

    // "user" when it is an object, else the answer itself is the user.
    static StoreUserDetailModel fromJson(const QJsonObject &json);
    StoreUserDetail toEntity() const;
};

struct StaffRoleWithPermissionsModel {
    QString id;
    QString name;
    QString code;
    std::optional<QString> description;
    QList<StoreUserPermissionModel> permissions;

    static StaffRoleWithPermissionsModel fromJson(const QJsonObject &json);
    StoreRoleWithPermissions toEntity() const;
};

namespace staff_wire {

// A list, or an object whose "data" is a list; anything else is no rows. Rows that are not
// objects are skipped.
QList<StoreUser> readUserList(const QJsonValue &data);
QList<StoreUserRole> readRoleList(const QJsonValue &data);
QList<StoreUserPermission> readPermissionList(const QJsonValue &data);
// Single records: the data must be an object.
StoreUser readUser(const QJsonValue &data);
StoreUserDetail readDetail(const QJsonValue &data);
RolePermissionCatalog readCatalog(const QJsonValue &data);

} // namespace staff_wire

} // namespace zv
