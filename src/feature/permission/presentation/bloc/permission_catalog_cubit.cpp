/*
 * Loads the permission catalog once per call to load() and then edits the ticked ids held in the
 * loaded state. Each selection method reads the current state, returns without a word unless it is
 * the loaded one, builds a new id list and emits a copy with that list. The catalog and its groups
 * are carried over unchanged from one loaded state to the next.
 */
#include "feature/permission/presentation/bloc/permission_catalog_cubit.h"

#include "core/errors/error_message.h"
#include "feature/permission/domain/permission_grouping.h"
#include "feature/permission/domain/repositories/roles_repository.h"

#include <QSet>

#include <exception>

namespace zv {

PermissionCatalogCubit::PermissionCatalogCubit(std::shared_ptr<PermissionCatalogRepository> repository, QObject *parent)
    : Cubit(PermissionCatalogInitial{}, parent), m_repository(std::move(repository))
{
}

QList<PermissionResourceGroup> PermissionCatalogCubit::buildResourceGroups(const QList<PermissionGroup> &catalog)
{
    // The service's own grouping is dropped here: the permissions are joined into one list and
    // grouped afresh by resource, so two catalog groups that share a resource end up as one.
    QList<Permission> all;
    for (const PermissionGroup &group : catalog)
        all.append(group.permissions);
    return permission_groups::groupByResource<PermissionResourceGroup>(all);
}

Job<> PermissionCatalogCubit::load()
{
    if (isClosed())
        co_return;
    emit(PermissionCatalogLoading{});
    // A shared copy in the coroutine keeps the repository alive through the await, whatever
    // becomes of the member.
    std::shared_ptr<PermissionCatalogRepository> repository = m_repository;
    try {
        QList<PermissionGroup> catalog = co_await repository->getPermissionCatalog();
        // A new load starts with nothing ticked, so setInitialSelected must come after it.
        emit(PermissionCatalogLoaded{catalog, buildResourceGroups(catalog), {}});
    } catch (...) {
        emit(PermissionCatalogError{errorMessage(std::current_exception())});
    }
}

void PermissionCatalogCubit::setInitialSelected(const QStringList &ids)
{
    const auto *loaded = std::get_if<PermissionCatalogLoaded>(&state());
    if (!loaded)
        return;
    // The first occurrence fixes the place: a, b, a becomes a, b.
    QStringList distinct;
    QSet<QString> seen;
    for (const QString &id : ids)
        if (!seen.contains(id)) {
            seen.insert(id);
            distinct.append(id);
        }
    emit(loaded->copyWith(distinct));
}

void PermissionCatalogCubit::togglePermission(const QString &id)
{
    const auto *loaded = std::get_if<PermissionCatalogLoaded>(&state());
    if (!loaded || !permission_groups::isAssignableId(id))
        return;
    QStringList selected = loaded->selectedIds;
    if (!selected.removeOne(id))
        selected.append(id);
    emit(loaded->copyWith(selected));
}

void PermissionCatalogCubit::selectAll()
{
    const auto *loaded = std::get_if<PermissionCatalogLoaded>(&state());
    if (!loaded)
        return;
    // Starts from an empty list, so ticked ids that the catalog does not hold are gone afterwards.
    QStringList selected;
    QSet<QString> seen;
    for (const PermissionResourceGroup &group : loaded->resourceGroups)
        for (const Permission &p : group.permissions)
            if (permission_groups::isAssignableId(p.id) && !seen.contains(p.id)) {
                seen.insert(p.id);
                selected.append(p.id);
            }
    emit(loaded->copyWith(selected));
}

void PermissionCatalogCubit::clearAll()
{
    if (const auto *loaded = std::get_if<PermissionCatalogLoaded>(&state()))
        emit(loaded->copyWith({}));
}

void PermissionCatalogCubit::selectAllInResourceGroup(const PermissionResourceGroup &group)
{
    const auto *loaded = std::get_if<PermissionCatalogLoaded>(&state());
    if (!loaded)
        return;
    // Here the present selection is the start, and the group's missing ids are added at its end.
    QStringList selected = loaded->selectedIds;
    QSet<QString> seen(selected.begin(), selected.end());
    for (const Permission &p : group.permissions)
        if (permission_groups::isAssignableId(p.id) && !seen.contains(p.id)) {
            seen.insert(p.id);
            selected.append(p.id);
        }
    emit(loaded->copyWith(selected));
}

void PermissionCatalogCubit::clearAllInResourceGroup(const PermissionResourceGroup &group)
{
    const auto *loaded = std::get_if<PermissionCatalogLoaded>(&state());
    if (!loaded)
        return;
    // An id that is not assignable stays ticked even when it belongs to this group.
    QSet<QString> removed;
    for (const Permission &p : group.permissions)
        if (permission_groups::isAssignableId(p.id))
            removed.insert(p.id);
    QStringList selected;
    for (const QString &id : loaded->selectedIds)
        if (!removed.contains(id))
            selected.append(id);
    emit(loaded->copyWith(selected));
}

} // namespace zv
