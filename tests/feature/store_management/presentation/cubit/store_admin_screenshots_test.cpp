/*
 * Renders the store console's role page and hub into pictures, at a wide and a narrow size, from a
 * fake repository. The fake answers through replaceable callables, so a test swaps one answer and
 * shoots the same page in another state. shoot and shootHub build a page and say when it is ready;
 * shootPushed shows it on a navigator, waits, lets a hook open a sheet or dialog, saves the
 * picture and closes what is open. The hub's fixture extends the first with people, staff and
 * roles that the answers read from its fields. Without ZV_SCREENSHOT_DIR the set-up skips the
 * test.
 */
#include "../../store_admin_fake_repository.h"
#include "../../store_admin_windows.h"

#include "core/routing/navigator.h"
#include "core/services/translator.h"
#include "feature/permission/presentation/bloc/permission_catalog_cubit.h"
#include "feature/permission/presentation/bloc/role_detail_cubit.h"
#include "feature/store_management/presentation/cubit/store_roles_cubit.h"
#include "feature/store_management/presentation/cubit/store_staff_list_cubit.h"
#include "feature/store_management/presentation/cubit/store_users_cubit.h"
#include "feature/store_management/presentation/pages/store_admin_hub_page.h"
#include "feature/store_management/presentation/pages/store_admin_role_detail_page.h"
#include "feature/permission/presentation/widgets/assign_permissions_sheet.h"
#include "support/screenshot.h"
#include "support/wait.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <stdexcept>

namespace zv::store_admin {
namespace {

using testing::FakeStoreManagementRepository;

// Builds eight permissions from the table, with the code joined from the first two columns:
// "product" and "view" give "product.view". The ids come in two forms on purpose of the n == 4
// test, so a sheet fed from this list shows both kinds at once.
QList<StorePermissionItem> storeAdminShotCatalog()
{
    QList<StorePermissionItem> out;
    const char *const rows[][3] = {{"product", "view", "catalogue"},  {"product", "create", "catalogue"},
                                   {"product", "delete", "catalogue"}, {"product", "publish", "marketplace"},
                                   {"order", "view", "orders"},        {"order", "cancel", "orders"},
                                   {"store", "update", "platform"},    {"store", "suspend", "platform"}};
    int n = 0;
    for (const auto &row : rows) {
        ++n;
        const QString code = QString::fromLatin1(row[0]) + u'.' + QString::fromLatin1(row[1]);
        // The number is padded with zeros to 21 digits after "65f", which makes 24 characters: row
        // 1 gets 65f000000000000000000001. Row 4 keeps its code, "product.publish", as its id.
        out.append({n == 4 ? code : QStringLiteral("65f%1").arg(n, 21, 10, QLatin1Char('0')), code, QString::fromLatin1(row[2]),
                    QString::fromLatin1(row[0]), QString::fromLatin1(row[1])});
    }
    return out;
}

class StoreAdminScreenshots : public ::testing::Test {
protected:
    void SetUp() override
    {
        // GTEST_SKIP returns from this function only. The lines below do not run, so repo stays
        // null, and a derived SetUp has to ask IsSkipped() before it touches it.
        if (!qEnvironmentVariableIsSet("ZV_SCREENSHOT_DIR"))
            GTEST_SKIP() << "pictures only with ZV_SCREENSHOT_DIR";
        Translator::instance().load();
        repo = std::make_shared<FakeStoreManagementRepository>();
        // The list is built anew on each call, so nothing a page does to its copy reaches the next
        // picture.
        repo->catalog = [] { return storeAdminShotCatalog(); };
        // The role holds rows 1, 2, 3 and 5: product.view, product.create, product.delete and
        // order.view. Row 4, the one with its code as id, is left out, so the sheet has both
        // granted and ungranted entries.
        repo->rolePermissions = [] { return storeAdminShotCatalog().mid(0, 3) << storeAdminShotCatalog()[4]; };
        store.id = QStringLiteral("s13");
        store.name = QStringLiteral("ហាងសុខា");
    }
    // The page at one size, in one of its looks, with what `extra` opens over it.
    // `page` pushed on a navigator at `size`; once `ready`, `extra` opens what it opens, and
    // the picture shows the open sheet or dialog over the page.
    void shootPushed(const QSize &size, const QString &file, QWidget *page, const std::function<bool()> &ready,
                     const std::function<void()> &extra)
    {
        // The host is declared before the navigator that works on it, so it is destroyed after it.
        // The route builder answers each name with a blank widget, which leaves the pushed page as
        // the only one with content.
        QStackedWidget host;
        host.resize(size);
        Navigator navigator(&host, [](const RouteSettings &) -> QWidget * { return new QWidget; }, QStringLiteral("/"));
        auto first = navigator.push(QStringLiteral("/"));
        host.show();
        auto task = navigator.pushPage(page, RouteSettings{QStringLiteral("/store-admin"), {}});
        // ASSERT leaves this helper only, not the test. A page that never gets ready marks the
        // test as failed, and the caller goes on with its next picture.
        ASSERT_TRUE(testing::waitUntil(ready));
        if (extra)
            extra();
        testing::spinFor(40);
        QWidget *popup = nullptr;
        // The list of top-level widgets also holds hidden windows, hence the visibility test. If
        // several dialogs are visible the last one in the list is taken; if there is none, popup
        // stays null and the host is saved alone.
        for (QWidget *top : QApplication::topLevelWidgets())
            if (qobject_cast<QDialog *>(top) && top->isVisible())
                popup = top;
        if (popup)
            testing::saveScreenshotWithPopup(&host, popup, file);
        else
            testing::saveScreenshot(&host, file);
        // The search above covers the whole application, so a dialog still open here could turn up
        // in the next picture. It is closed while the host and the navigator still exist.
        testing::rejectOpenStoreAdminDialogs();
    }
    // Opens the page for role "r1" and names the picture after its state and width: "role_detail"
    // at 480 wide becomes store_admin_role_detail_480. Ready means only that the page is no longer
    // loading, so a failed load counts too; the error picture depends on that. The lambdas hold
    // the page as a plain pointer, which is enough because they run only inside shootPushed.
    void shoot(const QSize &size, const QString &name, std::function<void(RoleDetailPage *)> extra = {})
    {
        auto *page = storeRoleDetailPage(store, QStringLiteral("r1"), false, repo);
        shootPushed(size, QStringLiteral("store_admin_") + name + QStringLiteral("_%1").arg(size.width()), page,
                    [page] { return !std::holds_alternative<RoleDetailLoading>(page->cubit()->state()); },
                    [page, extra] {
                        if (extra)
                            extra(page);
                    });
    }
    // Clicks the assign button, then waits until a visible sheet has finished loading its catalog.
    // An empty or failed catalog also ends the wait, since the test is for "not loading" and not
    // for success, and both of those states get a picture of their own.
    void openSheet(RoleDetailPage *page)
    {
        page->findChild<QPushButton *>(QStringLiteral("roleDetailAssignButton"))->click();
        testing::waitUntil([&] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *sheet = qobject_cast<AssignPermissionsSheet *>(top); sheet && sheet->isVisible())
                    return !std::holds_alternative<PermissionCatalogLoading>(sheet->cubit()->state());
            return false;
        });
    }

    // Shared with the pages, so a callable replaced here is what the next page built on it will
    // get. Null when the set-up skipped the test.
    std::shared_ptr<FakeStoreManagementRepository> repo;
    AdminStore store;
};

// Takes seven pictures at each size. The order matters because the answers are changed along the
// way and stay changed: the three sheet pictures differ only in the catalog answer, and the last
// two only in the role answer.
TEST_F(StoreAdminScreenshots, RoleDetailSheetAndDialogAtBothSizes)
{
    for (const QSize size : {QSize(1366, 768), QSize(480, 860)}) {
        // Set at the start of each round, since the round before ends with a role answer that
        // throws.
        repo->role = [] {
            AdminStoreRole role;
            role.id = QStringLiteral("r1");
            role.name = QStringLiteral("Cashier · អ្នកគិតលុយ");
            role.code = QStringLiteral("cashier");
            role.description = QStringLiteral("Sells at the counter");
            return role;
        };
        shoot(size, QStringLiteral("role_detail"));
        shoot(size, QStringLiteral("role_edit_dialog"), [](RoleDetailPage *page) {
            page->findChild<QToolButton *>(QStringLiteral("roleDetailMenu"))->click();
            // The entry is looked up by name under each top-level window, so it does not matter
            // which window the menu belongs to. Triggering the action opens the edit dialog.
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *menu = top->findChild<QAction *>(QStringLiteral("roleMenuEdit")))
                    menu->trigger();
            testing::waitUntil([] {
                for (QWidget *top : QApplication::topLevelWidgets())
                    if (top->objectName() == u"editRoleDialog" && top->isVisible())
                        return true;
                return false;
            });
        });
        shoot(size, QStringLiteral("role_sheet_mixed"), [this](RoleDetailPage *page) { openSheet(page); });
        repo->catalog = [] { return QList<StorePermissionItem>{}; };
        shoot(size, QStringLiteral("role_sheet_empty"), [this](RoleDetailPage *page) { openSheet(page); });
        // The return type has to be written out. A lambda that only throws would be deduced as
        // returning void, which does not fit a callable that must give a list.
        repo->catalog = []() -> QList<StorePermissionItem> { throw std::runtime_error("catalog down"); };
        shoot(size, QStringLiteral("role_sheet_error"), [this](RoleDetailPage *page) { openSheet(page); });
        // Puts the full catalog back, because the next size starts with pictures that need it.
        repo->catalog = [] { return storeAdminShotCatalog(); };
        // shoot still asks for "r1", but this answer takes no id, so the page shows the
        // provisioned role whatever it asked for.
        repo->role = [] {
            AdminStoreRole role;
            role.id = QStringLiteral("r0");
            role.name = QStringLiteral("Store administrator · អ្នកគ្រប់គ្រងហាង");
            role.code = QStringLiteral("store_admin");
            role.isProvisionedAdmin = true;
            return role;
        };
        shoot(size, QStringLiteral("role_detail_provisioned"));
        repo->role = []() -> AdminStoreRole { throw std::runtime_error("down"); };
        shoot(size, QStringLiteral("role_detail_error"));
    }
}

// The hub's tabs, sheets and dialog with a store's believable people and roles.
class StoreAdminHubScreenshots : public StoreAdminScreenshots {
protected:
    void SetUp() override
    {
        StoreAdminScreenshots::SetUp();
        // The skip in the base set-up ended only that function. Going on here would use a repo
        // that was never created.
        if (IsSkipped())
            return;
        // Each row is first name, last name, access level and status. The rows mix scripts and
        // statuses, and the last has no name at all, so the pictures also show how an unnamed
        // account looks.
        const char *const people[][4] = {{"Sokha", "Chan", "owner", "active"},        {"សុវណ្ណ", "ពេជ្រ", "manager", "active"},
                                         {"Dara", "Keo", "staff", "suspended"},       {"ស្រីពៅ", "ហ៊ុន", "pos", "inactive"},
                                         {"Makara", "Lim", "read_only", "active"},   {"", "", "staff", "active"}};
        int n = 0;
        for (const auto &p : people) {
            ++n;
            AdminStoreUser user;
            user.id = QStringLiteral("a%1").arg(n);
            // Trimming removes the joining space when both parts are empty, so the sixth person's
            // name is an empty string and not a blank. The names are read as UTF-8 because some
            // are Khmer; the codes below are plain Latin-1.
            user.name = QString(QString::fromUtf8(p[0]) + u' ' + QString::fromUtf8(p[1])).trimmed();
            // The sixth person has neither a name nor an email.
            if (n != 6)
                user.email = QStringLiteral("%1.%2@mail.zv.local").arg(n).arg(QString::fromLatin1(p[2]));
            user.accessLevel = QString::fromLatin1(p[2]);
            user.status = QString::fromLatin1(p[3]);
            assignments.append(user);
            StoreStaffUser member;
            member.id = QStringLiteral("st%1").arg(n);
            member.name = user.name;
            member.email = user.email;
            member.status = user.status;
            // Gives r1, r2, r0, r1, r2, r0 for the six people. All three ids exist among the roles
            // built below; r3, the inactive role, has no member.
            member.roleId = QStringLiteral("r%1").arg(n % 3);
            staff.append(member);
        }
        const char *const names[][2] = {{"Store administrator · អ្នកគ្រប់គ្រងហាង", "store_admin"},
                                        {"Store manager · អ្នកគ្រប់គ្រង", "manager"},
                                        {"Cashier · អ្នកគិតលុយ", "cashier"},
                                        {"Stock keeper", "stock_keeper"}};
        // Counting restarts at 0 and goes up at the end of the loop, so roles are r0 to r3 while
        // people are a1 to a6. The permission counts come out as 40, 31, 22 and 13, and only r0 is
        // the provisioned one.
        n = 0;
        for (const auto &name : names) {
            AdminStoreRole role;
            role.id = QStringLiteral("r%1").arg(n);
            role.name = QString::fromUtf8(name[0]);
            role.code = QString::fromLatin1(name[1]);
            role.permissionCount = 40 - n * 9;
            role.isProvisionedAdmin = n == 0;
            role.status = n == 3 ? QStringLiteral("inactive") : QStringLiteral("active");
            roles.append(role);
            ++n;
        }
        // Says 26 users in total while six are returned, as for one page of a longer list. The
        // staff and role answers give totals that match their lists. The lambdas read the
        // fixture's fields when called, not when set.
        repo->storeUsers = [this] { return StoreUsersPage{26, assignments}; };
        repo->staff = [this] { return StoreStaffPage{int(staff.size()), staff}; };
        repo->roles = [this] { return AdminStoreRolePage{roles, int(roles.size())}; };
        repo->accessMeta = [this] { return StoreAccessMeta{roles}; };
        // Ignores the search text and finds the same three accounts each time. The assign sheet's
        // picture counts on this number.
        repo->platformUsers = [](std::optional<QString>) {
            PlatformUsersPage page;
            const char *const found[][3] = {{"Sovann Pich", "sovann.pich@mail.zv.local", ""},
                                            {"សុភា ម៉ៅ", "", "012 345 901"},
                                            {"Sophal Nhem", "sophal@mail.zv.local", ""}};
            int i = 0;
            for (const auto &f : found) {
                AdminPlatformUser account;
                account.id = QStringLiteral("u%1").arg(++i);
                account.displayName = QString::fromUtf8(f[0]);
                // An empty string in the table leaves the field unset instead of storing empty
                // text. Each account has either an email or a phone number, so both kinds of row
                // are drawn.
                if (*f[1])
                    account.email = QString::fromLatin1(f[1]);
                if (*f[2])
                    account.phoneNumber = QString::fromLatin1(f[2]);
                page.users.append(account);
            }
            return page;
        };
    }

    // Waits for a visible dialog with this object name and returns it, or null if the wait ends
    // without one. Some callers use it only for the waiting.
    QDialog *visibleDialog(const char *name)
    {
        QDialog *found = nullptr;
        testing::waitUntil([&] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *d = qobject_cast<QDialog *>(top); d && d->isVisible() && top->objectName() == QLatin1String(name))
                    found = d;
            return found != nullptr;
        });
        return found;
    }

    // The hub on `tab` at `size`, with what `extra` opens over it.
    void shootHub(const QSize &size, int tab, const QString &name, std::function<void(StoreAdminHubPage *)> extra = {})
    {
        auto *hub = new StoreAdminHubPage(store, repo);
        // The tab is chosen before the hub is pushed, so the hub is on it from its first showing.
        hub->tabBar()->setCurrentIndex(tab);
        shootPushed(size, QStringLiteral("store_admin_hub_") + name + QStringLiteral("_%1").arg(size.width()), hub,
                    [hub, tab] {
                        // The users must be loaded for each tab, and the first check covers a hub
                        // that has no cubit yet. Each further line asks for something only on its
                        // own tab: staff and access data on tab 1, roles on tab 2. On tab 0 both
                        // conditions hold at once and the other cubits are not read.
                        return hub->usersCubit() && hub->usersCubit()->state().status == StoreManagementStatus::loaded
                               && (tab != 1 || (hub->staffCubit()->state().status == StoreManagementStatus::loaded && hub->metaCubit()->state()))
                               && (tab != 2 || hub->rolesCubit()->state().status == StoreManagementStatus::loaded);
                    },
                    [hub, extra] {
                        if (extra)
                            extra(hub);
                    });
    }

    // These three lists are filled in SetUp and read by the fake's answers through the captured
    // fixture, so they have to outlive the pages, which they do as fields.
    QList<AdminStoreUser> assignments;
    QList<StoreStaffUser> staff;
    QList<AdminStoreRole> roles;
};

TEST_F(StoreAdminHubScreenshots, TabsSheetsAndDialogsAtBothSizes)
{
    for (const QSize size : {QSize(1366, 768), QSize(480, 860)}) {
        shootHub(size, 0, QStringLiteral("access"));
        shootHub(size, 1, QStringLiteral("staff"));
        shootHub(size, 2, QStringLiteral("roles"));
        shootHub(size, 0, QStringLiteral("assign_sheet"), [this](StoreAdminHubPage *hub) {
            hub->findChild<QPushButton *>(QStringLiteral("accessTabFab"))->click();
            QDialog *sheet = visibleDialog("assignUserSheet");
            sheet->findChild<QLineEdit *>()->setText(QStringLiteral("so"));
            // Fires the search by hand, so the picture does not depend on the timer's delay.
            hub->fireAccountSearchTimer();
            // Three is the number of accounts the fake returns. The first can be selected only
            // once the rows are there.
            testing::waitUntil([&] { return sheet->findChildren<QWidget *>(QStringLiteral("assignUserAccount")).size() == 3; });
            sheet->findChildren<QWidget *>(QStringLiteral("assignUserAccount"))[0]->findChild<QRadioButton *>()->click();
        });
        shootHub(size, 0, QStringLiteral("edit_sheet"), [this](StoreAdminHubPage *hub) {
            auto *card = hub->findChildren<QFrame *>(QStringLiteral("accessUserCard"))[1];
            QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(6, 6));
            // Called only to wait for the sheet; shootPushed finds the window again by itself.
            visibleDialog("editAssignmentSheet");
        });
        shootHub(size, 1, QStringLiteral("create_staff_errors"), [this](StoreAdminHubPage *hub) {
            hub->findChild<QPushButton *>(QStringLiteral("staffTabFab"))->click();
            QDialog *sheet = visibleDialog("adminCreateStaffSheet");
            // The entries are an address with no dot in its domain, a user name that ends in a
            // space and a password of seven characters; the other fields stay as the sheet opened
            // them. Submitting makes the sheet judge them.
            sheet->findChild<QLineEdit *>(QStringLiteral("createStaffEmail"))->setText(QStringLiteral("sokha@mail"));
            sheet->findChild<QLineEdit *>(QStringLiteral("createStaffUserName"))->setText(QStringLiteral("so "));
            sheet->findChild<QLineEdit *>(QStringLiteral("createStaffPassword"))->setText(QStringLiteral("1234567"));
            sheet->findChild<QPushButton *>(QStringLiteral("createStaffSubmit"))->click();
        });
        shootHub(size, 2, QStringLiteral("create_role_dialog"), [this](StoreAdminHubPage *hub) {
            hub->findChild<QPushButton *>(QStringLiteral("rolesTabFab"))->click();
            // The name is typed but not submitted, so the dialog stays open for the picture.
            visibleDialog("createRoleDialog")->findChild<QLineEdit *>()->setText(QStringLiteral("វេនយប់ · Night shift"));
        });
    }
}

} // namespace
} // namespace zv::store_admin
