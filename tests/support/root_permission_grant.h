/*
 * Builds a permission cubit over a fixed list of pairs, loads it under a made-up signed-in session
 * and publishes it in the service locator for as long as the object lives. The constructor fills
 * the repository, saves the session, loads the holder and registers it last; the destructor takes
 * the registration away again.
 */
#pragma once

#include "core/di/service_locator.h"
#include "core/services/auth_service.h"
#include "shared/bloc/permission_cubit.h"
#include "shared/bloc/root_permissions.h"
#include "support/pairs_permission_repository.h"
#include "support/wait.h"

#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

#include <memory>

namespace zv::testing {

// The console's root permission holder, loaded with exactly the given pairs, for pages that ask
// it themselves (rootPermissions()); registered while this lives. The session it loads under is
// its own; the test's shared secure storage keeps it.
class RootPermissionGrant {
public:
    explicit RootPermissionGrant(QList<QPair<QString, QString>> pairs)
    {
        auto repository = std::make_shared<PairsPermissionRepository>();
        repository->pairs = std::move(pairs);
        repository->roleName = QStringLiteral("granted");
        m_auth = std::make_shared<AuthService>();
        m_holder = std::make_shared<PermissionCubit>(repository, m_auth);
        await(m_auth->saveAuthResponse(QJsonObject{
            {QStringLiteral("access_token"), QStringLiteral("granted")},
            {QStringLiteral("refresh_token"), QStringLiteral("granted")},
            {QStringLiteral("user"), QJsonObject{{QStringLiteral("_id"), QStringLiteral("u-granted")},
                                                 {QStringLiteral("user_name"), QStringLiteral("granted")},
                                                 {QStringLiteral("first_name"), QStringLiteral("Dara")},
                                                 {QStringLiteral("last_name"), QStringLiteral("Keo")},
                                                 {QStringLiteral("email"), QStringLiteral("granted@zv.local")},
                                                 {QStringLiteral("user_type"), QStringLiteral("store")}}}}));
        // Loaded before it is registered, so a page that finds the holder through the locator
        // meets it after this load.
        await(m_holder->load());
        sl().registerSingleton<PermissionCubit>(m_holder, QString::fromLatin1(rootPermissionHolder));
    }
    // The name must be the one used in the constructor. Two living grants would share it, and the
    // first to go would unregister it for both.
    ~RootPermissionGrant() { sl().unregister<PermissionCubit>(QString::fromLatin1(rootPermissionHolder)); }
    // A copy's destructor would unregister the name while the original was still in use.
    RootPermissionGrant(const RootPermissionGrant &) = delete;
    RootPermissionGrant &operator=(const RootPermissionGrant &) = delete;

    // The pointer is not owned by the caller; use it while the grant lives.
    PermissionCubit *holder() const { return m_holder.get(); }

private:
    std::shared_ptr<AuthService> m_auth;
    std::shared_ptr<PermissionCubit> m_holder;
};

} // namespace zv::testing
