/*
 * Gives the staff detail page one shared block of state behind its forward-declared Parts. The
 * page owns Parts through a unique_ptr, and Parts points back to the page. The widgets are plain
 * pointers that start as null, so a method using one has to run after the code that builds it. The
 * section builders take the loaded account as an argument, while the roles card keeps its view
 * state here.
 */
#pragma once

#include "core/utils/job.h"
#include "feature/staff/presentation/cubit/store_user_detail_cubit.h"
#include "feature/staff/presentation/pages/store_user_detail_page.h"

#include <QHash>
#include <QPointer>
#include <QSet>

#include <memory>

class QBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

// The staff detail page's widgets and sections, shared by its two source files.
namespace zv {

class CollapsingHeader;
class PermissionGuard;
class StaffBusyLayer;

struct StoreUserDetailPage::Parts {
    StoreUserDetailPage *page = nullptr;
    QString userId;
    QList<StoreRoleWithPermissions> knownRoles;
    // Not owned: the QPointer turns null if the permission cubit is destroyed first, so test it
    // before use.
    QPointer<PermissionCubit> permissions;
    std::shared_ptr<PermissionCatalogRepository> catalog;
    std::unique_ptr<StoreUserDetailCubit> cubit;

    QStackedWidget *stack = nullptr;
    QWidget *loadingPage = nullptr;
    QWidget *errorPage = nullptr;
    QLabel *errorText = nullptr;
    QWidget *scaffold = nullptr;
    CollapsingHeader *header = nullptr;
    QWidget *headerContent = nullptr;
    StaffDetailHeaderLook look;
    // The initial look is itself a valid one, so comparing looks can't tell whether one has been
    // applied yet.
    bool lookApplied = false;
    PermissionGuard *menuGuard = nullptr;
    QScrollArea *scroll = nullptr;
    QWidget *content = nullptr;
    QBoxLayout *columns = nullptr;
    QVBoxLayout *leftColumn = nullptr;
    QVBoxLayout *rightColumn = nullptr;
    QWidget *contactCard = nullptr;
    QWidget *rolesGuard = nullptr;
    QWidget *permissionsCard = nullptr;
    StaffBusyLayer *busyLayer = nullptr;
    bool wideBody = false;
    bool busy = false;

    // The roles card's own view state: it outlives the holder's states.
    QLineEdit *roleSearch = nullptr;
    QToolButton *bulkToggle = nullptr;
    QWidget *bulkRows = nullptr;
    QLabel *bulkCount = nullptr;
    QPushButton *bulkSelectAll = nullptr;
    QPushButton *bulkClear = nullptr;
    QPushButton *bulkGrant = nullptr;
    QPushButton *bulkRemove = nullptr;
    QPushButton *bulkClearAll = nullptr;
    QWidget *chipBox = nullptr;
    bool bulkMode = false;
    QSet<QString> bulkSelection;
    // A resource with no entry reads as false through value(), which means not collapsed.
    QHash<QString, bool> collapsed; // by resource

    void onState();
    void render();
    void renderHeader(const StoreUser &user);
    void arrangeBody();
    QWidget *buildContactCard(const StoreUser &user);
    QWidget *buildRolesCard();
    void fillRoles();
    QWidget *buildPermissionsCard(const StoreUserDetailData &data);
    QList<StoreRoleWithPermissions> choices() const;
    void openMenu(QToolButton *anchor);
    // Parts is no QObject, so it names the page that owns it.
    QObject *lifetimeOwner() const { return page; }
    Job<> bulkChange(bool grant);
    Job<> showEditDialog();
    Job<> showStatusDialog();
    Job<> showResetDialog();
    Job<> showDeleteDialog();
    Job<> showGrantSheet();
};

} // namespace zv
