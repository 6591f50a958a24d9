/*
 * Drives the real StoreAdminHubPage, its sheets and its dialogs with simulated input, on a real
 * Navigator over a fake repository. The fake answers from functions that a test can replace, and
 * it logs the calls it gets as text such as "removeUserStore a4". Tests act on widgets found by
 * object name, wait until the page's cubits are idle, then compare the log, the widgets and the
 * toasts. The lists the fake answers from belong to the fixture, so a test that wants other data
 * on the first load has to change them before it opens the page.
 */
#include "../../store_admin_fake_repository.h"
#include "../../store_admin_windows.h"

#include "core/routing/navigator.h"
#include "core/services/translator.h"
#include "feature/store_management/presentation/cubit/store_roles_cubit.h"
#include "feature/store_management/presentation/cubit/store_staff_list_cubit.h"
#include "feature/store_management/presentation/cubit/store_users_cubit.h"
#include "feature/store_management/presentation/pages/store_admin_hub_page.h"
#include "feature/store_management/presentation/pages/store_admin_role_detail_page.h"
#include "shared/widgets/custom_app_bar.h"
#include "shared/widgets/easy_refresh_controller.h"
#include "shared/widgets/easy_refresher.h"
#include "support/toast_texts.h"
#include "support/wait.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace zv::store_admin {
namespace {

using testing::FakeStoreManagementRepository;

// Three numbers stand apart: assignment 2 has no name, which tests the "?" avatar, and assignment
// 3 is suspended, which tests the status colour. The others are active and named "Dara n".
AdminStoreUser hubAssignment(int n)
{
    AdminStoreUser user;
    user.id = QStringLiteral("a%1").arg(n);
    user.name = n == 2 ? QString() : QStringLiteral("Dara %1").arg(n);
    user.email = QStringLiteral("dara%1@zv.local").arg(n);
    user.status = n == 3 ? QStringLiteral("suspended") : QStringLiteral("active");
    return user;
}

// Leaves the status, the permission count and the administrator flag at their defaults; tests that
// look at those set them on the returned role.
AdminStoreRole hubRole(const QString &id, const QString &name)
{
    AdminStoreRole role;
    role.id = id;
    role.name = name;
    role.code = name.toLower();
    return role;
}

AdminPlatformUser hubAccount(const QString &id, const QString &name)
{
    AdminPlatformUser account;
    account.id = id;
    account.displayName = name;
    account.email = id + QStringLiteral("@zv.local");
    return account;
}

// Finds a visible window by object name at this moment and does not wait. Use waitVisible when the
// dialog may still be on its way.
template <class W> W *hubVisible(const QString &name)
{
    return testing::visibleStoreAdminWindow<W>(name);
}

// Holds the fake, the data it answers with, and a navigator whose bottom route is a blank page, so
// that the hub is pushed at depth 2 and leaving it gives depth 1. A test opens the hub, shows a
// tab, waits for a number of calls and then looks at the result.
class StoreAdminHubTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Translator::instance().load();
        repo = std::make_shared<FakeStoreManagementRepository>();
        // The answers are built from the fixture's lists at call time, so changing a list later
        // changes what the next load returns.
        repo->storeUsers = [this] {
            StoreUsersPage page;
            page.users = users;
            // The total is 5 above what the page holds: 20 assignments report 25. A count taken
            // from the total can thus be told from one taken from the list.
            page.total = users.size() + 5;
            return page;
        };
        repo->accessMeta = [this] { return StoreAccessMeta{metaRoles}; };
        repo->roles = [this] { return AdminStoreRolePage{roles, int(roles.size())}; };
        for (int i = 1; i <= 20; ++i)
            users.append(hubAssignment(i));
        // The access meta and the roles tab answer from two separate lists. They start out equal,
        // but clearing one leaves the other as it was, which several tests rely on.
        metaRoles = {hubRole(QStringLiteral("r1"), QStringLiteral("Manager")), hubRole(QStringLiteral("r2"), QStringLiteral("Cashier"))};
        roles = metaRoles;
        store.id = QStringLiteral("s1");
        store.name = QStringLiteral("ហាងសុខា");
        host.resize(1366, 768);
        navigator = std::make_unique<Navigator>(&host, [](const RouteSettings &) -> QWidget * { return new QWidget; }, QStringLiteral("/"));
        // The blank base route goes on first. The returned task is kept in the fixture instead of
        // being dropped at the end of the statement, as is the one for the hub.
        pushes.push_back(navigator->push(QStringLiteral("/")));
        host.show();
    }
    // Order matters: dialogs still open after a failed assertion are rejected first, then the
    // navigator goes while host, which it was given a pointer to, is still alive.
    void TearDown() override
    {
        testing::rejectOpenStoreAdminDialogs();
        navigator.reset();
    }
    // Returns once the assignments are loaded, so the log then holds one call. A test whose first
    // load fails cannot use this and pushes the page itself, since the wait is for the loaded
    // status. The hub pointer is replaced on each use, so a second call needs the earlier page
    // popped first.
    void open()
    {
        hub = new StoreAdminHubPage(store, repo);
        pushes.push_back(navigator->pushPage(hub, RouteSettings{QStringLiteral("/store-admin-hub"), {}}));
        ASSERT_TRUE(testing::waitUntil([&] { return hub->usersCubit()->state().status == StoreManagementStatus::loaded; }));
    }
    void showTab(int index)
    {
        hub->tabBar()->setCurrentIndex(index);
        testing::spinFor(5);
    }
    // True when the three list holders are neither loading nor running an action. A holder that
    // does not exist yet counts as idle, so this also works before the other tabs have been shown.
    // The meta holder is not looked at.
    bool settled() const
    {
        auto idle = [](auto *holder) { return !holder || (holder->state().status != StoreManagementStatus::loading && !holder->state().actionLoading); };
        return idle(hub->usersCubit()) && idle(hub->staffCubit()) && idle(hub->rolesCubit());
    }
    // n is the number of calls in the log so far, not the number of new ones; tests that start
    // midway pass their earlier count plus the calls they expect. The count alone is not enough,
    // because a call can be logged before its answer has reached the state, so the holders must be
    // idle too.
    void waitCalls(int n)
    {
        ASSERT_TRUE(testing::waitUntil([&] { return int(repo->calls.size()) >= n && settled(); })) << repo->calls.join(u'\n').toStdString();
    }
    QList<QWidget *> cardsNamed(const char *name) const { return hub->findChildren<QWidget *>(QLatin1String(name)); }
    // Hidden cards are passed over, because cards that were replaced or belong to a tab out of
    // view can still be found among the children. Returns nullptr when no visible card matches,
    // and tests use that to show that a card has gone.
    QWidget *cardWith(const char *name, const char *property, const QString &value) const
    {
        for (QWidget *card : cardsNamed(name))
            if (card->isVisible() && card->property(property).toString() == value)
                return card;
        return nullptr;
    }
    // Polls until the window shows and returns nullptr if the wait runs out, so the caller has to
    // assert on the result before using it.
    template <class W> W *waitVisible(const QString &name)
    {
        W *found = nullptr;
        testing::waitUntil([&] { return (found = hubVisible<W>(name)) != nullptr; });
        return found;
    }
    // QTest clicks the centre of a widget when it is given no position. This clicks close to the
    // top left corner instead, away from what lies in the middle of a card.
    void clickAt(QWidget *w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(4, 4)); }

    std::shared_ptr<FakeStoreManagementRepository> repo;
    QList<AdminStoreUser> users;
    QList<AdminStoreRole> metaRoles;
    QList<AdminStoreRole> roles;
    AdminStore store;
    QStackedWidget host;
    std::unique_ptr<Navigator> navigator;
    std::vector<QCoro::Task<QVariant>> pushes;
    StoreAdminHubPage *hub = nullptr;
};

// Counts calls to show that loading is tied to the first showing of a tab: 1 after opening, 3
// after the staff tab, which loads the staff and the access meta, and 4 after the roles tab.
TEST_F(StoreAdminHubTest, EachTabLoadsItsHoldersTheFirstTimeItShows)
{
    open();
    EXPECT_EQ(repo->calls, QStringList{QStringLiteral("getStoreUsers s1")});
    EXPECT_EQ(hub->tabBar()->tabText(0), t("store_management.tabs.access"));
    EXPECT_EQ(hub->tabBar()->tabText(1), t("store_management.tabs.staff"));
    EXPECT_EQ(hub->tabBar()->tabText(2), t("store_management.tabs.roles"));
    EXPECT_EQ(hub->findChild<CustomAppBar *>(QStringLiteral("storeHubBar"))->title(), store.name);
    showTab(1);
    waitCalls(3);
    EXPECT_EQ(repo->calls.mid(1), (QStringList{QStringLiteral("getStoreStaffUsers s1"), QStringLiteral("getStoreAccessMeta s1")}));
    showTab(2);
    waitCalls(4);
    EXPECT_EQ(repo->calls.last(), QStringLiteral("getStoreRoles s1"));
    // Going back to two tabs already shown must leave the log at 4 calls. The short spin gives an
    // unwanted reload time to show up before the count is read.
    showTab(0);
    showTab(1);
    testing::spinFor(20);
    EXPECT_EQ(repo->calls.size(), 4);
    // Escape on the tab bar leaves the hub, and the blank base route is what remains at depth 1.
    QTest::keyClick(hub->tabBar(), Qt::Key_Escape);
    EXPECT_TRUE(testing::waitUntil([&] { return navigator->depth() == 1; }));
}

// Removes one assignment successfully and then has a second removal refused. The first changes the
// list in place, and the second must leave its card where it was.
TEST_F(StoreAdminHubTest, AccessCardsShowTwentyAssignmentsAndARemovalDropsOneWithoutAReload)
{
    open();
    ASSERT_EQ(cardsNamed("accessUserCard").size(), 20);
    // The avatar shows the first letter of the name, "D" for "Dara 1", and falls back to "?" for
    // assignment 2, which has no name.
    EXPECT_EQ(cardWith("accessUserCard", "assignmentId", QStringLiteral("a2"))->findChild<QLabel *>(QStringLiteral("hubAvatar"))->text(), u"?");
    EXPECT_EQ(cardWith("accessUserCard", "assignmentId", QStringLiteral("a1"))->findChild<QLabel *>(QStringLiteral("hubAvatar"))->text(), u"D");
    EXPECT_EQ(cardWith("accessUserCard", "assignmentId", QStringLiteral("a3"))->findChild<QLabel *>(QStringLiteral("hubStatusLabel"))->property("colour").value<QColor>(),
              QColor(0xD3, 0x2F, 0x2F));

    clickAt(cardWith("accessUserCard", "assignmentId", QStringLiteral("a4"))->findChild<QToolButton *>(QStringLiteral("accessUserRemove")));
    auto *dialog = waitVisible<QDialog>(QStringLiteral("accessRemoveDialog"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("accessRemoveBody"))->text(),
              t("store_management.access.remove_body", {{"name", QStringLiteral("Dara 4")}, {"store", store.name}}));
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("accessRemoveConfirm")), Qt::LeftButton);
    waitCalls(2);
    // The removal is the last call in the log, so the list was not fetched again.
    EXPECT_EQ(repo->calls, (QStringList{QStringLiteral("getStoreUsers s1"), QStringLiteral("removeUserStore a4")}));
    ASSERT_TRUE(testing::waitUntil([&] { return cardWith("accessUserCard", "assignmentId", QStringLiteral("a4")) == nullptr; }));
    // Both figures drop by one, from 25 to 24 and from 20 to 19. The fake still holds 20
    // assignments, so a reload would have brought 25 and 20 back.
    EXPECT_EQ(hub->usersCubit()->state().total, 24);
    EXPECT_EQ(hub->usersCubit()->state().users.size(), 19);

    testing::ToastRecorder toasts(hub);
    repo->removeAssignment = [] { throw std::runtime_error("refused"); };
    clickAt(cardWith("accessUserCard", "assignmentId", QStringLiteral("a5"))->findChild<QToolButton *>(QStringLiteral("accessUserRemove")));
    dialog = waitVisible<QDialog>(QStringLiteral("accessRemoveDialog"));
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("accessRemoveConfirm")), Qt::LeftButton);
    // The toast is waited for first, since it marks the end of the failed call; before that, a
    // card still in place would prove nothing.
    ASSERT_TRUE(testing::waitUntil([&] { return toasts.texts().contains(t("store_management.access.remove_failed")); }));
    EXPECT_NE(cardWith("accessUserCard", "assignmentId", QStringLiteral("a5")), nullptr);
}

// Follows one account, u1, from the search to the assignment. It is chosen in the list for "so",
// is missing from the list for "va", and must still be the one that is sent.
TEST_F(StoreAdminHubTest, TheAssignSheetSearchesAfterAPauseAndAssignsTheChosenAccountEvenWhenNoLongerListed)
{
    repo->platformUsers = [](std::optional<QString> text) {
        PlatformUsersPage page;
        // No text and "so" give the same two accounts, and other text gives one different account,
        // so the row count tells which answer is on screen.
        if (!text || *text == u"so")
            page.users = {hubAccount(QStringLiteral("u1"), QStringLiteral("Sokha")), hubAccount(QStringLiteral("u2"), QStringLiteral("Sophal"))};
        else
            page.users = {hubAccount(QStringLiteral("u3"), QStringLiteral("Vanna"))};
        return page;
    };
    // With no roles in the access meta, the sheet hides its role field and the assignment goes out
    // without a role.
    metaRoles.clear();
    open();
    QTest::mouseClick(hub->findChild<QPushButton *>(QStringLiteral("accessTabFab")), Qt::LeftButton);
    auto *sheet = waitVisible<QDialog>(QStringLiteral("assignUserSheet"));
    ASSERT_NE(sheet, nullptr);
    waitCalls(2);
    EXPECT_EQ(repo->calls.last(), QStringLiteral("getStoreAccessMeta s1"));
    auto *submit = sheet->findChild<QPushButton *>(QStringLiteral("assignUserSubmit"));
    EXPECT_FALSE(submit->isEnabled());
    EXPECT_FALSE(sheet->findChild<QComboBox *>(QStringLiteral("assignUserRole"))->isVisibleTo(sheet));

    QLineEdit *field = sheet->findChild<QLineEdit *>();
    QTest::keyClicks(field, QStringLiteral("s"));
    QTest::keyClicks(field, QStringLiteral("o"));
    // Two key presses leave one search waiting and nothing sent. Firing the timer by hand then
    // sends a single search for "so", which keeps the test free of the real delay.
    EXPECT_TRUE(hub->accountSearchPending());
    EXPECT_EQ(repo->countOf(QStringLiteral("searchUsers")), 0);
    hub->fireAccountSearchTimer();
    ASSERT_TRUE(testing::waitUntil([&] { return sheet->findChildren<QWidget *>(QStringLiteral("assignUserAccount")).size() == 2; }));
    EXPECT_EQ(repo->calls.last(), QStringLiteral("searchUsers so"));
    QWidget *sokha = nullptr;
    for (QWidget *row : sheet->findChildren<QWidget *>(QStringLiteral("assignUserAccount")))
        if (row->property("accountId").toString() == u"u1")
            sokha = row;
    QTest::mouseClick(sokha->findChild<QRadioButton *>(), Qt::LeftButton);
    ASSERT_TRUE(testing::waitUntil([&] { return submit->isEnabled(); }));

    field->setText(QStringLiteral("va"));
    hub->fireAccountSearchTimer();
    // The old rows may still be among the children while the list is being replaced, so the wait
    // asks for a single row that is also visible.
    ASSERT_TRUE(testing::waitUntil([&] {
        const auto rows = sheet->findChildren<QWidget *>(QStringLiteral("assignUserAccount"));
        return rows.size() == 1 && rows[0]->isVisible();
    }));
    // The row for u3 must not take over the checked state of u1, although the sheet still
    // remembers u1 as the choice.
    EXPECT_FALSE(sheet->findChild<QRadioButton *>()->isChecked());
    field->clear();
    hub->fireAccountSearchTimer();
    // An emptied field searches with no text at all, which the fake logs as "-".
    ASSERT_TRUE(testing::waitUntil([&] { return repo->calls.last() == u"searchUsers -"; }));

    QTest::mouseClick(submit, Qt::LeftButton);
    ASSERT_TRUE(testing::waitUntil([&] { return !hubVisible<QDialog>(QStringLiteral("assignUserSheet")); }));
    // The seven calls are the first load, the meta, the searches for "so", "va" and no text, the
    // assignment and the reload of the list.
    waitCalls(7);
    // The arguments are store, account, level and role. The level was not touched and goes out as
    // "staff", and "-" stands for no role.
    EXPECT_TRUE(repo->calls.contains(QStringLiteral("assignUser s1,u1,staff,-")));
    EXPECT_EQ(repo->calls.last(), QStringLiteral("getStoreUsers s1"));
}

// Holds back the answer to a first search until a second one has been answered, then releases it.
// The late answer must not replace the newer list. The same sheet is then used for an assignment
// that the repository refuses.
TEST_F(StoreAdminHubTest, OnlyTheNewestAccountSearchSetsTheListAndAFailedAssignKeepsTheSheetOpen)
{
    bool holdFirst = true;
    // The fake checks this condition for a search. It holds "old" while holdFirst is true, and
    // "new" passes straight through.
    repo->holdSearch = [&holdFirst](const std::optional<QString> &text) { return holdFirst && text == u"old"; };
    repo->platformUsers = [](std::optional<QString> text) {
        PlatformUsersPage page;
        page.users = {hubAccount(text == u"old" ? QStringLiteral("u9") : QStringLiteral("u1"), text.value_or(QString()))};
        return page;
    };
    open();
    QTest::mouseClick(hub->findChild<QPushButton *>(QStringLiteral("accessTabFab")), Qt::LeftButton);
    auto *sheet = waitVisible<QDialog>(QStringLiteral("assignUserSheet"));
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(testing::waitUntil([&] { return sheet->findChild<QComboBox *>(QStringLiteral("assignUserRole"))->isVisibleTo(sheet); }));
    QLineEdit *field = sheet->findChild<QLineEdit *>();
    field->setText(QStringLiteral("old"));
    hub->fireAccountSearchTimer();
    field->setText(QStringLiteral("new"));
    hub->fireAccountSearchTimer();
    ASSERT_TRUE(testing::waitUntil([&] { return sheet->findChildren<QWidget *>(QStringLiteral("assignUserAccount")).size() == 1; }));
    // Releases the search for "old" after the row for "new" is already shown. The spin gives its
    // answer time to arrive, so that the check below is made after both.
    holdFirst = false;
    testing::spinFor(50);
    const auto rows = sheet->findChildren<QWidget *>(QStringLiteral("assignUserAccount"));
    ASSERT_EQ(rows.size(), 1);
    // Either answer would give exactly one row, so the id has to tell them apart: u1 belongs to
    // "new" and u9 to "old".
    EXPECT_EQ(rows[0]->property("accountId").toString(), u"u1");

    QTest::mouseClick(rows[0]->findChild<QRadioButton *>(), Qt::LeftButton);
    auto *level = sheet->findChild<QComboBox *>(QStringLiteral("assignUserLevel"));
    EXPECT_EQ(level->currentText(), u"staff");
    level->setCurrentIndex(level->findData(QStringLiteral("manager")));
    // A combo box emits activated when a user picks an entry, not when setCurrentIndex is called
    // from code. The tests therefore emit it themselves after setting the index, and without it
    // the page would not learn of the pick.
    Q_EMIT level->activated(level->currentIndex());
    auto *role = sheet->findChild<QComboBox *>(QStringLiteral("assignUserRole"));
    // Entry 0 means no role, so the store's roles start at index 1 in this field.
    EXPECT_EQ(role->itemText(0), t("common.optional"));
    role->setCurrentIndex(role->findData(QStringLiteral("r2")));
    Q_EMIT role->activated(role->currentIndex());
    testing::ToastRecorder toasts(sheet);
    repo->assign = [] { throw std::runtime_error("The account is already assigned"); };
    auto *submit = sheet->findChild<QPushButton *>(QStringLiteral("assignUserSubmit"));
    ASSERT_TRUE(testing::waitUntil([&] { return submit->isEnabled(); }));
    QTest::mouseClick(submit, Qt::LeftButton);
    ASSERT_TRUE(testing::waitUntil([&] { return !toasts.texts().isEmpty(); }));
    // The level and the role that were picked both reach the call, even though the repository then
    // refuses it.
    EXPECT_TRUE(repo->calls.contains(QStringLiteral("assignUser s1,u1,manager,r2")));
    EXPECT_TRUE(sheet->isVisible());
    // The button must come back after the failure, so that the assignment can be tried again from
    // the same sheet. The toast and the state carry the same error text.
    EXPECT_TRUE(submit->isEnabled());
    EXPECT_EQ(hub->usersCubit()->state().error, toasts.texts().constFirst());
}

// One run of the edit sheet: the assignment as it is loaded, what is picked, and the call that
// saving must make.
struct EditCase {
    const char *name;
    // Whether the access meta returns any roles. When it does not, the role field is hidden and
    // cannot change the role.
    bool withRoles;
    QString level;     // the assignment's own
    QString roleId;    // the assignment's own, empty for none
    int pickRole;      // index to pick in the role field, -1 for none
    // The expected log entry, in the order assignment, level, role and status, with "-" where no
    // role is sent.
    const char *sent;
};

// Opens a fresh hub for each case, edits its one assignment and saves. Values the sheet cannot
// offer, such as level "guest" or role "r9", must be sent back unchanged instead of being replaced
// by the first entry of a field.
TEST_F(StoreAdminHubTest, TheEditSheetSendsWhatWasPickedAndOtherwiseTheAssignmentsOwnValues)
{
    const EditCase cases[] = {
        {"optional picked sends no role", true, QStringLiteral("staff"), QStringLiteral("r1"), 0, "updateUserAssignment a1,staff,-,active"},
        {"another role picked", true, QStringLiteral("pos"), QString(), 2, "updateUserAssignment a1,pos,r2,active"},
        {"no roles keeps the current one", false, QStringLiteral("admin"), QStringLiteral("r9"), -1, "updateUserAssignment a1,admin,r9,active"},
        {"unknown values go back as they are", true, QStringLiteral("guest"), QStringLiteral("r9"), -1, "updateUserAssignment a1,guest,r9,active"},
    };
    for (const EditCase &c : cases) {
        SCOPED_TRACE(c.name);
        metaRoles = c.withRoles ? roles : QList<AdminStoreRole>{};
        users = {hubAssignment(1)};
        users[0].accessLevel = c.level;
        users[0].roleId = c.roleId.isEmpty() ? std::nullopt : std::optional<QString>(c.roleId);
        // The log is emptied for each case, so the waits below count from zero again: 1 call after
        // opening, 2 with the meta, 4 once the save and the call after it are done.
        repo->calls.clear();
        open();
        clickAt(cardWith("accessUserCard", "assignmentId", QStringLiteral("a1")));
        auto *sheet = waitVisible<QDialog>(QStringLiteral("editAssignmentSheet"));
        ASSERT_NE(sheet, nullptr);
        waitCalls(2);
        auto *role = sheet->findChild<QComboBox *>(QStringLiteral("editAssignmentRole"));
        // The field's visibility follows the meta, which loads after the sheet opens, so it is
        // waited for and not read at once.
        ASSERT_TRUE(testing::waitUntil([&] { return role->isVisibleTo(sheet) == c.withRoles; }));
        if (c.level == u"guest")
            EXPECT_EQ(sheet->findChild<QComboBox *>(QStringLiteral("editAssignmentLevel"))->currentIndex(), -1);
        if (c.pickRole >= 0) {
            role->setCurrentIndex(c.pickRole);
            Q_EMIT role->activated(c.pickRole);
        }
        QTest::mouseClick(sheet->findChild<QPushButton *>(QStringLiteral("editAssignmentSave")), Qt::LeftButton);
        ASSERT_TRUE(testing::waitUntil([&] { return !hubVisible<QDialog>(QStringLiteral("editAssignmentSheet")); }));
        waitCalls(4);
        EXPECT_TRUE(repo->calls.contains(QLatin1String(c.sent))) << repo->calls.join(u'\n').toStdString();
        // Takes this hub off again, so that the next case opens its own page on the blank base
        // route and finds no cards from this one.
        navigator->pop();
        testing::spinFor(10);
    }
}

// One filling of the form and what it leads to. The outcome is read from two fields: an errorField
// means a message under that field, and without one pickRole decides between a refused submit and
// a created account.
struct StaffFormCase {
    const char *name;
    const char *first;
    const char *last;
    const char *email;
    const char *phone;
    const char *user;
    const char *password;
    bool pickRole;
    const char *errorField;  // the field whose message shows, or "" when none does
    QString errorText;       // its message
};

// Submits the form once per case in a new sheet. The faulty cases have one wrong entry each, so
// the message seen belongs to that entry, and none of them may reach the repository.
TEST_F(StoreAdminHubTest, TheCreateStaffFormChecksEachFieldOnSubmitAndSendsThePasswordAsTyped)
{
    const QString required = t("common.required");
    const StaffFormCase cases[] = {
        {"blank first name", " ", "Lim", "a@b.c", "", "abc", "password", true, "createStaffFirstName", required},
        {"blank last name", "Vanna", "", "a@b.c", "", "abc", "password", true, "createStaffLastName", required},
        {"blank e-mail", "Vanna", "Lim", "  ", "", "abc", "password", true, "createStaffEmail", required},
        {"no dot after the at sign", "Vanna", "Lim", "a@b", "", "abc", "password", true, "createStaffEmail",
         t("store_users.create.invalid_email")},
        {"blank user name", "Vanna", "Lim", "a@b.c", "", "  ", "password", true, "createStaffUserName", required},
        {"two letters and a space", "Vanna", "Lim", "a@b.c", "", "ab ", "password", true, "createStaffUserName",
         t("store_users.create.min_chars", {{"count", QStringLiteral("3")}})},
        {"empty password", "Vanna", "Lim", "a@b.c", "", "abc", "", true, "createStaffPassword", required},
        {"seven characters", "Vanna", "Lim", "a@b.c", "", "abc", "pass wo", true, "createStaffPassword",
         t("store_users.create.min_chars", {{"count", QStringLiteral("8")}})},
        {"no role chosen", "Vanna", "Lim", "a@b.c", "", "abc", "password", false, "", t("store_users.create.select_role")},
        {"everything right", " Vanna ", " Lim ", " a@b.c ", "   ", " abc ", "pass word", true, "", t("store_management.staff.created")},
    };
    std::optional<StaffAccountInput> sent;
    repo->createStaff = [&sent](const StaffAccountInput &input) {
        sent = input;
        return StoreStaffUser{};
    };
    open();
    showTab(1);
    // Three calls are the assignments, the staff and the access meta. The meta has to be in before
    // the form opens, because it supplies the roles that the cases pick from.
    waitCalls(3);
    for (const StaffFormCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so that the value checked at the end can come only from this
        // submit.
        sent.reset();
        const int before = int(repo->calls.size());
        QTest::mouseClick(hub->findChild<QPushButton *>(QStringLiteral("staffTabFab")), Qt::LeftButton);
        auto *sheet = waitVisible<QDialog>(QStringLiteral("adminCreateStaffSheet"));
        ASSERT_NE(sheet, nullptr);
        // Two recorders are needed because a refusal shows its toast on the sheet, while success
        // closes the sheet and shows its toast on the page.
        testing::ToastRecorder toasts(sheet);
        testing::ToastRecorder pageToasts(hub);
        const std::pair<const char *, const char *> entries[] = {{"createStaffFirstName", c.first}, {"createStaffLastName", c.last},
                                                                 {"createStaffEmail", c.email},     {"createStaffPhone", c.phone},
                                                                 {"createStaffUserName", c.user},   {"createStaffPassword", c.password}};
        for (const auto &[field, text] : entries)
            sheet->findChild<QLineEdit *>(QLatin1String(field))->setText(QString::fromUtf8(text));
        if (c.pickRole) {
            auto *role = sheet->findChild<QComboBox *>(QStringLiteral("createStaffRole"));
            // This field has no optional entry, so index 1 is the second role, r2, whereas in the
            // assign sheet index 1 would be r1.
            role->setCurrentIndex(1);
            Q_EMIT role->activated(1);
        }
        QTest::mouseClick(sheet->findChild<QPushButton *>(QStringLiteral("createStaffSubmit")), Qt::LeftButton);
        if (*c.errorField) {
            // The message label is named after its field with "Error" added, for example
            // createStaffEmailError.
            auto *error = sheet->findChild<QLabel *>(QLatin1String(c.errorField) + QStringLiteral("Error"));
            EXPECT_TRUE(error->isVisibleTo(sheet));
            EXPECT_EQ(error->text(), c.errorText);
            // Gives a call that should not happen time to be logged before the count is compared.
            testing::spinFor(10);
            EXPECT_EQ(int(repo->calls.size()), before);
            // The sheet stays open after a refused submit, so the test closes it itself; otherwise
            // the next case could find this one by the same name.
            sheet->reject();
        } else if (!c.pickRole) {
            // A missing role has no message under a field and is reported by a toast on the sheet,
            // again without a call.
            ASSERT_TRUE(testing::waitUntil([&] { return toasts.texts().contains(c.errorText); }));
            EXPECT_EQ(int(repo->calls.size()), before);
            sheet->reject();
        } else {
            ASSERT_TRUE(testing::waitUntil([&] { return !hubVisible<QDialog>(QStringLiteral("adminCreateStaffSheet")); }));
            // Two new calls are expected, the creation and then the reload of the staff list. The
            // meta is not loaded again.
            waitCalls(before + 2);
            ASSERT_TRUE(sent.has_value());
            EXPECT_EQ(sent->firstName, u"Vanna");
            EXPECT_EQ(sent->lastName, u"Lim");
            EXPECT_EQ(sent->email, u"a@b.c");
            // A phone made of blanks is sent as no phone. The other text fields lose their outer
            // blanks, and the password keeps the one inside it.
            EXPECT_EQ(sent->phone, std::nullopt);
            EXPECT_EQ(sent->userName, u"abc");
            EXPECT_EQ(sent->password, u"pass word");
            EXPECT_EQ(sent->roleId, u"r2");
            EXPECT_EQ(repo->calls.mid(before), (QStringList{QStringLiteral("createStoreStaffUser s1"), QStringLiteral("getStoreStaffUsers s1")}));
            EXPECT_TRUE(testing::waitUntil([&] { return pageToasts.texts().contains(c.errorText); }));
        }
        testing::spinFor(10);
    }
}

// Starts with staff but no roles, lets the roles arrive while the form is open, then changes an
// account's role from its card. The order matters, since the same widgets are checked as disabled
// first and as usable later.
TEST_F(StoreAdminHubTest, WithoutRolesTheStaffFormCannotBeSentAndRoleFieldsWaitForTheRoles)
{
    // The first account has a role the store knows and the second has "r9", which is in neither
    // list. The answer is fixed, so a reload shows the first account with r1 again, whatever role
    // was sent before.
    repo->staff = [] {
        StoreStaffUser user;
        user.id = QStringLiteral("st1");
        user.name = QStringLiteral("Vanna Lim");
        user.roleId = QStringLiteral("r1");
        StoreStaffUser stranger;
        stranger.id = QStringLiteral("st2");
        stranger.name = QStringLiteral("Pisey Ros");
        stranger.roleId = QStringLiteral("r9");
        return StoreStaffPage{2, {user, stranger}};
    };
    metaRoles.clear();
    open();
    showTab(1);
    waitCalls(3);
    auto *role = cardWith("staffCard", "staffId", QStringLiteral("st1"))->findChild<QComboBox *>(QStringLiteral("staffRole"));
    EXPECT_FALSE(role->isEnabled());
    QTest::mouseClick(hub->findChild<QPushButton *>(QStringLiteral("staffTabFab")), Qt::LeftButton);
    auto *sheet = waitVisible<QDialog>(QStringLiteral("adminCreateStaffSheet"));
    ASSERT_NE(sheet, nullptr);
    EXPECT_FALSE(sheet->findChild<QPushButton *>(QStringLiteral("createStaffSubmit"))->isEnabled());
    EXPECT_TRUE(sheet->findChild<QLabel *>(QStringLiteral("createStaffNoRolesHint"))->isVisibleTo(sheet));
    EXPECT_EQ(sheet->findChild<QLabel *>(QStringLiteral("createStaffNoRolesHint"))->text(), t("store_management.staff.no_roles_hint"));
    // The roles arrive: both become usable.
    metaRoles = roles;
    // Loads the meta directly through its holder, without closing the sheet, so the sheet has to
    // react to the new state while it is open.
    testing::await(hub->metaCubit()->load(store.id));
    EXPECT_TRUE(sheet->findChild<QPushButton *>(QStringLiteral("createStaffSubmit"))->isEnabled());
    EXPECT_FALSE(sheet->findChild<QLabel *>(QStringLiteral("createStaffNoRolesHint"))->isVisibleTo(sheet));
    sheet->reject();
    // Looks the card up again on each try, because new state may replace the cards, and a combo
    // box taken from an earlier card must not be used after that.
    ASSERT_TRUE(testing::waitUntil([&] {
        QWidget *card = cardWith("staffCard", "staffId", QStringLiteral("st1"));
        return card && card->findChild<QComboBox *>(QStringLiteral("staffRole"))->isEnabled();
    }));
    role = cardWith("staffCard", "staffId", QStringLiteral("st1"))->findChild<QComboBox *>(QStringLiteral("staffRole"));
    EXPECT_EQ(role->currentData().toString(), u"r1");
    // A role that is not among the entries leaves the field empty, so the card does not claim a
    // role the account does not have.
    EXPECT_EQ(cardWith("staffCard", "staffId", QStringLiteral("st2"))->findChild<QComboBox *>(QStringLiteral("staffRole"))->currentIndex(), -1);

    testing::ToastRecorder toasts(hub);
    const int before = int(repo->calls.size());
    // Picking the role the account already has must send nothing, and the unchanged call count
    // shows it.
    Q_EMIT role->activated(0); // the account's own role
    testing::spinFor(10);
    EXPECT_EQ(int(repo->calls.size()), before);
    role->setCurrentIndex(1);
    Q_EMIT role->activated(1);
    ASSERT_TRUE(testing::waitUntil([&] { return toasts.texts().contains(t("store_management.staff.role_updated")); }));
    // A real change sends the new role and then reloads the staff.
    EXPECT_EQ(repo->calls.mid(before), (QStringList{QStringLiteral("changeStaffUserRole s1,st1,r2"), QStringLiteral("getStoreStaffUsers s1")}));

    repo->staffRole = [] { throw std::runtime_error("refused"); };
    role = cardWith("staffCard", "staffId", QStringLiteral("st1"))->findChild<QComboBox *>(QStringLiteral("staffRole"));
    // The reload has put the account back to r1, because the fake's answer is fixed, so picking
    // index 1 is a change again and is sent.
    role->setCurrentIndex(1);
    Q_EMIT role->activated(1);
    ASSERT_TRUE(testing::waitUntil([&] { return toasts.texts().contains(t("store_management.staff.role_update_failed")); }));
    // The refused change is the last entry in the log, so no reload follows a failure.
    EXPECT_EQ(repo->calls.last(), QStringLiteral("changeStaffUserRole s1,st1,r2"));
}

// Checks four roles that differ in name, status and flags, then puts the roles holder into its
// busy state and checks that the dialog, the add button and the cards refuse input.
TEST_F(StoreAdminHubTest, RoleCardsShowInitialsBadgesAndCountsAndAreAllDisabledWhileACreationRuns)
{
    // The lower-case "sales" must give an upper-case "S", and the role without a name must give
    // "?".
    roles = {hubRole(QStringLiteral("r0"), QStringLiteral("Store administrator")), hubRole(QStringLiteral("r1"), QStringLiteral("sales")),
             hubRole(QStringLiteral("r2"), QString()), hubRole(QStringLiteral("r3"), QStringLiteral("Night"))};
    roles[0].isProvisionedAdmin = true;
    // The status is compared without regard to case: "ACTIVE" shows as active and "disabled" as
    // inactive. The first and last roles keep the default status and also show as active.
    roles[1].status = QStringLiteral("ACTIVE");
    roles[1].permissionCount = 7;
    roles[2].status = QStringLiteral("disabled");
    open();
    showTab(2);
    // Two calls are enough here: the roles tab loads the roles alone, and the staff tab with its
    // meta was not shown.
    waitCalls(2);
    struct Expect {
        const char *id;
        const char *initial;
        QString status;
        // Whether the card carries the roleCeilingBadge, which is expected just for the role
        // marked isProvisionedAdmin.
        bool ceiling;
    };
    const Expect expected[] = {{"r0", "S", t("roles.status.active"), true},
                               {"r1", "S", t("roles.status.active"), false},
                               {"r2", "?", t("roles.status.inactive"), false},
                               {"r3", "N", t("roles.status.active"), false}};
    for (const Expect &e : expected) {
        SCOPED_TRACE(e.id);
        QWidget *card = cardWith("roleCard", "roleId", QLatin1String(e.id));
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->findChild<QLabel *>(QStringLiteral("hubAvatar"))->text(), QLatin1String(e.initial));
        EXPECT_EQ(card->findChild<QLabel *>(QStringLiteral("storeRoleStatusBadge"))->text(), e.status);
        EXPECT_EQ(card->findChild<QWidget *>(QStringLiteral("roleCeilingBadge")) != nullptr, e.ceiling);
    }
    EXPECT_EQ(cardWith("roleCard", "roleId", QStringLiteral("r1"))->findChild<QLabel *>(QStringLiteral("roleCardPermissionCount"))->text(),
              t("store_management.roles.permission_count", {{"count", QStringLiteral("7")}}));

    QTest::mouseClick(hub->findChild<QPushButton *>(QStringLiteral("rolesTabFab")), Qt::LeftButton);
    auto *dialog = waitVisible<QDialog>(QStringLiteral("createRoleDialog"));
    ASSERT_NE(dialog, nullptr);
    // Copies the current state and raises actionLoading, which stands in for a creation in
    // progress without a call to hold back. The flag stays up to the end of the test, so settled()
    // remains false and waitCalls could not succeed from here on.
    StoreRolesState busy = hub->rolesCubit()->state();
    busy.actionLoading = true;
    hub->rolesCubit()->emit(busy);
    EXPECT_FALSE(dialog->findChild<QPushButton *>(QStringLiteral("createRoleSubmit"))->isEnabled());
    ASSERT_TRUE(testing::waitUntil([&] { return !hub->findChild<QPushButton *>(QStringLiteral("rolesTabFab"))->isEnabled(); }));
    // Waits for a visible card before the loop; with no visible card the loop would check nothing
    // and still pass.
    ASSERT_TRUE(testing::waitUntil([&] { return cardWith("roleCard", "roleId", QStringLiteral("r1")) != nullptr; }));
    for (QWidget *card : cardsNamed("roleCard"))
        if (card->isVisible())
            EXPECT_FALSE(card->findChild<QToolButton *>(QStringLiteral("roleCardPermissions"))->isEnabled());
    const int depth = navigator->depth();
    clickAt(cardWith("roleCard", "roleId", QStringLiteral("r1")));
    testing::spinFor(10);
    // A click on a busy card must not open the role, so the navigator stays at the same depth.
    EXPECT_EQ(navigator->depth(), depth);
}

// Submits the same dialog three times: with a blank name, with a name the repository refuses, and
// with that name accepted. The dialog has to stay open for the first two and close after the
// third.
TEST_F(StoreAdminHubTest, CreatingARoleReloadsTheRolesThenTheMetaAndABlankNameDoesNothing)
{
    // Empties the roles tab but leaves metaRoles alone. The empty view shows, and the add button
    // must still work, as it is the way to a first role.
    roles.clear();
    open();
    showTab(2);
    waitCalls(2);
    EXPECT_TRUE(hub->findChild<QWidget *>(QStringLiteral("hubEmptyView"))->isVisible());
    EXPECT_TRUE(hub->findChild<QPushButton *>(QStringLiteral("rolesTabFab"))->isEnabled());
    QTest::mouseClick(hub->findChild<QPushButton *>(QStringLiteral("rolesTabFab")), Qt::LeftButton);
    auto *dialog = waitVisible<QDialog>(QStringLiteral("createRoleDialog"));
    ASSERT_NE(dialog, nullptr);
    auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("createRoleName"));
    EXPECT_TRUE(testing::waitUntil([&] { return name->hasFocus(); }));
    name->setText(QStringLiteral("   "));
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("createRoleSubmit")), Qt::LeftButton);
    testing::spinFor(10);
    // The two calls are those from opening the page and the tab, so the blank name was stopped
    // before the repository.
    EXPECT_EQ(repo->calls.size(), 2);
    EXPECT_TRUE(dialog->isVisible());

    testing::ToastRecorder toasts(dialog);
    repo->createdRole = [](const QString &) -> AdminStoreRole { throw std::runtime_error("A role with that name exists"); };
    name->setText(QStringLiteral(" Night "));
    // Return in the name field submits like the button does. The creation is set to fail here, and
    // the dialog and its button must remain usable.
    QTest::keyClick(name, Qt::Key_Return);
    ASSERT_TRUE(testing::waitUntil([&] { return !toasts.texts().isEmpty(); }));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->findChild<QPushButton *>(QStringLiteral("createRoleSubmit"))->isEnabled());

    // Adds the role to the list that the roles tab is answered from, so the reload after the
    // creation returns it and its card can appear.
    repo->createdRole = [this](const QString &n) {
        roles.append(hubRole(QStringLiteral("r7"), n));
        return roles.last();
    };
    const int before = int(repo->calls.size());
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("createRoleSubmit")), Qt::LeftButton);
    ASSERT_TRUE(testing::waitUntil([&] { return !hubVisible<QDialog>(QStringLiteral("createRoleDialog")); }));
    waitCalls(before + 3);
    // The name typed as " Night " is sent as "Night". The roles are loaded again first and the
    // access meta after them.
    EXPECT_EQ(repo->calls.mid(before), (QStringList{QStringLiteral("createStoreRole s1,Night"), QStringLiteral("getStoreRoles s1"),
                                                    QStringLiteral("getStoreAccessMeta s1")}));
    EXPECT_NE(cardWith("roleCard", "roleId", QStringLiteral("r7")), nullptr);
}

// Opens a role in two ways. The shield button on a card leads to the role page with its
// permissions sheet open, and a click on the card itself leads to the page alone.
TEST_F(StoreAdminHubTest, TheShieldOpensTheRoleWithItsPermissionsAndReturningReloadsRolesAndMeta)
{
    // Answers with r2 whichever role is asked for. That is enough here, since the second visit
    // checks just which windows open.
    repo->role = [this] { return roles[1]; };
    open();
    showTab(2);
    waitCalls(2);
    clickAt(cardWith("roleCard", "roleId", QStringLiteral("r2"))->findChild<QToolButton *>(QStringLiteral("roleCardPermissions")));
    ASSERT_TRUE(testing::waitUntil([&] { return qobject_cast<RoleDetailPage *>(navigator->currentPage()) != nullptr; }));
    auto *sheet = waitVisible<QDialog>(QStringLiteral("assignPermissionsSheet"));
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(repo->calls.contains(QStringLiteral("getStoreRole s1,r2")));
    sheet->reject();
    testing::spinFor(10);
    // Taken after the sheet is closed and the role page has had time to finish, so that just the
    // calls made by returning are compared below.
    const int before = int(repo->calls.size());
    navigator->pop();
    waitCalls(before + 2);
    EXPECT_EQ(repo->calls.mid(before), (QStringList{QStringLiteral("getStoreRoles s1"), QStringLiteral("getStoreAccessMeta s1")}));

    clickAt(cardWith("roleCard", "roleId", QStringLiteral("r1")));
    ASSERT_TRUE(testing::waitUntil([&] { return qobject_cast<RoleDetailPage *>(navigator->currentPage()) != nullptr; }));
    // Gives a sheet that should not open time to do so, since its absence would prove nothing
    // right after the page appears.
    testing::spinFor(20);
    EXPECT_EQ(hubVisible<QDialog>(QStringLiteral("assignPermissionsSheet")), nullptr);
    navigator->pop();
    testing::spinFor(10);
}

// Goes through two failed loads and a retry that works, then pulls to refresh on each tab, once
// with a failing repository and once with a working one.
TEST_F(StoreAdminHubTest, EachTabsPullSaysWhetherItFailedAndThatNothingMoreComesAndRetryRunsEachPress)
{
    int userLoads = 0;
    repo->storeUsers = [&userLoads, this]() -> StoreUsersPage {
        // Loads 1 and 2 fail and load 3 succeeds, so the first press on retry fails again and the
        // second one brings the list.
        if (++userLoads <= 2)
            throw std::runtime_error("down");
        return StoreUsersPage{int(users.size()), users};
    };
    // Pushes the page by hand, because open() waits for the loaded status and the first load here
    // ends in an error.
    hub = new StoreAdminHubPage(store, repo);
    pushes.push_back(navigator->pushPage(hub, RouteSettings{QStringLiteral("/store-admin-hub"), {}}));
    ASSERT_TRUE(testing::waitUntil([&] { return hub->usersCubit()->state().status == StoreManagementStatus::error; }));
    auto *retry = hub->findChild<QPushButton *>(QStringLiteral("hubRetry"));
    ASSERT_NE(retry, nullptr);
    EXPECT_EQ(hub->findChild<QLabel *>(QStringLiteral("hubErrorText"))->text(), hub->usersCubit()->state().error);
    QTest::mouseClick(retry, Qt::LeftButton);
    // The status is already error from the first load, so waiting for it alone would pass at once.
    // Asking for userLoads == 2 as well makes sure the retry has run.
    ASSERT_TRUE(testing::waitUntil([&] { return userLoads == 2 && hub->usersCubit()->state().status == StoreManagementStatus::error; }));
    // The error view may have been rebuilt by the second failure, so the button is looked up again
    // instead of using the old pointer.
    retry = nullptr;
    ASSERT_TRUE(testing::waitUntil([&] {
        retry = hub->findChild<QPushButton *>(QStringLiteral("hubRetry"));
        return retry && retry->isVisible();
    }));
    QTest::mouseClick(retry, Qt::LeftButton);
    ASSERT_TRUE(testing::waitUntil([&] { return hub->usersCubit()->state().status == StoreManagementStatus::loaded; }));
    EXPECT_EQ(userLoads, 3);

    // A tab, the name of its refresher, and a switch that makes the next load of that tab fail or
    // succeed.
    struct PullCase {
        int tab;
        const char *refresher;
        std::function<void(bool)> failNext;
    };
    bool failStaff = false;
    bool failRoles = false;
    bool failUsers = false;
    repo->storeUsers = [&failUsers, this]() -> StoreUsersPage {
        if (failUsers)
            throw std::runtime_error("down");
        // The total equals the number of assignments returned here, unlike the fixture's own
        // answer with 5 more, so there is nothing further to load.
        return StoreUsersPage{int(users.size()), users};
    };
    repo->staff = [&failStaff]() -> StoreStaffPage {
        if (failStaff)
            throw std::runtime_error("down");
        return {};
    };
    repo->roles = [&failRoles, this]() -> AdminStoreRolePage {
        if (failRoles)
            throw std::runtime_error("down");
        return AdminStoreRolePage{roles, int(roles.size())};
    };
    const PullCase cases[] = {{0, "accessTabRefresher", [&](bool f) { failUsers = f; }},
                              {1, "staffTabRefresher", [&](bool f) { failStaff = f; }},
                              {2, "rolesTabRefresher", [&](bool f) { failRoles = f; }}};
    for (const PullCase &c : cases) {
        SCOPED_TRACE(c.refresher);
        showTab(c.tab);
        // Lets the first load of the tab finish, so that it is not taken for the result of the
        // pull.
        ASSERT_TRUE(testing::waitUntil([&] { return settled(); }));
        auto *refresher = hub->findChild<EasyRefresher *>(QLatin1String(c.refresher));
        ASSERT_NE(refresher, nullptr);
        ASSERT_TRUE(testing::waitUntil([&] { return refresher->isVisible(); }));
        EasyRefreshController *controller = refresher->phases().controller();
        for (const bool fail : {true, false}) {
            c.failNext(fail);
            // The footer is put back to idle before the pull. The round before left it at noMore,
            // and the wait below would otherwise end before the new load had.
            controller->setFooterPhase(RefreshFooterPhase::idle);
            controller->requestRefresh();
            ASSERT_TRUE(testing::waitUntil([&] { return controller->footerPhase() == RefreshFooterPhase::noMore; }));
            // The header tells the two rounds apart: it is failed after the failing pull and not
            // after the working one. The footer reaches noMore in both.
            EXPECT_EQ(controller->headerPhase() == RefreshHeaderPhase::failed, fail);
            testing::spinFor(5);
            // Clears the result of this round, so that a failed header cannot be read as the
            // outcome of the next pull.
            controller->setHeaderPhase(RefreshHeaderPhase::idle);
        }
    }
}

} // namespace
} // namespace zv::store_admin
