/*
 * Reads one role with its permissions and runs changes on it as actions. load() passes through the
 * loading state to the loaded or the error state; an action needs a state that already carries
 * data, and ends in success or in an action error. The data from before travels through the action
 * states, so a failed change still leaves something to show. Grouping by resource is done anew
 * whenever a permission list arrives.
 */
#include "feature/permission/presentation/bloc/role_detail_cubit.h"

#include "core/errors/error_message.h"
#include "feature/permission/domain/permission_grouping.h"

#include <exception>

namespace zv {

// The pointer leads into the given state, so it must not be used after a later emit has replaced
// that state.
const RoleDetailData *roleDetailDataOf(const RoleDetailState &state)
{
    if (const auto *s = std::get_if<RoleDetailLoaded>(&state))
        return &s->data;
    if (const auto *s = std::get_if<RoleDetailActionLoading>(&state))
        return &s->data;
    if (const auto *s = std::get_if<RoleDetailActionSuccess>(&state))
        return &s->data;
    if (const auto *s = std::get_if<RoleDetailActionError>(&state))
        return &s->data;
    return nullptr;
}

RoleDetailCubit::RoleDetailCubit(std::shared_ptr<RoleSource> source, QObject *parent)
    : Cubit(RoleDetailInitial{}, parent), m_repository(std::move(source))
{
}

QList<RolePermissionResourceGroup> RoleDetailCubit::buildPermissionGroups(const QList<Permission> &permissions)
{
    return permission_groups::groupByResource<RolePermissionResourceGroup>(permissions);
}

Job<> RoleDetailCubit::load(QString id)
{
    if (isClosed())
        co_return;
    emit(RoleDetailLoading{});
    std::shared_ptr<RoleSource> repository = m_repository;
    // Both requests go out before either is awaited.
    QCoro::Task<Role> roleTask = repository->getRole(id);
    QCoro::Task<QList<Permission>> permissionsTask = repository->getRolePermissions(id);
    // The first failure is kept instead of leaving at once, so the second task is awaited to its
    // end too.
    std::exception_ptr failure;
    Role role;
    QList<Permission> permissions;
    try {
        role = co_await std::move(roleTask);
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        permissions = co_await std::move(permissionsTask);
    } catch (...) {
        // If both requests fail, the role's error is the one shown.
        if (!failure)
            failure = std::current_exception();
    }
    if (failure) {
        emit(RoleDetailError{errorMessage(failure)});
        co_return;
    }
    emit(RoleDetailLoaded{RoleDetailData{role, permissions, buildPermissionGroups(permissions)}});
}

std::optional<RoleDetailData> RoleDetailCubit::beginAction()
{
    if (isClosed())
        return std::nullopt;
    const RoleDetailData *shown = roleDetailDataOf(state());
    if (!shown)
        return std::nullopt;
    // Copied before the emit, because `shown` points into the state that the emit replaces.
    RoleDetailData before = *shown;
    emit(RoleDetailActionLoading{before});
    return before;
}

Job<> RoleDetailCubit::runAction(std::function<QCoro::Task<RoleDetailData>(RoleDetailData)> work,
                                         QString successKey)
{
    const std::optional<RoleDetailData> before = beginAction();
    if (!before)
        co_return;
    try {
        // `work` gets a copy of the data, so `before` is still whole for the error branch.
        RoleDetailData after = co_await work(*before);
        emit(RoleDetailActionSuccess{std::move(after), successKey});
    } catch (...) {
        emit(RoleDetailActionError{*before, errorMessage(std::current_exception())});
    }
}

// Each request is awaited here, in the holder's own work, so a holder that closes between the
// change and the re-read asks nothing more.
Job<> RoleDetailCubit::updateRole(QString id, RoleUpdateInput input)
{
    const std::optional<RoleDetailData> before = beginAction();
    if (!before)
        co_return;
    std::shared_ptr<RoleSource> repository = m_repository;
    // Empty until the service answers; after the first try block it is known to hold a role, since
    // the catch returns.
    std::optional<Role> updated;
    try {
        updated = co_await repository->updateRole(id, input);
    } catch (...) {
        emit(RoleDetailActionError{*before, errorMessage(std::current_exception())});
        co_return;
    }
    // The service took the change; a failed re-read keeps the permissions from before.
    RoleDetailData after{*updated, before->permissions, before->groups};
    try {
        const QList<Permission> permissions = co_await repository->getRolePermissions(id);
        after = RoleDetailData{*updated, permissions, buildPermissionGroups(permissions)};
    } catch (...) {
    }
    emit(RoleDetailActionSuccess{std::move(after), QStringLiteral("roles.detail.success.updated")});
}

Job<> RoleDetailCubit::deleteRole(QString id)
{
    std::shared_ptr<RoleSource> repository = m_repository;
    // Deletion has no new data to give, so the earlier data is handed back and the success state
    // still carries the deleted role.
    auto work = [repository, id](RoleDetailData before) -> QCoro::Task<RoleDetailData> {
        co_await repository->deleteRole(id);
        co_return before;
    };
    co_await runAction(work, QStringLiteral("roles.detail.delete.success"));
}

// Emits no state, so asking leaves the shown role as it is. A failed request gives the same empty
// answer as a source that cannot tell, while an empty list means that nobody holds the role.
Job<std::optional<QStringList>> RoleDetailCubit::holdersOf(QString id)
{
    std::shared_ptr<RoleSource> repository = m_repository;
    try {
        co_return co_await repository->getRoleHolders(id);
    } catch (...) {
        co_return std::nullopt;
    }
}

Job<> RoleDetailCubit::assignPermissions(QString id, QStringList ids)
{
    // If no id passes, an empty list is still sent, which takes every permission from the role.
    const QStringList kept = permission_groups::assignableIds(ids);
    const std::optional<RoleDetailData> before = beginAction();
    if (!before)
        co_return;
    std::shared_ptr<RoleSource> repository = m_repository;
    try {
        std::optional<QList<Permission>> permissions = co_await repository->assignRolePermissions(id, kept);
        // An empty optional means the service did not return the set, so it is read; an empty list
        // is a real answer and is used as it is.
        if (!permissions)
            permissions = co_await repository->getRolePermissions(id);
        emit(RoleDetailActionSuccess{RoleDetailData{before->role, *permissions, buildPermissionGroups(*permissions)},
                                     QStringLiteral("roles.detail.success.permissions_assigned")});
    } catch (...) {
        emit(RoleDetailActionError{*before, errorMessage(std::current_exception())});
    }
}

} // namespace zv
