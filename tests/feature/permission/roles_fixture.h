/*
 * Builds JSON rows for roles and permissions and gives role tests a signed-in setting: a scripted
 * service, an ApiClient pointed at it and two repositories on top. SetUp starts the service first
 * because its base URL goes into the settings the client is built from. A test that needs
 * permissions then calls grant(), which saves tokens, lets the session settle and loads a
 * PermissionCubit from a repository held in memory, not from the service. The shared preferences
 * and secure storage are replaced for each test and cleared again in TearDown.
 */
#pragma once

#include "core/network/api_client.h"
#include "core/services/auth_service.h"
#include "core/storage/preferences.h"
#include "core/storage/secure_storage.h"
#include "feature/permission/data/repositories/roles_repository_impl.h"
#include "shared/bloc/permission_cubit.h"
#include "support/fake_service.h"
#include "support/wait.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace zv::testing {

// Pads to 24 lower-case hex digits, so hexId(26) is 22 zeros followed by "1a".
inline QString hexId(int n)
{
    return QStringLiteral("%1").arg(n, 24, 16, QLatin1Char('0'));
}

// The code is derived from the name: "Role 1" gives "role_1".
inline QJsonObject roleJson(const QString &id, const QString &name, const QString &status = QStringLiteral("active"))
{
    return QJsonObject{{QStringLiteral("_id"), id},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("code"), name.toLower().replace(u' ', u'_')},
                       {QStringLiteral("status"), status}};
}

inline QJsonObject permissionJson(const QString &id, const QString &resource, const QString &action,
                                  const QString &module = QStringLiteral("core"))
{
    return QJsonObject{{QStringLiteral("_id"), id},
                       {QStringLiteral("permission"), QString(resource + u'.' + action)},
                       {QStringLiteral("module"), module},
                       {QStringLiteral("resource"), resource},
                       {QStringLiteral("action"), action}};
}

// {"data": [count roles from first], "meta": {"total": ...}}.
inline QJsonObject rolePage(int first, int count)
{
    QJsonArray rows;
    // rolePage(1, 2) yields Role 1 and Role 2; a count of zero yields an empty list.
    for (int i = first; i < first + count; ++i)
        rows.append(roleJson(hexId(i), QStringLiteral("Role %1").arg(i)));
    // The total stays 99 whatever the count, so a page of 20 rows still reports more than it
    // carries.
    return QJsonObject{{QStringLiteral("data"), rows}, {QStringLiteral("meta"), QJsonObject{{QStringLiteral("total"), 99}}}};
}

// Grants exactly the pairs it is given.
class GrantingPermissionRepository final : public PermissionRepository {
public:
    // Resource and action, in that order. Read when the catalog is requested, so fill it before
    // load().
    QList<std::pair<QString, QString>> pairs;
    QCoro::Task<RolePermissionCatalogEntity> getRolePermissionCatalog() override
    {
        RoleWithPermissionsEntity role;
        for (const auto &[resource, action] : pairs) {
            PermissionEntity p;
            p.resource = resource;
            p.action = action;
            role.permissions.append(p);
        }
        co_return RolePermissionCatalogEntity{{role}};
    }
};

// The role repositories over a real client talking to a scripted service, and a signed-in
// permission holder that grants what `grant()` is given.
class RolesServiceFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed assertion here leaves SetUp early and skips the test body, but TearDown still
        // runs, with pointers that are still null.
        ASSERT_TRUE(service.start());
        Preferences::setShared(std::make_shared<Preferences>(dir.path() + QStringLiteral("/p.ini")));
        SecureStorage::setShared(std::make_shared<InMemorySecureStorage>());
        auth = std::make_shared<AuthService>();
        AppSettings settings;
        settings.apiBaseUrl = service.baseUrl();
        settings.serviceToken = QStringLiteral("svc");
        client = std::make_shared<ApiClient>(auth, settings);
        roles = std::make_shared<RolesRepositoryImpl>(client);
        catalog = std::make_shared<PermissionCatalogRepositoryImpl>(client);
    }
    void TearDown() override
    {
        // Users go before what they use: the holder and repositories are released ahead of the
        // client.
        holder.reset();
        roles.reset();
        catalog.reset();
        client.reset();
        Preferences::setShared(nullptr);
        SecureStorage::setShared(nullptr);
    }
    // The fixture owns the returned cubit. A second call replaces it, which leaves the earlier
    // pointer dangling.
    PermissionCubit *grant(QList<std::pair<QString, QString>> pairs)
    {
        await(auth->saveAuthResponse(QJsonObject{{QStringLiteral("access_token"), QStringLiteral("t")},
                                                 {QStringLiteral("refresh_token"), QStringLiteral("r")}}));
        // The session store announces the (absent) user later; a holder made before that
        // would be cleared by it.
        spinFor(30);
        auto repository = std::make_shared<GrantingPermissionRepository>();
        repository->pairs = std::move(pairs);
        holder = std::make_unique<PermissionCubit>(repository, auth);
        await(holder->load());
        return holder.get();
    }
    PermissionCubit *manager() { return grant({{QStringLiteral("role"), QStringLiteral("manage")}}); }

    // Members are destroyed in reverse order, so the directory holding the preferences file
    // outlives everything declared below it.
    QTemporaryDir dir;
    FakeService service;
    std::shared_ptr<AuthService> auth;
    std::shared_ptr<ApiClient> client;
    std::shared_ptr<RolesRepositoryImpl> roles;
    std::shared_ptr<PermissionCatalogRepositoryImpl> catalog;
    std::unique_ptr<PermissionCubit> holder;
};

} // namespace zv::testing
