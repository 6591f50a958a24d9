/*
 * Loads the platform's permission catalog and keeps the ticked ids beside it in the cubit's state.
 * load() moves from loading to loaded or error, and the selection methods act only on a loaded
 * state. Each of them builds a new set and emits a copy of the state, leaving the catalog and its
 * groups unchanged.
 */
#include "feature/store_management/presentation/cubit/store_admin_permission_catalog_cubit.h"

#include "core/errors/error_message.h"
#include "feature/permission/domain/permission_grouping.h"
#include "feature/store_management/domain/repositories/store_management_repository.h"

#include <exception>

namespace zv::store_admin {

StoreAdminPermissionCatalogCubit::StoreAdminPermissionCatalogCubit(std::shared_ptr<StoreManagementRepository> repository,
                                                                   QObject *parent)
    : Cubit(StoreAdminPermissionCatalogInitial{}, parent), m_repository(std::move(repository))
{
}

QList<AdminPermissionResourceGroup>
StoreAdminPermissionCatalogCubit::buildResourceGroups(const QList<StorePermissionItem> &permissions)
{
    return permission_groups::groupByResource<AdminPermissionResourceGroup>(permissions);
}

Job<> StoreAdminPermissionCatalogCubit::load()
{
    // A closed cubit neither emits nor sends a request.
    if (isClosed())
        co_return;
    // Replaces the loaded state, so a reload drops the current ticks, and the new loaded state
    // starts with an empty selection.
    emit(StoreAdminPermissionCatalogLoading{});
    std::shared_ptr<StoreManagementRepository> repository = m_repository;
    try {
        const QList<StorePermissionItem> items = co_await repository->getPermissionCatalog();
        emit(StoreAdminPermissionCatalogLoaded{items, buildResourceGroups(items), {}});
    } catch (...) {
        // Failures end here as an error state, so a caller awaiting the job does not have to catch
        // a failed request.
        emit(StoreAdminPermissionCatalogError{errorMessage(std::current_exception())});
    }
}

void StoreAdminPermissionCatalogCubit::togglePermission(const QString &id)
{
    const auto *loaded = std::get_if<StoreAdminPermissionCatalogLoaded>(&state());
    if (!loaded || !isAssignablePermissionId(id))
        return;
    QSet<QString> selected = loaded->selected;
    // remove() tells whether the id was there, so one call both tests and unticks: with a and b
    // ticked, toggling b leaves a, and toggling c gives a, b and c.
    if (!selected.remove(id))
        selected.insert(id);
    emit(loaded->copyWith(std::move(selected)));
}

void StoreAdminPermissionCatalogCubit::selectAll()
{
    const auto *loaded = std::get_if<StoreAdminPermissionCatalogLoaded>(&state());
    if (!loaded)
        return;
    // Starts from an empty set, so ticked ids that are not assignable entries of the catalog are
    // dropped.
    QSet<QString> selected;
    for (const AdminPermissionResourceGroup &group : loaded->groups)
        for (const StorePermissionItem &p : group.permissions)
            if (isAssignablePermissionId(p.id))
                selected.insert(p.id);
    emit(loaded->copyWith(std::move(selected)));
}

void StoreAdminPermissionCatalogCubit::clearAll()
{
    // Empties the whole set, including ids that togglePermission() would refuse to untick.
    if (const auto *loaded = std::get_if<StoreAdminPermissionCatalogLoaded>(&state()))
        emit(loaded->copyWith({}));
}

void StoreAdminPermissionCatalogCubit::selectAllInResourceGroup(const AdminPermissionResourceGroup &group)
{
    const auto *loaded = std::get_if<StoreAdminPermissionCatalogLoaded>(&state());
    if (!loaded)
        return;
    // Starts from the current ticks, so the other groups keep theirs, and ids already ticked are
    // not doubled in the set.
    QSet<QString> selected = loaded->selected;
    for (const StorePermissionItem &p : group.permissions)
        if (isAssignablePermissionId(p.id))
            selected.insert(p.id);
    emit(loaded->copyWith(std::move(selected)));
}

void StoreAdminPermissionCatalogCubit::clearAllInResourceGroup(const AdminPermissionResourceGroup &group)
{
    const auto *loaded = std::get_if<StoreAdminPermissionCatalogLoaded>(&state());
    if (!loaded)
        return;
    QSet<QString> selected = loaded->selected;
    // Ids that are not assignable stay ticked if the initial set brought them in.
    for (const StorePermissionItem &p : group.permissions)
        if (isAssignablePermissionId(p.id))
            selected.remove(p.id);
    emit(loaded->copyWith(std::move(selected)));
}

void StoreAdminPermissionCatalogCubit::setInitialSelected(const QSet<QString> &ids)
{
    // Replaces the selection instead of adding to it. It has to follow a finished load(), because
    // earlier ids are not kept for later.
    if (const auto *loaded = std::get_if<StoreAdminPermissionCatalogLoaded>(&state()))
        emit(loaded->copyWith(ids));
}

} // namespace zv::store_admin
