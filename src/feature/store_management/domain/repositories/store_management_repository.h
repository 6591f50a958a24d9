#pragma once

#include "feature/store_management/data/models/store_admin_models.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace zv::store_admin {

// What a new staff account is made of.
struct StaffAccountInput {
    QString email;
    QString firstName;
    QString lastName;
    QString password;
    std::optional<QString> phone;
    QString roleId;
    QString userName;
};

// What a role edit sends; code and description only when given.
struct StoreRoleUpdate {
    QString name;
    std::optional<QString> code;
    std::optional<QString> description;
    QString status;
};

// The administrators' access to every store: its status, its user assignments, its staff,
// its roles with their permissions, and the platform's permission catalog. Ids travel as
// one encoded path segment; an empty id fails before anything is sent. Failures of the
// client leave as they are.
class StoreManagementRepository {
public:
    static constexpr int storesPageSize = 20;
    static constexpr int rolesPageSize = 50;

    virtual ~StoreManagementRepository() = default;

    virtual QCoro::Task<AdminStorePage> getStores(int page, std::optional<QString> search,
                                                  std::optional<StoreStatus> status = std::nullopt) = 0;
    // The reason, when given, is sent beside the status and kept with the store.
    virtual QCoro::Task<> updateStoreStatus(QString storeId, StoreStatus status, QString reason = QString()) = 0;
    virtual QCoro::Task<StoreUsersPage> getStoreUsers(QString storeId) = 0;
    virtual QCoro::Task<> assignUser(QString storeId, QString userId, QString accessLevel,
                                     std::optional<QString> roleId) = 0;
    virtual QCoro::Task<> updateUserAssignment(QString assignmentId, QString accessLevel, std::optional<QString> roleId,
                                               QString status) = 0;
    virtual QCoro::Task<> removeUserStore(QString assignmentId) = 0;
    virtual QCoro::Task<PlatformUsersPage> searchUsers(std::optional<QString> search) = 0;
    virtual QCoro::Task<StoreStaffPage> getStoreStaffUsers(QString storeId) = 0;
    virtual QCoro::Task<StoreStaffUser> createStoreStaffUser(QString storeId, StaffAccountInput input) = 0;
    virtual QCoro::Task<> changeStaffUserRole(QString storeId, QString staffId, QString roleId) = 0;

    virtual QCoro::Task<StoreAccessMeta> getStoreAccessMeta(QString storeId) = 0;
    virtual QCoro::Task<AdminStoreRolePage> getStoreRoles(QString storeId) = 0;
    virtual QCoro::Task<AdminStoreRole> getStoreRole(QString storeId, QString roleId) = 0;
    virtual QCoro::Task<AdminStoreRole> createStoreRole(QString storeId, QString name) = 0;
    virtual QCoro::Task<AdminStoreRole> updateStoreRole(QString storeId, QString roleId, StoreRoleUpdate update) = 0;
    virtual QCoro::Task<> deleteStoreRole(QString storeId, QString roleId) = 0;
    virtual QCoro::Task<QList<StorePermissionItem>> getStoreRolePermissions(QString storeId, QString roleId) = 0;
    virtual QCoro::Task<> setRolePermissions(QString storeId, QString roleId, QStringList permissionIds) = 0;
    virtual QCoro::Task<QList<StorePermissionItem>> getPermissionCatalog() = 0;
};

} // namespace zv::store_admin
