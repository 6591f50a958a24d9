#pragma once

#include <QString>
#include <QWidget>

#include <memory>

namespace zv {

class PermissionCatalogRepository;
class PermissionCubit;
class RoleDetailCubit;
class RoleSource;
class RolesRepository;

// What sets one use of the role page apart: the store's own roles for its staff, or one
// store's roles for the platform administrators.
struct RoleDetailOptions {
    // With `guarded`, the menu and the permissions card's button show only to holders of
    // ("role", "manage") in this holder; unguarded, to everyone who reached the page.
    PermissionCubit *permissions = nullptr;
    bool guarded = true;
    // The permission picker opens once, after the role's first load.
    bool openPermissions = false;
    // The avatar of a role without a name.
    QString unnamedInitial = QStringLiteral("R");
    // The error view carries the title "roles.list.error_title" above the failure.
    bool errorTitle = false;
    // The picker notes the rows it cannot assign.
    bool noteUnassignable = true;
    // An inactive role's badge on the error colours, the badge compact.
    bool alertingStatus = false;
};

// One role with its data and grouped permissions; edit, a new permission set and delete
// (never for a store's provisioned administrator role). The page closes itself with true
// after a delete.
class RoleDetailPage final : public QWidget {
    Q_OBJECT
public:
    // The head of the permissions card is one row from this width up.
    static constexpr int wideCardFrom = 380;

    // The store's own role, guarded by ("role", "manage"). With no repositories the
    // registry's are used.
    RoleDetailPage(QString roleId, PermissionCubit *permissions, std::shared_ptr<RolesRepository> roles = {},
                   std::shared_ptr<PermissionCatalogRepository> catalog = {}, QWidget *parent = nullptr);
    // A role of any source; with no catalog the registry's is used.
    RoleDetailPage(QString roleId, RoleDetailOptions options, std::shared_ptr<RoleSource> roles,
                   std::shared_ptr<PermissionCatalogRepository> catalog, QWidget *parent = nullptr);
    ~RoleDetailPage() override;

    RoleDetailCubit *cubit() const;

private:
    struct Parts;
    std::unique_ptr<Parts> m_d;
};

} // namespace zv
