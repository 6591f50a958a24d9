/*
 * Loads the role and permission catalog for the current session and answers permission questions
 * from it. The auth service's user signal drives load() and clear(), which move the state between
 * initial, loading, loaded and failure, and hasPermission() reads only the loaded one. A
 * std::exception from the repository becomes a failure state instead of leaving load().
 */
#include "shared/bloc/permission_cubit.h"

#include "core/errors/error_message.h"
#include "core/services/auth_service.h"

namespace zv {

QString toString(const PermissionState &state)
{
    return std::visit(
        [](const auto &s) -> QString {
            using S = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<S, PermissionInitial>)
                return QStringLiteral("PermissionState.initial()");
            else if constexpr (std::is_same_v<S, PermissionLoading>)
                return QStringLiteral("PermissionState.loading()");
            else if constexpr (std::is_same_v<S, PermissionLoaded>)
                return QStringLiteral("PermissionState.loaded(catalog: %1 roles)").arg(s.catalog.roles.size());
            else
                return QStringLiteral("PermissionState.failure(message: %1)").arg(s.message);
        },
        state);
}

PermissionCubit::PermissionCubit(std::shared_ptr<PermissionRepository> repository, std::shared_ptr<AuthService> auth,
                                 QObject *parent)
    : Cubit(PermissionInitial{}, parent), m_repository(std::move(repository)), m_auth(std::move(auth))
{
    // Without an auth service no signal drives the cubit, and load() stays at initial. The
    // connection is tracked so that close() cuts it.
    if (m_auth) {
        track(connect(m_auth.get(), &AuthService::userChanged, this, [this](const std::optional<User> &user) {
            if (user)
                (void)load();
            else
                clear();
        }));
    }
}

Job<> PermissionCubit::load()
{
    const auto &session = m_auth ? m_auth->authResponse() : std::optional<AuthResponse>();
    // A request needs a session with an access token. Without one the state falls back to initial,
    // which also drops a catalog loaded earlier.
    if (!session || !session->accessToken) {
        emit(PermissionInitial{});
        co_return;
    }
    emit(PermissionLoading{});
    try {
        RolePermissionCatalogEntity catalog = co_await m_repository->getRolePermissionCatalog();
        emit(PermissionLoaded{std::move(catalog)});
    } catch (const std::exception &e) {
        emit(PermissionFailure{errorMessage(e)});
    }
}

void PermissionCubit::clear()
{
    emit(PermissionInitial{});
}

bool PermissionCubit::hasPermission(const std::optional<QString> &resource, const std::optional<QString> &action) const
{
    const auto *loaded = std::get_if<PermissionLoaded>(&state());
    // With both parts absent the test in the loop would accept the first permission it met, so
    // that question is refused here.
    if (!loaded || (!resource && !action))
        return false;
    for (const PermissionEntity &p : loaded->catalog.allPermissions()) {
        // An absent part matches anything: a resource alone is granted by any action on it. With
        // both given, a single entry must match both.
        if ((!resource || *resource == p.resource) && (!action || *action == p.action))
            return true;
    }
    return false;
}

} // namespace zv
