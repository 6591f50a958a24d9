/*
 * Defines the states of the permission catalog sheet and the cubit that moves between them. The
 * state is a variant, so the catalog and selection exist only while it is loaded and the message
 * only after a failure. Each alternative has its own equality, which the variant needs in order to
 * be compared as a whole.
 */
#pragma once

#include "core/utils/job.h"
#include "feature/store_management/data/models/store_admin_models.h"
#include "shared/bloc/cubit.h"

#include <QList>
#include <QSet>
#include <QString>

#include <memory>
#include <variant>

namespace zv::store_admin {

class StoreManagementRepository;

struct StoreAdminPermissionCatalogInitial {
    bool operator==(const StoreAdminPermissionCatalogInitial &) const = default;
};
struct StoreAdminPermissionCatalogLoading {
    bool operator==(const StoreAdminPermissionCatalogLoading &) const = default;
};
// Groups are derived from the permissions once at load and stored with them, so the two must be
// replaced together.
struct StoreAdminPermissionCatalogLoaded {
    QList<StorePermissionItem> permissions;
    QList<AdminPermissionResourceGroup> groups;
    QSet<QString> selected;

    // Changes the selection only. The new set is taken by value and moved in, so the state it is
    // called on stays as it was.
    StoreAdminPermissionCatalogLoaded copyWith(QSet<QString> nextSelected) const
    {
        return StoreAdminPermissionCatalogLoaded{permissions, groups, std::move(nextSelected)};
    }
    // Compares the catalog, the groups and the selection, so two states with the same ticks are
    // equal whatever order they were ticked in.
    bool operator==(const StoreAdminPermissionCatalogLoaded &) const = default;
};
struct StoreAdminPermissionCatalogError {
    QString message;
    bool operator==(const StoreAdminPermissionCatalogError &) const = default;
};

using StoreAdminPermissionCatalogState =
    std::variant<StoreAdminPermissionCatalogInitial, StoreAdminPermissionCatalogLoading,
                 StoreAdminPermissionCatalogLoaded, StoreAdminPermissionCatalogError>;

// The platform catalog and the sheet's selection. The sheet's own operations tick and untick
// only assignable ids; the initial set is taken as it is. Outside the loaded state the
// selection operations do nothing.
class StoreAdminPermissionCatalogCubit final : public Cubit<StoreAdminPermissionCatalogState> {
    Q_OBJECT
public:
    explicit StoreAdminPermissionCatalogCubit(std::shared_ptr<StoreManagementRepository> repository,
                                              QObject *parent = nullptr);

    // Static and free of the cubit's state, so a permission list from elsewhere can be grouped in
    // the same way.
    static QList<AdminPermissionResourceGroup> buildResourceGroups(const QList<StorePermissionItem> &permissions);

    // Call this before the selection methods, which need its loaded state.
    Job<> load();
    void togglePermission(const QString &id);
    void selectAll();
    void clearAll();
    void selectAllInResourceGroup(const AdminPermissionResourceGroup &group);
    void clearAllInResourceGroup(const AdminPermissionResourceGroup &group);
    void setInitialSelected(const QSet<QString> &ids);

private:
    std::shared_ptr<StoreManagementRepository> m_repository;
};

} // namespace zv::store_admin
