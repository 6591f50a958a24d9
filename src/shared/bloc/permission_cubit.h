#pragma once

#include "core/utils/job.h"
#include "core/services/permission_repository.h"
#include "shared/bloc/permission_state.h"
#include "shared/bloc/cubit.h"

#include <memory>
#include <optional>

namespace zv {

class AuthService;

// The signed-in user's permission set. Follows the user stream: a user loads, a sign-out
// clears. Until a load has succeeded every question is answered no.
class PermissionCubit final : public Cubit<PermissionState> {
    Q_OBJECT
public:
    PermissionCubit(std::shared_ptr<PermissionRepository> repository, std::shared_ptr<AuthService> auth,
                    QObject *parent = nullptr);

    Job<> load();
    void clear();
    // Exact, case-sensitive match on the given parts; neither given answers no.
    bool hasPermission(const std::optional<QString> &resource, const std::optional<QString> &action) const;

private:
    std::shared_ptr<PermissionRepository> m_repository;
    std::shared_ptr<AuthService> m_auth;
};

} // namespace zv
