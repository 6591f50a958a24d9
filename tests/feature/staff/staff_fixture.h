/*
 * Gives staff tests a repository wired to the client and scripted service of the roles fixture,
 * plus account rows in the service's JSON form. A derived fixture has to call this SetUp() before
 * it uses `users`.
 */
#pragma once

#include "feature/permission/roles_fixture.h"
#include "feature/staff/data/repositories/store_users_repository_impl.h"

#include <QJsonObject>

namespace zv::testing {

// The user name and the email both come from the lowercased first name, so rows with the same
// first name share them; the id is what tells them apart.
inline QJsonObject staffJson(const QString &id, const QString &first, const QString &last,
                             const QString &status = QStringLiteral("active"))
{
    return QJsonObject{{QStringLiteral("_id"), id},
                       {QStringLiteral("first_name"), first},
                       {QStringLiteral("last_name"), last},
                       {QStringLiteral("user_name"), first.toLower()},
                       {QStringLiteral("email"), QString(first.toLower() + QStringLiteral("@zv.local"))},
                       {QStringLiteral("status"), status},
                       {QStringLiteral("created_at"), QStringLiteral("2025-03-05T03:00:00Z")}};
}

// The staff and role repositories over a real client and the scripted service.
class StaffServiceFixture : public RolesServiceFixture {
protected:
    void SetUp() override
    {
        RolesServiceFixture::SetUp();
        users = std::make_shared<StoreUsersRepositoryImpl>(client);
    }
    void TearDown() override
    {
        // Released before the base tears down the client it was built on.
        users.reset();
        RolesServiceFixture::TearDown();
    }
    PermissionCubit *staffManager()
    {
        return grant({{QStringLiteral("user"), QStringLiteral("manage")}, {QStringLiteral("user"), QStringLiteral("assign")}});
    }

    std::shared_ptr<StoreUsersRepositoryImpl> users;
};

} // namespace zv::testing
