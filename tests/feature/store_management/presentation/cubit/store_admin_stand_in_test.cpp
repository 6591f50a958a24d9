/*
 * Runs the store console against a service whose routes are installed in the set-up, first through
 * the repository and then through the pages. A test signs in before anything else: the token is
 * recorded with the service and then given to the client, and the user type decides what is
 * answered. The repository tests change something and read it back with a new request, so they
 * check what the service kept. The last test drives the widgets in one long round, where each step
 * needs the one before, and waits on cubit states, windows and service answers in turn.
 */
#include "../../store_admin_fixture.h"
#include "../../store_admin_windows.h"

#include "core/errors/app_exception.h"
#include "core/routing/navigator.h"
#include "feature/store_management/presentation/cubit/store_management_cubit.h"
#include "feature/store_management/presentation/cubit/store_roles_cubit.h"
#include "feature/store_management/presentation/cubit/store_staff_list_cubit.h"
#include "feature/store_management/presentation/cubit/store_users_cubit.h"
#include "feature/store_management/presentation/pages/store_admin_hub_page.h"
#include "feature/store_management/presentation/pages/store_admin_role_detail_page.h"
#include "feature/store_management/presentation/pages/store_management_page.h"
#include "shared/widgets/app_search_text_field.h"
#include "stand_in_accounts.h"
#include "stand_in_routes.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include <vector>

namespace zv::store_admin {
namespace {

// The stand-in's stores, accounts, roles and platform catalog as an administrator sees them.
class StoreAdminStandInTest : public testing::StoreAdminServiceFixture {
protected:
    void SetUp() override
    {
        // The routes are in place before the base set-up runs, so they are there for anything it
        // asks of the service.
        standin::installRoutes(service);
        StoreAdminServiceFixture::SetUp();
    }
    // Signs in as one made-up person whose user type is given. The type also serves as the user
    // name and ends the token, so an "admin" and a "store" login never share a token.
    void signIn(const char *type)
    {
        const QJsonObject user{{QStringLiteral("_id"), QStringLiteral("67b000000000000000000002")},
                               {QStringLiteral("user_name"), QLatin1String(type)},
                               {QStringLiteral("first_name"), QStringLiteral("Sophea")},
                               {QStringLiteral("last_name"), QStringLiteral("Chan")},
                               {QStringLiteral("user_type"), QLatin1String(type)}};
        const QString token = QStringLiteral("store-admin-") + QLatin1String(type);
        // The service has to know the token before the client starts to send it; the next call
        // switches the client over.
        standin::recordIssuedToken(token, QLatin1String(type), user);
        signInAs(token, user);
    }
    // Searches by name on the first page, then compares the whole name, since a search can also
    // return names that only contain the text. A missing store is reported with ADD_FAILURE
    // because ASSERT cannot be used in a function that returns a value. The caller then goes on
    // with an empty store, and the test is already marked as failed.
    AdminStore storeNamed(const QString &name)
    {
        const AdminStorePage page = testing::await(repo->getStores(1, name));
        for (const AdminStore &store : page.stores)
            if (store.name == name)
                return store;
        ADD_FAILURE() << "no store " << name.toStdString();
        return {};
    }
};

// Each read has to end in an AppException for a store login. The store id is written out because
// this login cannot list the stores to find one.
TEST_F(StoreAdminStandInTest, StoreTokensAreRefusedEverywhere)
{
    signIn("store");
    EXPECT_THROW(testing::await(repo->getStores(1, std::nullopt)), AppException);
    EXPECT_THROW(testing::await(repo->getPermissionCatalog()), AppException);
    EXPECT_THROW(testing::await(repo->getStoreRoles(QStringLiteral("65a000000000000000000001"))), AppException);
    EXPECT_THROW(testing::await(repo->searchUsers(std::nullopt)), AppException);
}

TEST_F(StoreAdminStandInTest, TheStoreListPagesFiltersAndKeepsAStatusChange)
{
    signIn("admin");
    const AdminStorePage first = testing::await(repo->getStores(1, std::nullopt));
    // A full page is 20 stores and the total is at least 40, so there is a second page to ask for.
    EXPECT_EQ(first.stores.size(), 20);
    EXPECT_GE(first.total, 40);
    // The logo is optional and is tested before it is read. It has to be a full URL on the local
    // machine, not a bare path.
    EXPECT_TRUE(first.stores[0].logo && first.stores[0].logo->startsWith(QLatin1String("http://127.0.0.1")));
    EXPECT_TRUE(first.stores[0].contactEmail);
    const AdminStore sokha = storeNamed(QStringLiteral("ហាងសុខា"));
    EXPECT_EQ(sokha.kycStatus, QStringLiteral("verified"));
    testing::await(repo->updateStoreStatus(sokha.id, StoreStatus::suspended));
    // The filter must follow the change: after the suspension the store may not appear on the
    // first page of active stores.
    for (const AdminStore &store : testing::await(repo->getStores(1, std::nullopt, StoreStatus::active)).stores)
        EXPECT_NE(store.id, sokha.id);
    // The lookup by name passes no status, so it still finds the suspended store and reads the
    // status back from the service.
    EXPECT_EQ(storeNamed(QStringLiteral("ហាងសុខា")).status, u"suspended");
}

// Follows one role from creation to deletion in a store that already has roles. The provisioned
// role comes first in the list and is the one that may not be deleted.
TEST_F(StoreAdminStandInTest, RolesAndPermissionsOfAStoreFollowTheChanges)
{
    signIn("admin");
    const AdminStore store = storeNamed(QStringLiteral("ហាងសុខា"));
    const AdminStoreRolePage roles = testing::await(repo->getStoreRoles(store.id));
    // ASSERT, because the entries are read by index below.
    ASSERT_GE(roles.roles.size(), 2);
    EXPECT_TRUE(roles.roles[0].isProvisionedAdmin);
    // The access data and the role list come from two requests and must agree on the number of
    // roles.
    EXPECT_EQ(testing::await(repo->getStoreAccessMeta(store.id)).roles.size(), roles.roles.size());
    // Roles belong to one store. A store without any gives an empty list, not an error.
    EXPECT_TRUE(testing::await(repo->getStoreRoles(storeNamed(QStringLiteral("Kep Crab Market · ក្តាម")).id)).roles.isEmpty());

    const QList<StorePermissionItem> catalog = testing::await(repo->getPermissionCatalog());
    EXPECT_GE(catalog.size(), 55);
    QStringList assignable;
    int fixed = 0;
    for (const StorePermissionItem &p : catalog) {
        EXPECT_FALSE(p.module.isEmpty()) << p.permission.toStdString();
        // Splits the catalog by the form of the id. Only ids that pass the test are collected for
        // granting; the rest are counted, and there have to be at least three, so both kinds are
        // really present.
        if (isAssignablePermissionId(p.id))
            assignable.append(p.id);
        else
            ++fixed;
    }
    EXPECT_GE(fixed, 3);

    const AdminStoreRole created = testing::await(repo->createStoreRole(store.id, QStringLiteral("Night shift · វេនយប់")));
    EXPECT_FALSE(created.code.isEmpty());
    // Grants the first three assignable permissions. The number must then show in two places: the
    // role's permission list and the count kept on the role itself.
    testing::await(repo->setRolePermissions(store.id, created.id, assignable.mid(0, 3)));
    EXPECT_EQ(testing::await(repo->getStoreRolePermissions(store.id, created.id)).size(), 3);
    EXPECT_EQ(testing::await(repo->getStoreRole(store.id, created.id)).permissionCount, 3);
    // Deleting the provisioned role is refused, while the role made above goes, and reading it
    // afterwards is an error and not an empty role.
    EXPECT_THROW(testing::await(repo->deleteStoreRole(store.id, roles.roles[0].id)), AppException);
    testing::await(repo->deleteStoreRole(store.id, created.id));
    EXPECT_THROW(testing::await(repo->getStoreRole(store.id, created.id)), AppException);
}

// Adds and removes an assignment, then creates a staff account and changes its role. New entries
// are expected at the head of their lists, so index 0 is read after each addition.
TEST_F(StoreAdminStandInTest, AssignmentsAndStaffChangeAndNoPasswordComesBack)
{
    signIn("admin");
    const AdminStore store = storeNamed(QStringLiteral("ហាងសុខា"));
    const StoreUsersPage before = testing::await(repo->getStoreUsers(store.id));
    EXPECT_EQ(before.users.size(), 20);
    EXPECT_GT(before.total, 20);
    const PlatformUsersPage accounts = testing::await(repo->searchUsers(std::nullopt));
    EXPECT_EQ(accounts.total, 30);
    const PlatformUsersPage found = testing::await(repo->searchUsers(QStringLiteral("សុវណ្ណ")));
    // ASSERT, since the first hit is used just below. The Khmer search text must match exactly one
    // of the 30 accounts.
    ASSERT_EQ(found.users.size(), 1);
    const QList<AdminStoreRole> roles = testing::await(repo->getStoreRoles(store.id)).roles;
    testing::await(repo->assignUser(store.id, found.users[0].id, QStringLiteral("manager"), roles[1].id));
    const StoreUsersPage after = testing::await(repo->getStoreUsers(store.id));
    // Compares totals and not list sizes: the first page already held 20 users with more behind
    // it, so its size says nothing about one more.
    EXPECT_EQ(after.total, before.total + 1);
    EXPECT_EQ(after.users[0].accessLevel, u"manager");
    EXPECT_EQ(after.users[0].roleId, roles[1].id);
    // Removal takes the id of the listed entry, which is at the head of the list after the
    // assignment. The total must then be back where it began.
    testing::await(repo->removeUserStore(after.users[0].id));
    EXPECT_EQ(testing::await(repo->getStoreUsers(store.id)).total, before.total);

    // The values go in by position, and the one optional field is left unset. First and last name
    // come back joined with a space, as "វណ្ណា Lim".
    const StoreStaffUser made = testing::await(repo->createStoreStaffUser(
        store.id, {QStringLiteral("vanna@zv.local"), QStringLiteral("វណ្ណា"), QStringLiteral("Lim"), QStringLiteral("Secret-Pass-1"),
                   std::nullopt, roles[1].id, QStringLiteral("vanna")}));
    EXPECT_EQ(made.roleId, roles[1].id);
    const StoreStaffPage staff = testing::await(repo->getStoreStaffUsers(store.id));
    EXPECT_EQ(staff.users[0].name, u"វណ្ណា Lim");
    testing::await(repo->changeStaffUserRole(store.id, made.id, roles[0].id));
    EXPECT_EQ(testing::await(repo->getStoreStaffUsers(store.id)).users[0].roleId, roles[0].id);
    // What went out held the password; nothing that came back does.
    const auto listed = testing::await(client->get(QStringLiteral("super-admin/stores/") + store.id + QStringLiteral("/staff-users")));
    const QByteArray text = QJsonDocument(listed.data->toArray()).toJson();
    // Proves that the new account is in the text, so the two checks below cannot pass merely
    // because the list was empty.
    EXPECT_TRUE(text.contains("vanna@zv.local"));
    EXPECT_FALSE(text.contains("Secret-Pass-1"));
    // Looks for the key itself, so a password field is noticed even if it holds something other
    // than the typed text.
    EXPECT_FALSE(text.contains("\"password\""));
}

// A visible top-level window of that name (a sheet or a dialog).
QDialog *standInWindow(const QString &name)
{
    return testing::visibleStoreAdminWindow<QDialog>(name);
}

// Looks again on each turn of the wait and returns the window once it is visible, or null if that
// does not happen. Callers check for null before they use it.
QDialog *waitForWindow(const QString &name)
{
    QDialog *found = nullptr;
    testing::waitUntil([&] { return (found = standInWindow(name)) != nullptr; });
    return found;
}

// Qt emits activated only when a user makes the choice, not for setCurrentIndex. It is sent by
// hand so that code listening for it runs as it would after a real pick.
void pick(QComboBox *box, int index)
{
    box->setCurrentIndex(index);
    Q_EMIT box->activated(index);
}

// The administrator's round through the console's pages: find a store, suspend it, give an
// account access with a role, add a staff account, make a role and grant it permissions.
TEST_F(StoreAdminStandInTest, TheAdministratorRunsAStoreFromTheListToARolesPermissions)
{
    signIn("admin");
    QStackedWidget host;
    host.resize(1366, 768);
    Navigator navigator(&host, [](const RouteSettings &) -> QWidget * { return new QWidget; }, QStringLiteral("/"));
    // Keeps the task of each push for the whole test, including the one made later from inside the
    // list's callback. It is declared after the navigator, so it goes away first.
    std::vector<QCoro::Task<QVariant>> pushes;
    pushes.push_back(navigator.push(QStringLiteral("/")));
    host.show();
    // Null until the list's callback opens a store. Later steps wait for it to be set and to be
    // the current page.
    StoreAdminHubPage *hub = nullptr;
    auto *list = new StoreManagementPage(repo, [&](const AdminStore &store) {
        hub = new StoreAdminHubPage(store, repo);
        pushes.push_back(navigator.pushPage(hub, RouteSettings{QStringLiteral("/store-admin-hub"), {}}));
    });
    pushes.push_back(navigator.pushPage(list, RouteSettings{QStringLiteral("/stores"), {}}));
    ASSERT_TRUE(testing::waitUntil([&] { return list->cubit()->state().status == StoreManagementStatus::loaded; }));

    list->findChild<AppSearchTextField *>()->lineEdit()->setText(QStringLiteral("ហាងសុខា"));
    list->fireSearchTimer();
    QWidget *card = nullptr;
    // Both conditions are needed. The card may have been visible before the search, so only a
    // state with exactly one store shows that the result has arrived.
    ASSERT_TRUE(testing::waitUntil([&] {
        for (QWidget *c : list->findChildren<QWidget *>(QStringLiteral("storeCard")))
            if (c->isVisible() && c->findChild<QLabel *>(QStringLiteral("storeCardName"))->text() == u"ហាងសុខា")
                card = c;
        return card && list->cubit()->state().stores().size() == 1;
    }));
    // The entry is triggered directly, without opening the menu.
    for (QAction *a : card->findChild<QMenu *>(QStringLiteral("storeCardStatusEntries"))->actions())
        if (a->objectName() == u"storeStatus_suspended")
            a->trigger();
    QDialog *confirmation = nullptr;
    // The extra parentheses mark the assignment as intended. The wait ends as soon as the list
    // page has the confirmation dialog.
    ASSERT_TRUE(testing::waitUntil([&] { return (confirmation = list->findChild<QDialog *>(QStringLiteral("confirmAction"))); }));
    confirmation->findChild<QLineEdit *>(QStringLiteral("confirmActionReason"))->setText(QStringLiteral("Unpaid fees"));
    confirmation->findChild<QPushButton *>(QStringLiteral("confirmActionConfirm"))->click();
    ASSERT_TRUE(testing::waitUntil([&] { return list->cubit()->state().stores()[0].status == u"suspended"; }));
    // The wait above looked at the page's own state; this asks the service, so the change is known
    // to be stored and not just displayed.
    EXPECT_EQ(storeNamed(QStringLiteral("ហាងសុខា")).status, u"suspended");

    // The card is looked up again, since the list may have rebuilt its cards after the change and
    // the old pointer could be stale. The search still leaves one store, so any visible card is
    // the right one.
    card = nullptr;
    for (QWidget *c : list->findChildren<QWidget *>(QStringLiteral("storeCard")))
        if (c->isVisible())
            card = c;
    ASSERT_NE(card, nullptr);
    QTest::mouseClick(card->findChild<QPushButton *>(QStringLiteral("storeCardManage")), Qt::LeftButton);
    // The click goes through the list's callback, which creates the hub and pushes it. Checking
    // hub first keeps the comparison from matching on null.
    ASSERT_TRUE(testing::waitUntil([&] { return hub && navigator.currentPage() == hub; }));
    ASSERT_TRUE(testing::waitUntil([&] { return hub->usersCubit()->state().status == StoreManagementStatus::loaded; }));
    // The starting number, against which the new assignment is checked.
    const int assigned = hub->usersCubit()->state().total;

    // Access: the account found by its Khmer name, as manager with the store's second role.
    QTest::mouseClick(hub->findChild<QPushButton *>(QStringLiteral("accessTabFab")), Qt::LeftButton);
    QDialog *sheet = waitForWindow(QStringLiteral("assignUserSheet"));
    ASSERT_NE(sheet, nullptr);
    sheet->findChild<AppSearchTextField *>()->lineEdit()->setText(QStringLiteral("សុវណ្ណ"));
    hub->fireAccountSearchTimer();
    // Waiting for exactly one row makes sure that the search result has replaced whatever the
    // sheet listed before.
    ASSERT_TRUE(testing::waitUntil([&] { return sheet->findChildren<QRadioButton *>(QStringLiteral("assignUserRadio")).size() == 1; }));
    QTest::mouseClick(sheet->findChild<QRadioButton *>(QStringLiteral("assignUserRadio")), Qt::LeftButton);
    auto *level = sheet->findChild<QComboBox *>(QStringLiteral("assignUserLevel"));
    // The level is found by its data and not by its label, so the choice does not depend on the
    // language.
    pick(level, level->findData(QStringLiteral("manager")));
    auto *role = sheet->findChild<QComboBox *>(QStringLiteral("assignUserRole"));
    // Index 2 exists only when the box has at least three entries, so the roles must have arrived
    // first.
    ASSERT_TRUE(testing::waitUntil([&] { return role->count() > 2; }));
    pick(role, 2);
    // Read now, while the sheet still exists; it is compared with the saved assignment after the
    // sheet has closed.
    const QString roleId = role->currentData().toString();
    auto *submit = sheet->findChild<QPushButton *>(QStringLiteral("assignUserSubmit"));
    // A disabled button would ignore the click, so the wait comes first.
    ASSERT_TRUE(testing::waitUntil([&] { return submit->isEnabled(); }));
    QTest::mouseClick(submit, Qt::LeftButton);
    ASSERT_TRUE(testing::waitUntil([&] { return !standInWindow(QStringLiteral("assignUserSheet")); }));
    // The sheet closes and the list reloads as separate steps, hence the second wait. After it the
    // new assignment is at the head of the list.
    ASSERT_TRUE(testing::waitUntil([&] { return hub->usersCubit()->state().total == assigned + 1; }));
    EXPECT_EQ(hub->usersCubit()->state().users[0].accessLevel, u"manager");
    EXPECT_EQ(hub->usersCubit()->state().users[0].roleId, roleId);

    // Staff: a new account with a role.
    hub->tabBar()->setCurrentIndex(1);
    ASSERT_TRUE(testing::waitUntil([&] { return hub->staffCubit()->state().status == StoreManagementStatus::loaded; }));
    QTest::mouseClick(hub->findChild<QPushButton *>(QStringLiteral("staffTabFab")), Qt::LeftButton);
    sheet = waitForWindow(QStringLiteral("adminCreateStaffSheet"));
    ASSERT_NE(sheet, nullptr);
    const std::pair<const char *, QString> entries[] = {
        {"createStaffFirstName", QStringLiteral("ស្រីនាង")},   {"createStaffLastName", QStringLiteral("Chea")},
        {"createStaffEmail", QStringLiteral("sreyneang@zv.local")}, {"createStaffPhone", QStringLiteral("012 888 111")},
        {"createStaffUserName", QStringLiteral("sreyneang")},  {"createStaffPassword", QStringLiteral("Night shift 1")}};
    // Each field is found by its object name, so the order of the pairs does not matter.
    for (const auto &[field, text] : entries)
        sheet->findChild<QLineEdit *>(QLatin1String(field))->setText(text);
    pick(sheet->findChild<QComboBox *>(QStringLiteral("createStaffRole")), 1);
    QTest::mouseClick(sheet->findChild<QPushButton *>(QStringLiteral("createStaffSubmit")), Qt::LeftButton);
    ASSERT_TRUE(testing::waitUntil([&] { return !standInWindow(QStringLiteral("adminCreateStaffSheet")); }));
    // The closed sheet does not yet mean a fresh list. The empty test comes before index 0 is
    // read, and the name is the first and last name joined with a space.
    ASSERT_TRUE(testing::waitUntil([&] {
        const auto &staff = hub->staffCubit()->state();
        return staff.status == StoreManagementStatus::loaded && !staff.users.isEmpty() && staff.users[0].name == u"ស្រីនាង Chea";
    }));

    // Roles: a new role, then three permissions from the catalog.
    hub->tabBar()->setCurrentIndex(2);
    ASSERT_TRUE(testing::waitUntil([&] { return hub->rolesCubit()->state().status == StoreManagementStatus::loaded; }));
    // Taken only after the roles have loaded; an earlier count would make the "+ 1" check below
    // meaningless.
    const int rolesBefore = hub->rolesCubit()->state().roles.size();
    QTest::mouseClick(hub->findChild<QPushButton *>(QStringLiteral("rolesTabFab")), Qt::LeftButton);
    QDialog *dialog = waitForWindow(QStringLiteral("createRoleDialog"));
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QLineEdit *>(QStringLiteral("createRoleName"))->setText(QStringLiteral("វេនយប់ · Night"));
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("createRoleSubmit")), Qt::LeftButton);
    ASSERT_TRUE(testing::waitUntil([&] { return !standInWindow(QStringLiteral("createRoleDialog")); }));
    ASSERT_TRUE(testing::waitUntil([&] { return hub->rolesCubit()->state().roles.size() == rolesBefore + 1; }));
    // The dialog hands nothing back, so the new role's id is looked up by the name typed above.
    QString created;
    for (const AdminStoreRole &r : hub->rolesCubit()->state().roles)
        if (r.name == u"វេនយប់ · Night")
            created = r.id;
    // An empty id has to stop the test here. A card without a roleId property also reads as an
    // empty string and would match in the search below.
    ASSERT_FALSE(created.isEmpty());
    QWidget *roleCard = nullptr;
    // The state can have the new role before its card is on the screen, so the card gets a wait of
    // its own.
    ASSERT_TRUE(testing::waitUntil([&] {
        for (QWidget *c : hub->findChildren<QWidget *>(QStringLiteral("roleCard")))
            if (c->isVisible() && c->property("roleId").toString() == created)
                roleCard = c;
        return roleCard != nullptr;
    }));
    QTest::mouseClick(roleCard->findChild<QToolButton *>(QStringLiteral("roleCardPermissions")), Qt::LeftButton);
    sheet = waitForWindow(QStringLiteral("assignPermissionsSheet"));
    ASSERT_NE(sheet, nullptr);
    // The boxes appear once the catalog has loaded. More than three are awaited, as three are to
    // be ticked.
    ASSERT_TRUE(testing::waitUntil([&] { return sheet->findChildren<QCheckBox *>(QStringLiteral("permissionCheck")).size() > 3; }));
    int ticked = 0;
    // Ticks the first three boxes that can be changed and passes over disabled ones. A click
    // toggles a box, so this counts on the new role starting without permissions.
    for (QCheckBox *box : sheet->findChildren<QCheckBox *>(QStringLiteral("permissionCheck")))
        if (box->isEnabled() && ticked < 3) {
            QTest::mouseClick(box, Qt::LeftButton);
            ++ticked;
        }
    QTest::mouseClick(sheet->findChild<QPushButton *>(QStringLiteral("assignPermissionsSave")), Qt::LeftButton);
    // Asks the service on each turn until the save has arrived there; the store's id is looked up
    // by name each time.
    ASSERT_TRUE(testing::waitUntil([&] { return testing::await(repo->getStoreRole(storeNamed(QStringLiteral("ហាងសុខា")).id, created)).permissionCount == 3; }));
    navigator.pop();
    // The hub's own role list must show the new count as well. The test does not ask it to reload,
    // so the hub has to pick up the change by itself.
    ASSERT_TRUE(testing::waitUntil([&] {
        for (const AdminStoreRole &r : hub->rolesCubit()->state().roles)
            if (r.id == created)
                return r.permissionCount == 3;
        return false;
    }));
}

} // namespace
} // namespace zv::store_admin
