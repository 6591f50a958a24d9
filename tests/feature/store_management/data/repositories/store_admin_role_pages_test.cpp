/*
 * Drives the permission sheet, the role detail page and the role loading cubit with real clicks
 * and keys, then checks widget state, cubit state and the calls a scripted repository recorded.
 * The first two fixtures build their repository in SetUp from lambdas, so a test changes the
 * scripted data before open() or before a later load. Each open() shows the widget, keeps its
 * pending coroutine result in a member and waits until loading has ended; the test then acts and
 * may take that result once. The last test goes over HTTP handlers instead, because it measures
 * when requests leave.
 */
#include "../../store_admin_fake_repository.h"
#include "../../store_admin_fixture.h"
#include "../../store_admin_windows.h"

#include "core/routing/navigator.h"
#include "core/services/translator.h"
#include "feature/permission/presentation/bloc/permission_catalog_cubit.h"
#include "feature/permission/presentation/bloc/role_detail_cubit.h"
#include "feature/permission/presentation/widgets/assign_permissions_sheet.h"
#include "feature/store_management/data/repositories/store_role_source.h"
#include "feature/store_management/presentation/pages/store_admin_role_detail_page.h"
#include "support/toast_texts.h"
#include "support/wait.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <stdexcept>

namespace zv::store_admin {
namespace {

using testing::FakeStoreManagementRepository;

// Pads n with zeros to 21 decimal digits after the three-character prefix, so each id has 24
// characters: 1 gives 65f000000000000000000001. The tests rely on ids of this shape being
// assignable, unlike order.export.
QString storeAdminHexId(int n)
{
    return QStringLiteral("65f%1").arg(n, 21, 10, QLatin1Char('0'));
}

// The second field joins resource and action with a dot, so order and view give order.view. Both
// parts go through fromLatin1, so keep them to plain Latin-1 text.
StorePermissionItem storeAdminItem(const QString &id, const char *resource, const char *action)
{
    return StorePermissionItem{id, QString::fromLatin1(resource) + u'.' + QString::fromLatin1(action), QStringLiteral("catalog"),
                               QString::fromLatin1(resource), QString::fromLatin1(action)};
}

// Resource order with A (assignable) and X (not), resource stock with B and C.
QList<StorePermissionItem> storeAdminCatalog()
{
    // The order matters: the detail fixture takes entries 0 and 1 as the role's permissions, which
    // gives it one assignable id and one that is not.
    return {storeAdminItem(storeAdminHexId(1), "order", "view"), storeAdminItem(QStringLiteral("order.export"), "order", "export"),
            storeAdminItem(storeAdminHexId(2), "stock", "view"), storeAdminItem(storeAdminHexId(3), "stock", "update")};
}

// Takes the object name of a window or of a widget inside one. Tests poll it until it returns a
// pointer, and read null as not on screen.
template <class W> W *storeAdminFind(const QString &name)
{
    return testing::visibleStoreAdminWindow<W>(name);
}

// Shows the sheet over a plain anchor widget, without a role page. The sheet belongs to the
// running coroutine's flow, so the fixture only watches it through a QPointer and gets the answer
// from the job.
class StoreAdminSheetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        repo = std::make_shared<FakeStoreManagementRepository>();
        // The catalog is a callable, so a test can replace it with a failing or empty one as long
        // as it does so before open().
        repo->catalog = [] { return storeAdminCatalog(); };
        anchor.resize(1366, 768);
        anchor.show();
    }
    void TearDown() override
    {
        // The pointer is null if no sheet was opened or it has already been destroyed. Otherwise
        // the sheet is rejected, so a test that stopped early does not leave it open for the next
        // one.
        if (sheet)
            sheet->reject();
        // Lets events queued by the close run while the anchor and the repository still exist.
        testing::spinFor(20);
    }
    // Starts the sheet and returns once it is visible and past loading. A failed catalog also ends
    // the wait, so a test that needs the loaded state must check for it. The ids pass through a
    // set, so their order is not fixed and the tests compare sets.
    void open(QSet<QString> initial)
    {
        auto task = AssignPermissionsSheet::show(&anchor, QStringList(initial.begin(), initial.end()),
                                                 std::make_shared<StoreRoleSource>(repo, QStringLiteral("s1")), false);
        // The job keeps the coroutine alive while the test clicks; result() takes it from here
        // later.
        running = std::make_unique<Job<std::optional<QStringList>>>(std::move(task));
        ASSERT_TRUE(testing::waitUntil([&] {
            sheet = storeAdminFind<AssignPermissionsSheet>(QStringLiteral("assignPermissionsSheet"));
            return sheet && !std::holds_alternative<PermissionCatalogLoading>(sheet->cubit()->state());
        }));
    }
    // Awaits the sheet's answer, so the sheet must have been saved or closed first. It empties
    // running, which allows one call per open(). No value means closed without saving, which is
    // different from an empty set, where saving was done with nothing selected.
    std::optional<QSet<QString>> result()
    {
        auto task = std::move(*running);
        running.reset();
        const std::optional<QStringList> answer = testing::await(std::move(task));
        if (!answer)
            return std::nullopt;
        return QSet<QString>(answer->begin(), answer->end());
    }
    // Matches rows by their permissionId property, since the rows share one object name. Returns
    // null for an id without a row, and callers dereference the result directly, so pass ids that
    // are in the catalog.
    QCheckBox *box(const QString &id) const
    {
        for (QWidget *row : sheet->findChildren<QWidget *>(QStringLiteral("permissionRow")))
            if (row->property("permissionId").toString() == id)
                return row->findChild<QCheckBox *>(QStringLiteral("permissionCheck"));
        return nullptr;
    }
    // Finds the box that stands for a whole resource, by the section's resource property. Its
    // state sums up the rows: checked for all, partial for some, unchecked for none.
    QCheckBox *groupBox(const char *resource) const
    {
        for (QWidget *section : sheet->findChildren<QWidget *>(QStringLiteral("permissionSection")))
            if (section->property("resource").toString() == QLatin1String(resource))
                return section->findChild<QCheckBox *>(QStringLiteral("permissionGroupCheck"));
        return nullptr;
    }
    // Reads the selection from the cubit and not from the boxes. std::get throws unless the
    // catalog is loaded, so do not call it in the loading or error state.
    QSet<QString> selected() const
    {
        const QStringList ids = std::get<PermissionCatalogLoaded>(sheet->cubit()->state()).selectedIds;
        return QSet<QString>(ids.begin(), ids.end());
    }
    QToolButton *toggleAll() const { return sheet->findChild<QToolButton *>(QStringLiteral("assignPermissionsSelectAll")); }

    std::shared_ptr<FakeStoreManagementRepository> repo;
    QWidget anchor;
    // A QPointer turns null by itself when the sheet is destroyed, which TearDown depends on.
    QPointer<AssignPermissionsSheet> sheet;
    std::unique_ptr<Job<std::optional<QStringList>>> running;
};

// Follows one selection through every kind of toggle. It starts as ids 1 and order.export, and
// each step builds on the one before, so the order of the clicks matters.
TEST_F(StoreAdminSheetTest, InitialIdsAreTickedAndOnlyAssignableOnesCanChange)
{
    const QString a = storeAdminHexId(1);
    const QString x = QStringLiteral("order.export");
    open({a, x});
    EXPECT_EQ(selected(), (QSet<QString>{a, x}));
    EXPECT_TRUE(box(a)->isChecked());
    EXPECT_TRUE(box(x)->isChecked());
    EXPECT_FALSE(box(x)->isEnabled());
    EXPECT_EQ(groupBox("order")->checkState(), Qt::Checked);
    EXPECT_EQ(groupBox("stock")->checkState(), Qt::Unchecked);
    EXPECT_NEAR(sheet->heightFraction(), 0.92, 0.01);

    // Stock has two permissions and only id 2 is now ticked, hence the mixed group box.
    QTest::mouseClick(box(storeAdminHexId(2)), Qt::LeftButton);
    EXPECT_EQ(groupBox("stock")->checkState(), Qt::PartiallyChecked);
    // The row's box is disabled, so the toggle goes straight to the cubit to prove that the
    // refusal is there too and not just in the widget.
    sheet->cubit()->togglePermission(x);
    EXPECT_TRUE(selected().contains(x));

    // Everything counts as chosen only with the id the service cannot take: select-all
    // drops it, so the toggle still offers select-all.
    QTest::mouseClick(toggleAll(), Qt::LeftButton);
    // Before the click the selection was 1, 2 and order.export. Select-all adds 3 and drops
    // order.export, leaving 1, 2 and 3.
    EXPECT_EQ(selected(), (QSet<QString>{a, storeAdminHexId(2), storeAdminHexId(3)}));
    EXPECT_EQ(toggleAll()->toolTip(), t("roles.detail.assign_permissions.select_all"));
    EXPECT_EQ(groupBox("order")->checkState(), Qt::PartiallyChecked);
    // The order box stays mixed, so pressing it selects the same ids again.
    QTest::mouseClick(groupBox("order"), Qt::LeftButton);
    EXPECT_EQ(selected().size(), 3);
    // Both stock ids are selected, so the box is fully checked and pressing it clears 2 and 3.
    // Only id 1 remains.
    QTest::mouseClick(groupBox("stock"), Qt::LeftButton);
    EXPECT_EQ(selected(), QSet<QString>{a});
    QTest::mouseClick(sheet->findChild<QPushButton *>(QStringLiteral("assignPermissionsSave")), Qt::LeftButton);
    EXPECT_EQ(result(), QSet<QString>{a});
    // Saving only hands the ids back to the caller; sending them is the role page's job.
    EXPECT_EQ(repo->countOf(QStringLiteral("setRolePermissions")), 0);
}

// The first catalog read throws and the second succeeds, so the initial ids must outlive the
// failed load to be ticked after the retry.
TEST_F(StoreAdminSheetTest, ARetryAppliesTheInitialIdsAgainAndClosingAnswersNothing)
{
    int loads = 0;
    repo->catalog = [&loads] {
        if (++loads == 1)
            throw std::runtime_error("catalog down");
        return storeAdminCatalog();
    };
    open({storeAdminHexId(3)});
    ASSERT_TRUE(std::holds_alternative<PermissionCatalogError>(sheet->cubit()->state()));
    // With no catalog loaded there is no selection to save, so the button must stay disabled.
    EXPECT_FALSE(sheet->findChild<QPushButton *>(QStringLiteral("assignPermissionsSave"))->isEnabled());
    QTest::mouseClick(sheet->findChild<QPushButton *>(QStringLiteral("assignPermissionsRetry")), Qt::LeftButton);
    ASSERT_TRUE(testing::waitUntil([&] { return std::holds_alternative<PermissionCatalogLoaded>(sheet->cubit()->state()); }));
    EXPECT_EQ(selected(), QSet<QString>{storeAdminHexId(3)});
    EXPECT_TRUE(box(storeAdminHexId(3))->isChecked());
    QTest::mouseClick(sheet->findChild<QToolButton *>(QStringLiteral("assignPermissionsClose")), Qt::LeftButton);
    // Closing after a successful retry still yields no value, although id 3 was selected.
    EXPECT_EQ(result(), std::nullopt);
}

// The id has spaces around it and is in no catalog, yet it must come back unchanged. The sheet
// neither trims nor filters here; that happens in the cubit's assignPermissions.
TEST_F(StoreAdminSheetTest, AnEmptyCatalogStillSavesTheInitialIds)
{
    repo->catalog = [] { return QList<StorePermissionItem>{}; };
    anchor.resize(480, 860);
    open({QStringLiteral(" kept ")});
    EXPECT_TRUE(sheet->findChild<QLabel *>(QStringLiteral("assignPermissionsEmpty"))->isVisible());
    QTest::mouseClick(sheet->findChild<QPushButton *>(QStringLiteral("assignPermissionsSave")), Qt::LeftButton);
    EXPECT_EQ(result(), QSet<QString>{QStringLiteral(" kept ")});
}

// The detail page on a navigator over the scripted repository.
class StoreAdminRoleDetailTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        repo = std::make_shared<FakeStoreManagementRepository>();
        repo->catalog = [] { return storeAdminCatalog(); };
        // The role and permission lambdas read the fixture's fields at call time. A test can
        // therefore change role before open(), or permissions between two loads, and the next read
        // returns the new data.
        repo->role = [this] { return role; };
        repo->rolePermissions = [this] { return permissions; };
        role.id = QStringLiteral("r1");
        role.name = QStringLiteral("Cashier · អ្នកគិតលុយ");
        role.code = QStringLiteral("cashier");
        role.description = QStringLiteral("Sells at the counter");
        permissions = {storeAdminCatalog()[0], storeAdminCatalog()[1]};
        store.id = QStringLiteral("s1");
        store.name = QStringLiteral("ហាងសុខា");
        host = std::make_unique<QStackedWidget>();
        host->resize(1366, 768);
        // The builder returns an empty widget for every route. Pushing the root below gives the
        // detail page something to return to when it closes.
        navigator = std::make_unique<Navigator>(host.get(), [](const RouteSettings &) -> QWidget * { return new QWidget; },
                                                QStringLiteral("/"));
        navigator->push(QStringLiteral("/"));
        host->show();
    }
    void TearDown() override
    {
        // Dialogs and sheets are windows of their own and would not go away with the page in time,
        // so visible ones are rejected first.
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *dialog = qobject_cast<QDialog *>(top); dialog && dialog->isVisible())
                dialog->reject();
        testing::spinFor(20);
        // The navigator was built on a raw pointer to the host, so it is released before the host.
        navigator.reset();
        host.reset();
    }
    // `wrapped` holds the page in an outer widget, as the administrators-only route does.
    void open(bool openPermissions = false, bool wrapped = false)
    {
        // page points at the detail page even when a wrapper is pushed, so find() and the cubit
        // checks work the same in both cases.
        page = storeRoleDetailPage(store, QStringLiteral("r1"), openPermissions, repo);
        QWidget *pushed = page;
        if (wrapped) {
            pushed = new QWidget;
            auto *layout = new QVBoxLayout(pushed);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->addWidget(page);
        }
        // The task ends with the value the route is closed with. It is kept in pageResult so that
        // a test can await it after acting on the page.
        auto task = navigator->pushPage(pushed, RouteSettings{QStringLiteral("/store-role-detail"), {}});
        pageResult = std::make_unique<QCoro::Task<QVariant>>(std::move(task));
        ASSERT_TRUE(testing::waitUntil([&] {
            return page && !std::holds_alternative<RoleDetailLoading>(page->cubit()->state());
        }));
    }
    // Searches the page's descendants, hidden ones included, so a found widget still needs an
    // isVisible() check.
    template <class W> W *find(const char *name) const { return page->findChild<W *>(QLatin1String(name)); }
    // Returns null if the menu does not show up within the wait, which callers must check.
    QMenu *openMenu()
    {
        QTest::mouseClick(find<QToolButton>("roleDetailMenu"), Qt::LeftButton);
        QMenu *menu = nullptr;
        testing::waitUntil([&] { return (menu = storeAdminFind<QMenu>(QStringLiteral("roleDetailActions"))); });
        return menu;
    }
    // Runs the action whose object name matches. trigger() bypasses the popup and leaves it open,
    // so the menu is closed by hand afterwards. A name that matches no action does nothing, and
    // the test then fails at its next wait.
    void chooseFromMenu(const char *action)
    {
        QMenu *menu = openMenu();
        ASSERT_NE(menu, nullptr);
        for (QAction *a : menu->actions())
            if (a->objectName() == QLatin1String(action))
                a->trigger();
        menu->close();
    }
    // Waits for the loaded state, stricter than the sheet fixture's open(), because its callers go
    // on to use the selection.
    AssignPermissionsSheet *waitForSheet()
    {
        AssignPermissionsSheet *sheet = nullptr;
        testing::waitUntil([&] {
            sheet = storeAdminFind<AssignPermissionsSheet>(QStringLiteral("assignPermissionsSheet"));
            return sheet && std::holds_alternative<PermissionCatalogLoaded>(sheet->cubit()->state());
        });
        return sheet;
    }

    std::shared_ptr<FakeStoreManagementRepository> repo;
    AdminStoreRole role;
    QList<StorePermissionItem> permissions;
    AdminStore store;
    std::unique_ptr<QStackedWidget> host;
    std::unique_ptr<Navigator> navigator;
    QPointer<RoleDetailPage> page;
    std::unique_ptr<QCoro::Task<QVariant>> pageResult;
};

// Asking for the sheet at open must act once. The single catalog read is the evidence: the count
// is 1 after the sheet appears and still 1 after an edit and a reload.
TEST_F(StoreAdminRoleDetailTest, OpenedForPermissionsTheSheetOpensOnceAfterTheLoad)
{
    open(true);
    AssignPermissionsSheet *sheet = waitForSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(repo->countOf(QStringLiteral("getPermissionCatalog")), 1);
    sheet->reject();
    ASSERT_TRUE(testing::waitUntil([&] { return !storeAdminFind<AssignPermissionsSheet>(QStringLiteral("assignPermissionsSheet")); }));
    // A later action and a fresh load keep the sheet shut.
    chooseFromMenu("roleMenuEdit");
    QPushButton *submit = nullptr;
    ASSERT_TRUE(testing::waitUntil([&] { return (submit = storeAdminFind<QPushButton>(QStringLiteral("editRoleSubmit"))); }));
    // Submitted without changes; the point is only to bring the cubit to its success state.
    QTest::mouseClick(submit, Qt::LeftButton);
    ASSERT_TRUE(testing::waitUntil([&] { return std::holds_alternative<RoleDetailActionSuccess>(page->cubit()->state()); }));
    testing::await(page->cubit()->load(QStringLiteral("r1")));
    // An absence cannot be waited for, so the loop gets 50 ms in which an unwanted sheet could
    // appear.
    testing::spinFor(50);
    EXPECT_EQ(storeAdminFind<AssignPermissionsSheet>(QStringLiteral("assignPermissionsSheet")), nullptr);
    EXPECT_EQ(repo->countOf(QStringLiteral("getPermissionCatalog")), 1);
}

TEST_F(StoreAdminRoleDetailTest, TheProvisionedAdministratorRoleIsTheCeilingAndCannotBeDeleted)
{
    role.isProvisionedAdmin = true;
    role.name = QStringLiteral("Store administrator · អ្នកគ្រប់គ្រងហាង");
    role.code = QStringLiteral("store_admin");
    open();
    EXPECT_TRUE(find<QWidget>("roleCeilingBanner")->isVisible());
    QMenu *menu = openMenu();
    ASSERT_NE(menu, nullptr);
    QStringList names;
    for (QAction *a : menu->actions())
        if (!a->isSeparator())
            names.append(a->objectName());
    // Comparing the whole list, separators left out, proves that the delete entry is missing and
    // that no other entry has come in.
    EXPECT_EQ(names, (QStringList{QStringLiteral("roleMenuEdit"), QStringLiteral("roleMenuAssign")}));
    menu->close();
    chooseFromMenu("roleMenuEdit");
    QLineEdit *code = nullptr;
    ASSERT_TRUE(testing::waitUntil([&] { return (code = storeAdminFind<QLineEdit>(QStringLiteral("editRoleCode"))); }));
    EXPECT_TRUE(code->isReadOnly());
    QWidget *note = storeAdminFind<QWidget>(QStringLiteral("editRoleCodeLocked"));
    ASSERT_NE(note, nullptr);
    // The last label in the note holds the text.
    EXPECT_TRUE(note->findChildren<QLabel *>().last()->text() == t("store_management.roles.code_locked"));
}

TEST_F(StoreAdminRoleDetailTest, TheEditDialogClosesAtOnceAndSendsOnlyWhatIsGiven)
{
    open();
    chooseFromMenu("roleMenuEdit");
    QLineEdit *name = nullptr;
    ASSERT_TRUE(testing::waitUntil([&] { return (name = storeAdminFind<QLineEdit>(QStringLiteral("editRoleName"))); }));
    // Only spaces count as empty: the error shows and no update is sent.
    name->setText(QStringLiteral("   "));
    QTest::mouseClick(storeAdminFind<QPushButton>(QStringLiteral("editRoleSubmit")), Qt::LeftButton);
    QLabel *required = storeAdminFind<QLabel>(QStringLiteral("editRoleNameError"));
    ASSERT_NE(required, nullptr);
    EXPECT_EQ(required->text(), t("common.required"));
    EXPECT_EQ(repo->countOf(QStringLiteral("updateStoreRole")), 0);

    name->setText(QStringLiteral("  Night cashier "));
    storeAdminFind<QPlainTextEdit>(QStringLiteral("editRoleDescription"))->setPlainText(QStringLiteral("  "));
    // Return in the name field submits just as the button does.
    QTest::keyClick(name, Qt::Key_Return);
    // Checked without waiting on purpose: the dialog must be gone before the update has been
    // answered.
    EXPECT_EQ(storeAdminFind<QDialog>(QStringLiteral("editRoleDialog")), nullptr);
    ASSERT_TRUE(testing::waitUntil([&] { return std::holds_alternative<RoleDetailActionSuccess>(page->cubit()->state()); }));
    // The name arrives trimmed and the description of two spaces is recorded as a dash. Code and
    // status go along unchanged from the loaded role.
    EXPECT_TRUE(repo->calls.contains(QStringLiteral("updateStoreRole s1,r1,Night cashier,cashier,-,active")));
    // By the time success is reported, the role's permissions have been read again, so that read
    // is the last call.
    EXPECT_EQ(repo->calls.last(), QStringLiteral("getStoreRolePermissions s1,r1"));
}

TEST_F(StoreAdminRoleDetailTest, AssigningSendsTheAssignableIdsThenReadsThePermissionsAgain)
{
    open();
    testing::ToastRecorder toasts(page);
    QTest::mouseClick(find<QPushButton>("roleDetailAssignButton"), Qt::LeftButton);
    AssignPermissionsSheet *sheet = waitForSheet();
    ASSERT_NE(sheet, nullptr);
    // The role starts with id 1 and order.export; adding 3 makes three selected ids. Only 1 and 3
    // may reach the repository, because order.export is not assignable.
    sheet->cubit()->togglePermission(storeAdminHexId(3));
    // Counted just before saving, so the reads made while opening the page do not disturb the
    // check for exactly one more.
    const int reads = repo->countOf(QStringLiteral("getStoreRolePermissions"));
    QTest::mouseClick(sheet->findChild<QPushButton *>(QStringLiteral("assignPermissionsSave")), Qt::LeftButton);
    ASSERT_TRUE(testing::waitUntil([&] { return std::holds_alternative<RoleDetailActionSuccess>(page->cubit()->state()); }));
    EXPECT_TRUE(repo->calls.contains(QStringLiteral("setRolePermissions s1,r1,%1|%2").arg(storeAdminHexId(1), storeAdminHexId(3))))
        << repo->calls.join(u'\n').toStdString();
    EXPECT_EQ(repo->countOf(QStringLiteral("getStoreRolePermissions")), reads + 1);
    EXPECT_TRUE(toasts.texts().contains(t("roles.detail.success.permissions_assigned")));

    // The cubit keeps the given order and trims.
    testing::await(page->cubit()->assignPermissions(QStringLiteral("r1"),
                                                    {QStringLiteral(" %1 ").arg(storeAdminHexId(3)), QStringLiteral("order.export"),
                                                     storeAdminHexId(1)}));
    EXPECT_TRUE(repo->calls.contains(QStringLiteral("setRolePermissions s1,r1,%1|%2").arg(storeAdminHexId(3), storeAdminHexId(1))));
}

// Runs the delete twice on one wrapped page: first refused, then accepted. The page must survive
// the first, and the second must close the route although the page is not itself the pushed
// widget.
TEST_F(StoreAdminRoleDetailTest, ADeleteClosesThePageWithTrueAndAFailureKeepsTheRole)
{
    open(false, true);
    testing::ToastRecorder toasts(page);
    repo->roleDelete = [] { throw std::runtime_error("refused"); };
    chooseFromMenu("roleMenuDelete");
    QPushButton *confirm = nullptr;
    ASSERT_TRUE(testing::waitUntil([&] { return (confirm = storeAdminFind<QPushButton>(QStringLiteral("confirmActionConfirm"))); }));
    QTest::mouseClick(confirm, Qt::LeftButton);
    ASSERT_TRUE(testing::waitUntil([&] { return std::holds_alternative<RoleDetailActionError>(page->cubit()->state()); }));
    // The user sees the generic message, not the text of the exception.
    EXPECT_TRUE(toasts.texts().contains(t("error.generic")));
    EXPECT_TRUE(find<QWidget>("roleInfoCard")->isVisible());
    EXPECT_TRUE(find<QToolButton>("roleDetailMenu")->isVisible());

    // The store's staff and assigned users who hold the role are named, each once.
    repo->staff = [] {
        // u1 holds r1 and is also in the user list below, while u2 holds r9 and must be left out.
        // With u3 from that list, the dialog has to name two holders, not three.
        store_admin::StoreStaffPage page;
        page.users = {store_admin::StoreStaffUser{QStringLiteral("u1"), QStringLiteral("Sok Dara"), std::nullopt,
                                                  QStringLiteral("active"), QStringLiteral("r1")},
                      store_admin::StoreStaffUser{QStringLiteral("u2"), QStringLiteral("Other"), std::nullopt,
                                                  QStringLiteral("active"), QStringLiteral("r9")}};
        return page;
    };
    repo->storeUsers = [] {
        store_admin::StoreUsersPage page;
        page.users = {store_admin::AdminStoreUser{QStringLiteral("u1"), QStringLiteral("Sok Dara"), std::nullopt,
                                                  QStringLiteral("staff"), QStringLiteral("active"), QStringLiteral("r1")},
                      store_admin::AdminStoreUser{QStringLiteral("u3"), QStringLiteral("ចាន់ ស្រីមុំ"), std::nullopt,
                                                  QStringLiteral("manager"), QStringLiteral("active"), QStringLiteral("r1")}};
        return page;
    };
    repo->roleDelete = [] {};
    chooseFromMenu("roleMenuDelete");
    ASSERT_TRUE(testing::waitUntil([&] { return (confirm = storeAdminFind<QPushButton>(QStringLiteral("confirmActionConfirm"))); }));
    auto *named = storeAdminFind<QLabel>(QStringLiteral("confirmActionAffects"));
    ASSERT_TRUE(named);
    // Only the end of the text is compared, since the holders' sentence may follow other text.
    EXPECT_TRUE(named->text().endsWith(t("roles.detail.delete.holders", {{"count", QStringLiteral("2")},
                                                                          {"names", QStringLiteral("Sok Dara, ចាន់ ស្រីមុំ")}})))
        << named->text().toStdString();
    QTest::mouseClick(confirm, Qt::LeftButton);
    // A task can be awaited once, so it is moved out of the member. It completes when the accepted
    // delete closes the route.
    auto task = std::move(*pageResult);
    EXPECT_EQ(testing::await(std::move(task)), QVariant(true));
    // The refused attempt counts too, hence two.
    EXPECT_EQ(repo->countOf(QStringLiteral("deleteStoreRole")), 2);
    EXPECT_TRUE(toasts.texts().contains(t("roles.detail.delete.success")));
}

TEST_F(StoreAdminRoleDetailTest, AFailedLoadOffersARetryAndNoMenu)
{
    int loads = 0;
    // Replaces the lambda from SetUp: the first read throws, later ones return the fixture's role.
    repo->role = [&] {
        if (++loads == 1)
            throw std::runtime_error("down");
        return role;
    };
    open();
    ASSERT_TRUE(std::holds_alternative<RoleDetailError>(page->cubit()->state()));
    EXPECT_FALSE(find<QToolButton>("roleDetailMenu")->isVisible());
    // Narrowed while the error is showing, so the content after the retry appears at the small
    // width.
    host->resize(480, 860);
    QTest::mouseClick(find<QPushButton>("roleDetailRetry"), Qt::LeftButton);
    ASSERT_TRUE(testing::waitUntil([&] { return std::holds_alternative<RoleDetailLoaded>(page->cubit()->state()); }));
    EXPECT_TRUE(find<QWidget>("rolePermissionsCard")->isVisible());
}

TEST_F(StoreAdminRoleDetailTest, ThePermissionsHeadIsOneRowFrom380Wide)
{
    open();
    QWidget *head = find<QWidget>("rolePermissionsHead");
    ASSERT_NE(head, nullptr);
    // 380 is the first width with one row and 379 the last without. Going on to 600 shows that the
    // head returns to one row after having been split.
    for (const auto &[width, oneRow] : {std::pair{380, true}, std::pair{379, false}, std::pair{600, true}}) {
        head->resize(width, head->height());
        // Lets pending resize and layout events run before the property is read.
        QCoreApplication::processEvents();
        EXPECT_EQ(head->property("oneRow").toBool(), oneRow) << width;
    }
    // The next load picks this up because the lambda reads the field when called.
    permissions.clear();
    testing::await(page->cubit()->load(QStringLiteral("r1")));
    EXPECT_TRUE(find<QLabel>("roleNoPermissions")->isVisible());
    EXPECT_EQ(find<QLabel>("rolePermissionCount")->text(), t("roles.detail.permission_count", {{"count", QStringLiteral("0")}}));
}

// The role and its permissions over HTTP: both requests leave before either answer is read.
class StoreAdminRoleLoadTest : public testing::StoreAdminServiceFixture {};

TEST_F(StoreAdminRoleLoadTest, TheRoleAndItsPermissionsAreAskedTogether)
{
    QElapsedTimer clock;
    clock.start();
    // -1 marks a handler that was not reached.
    qint64 roleAt = -1;
    qint64 permissionsAt = -1;
    service.onHandler(QStringLiteral("GET"), QStringLiteral("super-admin/stores/*/roles/*"), [&](const testing::FakeRequest &) {
        roleAt = clock.elapsed();
        testing::FakeResponse answer = testing::FakeResponse::ok(QJsonObject{{QStringLiteral("_id"), QStringLiteral("r1")}});
        // The delay is what separates the two cases: sent in sequence, the permissions request
        // could not arrive until about 1500 ms after the role request.
        answer.delayMs = 1500;
        return answer;
    });
    service.onHandler(QStringLiteral("GET"), QStringLiteral("super-admin/stores/*/roles/*/permissions"), [&](const testing::FakeRequest &) {
        permissionsAt = clock.elapsed();
        return testing::FakeResponse::ok(QJsonArray{});
    });
    RoleDetailCubit cubit(std::make_shared<StoreRoleSource>(repo, QStringLiteral("s1")));
    testing::await(cubit.load(QStringLiteral("r1")));
    ASSERT_TRUE(std::holds_alternative<RoleDetailLoaded>(cubit.state()));
    // Both must have been reached before the difference means anything; a leftover -1 in
    // permissionsAt would make it negative and pass the last check. A negative difference from
    // real times is fine, as it only means the permissions request came first.
    ASSERT_GE(roleAt, 0);
    ASSERT_GE(permissionsAt, 0);
    // One after the other, the permissions would leave only once the role had answered.
    EXPECT_LT(permissionsAt - roleAt, 1500);
}

} // namespace
} // namespace zv::store_admin
