#pragma once

#include "feature/staff/domain/entities/staff_entities.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <exception>
#include <optional>
#include <stdexcept>

namespace zv {

struct StoreUserCreateInput {
    QString email;
    QString firstName;
    QString lastName;
    bool mustChangePassword = true;
    QString password;
    std::optional<QString> phone;
    QString roleId;
    QString userName;
};

// Only the fields given are sent; an empty text is sent as it is.
struct StoreUserUpdateInput {
    std::optional<QString> firstName;
    std::optional<QString> lastName;
    std::optional<QString> phone;
    std::optional<QString> avatarUrl;
};

// The service accepted a change, but reading the account again afterwards failed. The
// change is done; `readFailure` is why the read failed.
class StoreUserReadAfterChangeError final : public std::runtime_error {
public:
    explicit StoreUserReadAfterChangeError(std::exception_ptr readFailure)
        : std::runtime_error("the account could not be read after the change"), m_readFailure(std::move(readFailure))
    {
    }
    std::exception_ptr readFailure() const { return m_readFailure; }

private:
    std::exception_ptr m_readFailure;
};

// The store's staff accounts, their roles and direct permissions. Ids travel as one path
// segment, so an empty id fails before any request.
class StoreUsersRepository {
public:
    static constexpr int pageSize = 20;

    virtual ~StoreUsersRepository() = default;
    virtual QCoro::Task<QList<StoreUser>> getStoreUsers(int page, std::optional<QString> search,
                                                        std::optional<QString> status) = 0;
    virtual QCoro::Task<StoreUser> createStoreUser(StoreUserCreateInput input) = 0;
    virtual QCoro::Task<StoreUserDetail> getStoreUserDetail(QString id) = 0;
    virtual QCoro::Task<StoreUser> updateStoreUser(QString id, StoreUserUpdateInput input) = 0;
    virtual QCoro::Task<> deleteStoreUser(QString id) = 0;
    virtual QCoro::Task<StoreUserDetail> changeStoreUserStatus(QString id, QString status,
                                                               std::optional<QString> reason) = 0;
    virtual QCoro::Task<> resetStoreUserPassword(QString id, QString newPassword, bool mustChangePassword) = 0;
    virtual QCoro::Task<QList<StoreUserRole>> getStoreUserRoles(QString id) = 0;
    virtual QCoro::Task<QList<StoreUserRole>> grantStoreUserRoles(QString id, QStringList roleIds) = 0;
    virtual QCoro::Task<QList<StoreUserRole>> revokeStoreUserRoles(QString id, QStringList roleIds) = 0;
    virtual QCoro::Task<QList<StoreUserRole>> revokeAllStoreUserRoles(QString id) = 0;
    virtual QCoro::Task<QList<StoreUserPermission>> getStoreUserDirectPermissions(QString id) = 0;
    // The three permission changes answer the account read again; when only that read fails
    // they throw StoreUserReadAfterChangeError.
    virtual QCoro::Task<StoreUserDetail> grantStoreUserPermissions(QString id, QStringList permissionIds) = 0;
    virtual QCoro::Task<StoreUserDetail> revokeStoreUserPermissions(QString id, QStringList permissionIds) = 0;
    virtual QCoro::Task<StoreUserDetail> assignStoreUserPermissions(QString id, QStringList permissionIds) = 0;
    virtual QCoro::Task<RolePermissionCatalog> getRolePermissionCatalog() = 0;
};

} // namespace zv
