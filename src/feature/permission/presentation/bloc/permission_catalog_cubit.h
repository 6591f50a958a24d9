/*
 * Declares the permission picker's states and the holder that moves between them. Loading leads to
 * either the loaded or the error state, and only the loaded one carries a catalog, its resource
 * groups and a selection. The states compare by value, and the selection changes by replacing the
 * whole loaded state.
 */
#pragma once

#include "core/utils/job.h"
#include "feature/permission/domain/entities/role_entities.h"
#include "shared/bloc/cubit.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <variant>

namespace zv {

class PermissionCatalogRepository;

struct PermissionCatalogInitial {
    bool operator==(const PermissionCatalogInitial &) const = default;
};
struct PermissionCatalogLoading {
    bool operator==(const PermissionCatalogLoading &) const = default;
};
struct PermissionCatalogLoaded {
    QList<PermissionGroup> catalog;
    QList<PermissionResourceGroup> resourceGroups;
    QStringList selectedIds; // distinct, in the order they were added

    // Only the selection differs in the copy; the groups stay those built from this catalog.
    PermissionCatalogLoaded copyWith(QStringList selected) const
    {
        return PermissionCatalogLoaded{catalog, resourceGroups, std::move(selected)};
    }
    bool operator==(const PermissionCatalogLoaded &) const = default;
};
struct PermissionCatalogError {
    QString message;
    bool operator==(const PermissionCatalogError &) const = default;
};

using PermissionCatalogState =
    std::variant<PermissionCatalogInitial, PermissionCatalogLoading, PermissionCatalogLoaded, PermissionCatalogError>;

// The picker's catalog and selection. Only assignable ids are ticked by the picker's own
// operations; the caller's initial set is taken as it is.
class PermissionCatalogCubit final : public Cubit<PermissionCatalogState> {
    Q_OBJECT
public:
    explicit PermissionCatalogCubit(std::shared_ptr<PermissionCatalogRepository> repository, QObject *parent = nullptr);

    // Static and free of state, so the grouping can be had without a repository.
    static QList<PermissionResourceGroup> buildResourceGroups(const QList<PermissionGroup> &catalog);

    Job<> load();
    // Has an effect only once load() has succeeded; before that the ids are discarded, not
    // remembered.
    void setInitialSelected(const QStringList &ids);
    void togglePermission(const QString &id);
    void selectAll();
    void clearAll();
    void selectAllInResourceGroup(const PermissionResourceGroup &group);
    void clearAllInResourceGroup(const PermissionResourceGroup &group);

private:
    std::shared_ptr<PermissionCatalogRepository> m_repository;
};

} // namespace zv
