/*
 * Opens the staff pages and dialogs over in-memory fakes, works them with clicks, keys and typed
 * text, and checks what is shown and what the fake repository was asked. Tests of the plain
 * layout, form and text rules come first; after them the list page, the creation form and the
 * detail page each have a fixture that builds the widget, waits for its data and takes it down
 * again. Dialogs and menus are windows of their own, so they are looked up by object name across
 * the application and closed before the page goes. Holds and failures must be set before the
 * action that should meet them.
 */
#include "../../staff_fake_repository.h"
#include "../../staff_fixture.h"

#include "core/routing/navigator.h"
#include "core/services/translator.h"
#include "feature/staff/presentation/cubit/store_user_detail_cubit.h"
#include "feature/staff/presentation/cubit/store_users_cubit.h"
#include "feature/staff/presentation/pages/store_user_detail_page.h"
#include "feature/staff/presentation/pages/store_users_page.h"
#include "feature/staff/presentation/widgets/create_user_sheet.h"
#include "shared/widgets/elided_label.h"
#include "support/applied_theme.h"
#include "support/readability.h"
#include "support/screenshot.h"
#include "support/toast_texts.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <optional>

namespace zv {
namespace {

using testing::FakeStaffRepository;
using testing::FakeStaffRoles;

// Finds a shown widget by name in the visible top-level windows, dialogs and menus included. It
// gives null when there is none, so it can be polled inside waitUntil() and also serves to show
// that something is gone.
template <class W> W *staffFind(const QString &name)
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->isVisible()) {
            // findChild() looks below a window and not at the window itself, so a dialog searched
            // by its own name is tested here.
            if (auto *w = qobject_cast<W *>(top); w && top->objectName() == name)
                return w;
            if (auto *w = top->findChild<W *>(name); w && w->isVisible())
                return w;
        }
    return nullptr;
}

// Counts shown widgets only, because cards that were scrolled away stay behind as hidden children.
int staffVisible(QWidget *root, const char *name)
{
    int n = 0;
    for (QWidget *w : root->findChildren<QWidget *>(QLatin1String(name)))
        n += w->isVisible() ? 1 : 0;
    return n;
}

// Rejecting ends a dialog the way a cancel does, so a job waiting for it can finish. The short
// spin lets that happen before the caller destroys the page underneath.
void staffCloseDialogs()
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<QDialog *>(top); dialog && dialog->isVisible())
            dialog->reject();
    testing::spinFor(20);
}

TEST(StaffLayoutTest, TheWindowPicksListOrGridAndTheGridItsColumns)
{
    // The pairs sit on both sides of each limit: below 600 a list, from 600 a grid at most 960
    // wide, from 950 one at most 1200 wide.
    const std::pair<int, StaffListArrangement> windows[] = {
        {599, {false, 0}}, {600, {true, 960}}, {949, {true, 960}}, {950, {true, 1200}}};
    for (const auto &[width, arrangement] : windows) {
        SCOPED_TRACE(width);
        EXPECT_EQ(staffListArrangement(width), arrangement);
    }
    // One column up to 719, two from 720, three from 1100. The second number changes at 720 but
    // not at 1100.
    const std::pair<int, StaffGridShape> grids[] = {{719, {1, 3.2}}, {720, {2, 2.6}}, {1099, {2, 2.6}}, {1100, {3, 2.6}}};
    for (const auto &[width, shape] : grids) {
        SCOPED_TRACE(width);
        EXPECT_EQ(staffGridShape(width), shape);
    }
}

TEST(StaffFormChecksTest, EachFieldRuleAndItsMessage)
{
    using E = std::optional<StaffFieldError>;
    const StaffFieldError required{QStringLiteral("common.required"), {}};
    const StaffFieldError invalid{QStringLiteral("store_users.create.invalid_email"), {}};
    // Trimmed, " ab " has two characters and three are needed. The 3 travels with the error so the
    // message can name it.
    EXPECT_EQ(staffUserNameError(QStringLiteral(" ab ")), (E{{QStringLiteral("store_users.create.min_chars"), QStringLiteral("3")}}));
    // Nothing but blanks counts as missing, not as too short.
    EXPECT_EQ(staffUserNameError(QStringLiteral("  ")), E{required});
    EXPECT_EQ(staffUserNameError(QStringLiteral("abc")), E{});
    // A password is not trimmed: eight blanks meet the minimum of 8, seven digits do not.
    EXPECT_EQ(staffPasswordError(QStringLiteral("        ")), E{});
    EXPECT_EQ(staffPasswordError(QStringLiteral("1234567")), (E{{QStringLiteral("store_users.create.min_chars"), QStringLiteral("8")}}));
    EXPECT_EQ(staffPasswordError(QString()), E{required});
    // An address needs an at sign with a dot somewhere after it, so "a@b" and "ab.c" fail. Blanks
    // around it do no harm, and blanks alone count as missing.
    const std::pair<const char *, E> emails[] = {
        {"a@b.c", E{}}, {"a@b.cd x", E{}}, {" a@b.c ", E{}}, {"a@b", E{invalid}}, {"ab.c", E{invalid}}, {"  ", E{required}}};
    for (const auto &[text, error] : emails) {
        SCOPED_TRACE(text);
        EXPECT_EQ(staffEmailError(QString::fromLatin1(text)), error);
    }
    const StaffFieldError badPhone{QStringLiteral("store_users.create.invalid_phone"), {}};
    // The phone may be left out, so empty and blank texts pass. Blanks, brackets, hyphens and a
    // leading plus may stand between the digits; letters, a plus further in, 5 digits and 16
    // digits are refused.
    const std::pair<const char *, E> phones[] = {{"", E{}},          {"  ", E{}},           {"012 345 678", E{}},
                                                 {"+855 (12) 345-678", E{}}, {"abc<b>", E{badPhone}}, {"012 345 67x", E{badPhone}},
                                                 {"12345", E{badPhone}},     {"1234567890123456", E{badPhone}}, {"85+512345678", E{badPhone}}};
    for (const auto &[text, error] : phones) {
        SCOPED_TRACE(text);
        EXPECT_EQ(staffPhoneError(QString::fromLatin1(text)), error);
    }
}

TEST(StaffDetailRulesTest, HeaderLookRoleListsPlansAndTexts)
{
    // The arguments are width and height. At 720 the header has the wide form even at a height of
    // 120. Below that the height decides: 240 keeps the size of 44, 239 gives 34 and 209 gives 28.
    EXPECT_EQ(staffDetailHeaderLook(720, 120), (StaffDetailHeaderLook{true, 44, true, false}));
    EXPECT_EQ(staffDetailHeaderLook(719, 240), (StaffDetailHeaderLook{false, 44, true, false}));
    EXPECT_EQ(staffDetailHeaderLook(500, 239), (StaffDetailHeaderLook{false, 34, false, false}));
    EXPECT_EQ(staffDetailHeaderLook(500, 209), (StaffDetailHeaderLook{false, 28, false, true}));

    const QList<StoreRoleWithPermissions> available{{QStringLiteral("1"), QStringLiteral("b first"), QStringLiteral("x"), {}},
                                                    {QStringLiteral("1"), QStringLiteral("b later"), QStringLiteral("x"), {}},
                                                    {QStringLiteral("2"), QStringLiteral("Manager"), QStringLiteral("mgr"), {}}};
    const QList<StoreRoleWithPermissions> known{{QStringLiteral("3"), QStringLiteral("Known"), QStringLiteral("kn"), {}},
                                                {QStringLiteral("2"), QStringLiteral("Stale"), QStringLiteral("mgr"), {}}};
    // Entries with the same id become one. Within the available roles the later entry wins but
    // keeps the first one's place ("b later"). An available role beats a known one ("Manager", not
    // "Stale"), and a role that is merely known goes to the end.
    const QList<StoreRoleWithPermissions> choices = staffRoleChoices(available, known);
    ASSERT_EQ(choices.size(), 3);
    EXPECT_EQ(choices[0].name, QStringLiteral("b later"));
    EXPECT_EQ(choices[1].name, QStringLiteral("Manager"));
    EXPECT_EQ(choices[2].id, QStringLiteral("3"));
    const QList<StoreUserRole> assigned{{QStringLiteral("9"), QStringLiteral("Assigned only"), QStringLiteral("solo")}};
    QStringList names;
    // An assigned role that is not among the choices is listed as well. The order is by name with
    // capitals before small letters, which puts "b later" last.
    for (const StaffListedRole &r : staffListedRoles(choices, assigned, QString()))
        names.append(r.name);
    EXPECT_EQ(names, (QStringList{QStringLiteral("Assigned only"), QStringLiteral("Known"), QStringLiteral("Manager"),
                                  QStringLiteral("b later")}));
    // The search text is trimmed and compared without regard to case. "mgr" does not occur in
    // "Manager", so this match comes from the role's code.
    const QList<StaffListedRole> byCode = staffListedRoles(choices, assigned, QStringLiteral(" MGR "));
    ASSERT_EQ(byCode.size(), 1);
    EXPECT_EQ(byCode[0].id, QStringLiteral("2"));

    using K = StaffPermissionPlan::Kind;
    const QStringList ab{QStringLiteral("a"), QStringLiteral("b")};
    // The plan compares what is held with what is wanted. Equal lists need no change, pure
    // additions become a grant of the new ids, pure removals a revoke of the missing ones. When
    // both happen, as from a, b to a, c, one assignment carries the whole wanted list.
    EXPECT_EQ(staffPermissionPlan(ab, ab), StaffPermissionPlan{});
    EXPECT_EQ(staffPermissionPlan(ab, ab + QStringList{QStringLiteral("c")}), (StaffPermissionPlan{K::grant, {QStringLiteral("c")}}));
    EXPECT_EQ(staffPermissionPlan(ab, {QStringLiteral("a")}), (StaffPermissionPlan{K::revoke, {QStringLiteral("b")}}));
    EXPECT_EQ(staffPermissionPlan(ab, {QStringLiteral("a"), QStringLiteral("c")}),
              (StaffPermissionPlan{K::assign, {QStringLiteral("a"), QStringLiteral("c")}}));

    // Underscores and blanks both part words, and a run of them counts once, also at the start.
    EXPECT_EQ(staffTitleize(QStringLiteral("stock_transfer in")), QStringLiteral("Stock Transfer In"));
    EXPECT_EQ(staffTitleize(QStringLiteral("__order  view")), QStringLiteral("Order View"));
    // Day, month, year without leading zeros: 5 March 2025.
    EXPECT_EQ(staffJoinedDate(QDateTime(QDate(2025, 3, 5), QTime(12, 0))), QStringLiteral("5/3/2025"));
}

// The list page over accounts in memory, with a signed-in permission holder.
class StaffListPageTest : public testing::StaffServiceFixture {
protected:
    // The dialogs go first, then the page they were opened from, and the base class last, since
    // the page was given the permissions it provides.
    void TearDown() override
    {
        staffCloseDialogs();
        page.reset();
        StaffServiceFixture::TearDown();
    }
    void open(int width, PermissionCubit *permissions)
    {
        // No navigator is given, so these tests stay on the list page itself. The 40 is the search
        // wait.
        page = std::make_unique<StoreUsersPage>(nullptr, permissions, fake, roleStore, 40);
        page->resize(width, 768);
        page->show();
        ASSERT_TRUE(testing::waitUntil([&] {
            // The loaded state alone is not enough, because the cards appear after it. The sum of
            // the two tests is non-zero when there are list tiles or grid cards, whichever the
            // width calls for.
            return std::holds_alternative<staff::StoreUsersLoaded>(page->cubit()->state())
                && !page->findChildren<QWidget *>(QStringLiteral("staffUserTile")).isEmpty()
                       + !page->findChildren<QWidget *>(QStringLiteral("staffGridCard")).isEmpty();
        }));
    }
    // The test holds the fakes as well as the page, so the log can still be read when the page is
    // gone.
    std::shared_ptr<FakeStaffRepository> fake = std::make_shared<FakeStaffRepository>();
    std::shared_ptr<FakeStaffRoles> roleStore = std::make_shared<FakeStaffRoles>();
    std::unique_ptr<StoreUsersPage> page;
};

// An account whose role was deleted comes back with an empty role: its card shows no empty pill.
TEST_F(StaffListPageTest, ADeletedRoleLeavesNoEmptyPill)
{
    // Two accounts: the one whose id ends in 0 has a full role, the other a role with an id but
    // neither name nor code.
    fake->pageRows = {2};
    fake->shapeListed = [](StoreUser &user) {
        user.role = user.id.endsWith(u'0') ? StoreUserRole{QStringLiteral("r1"), QStringLiteral("Cashier"), QStringLiteral("cashier")}
                                           : StoreUserRole{QStringLiteral("r-gone"), QString(), QString()};
    };
    open(599, staffManager());
    QStringList pills;
    // Pills may exist for both cards, so what counts is whether they would be shown within the
    // page.
    for (QWidget *pill : page->findChildren<QWidget *>(QStringLiteral("staffUserRole")))
        if (pill->isVisibleTo(page.get()))
            pills << pill->property("text").toString();
    EXPECT_EQ(pills.size(), 1);
}

// Rows scrolled away show the accounts that come in, each with its own parts, in rows and grid.
TEST_F(StaffListPageTest, ScrolledCardsShowTheirOwnAccounts)
{
    // Odd numbers have no e-mail and only multiples of three have a role, which gives four
    // different mixes. A card reused for another account gives itself away if it keeps a part of
    // the one before.
    fake->shapeListed = [](StoreUser &user) {
        const int n = user.id.mid(1).toInt();
        if (n % 2)
            user.email.reset();
        user.role = n % 3 ? std::nullopt : std::optional(StoreUserRole{QStringLiteral("r1"), QStringLiteral("Cashier"), QStringLiteral("cashier")});
    };
    // 599 gives the list and 1366 the grid, so both ways of reusing cards are covered.
    for (const int width : {599, 1366}) {
        open(width, staffManager());
        const char *kind = width < 600 ? "staffUserTile" : "staffGridCard";
        auto *bar = page->findChild<QScrollArea *>(QStringLiteral("staffList"))->verticalScrollBar();
        // The range stays 0 until the rows are laid out, and setValue() would then move nothing.
        ASSERT_TRUE(testing::waitUntil([&] { return bar->maximum() > 0; })) << width;
        QList<StoreUser> users;
        // From the end over the middle back to the top, so cards are refilled while scrolling up
        // as well.
        for (int y : {bar->maximum(), bar->maximum() / 2, 0}) {
            bar->setValue(y);
            QApplication::processEvents();
            // Read again at each position, because scrolling to the end may have loaded more
            // accounts in the meantime.
            users = std::get<staff::StoreUsersLoaded>(page->cubit()->state()).users();
            int shown = 0;
            for (QWidget *card : page->findChildren<QWidget *>(QLatin1String(kind))) {
                if (!card->isVisible())
                    continue;
                ++shown;
                // The card carries the id of the account it stands for. Its name, e-mail and role
                // are compared with that account and not with a position in the list.
                const auto user = std::find_if(users.cbegin(), users.cend(),
                                               [&](const StoreUser &u) { return u.id == card->property("userId").toString(); });
                // Has to stop the test here, as the lines below read through the iterator.
                ASSERT_NE(user, users.cend()) << width << " " << y;
                EXPECT_EQ(card->findChild<ElidedLabel *>(QStringLiteral("staffUserName"))->fullText(), user->fullName()) << width << " " << y;
                EXPECT_EQ(card->findChild<QLabel *>(QStringLiteral("staffUserEmail"))->isVisibleTo(card),
                          !user->email.value_or(QString()).isEmpty()) << width << " " << y;
                EXPECT_EQ(card->findChild<QLabel *>(QStringLiteral("staffUserRole"))->isVisibleTo(card), user->role.has_value())
                    << width << " " << y;
            }
            // Without this the checks above would pass on a view with no card in it.
            EXPECT_GT(shown, 0) << width << " " << y;
        }
        // Hidden tiles are counted too, so fewer tiles than accounts shows that rows are refilled
        // and not made one for each account.
        if (width < 600)
            EXPECT_LT(page->findChildren<QWidget *>(QLatin1String(kind)).size(), users.size()) << "rows are reused";
        // The next width opens a page of its own, and this one must be gone before it does.
        page.reset();
    }
}

TEST_F(StaffListPageTest, NarrowWindowsListAndWideOnesShowACappedGrid)
{
    open(599, staffManager());
    EXPECT_GT(staffVisible(page.get(), "staffUserTile"), 0);
    EXPECT_EQ(staffVisible(page.get(), "staffGridCard"), 0);
    testing::saveScreenshot(page.get(), QStringLiteral("staff_list_480"));

    // The same page is widened, so this also covers the change from list to grid. 949 is the last
    // width with the 960 cap.
    page->resize(949, 768);
    ASSERT_TRUE(testing::waitUntil([&] { return staffVisible(page.get(), "staffGridCard") > 0; }));
    // Start values that the first card replaces on either side: 0 for the right edge, 10000 for
    // the left.
    int right = 0;
    int left = 10000;
    for (QWidget *card : page->findChildren<QWidget *>(QStringLiteral("staffGridCard"))) {
        right = std::max(right, card->geometry().right());
        left = std::min(left, card->geometry().left());
    }
    // QRect::right() is left + width - 1, so the covered width needs the + 1.
    EXPECT_LE(right - left + 1, 960);
    // As tall as a list row (the fullest content a card has), with nothing cut.
    for (QWidget *card : page->findChildren<QWidget *>(QStringLiteral("staffGridCard"))) {
        if (!card->isVisible())
            continue;
        // The upper limit keeps cards from growing tall, and the check below keeps them from being
        // squeezed under what their content needs.
        EXPECT_LE(card->height(), 100);
        EXPECT_GE(card->height(), card->minimumSizeHint().height());
    }
    testing::saveScreenshot(page.get(), QStringLiteral("staff_grid_949"));
    // Only the cards in view are made, though 20 accounts are loaded.
    EXPECT_LT(staffVisible(page.get(), "staffGridCard"), 20);
}

TEST_F(StaffListPageTest, AnEmptyUserNameShowsTheAtSignAloneAndManageShowsTheAddButton)
{
    open(1366, staffManager());
    EXPECT_TRUE(page->findChild<QWidget *>(QStringLiteral("staffAddGuard"))->isVisible());
    // The fake's accounts all have user names; a later page brings one without.
    fake->pageRows = {1};
    // The next answer has one account, so the refresh leaves a single card in view.
    testing::await(page->cubit()->refresh());
    // Cards scrolled away wait hidden for another account: only the shown one counts.
    QList<QLabel *> handles;
    // The cards are refilled some time after the refresh is done. The labels are gathered afresh
    // on each try, so none is kept from an earlier arrangement.
    ASSERT_TRUE(testing::waitUntil([&] {
        handles.clear();
        for (QLabel *handle : page->findChildren<QLabel *>(QStringLiteral("staffUserHandle")))
            if (handle->isVisible())
                handles.append(handle);
        return handles.size() == 1;
    }));
    EXPECT_EQ(handles.first()->text().left(1), QStringLiteral("@"));
}

TEST_F(StaffListPageTest, WithoutManageThereIsNoAddButton)
{
    open(1366, grant({{QStringLiteral("user"), QStringLiteral("view")}}));
    // The guard around the button exists without the permission too and is merely hidden, so the
    // test asks whether it is visible and not whether it is there.
    EXPECT_FALSE(page->findChild<QWidget *>(QStringLiteral("staffAddGuard"))->isVisible());
}

TEST_F(StaffListPageTest, TheChosenChipAgainReloadsPageOneAndAFailureShowsItsRetry)
{
    open(1366, staffManager());
    // Opening the page has already asked for the list, so the click is measured against this
    // count.
    const int before = fake->count(QStringLiteral("list"));
    QPushButton *all = nullptr;
    // The chip for all accounts is the one whose status property is empty.
    for (QPushButton *chip : page->findChildren<QPushButton *>(QStringLiteral("staffStatusChip")))
        if (chip->property("status").toString().isEmpty())
            all = chip;
    ASSERT_TRUE(all);
    // This chip is already the chosen one. The click must still send a request, for page 1.
    QTest::mouseClick(all, Qt::LeftButton);
    ASSERT_TRUE(testing::waitUntil([&] { return fake->count(QStringLiteral("list")) == before + 1; }));
    EXPECT_EQ(fake->calls.last(), QStringLiteral("list:1||"));

    fake->failing.insert(QStringLiteral("list"));
    testing::await(page->cubit()->refresh());
    // The retry button is built when the page takes in the failed state, so it is waited for.
    ASSERT_TRUE(testing::waitUntil([&] { return page->findChild<QPushButton *>(QStringLiteral("staffRetry")); }));
    testing::saveScreenshot(page.get(), QStringLiteral("staff_list_error_1366"));
}

TEST_F(StaffListPageTest, APageThatWentWhileItsListWasOutTouchesNothing)
{
    // Set before the page is made, because showing it sends the request. open() is no use here: it
    // waits for a loaded list, which cannot come while the answer is held.
    fake->hold.insert(QStringLiteral("list"));
    page = std::make_unique<StoreUsersPage>(nullptr, staffManager(), fake, roleStore, 40);
    page->resize(1366, 768);
    page->show();
    ASSERT_TRUE(testing::waitUntil([&] { return fake->count(QStringLiteral("list")) == 1; }));
    // Counts the held calls the fake has let go on. One more after the release shows that the late
    // answer really was given, and only then does the unchanged list count mean anything.
    const int passed = fake->passed;
    // Destroys the page, and its holder with it, while the request is out.
    page.reset();
    fake->release();
    ASSERT_TRUE(testing::waitUntil([&] { return fake->passed == passed + 1; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(fake->count(QStringLiteral("list")), 1);
}

TEST_F(StaffListPageTest, ADeletedAccountLeavesTheListWhenItsPageCloses)
{
    QStackedWidget host;
    host.resize(1366, 768);
    // Any named route gives a blank widget; it serves as the root that the list page is put on.
    Navigator navigator(&host, [](const RouteSettings &) -> QWidget * { return new QWidget; }, QStringLiteral("/"));
    navigator.push(QStringLiteral("/"));
    host.show();
    auto *list = new StoreUsersPage(&navigator, staffManager(), fake, roleStore, 40);
    // The task belongs to the page's stay on the navigator. It is finished at the end by removing
    // the page.
    auto listTask = navigator.pushPage(list, RouteSettings{QStringLiteral("/users"), {}});
    QWidget *tile = nullptr;
    ASSERT_TRUE(testing::waitUntil([&] {
        for (QWidget *w : list->findChildren<QWidget *>(QStringLiteral("staffGridCard")))
            if (w->isVisible())
                tile = w;
        return tile != nullptr;
    }));
    // Taken before the account is opened, so the reload after the delete can be told from the
    // first load.
    const int lists = fake->count(QStringLiteral("list"));
    // The account the detail page will read. It has to be in place before the click that opens the
    // page.
    fake->detail.user = testing::fakeStaffUser(1);
    QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(20, 20));
    StoreUserDetailPage *detail = nullptr;
    // The wait covers the account's data too, because a delete before the load is done would send
    // nothing.
    ASSERT_TRUE(testing::waitUntil([&] {
        detail = host.findChild<StoreUserDetailPage *>();
        return detail && detail->cubit()->data();
    }));
    testing::await(detail->cubit()->deleteUser(QStringLiteral("u1")));
    // The delete closes the detail page, and the list below it answers by asking for page 1 again.
    ASSERT_TRUE(testing::waitUntil([&] { return fake->count(QStringLiteral("list")) == lists + 1; }));
    EXPECT_EQ(fake->calls.last(), QStringLiteral("list:1||"));
    navigator.removePage(list);
    testing::await(std::move(listTask));
}

// The creation form over accounts in memory, opened from a window of the test's width.
class CreateStaffFormTest : public ::testing::Test {
protected:
    // Closing the dialog lets the form's job end, and the job is then awaited so that it does not
    // outlive the fakes. Tests that await it themselves leave the optional empty.
    void TearDown() override
    {
        staffCloseDialogs();
        if (running)
            testing::await(std::move(*running));
    }
    void open(int width, QList<StoreRoleWithPermissions> given)
    {
        anchor.resize(width, 800);
        anchor.show();
        // The job lasts as long as the form is open, so it is kept and not awaited here. The
        // callback counts how often the form reports a new account.
        running = CreateUserSheet::show(&anchor, std::move(given), [this] { ++created; }, fake, roleStore);
        ASSERT_TRUE(testing::waitUntil([&] { return staffFind<QLineEdit>(QStringLiteral("createStaffFirstName")); }));
        // The form asks for the roles by itself. Waiting for that request keeps it from falling
        // into the middle of a test.
        ASSERT_TRUE(testing::waitUntil([&] { return roleStore->pagesAsked.size() == 1; }));
    }
    // Fills a form that passes the field checks. The blanks around the first and the user name
    // should be trimmed when sent; the password of eight blanks should stay as typed.
    void fill()
    {
        staffFind<QLineEdit>(QStringLiteral("createStaffFirstName"))->setText(QStringLiteral(" Sokha "));
        staffFind<QLineEdit>(QStringLiteral("createStaffLastName"))->setText(QStringLiteral("Chan"));
        staffFind<QLineEdit>(QStringLiteral("createStaffEmail"))->setText(QStringLiteral("sokha@zv.local"));
        staffFind<QLineEdit>(QStringLiteral("createStaffUserName"))->setText(QStringLiteral(" sokha "));
        staffFind<QLineEdit>(QStringLiteral("createStaffPassword"))->setText(QStringLiteral("        "));
    }

    QWidget anchor;
    std::shared_ptr<FakeStaffRepository> fake = std::make_shared<FakeStaffRepository>();
    std::shared_ptr<FakeStaffRoles> roleStore = std::make_shared<FakeStaffRoles>();
    // Empty when no form was opened or when the test has taken the job over.
    std::optional<Job<>> running;
    int created = 0;
};

TEST_F(CreateStaffFormTest, WideWindowsGetTheDialogAndNoRoleOnlyWarns)
{
    open(1366, {});
    ASSERT_TRUE(staffFind<QDialog>(QStringLiteral("createStaffDialog")));
    // Set up before the click, so that the message is caught when it appears.
    testing::ToastRecorder toasts(staffFind<QDialog>(QStringLiteral("createStaffDialog")));
    EXPECT_LE(staffFind<QWidget>(QStringLiteral("createStaffCard"))->width(), 620);
    EXPECT_TRUE(staffFind<QLabel>(QStringLiteral("createStaffNoRoles")));
    testing::saveScreenshot(staffFind<QDialog>(QStringLiteral("createStaffDialog")), QStringLiteral("staff_create_dialog_1366"));
    fill();
    // The fields are fine and just the role is missing. Nothing may be sent, the dialog stays and
    // a message asks for a role.
    QTest::mouseClick(staffFind<QPushButton>(QStringLiteral("createStaffSubmit")), Qt::LeftButton);
    testing::spinFor(30);
    EXPECT_EQ(fake->count(QStringLiteral("create")), 0);
    EXPECT_TRUE(staffFind<QDialog>(QStringLiteral("createStaffDialog")));
    ASSERT_TRUE(testing::waitUntil([&] { return toasts.texts().contains(t("store_users.create.select_role")); }));
    // A press beside the card closes the form.
    QTest::mouseClick(staffFind<QDialog>(QStringLiteral("createStaffDialog")), Qt::LeftButton, {}, QPoint(5, 5));
    // A moved-from optional still counts as holding a value, so it is reset as well. Otherwise
    // TearDown() would await the same job again.
    auto task = std::move(*running);
    running.reset();
    testing::await(std::move(task));
    EXPECT_EQ(created, 0);
}

TEST_F(CreateStaffFormTest, NarrowWindowsGetTheSheetAndASuccessClosesItAfterTheReload)
{
    // The role is handed in by the caller, so the list has an entry without any from the role
    // store.
    open(480, {StoreRoleWithPermissions{QStringLiteral("r1"), QStringLiteral("Cashier"), QStringLiteral("cashier"),
                                        QStringLiteral(" Sells at the counter ")}});
    ASSERT_TRUE(staffFind<QDialog>(QStringLiteral("createStaffSheet")));
    testing::saveScreenshot(staffFind<QDialog>(QStringLiteral("createStaffSheet")), QStringLiteral("staff_create_sheet_480"));
    fill();
    // Checked on submit only: a bad e-mail stops it with its message.
    staffFind<QLineEdit>(QStringLiteral("createStaffEmail"))->setText(QStringLiteral("a@b"));
    // A second bad field, to show that one submit reports both problems and does not stop at the
    // first.
    staffFind<QLineEdit>(QStringLiteral("createStaffPhone"))->setText(QStringLiteral("abc<b>"));
    QTest::mouseClick(staffFind<QPushButton>(QStringLiteral("createStaffSubmit")), Qt::LeftButton);
    ASSERT_TRUE(staffFind<QLabel>(QStringLiteral("createStaffEmailError")));
    EXPECT_EQ(staffFind<QLabel>(QStringLiteral("createStaffEmailError"))->text(), t("store_users.create.invalid_email"));
    EXPECT_EQ(staffFind<QLabel>(QStringLiteral("createStaffPhoneError"))->text(), t("store_users.create.invalid_phone"));
    EXPECT_EQ(fake->count(QStringLiteral("create")), 0);
    staffFind<QLineEdit>(QStringLiteral("createStaffPhone"))->clear();

    staffFind<QLineEdit>(QStringLiteral("createStaffEmail"))->setText(QStringLiteral("sokha@zv.local"));
    // Picks the one role handed in, "r1".
    staffFind<QComboBox>(QStringLiteral("createStaffRole"))->setCurrentIndex(0);
    QTest::mouseClick(staffFind<QPushButton>(QStringLiteral("createStaffSubmit")), Qt::LeftButton);
    auto task = std::move(*running);
    running.reset();
    // Returns when the form has closed, which after a success it does by itself.
    testing::await(std::move(task));
    EXPECT_EQ(created, 1);
    ASSERT_EQ(fake->count(QStringLiteral("create")), 1);
    // First, last and user name arrive trimmed and the password keeps its eight blanks. The role
    // goes out as its id, not its name.
    EXPECT_EQ(fake->calls.last(), QStringLiteral("create:sokha@zv.local|Sokha|Chan|        |<none>|r1|sokha|1"));
}

// Each role of the drop-down is written once: nothing of a name lies left of where the
// delegate writes it, where a second copy from the base paint would stand.
TEST_F(CreateStaffFormTest, TheRoleListWritesEachNameOnce)
{
    // The wide letters at the start of the name leave clear ink wherever a copy of it is drawn.
    open(1366, {StoreRoleWithPermissions{QStringLiteral("r1"), QStringLiteral("WWWW Manager"), QStringLiteral("manager"),
                                         QStringLiteral("Runs the store")}});
    auto *role = staffFind<QComboBox>(QStringLiteral("createStaffRole"));
    ASSERT_TRUE(role);
    ASSERT_EQ(role->count(), 1);
    // The row is painted straight through the delegate into an image, so neither the popup nor the
    // scroll position matters.
    QStyleOptionViewItem option;
    option.initFrom(role->view());
    option.rect = QRect(0, 0, 320, 34);
    option.widget = role->view();
    // A selected row would get the highlight colour as its background. Plain white and black make
    // ink easy to tell by lightness.
    option.state &= ~QStyle::State_Selected;
    option.palette.setColor(QPalette::Base, Qt::white);
    option.palette.setColor(QPalette::Text, Qt::black);
    QImage row(option.rect.size(), QImage::Format_ARGB32);
    row.fill(Qt::white);
    {
        // The painter has its own block so that it is finished before the pixels are read.
        QPainter painter(&row);
        role->itemDelegate()->paint(&painter, option, role->model()->index(0, 0));
    }
    // Taken from a corner of the painted row and not assumed to be white, since the delegate may
    // fill the row itself.
    const QColor background = row.pixelColor(1, 1);
    // Counts pixels more than 80 levels darker than the background in the ten columns left of the
    // text. On white (255) that means below 175, which passes over faint smoothing.
    int inked = 0;
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < row.height(); ++y)
            inked += row.pixelColor(x, y).lightness() < background.lightness() - 80;
    EXPECT_EQ(inked, 0) << "a second copy of the name";
    // The counterpart: a delegate that painted nothing would pass the check above, so the name has
    // to leave ink in columns 10 to 59.
    int named = 0;
    for (int x = 10; x < 60; ++x)
        for (int y = 0; y < row.height(); ++y)
            named += row.pixelColor(x, y).lightness() < background.lightness() - 80;
    EXPECT_GT(named, 0) << "the name itself";
}

// The detail page on a navigator, over an account in memory.
class StaffDetailPageTest : public testing::StaffServiceFixture {
protected:
    // Builds a navigator with a blank root page and an account with a role, an e-mail and one
    // direct permission. Tests may still change the account in the fake until they call open().
    void SetUp() override
    {
        StaffServiceFixture::SetUp();
        host = std::make_unique<QStackedWidget>();
        host->resize(1366, 768);
        navigator = std::make_unique<Navigator>(host.get(), [](const RouteSettings &) -> QWidget * { return new QWidget; },
                                                QStringLiteral("/"));
        // The root page. With the detail page on top the depth is 2, and leaving that page brings
        // it back to 1.
        navigator->push(QStringLiteral("/"));
        host->show();
        StoreUser &user = fake->detail.user;
        user = testing::fakeStaffUser(1, QStringLiteral("Sokha"), QStringLiteral("Chan"));
        user.role = StoreUserRole{QStringLiteral("r1"), QStringLiteral("Cashier"), QStringLiteral("cashier")};
        user.mustChangePassword = true;
        user.email = QStringLiteral("sokha@zv.local");
        fake->roles = {StoreUserRole{QStringLiteral("r1"), QStringLiteral("Cashier"), QStringLiteral("cashier")}};
        // The id comes from hexId().
        fake->direct = {StoreUserPermission{testing::hexId(1), QStringLiteral("stock.transfer_in"), QStringLiteral("inventory"),
                                            QStringLiteral("stock"), QStringLiteral("update")}};
    }
    // The navigator works on the host, so it goes before the host does.
    void TearDown() override
    {
        staffCloseDialogs();
        navigator.reset();
        host.reset();
        StaffServiceFixture::TearDown();
    }
    // Puts the page on the navigator, waits for the account and a moment more for the widgets,
    // then clears the log. Tests therefore see just the calls they cause.
    void open(PermissionCubit *permissions)
    {
        page = new StoreUserDetailPage(QStringLiteral("u1"), {}, permissions, fake, roleStore);
        auto task = navigator->pushPage(page, RouteSettings{QStringLiteral("/users/detail"), {}});
        // The task ends with the page's result when the page closes. It is kept for the test that
        // checks that result.
        pageResult = std::make_unique<QCoro::Task<QVariant>>(std::move(task));
        // The page is watched through a QPointer, so it is tested for null before its holder is
        // asked.
        ASSERT_TRUE(testing::waitUntil([&] { return page && page->cubit()->data(); }));
        testing::spinFor(20);
        fake->calls.clear();
    }
    // Looks inside the page and also returns hidden widgets, unlike staffFind(). A null here means
    // the part was not built.
    template <class W> W *find(const char *name) const { return page->findChild<W *>(QLatin1String(name)); }
    // Opens the page's menu and triggers the action with this object name. The menu is a window of
    // its own and may take a moment to appear, so it is waited for.
    void chooseFromMenu(const char *action)
    {
        QTest::mouseClick(find<QToolButton>("staffDetailMenu"), Qt::LeftButton);
        QMenu *menu = nullptr;
        ASSERT_TRUE(testing::waitUntil([&] { return (menu = staffFind<QMenu>(QStringLiteral("staffDetailActions"))); }));
        for (QAction *a : menu->actions())
            if (a->objectName() == QLatin1String(action))
                a->trigger();
        // trigger() runs the action without a click on the menu, so the menu does not close by
        // itself.
        menu->close();
    }

    std::shared_ptr<FakeStaffRepository> fake = std::make_shared<FakeStaffRepository>();
    std::shared_ptr<FakeStaffRoles> roleStore = std::make_shared<FakeStaffRoles>();
    std::unique_ptr<QStackedWidget> host;
    std::unique_ptr<Navigator> navigator;
    // Turns null when the page is deleted, whoever deletes it. The tests use this to see that the
    // page is gone.
    QPointer<StoreUserDetailPage> page;
    std::unique_ptr<QCoro::Task<QVariant>> pageResult;
};

TEST_F(StaffDetailPageTest, ThePermissionsCardTakesItsOwnHeightBesideTheTallerColumn)
{
    open(staffManager());
    QWidget *card = nullptr;
    ASSERT_TRUE(testing::waitUntil([&] { return (card = find<QWidget>("staffPermissionsCard")) && card->isVisible(); }));
    testing::spinFor(50);
    // At most two pixels over its own size hint. A card stretched to the height of the column next
    // to it would fail.
    EXPECT_LE(card->height(), card->sizeHint().height() + 2) << "no blank under the title";
}

TEST_F(StaffDetailPageTest, EscLeavesThePageAsTheBackArrowDoes)
{
    open(staffManager());
    // The key should arrive as it would in use, in the active window. Activation may take a
    // moment, hence the wait.
    QApplication::setActiveWindow(host.get());
    ASSERT_TRUE(testing::waitUntil([&] { return QApplication::activeWindow() == host.get(); }));
    QTest::keyClick(host.get(), Qt::Key_Escape);
    // The page may already be deleted or merely no longer on top, so both count as having left.
    ASSERT_TRUE(testing::waitUntil([&] { return !page || navigator->currentPage() != page; }));
    // Only the detail page is left; the root below it stays.
    EXPECT_EQ(navigator->depth(), 1);
}

TEST_F(StaffDetailPageTest, APageThatWentWhileItsAccountOrAChangeWasOutTouchesNothing)
{
    // The first turn destroys the page while its account is being read, the second while an update
    // is out.
    for (const bool changing : {false, true}) {
        SCOPED_TRACE(changing ? "a change" : "the account");
        if (changing) {
            open(staffManager());
            // Set after open(), so the page is loaded and the update is what gets parked.
            fake->hold.insert(QStringLiteral("update"));
            (void)page->cubit()->updateUser(QStringLiteral("u1"), QStringLiteral("Bo"), QStringLiteral("Lee"), std::nullopt);
        } else {
            fake->hold.insert(QStringLiteral("detail"));
            // Made without the navigator, because open() would wait for data that is being held.
            page = new StoreUserDetailPage(QStringLiteral("u1"), {}, staffManager(), fake, roleStore);
            page->show();
        }
        ASSERT_TRUE(testing::waitUntil([&] { return !fake->calls.isEmpty(); }));
        const int passed = fake->passed;
        const qsizetype asked = fake->calls.size();
        // One page leaves through the navigator, the other is deleted directly. The navigator may
        // delete its page a little later, so the wait below is for the QPointer to turn null.
        if (changing)
            navigator->removePage(page);
        else
            delete page.data();
        ASSERT_TRUE(testing::waitUntil([&] { return page.isNull(); }));
        fake->release();
        // The held call has gone on in the fake, so the unchanged log below is that of a late
        // answer with no page to take it.
        ASSERT_TRUE(testing::waitUntil([&] { return fake->passed == passed + 1; }));
        QCoreApplication::processEvents();
        EXPECT_EQ(fake->calls.size(), asked);
        // The second turn uses open(), which needs the account to be answered.
        fake->hold.clear();
        fake->calls.clear();
    }
}

TEST_F(StaffDetailPageTest, TheHeaderCardsAndGroupsShowTheAccount)
{
    open(staffManager());
    testing::saveScreenshot(host.get(), QStringLiteral("staff_detail_1366"));
    // The window is 1366 wide, well above the 720 where the header goes to one row.
    EXPECT_TRUE(find<QWidget>("staffDetailHeader")->property("oneRow").toBool());
    EXPECT_TRUE(find<QWidget>("staffDetailLockPill"));
    EXPECT_TRUE(find<QWidget>("staffDetailRolePill"));
    EXPECT_TRUE(find<QWidget>("staffContactNote"));
    // The account has no phone, and its line is left out altogether.
    EXPECT_FALSE(find<QWidget>("staffContactPhone"));
    EXPECT_EQ(find<QWidget>("staffContactJoined")->findChild<QLabel *>(QStringLiteral("staffInfoValue"))->text(),
              QStringLiteral("5/3/2025"));
    // The title comes from the permission's "stock", put in title case, and not from its
    // "inventory".
    EXPECT_EQ(find<QLabel>("staffPermissionGroupTitle")->text(), QStringLiteral("Stock"));
    EXPECT_TRUE(find<QWidget>("staffDetailEditGuard")->isVisible());
    EXPECT_TRUE(find<QWidget>("staffRolesGuard")->isVisible());
}

TEST_F(StaffDetailPageTest, TheHeaderIsLegibleOnItsAmberAndALongNameEndsInAnEllipsis)
{
    // Applied before the page is built and kept until the end of the test, since the colours
    // measured below depend on it.
    const testing::AppliedTheme theme;
    // Names long enough that they cannot fit the header at the reduced width of 1024.
    fake->detail.user.firstName = QStringLiteral("Sovannarith Chanthavong Phirum");
    fake->detail.user.lastName = QStringLiteral("Sokhavatey Rathanakvisal Monyroth");
    host->resize(1024, 700);
    open(staffManager());
    for (const char *name : {"staffDetailRolePill", "staffDetailLockPill", "staffDetailEdit"}) {
        QWidget *w = find<QWidget>(name);
        ASSERT_TRUE(w) << name;
        // The picture is taken of the whole host, so the widget's place is worked out in the
        // host's coordinates. Taking three pixels off each side keeps borders and rounded corners
        // out of the measurement.
        const QRect inHost(w->mapTo(host.get(), QPoint(0, 0)), w->size());
        const testing::ReadabilityFinding painted =
            testing::paintedContrast(host.get(), inHost.adjusted(3, 3, -3, -3), QLatin1String(name));
        // 4.5 to 1 is the usual minimum contrast for text of normal size.
        EXPECT_GE(painted.ratio, 4.5) << name << " " << painted.foreground.name().toStdString() << " on "
                                      << painted.background.name().toStdString();
    }
    auto *name = find<ElidedLabel>("staffDetailName");
    ASSERT_TRUE(name);
    // 0x2026 is the ellipsis character. The shown text is shortened while fullText() keeps the
    // whole name, and the last check makes sure that the shortened text fits.
    EXPECT_TRUE(name->text().endsWith(QChar(0x2026))) << name->text().toStdString();
    EXPECT_EQ(name->fullText(), fake->detail.user.fullName());
    EXPECT_LE(name->fontMetrics().horizontalAdvance(name->text()), name->width());
}

TEST_F(StaffDetailPageTest, GuardedControlsAreAbsentWithoutThePermissions)
{
    open(grant({{QStringLiteral("user"), QStringLiteral("view")}}));
    for (const char *name : {"staffDetailMenuGuard", "staffDetailEditGuard", "staffRolesGuard", "staffPermissionsGrantGuard",
                             "staffPermissionRevokeGuard"}) {
        SCOPED_TRACE(name);
        // The guards exist without the permission and hide what they hold, so they are found but
        // not visible.
        EXPECT_FALSE(find<QWidget>(name)->isVisible());
    }
    // Viewing is still allowed: the controls go, the card with the permissions stays.
    EXPECT_TRUE(find<QWidget>("staffPermissionsCard")->isVisible());
}

TEST_F(StaffDetailPageTest, AnInvitedAccountsStatusDialogPicksNothingAndAppliesInvited)
{
    fake->detail.user.status = StoreUserStatus::invited;
    open(staffManager());
    chooseFromMenu("staffMenuStatus");
    QComboBox *choice = nullptr;
    ASSERT_TRUE(testing::waitUntil([&] { return (choice = staffFind<QComboBox>(QStringLiteral("staffStatusChoice"))); }));
    // "invited" is not among the statuses offered, so no entry is selected. Applying without a
    // pick sends the status the account already has, as the log below shows.
    EXPECT_EQ(choice->currentIndex(), -1);
    testing::saveScreenshot(choice->window(), QStringLiteral("staff_status_dialog"));
    QTest::mouseClick(staffFind<QPushButton>(QStringLiteral("staffStatusApply")), Qt::LeftButton);
    ASSERT_TRUE(testing::waitUntil([&] { return fake->count(QStringLiteral("status")) == 1; }));
    EXPECT_EQ(fake->calls.filter(QStringLiteral("status:")).first(), QStringLiteral("status:u1|invited|<none>"));
}

TEST_F(StaffDetailPageTest, ResetKeepsARefusedPasswordAndSaysWhyAndOtherwiseSendsItAsTyped)
{
    open(staffManager());
    chooseFromMenu("staffMenuReset");
    QLineEdit *password = nullptr;
    ASSERT_TRUE(testing::waitUntil([&] { return (password = staffFind<QLineEdit>(QStringLiteral("staffResetPassword"))); }));
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    // An empty text and blanks alone are reported as missing; "12" is reported as too short, with
    // the 8 filled into the message.
    const struct {
        QString typed, message;
    } refused[] = {{QString(), t("common.required")},
                   {QStringLiteral("   "), t("common.required")},
                   {QStringLiteral("12"), t("store_users.create.min_chars", {{"count", QStringLiteral("8")}})}};
    for (const auto &c : refused) {
        // The same field is used for each try. That works because a refusal leaves the dialog open
        // with the text in it.
        password->setText(c.typed);
        QTest::mouseClick(staffFind<QPushButton>(QStringLiteral("staffResetConfirm")), Qt::LeftButton);
        testing::spinFor(30);
        ASSERT_TRUE(staffFind<QDialog>(QStringLiteral("staffResetDialog"))) << c.typed.toStdString();
        EXPECT_EQ(password->text(), c.typed);
        EXPECT_EQ(staffFind<QLabel>(QStringLiteral("staffResetPasswordError"))->text(), c.message);
    }
    EXPECT_EQ(fake->count(QStringLiteral("reset")), 0);
    // Blanks at the ends and in the middle, eleven characters in all, must reach the repository
    // unchanged.
    password->setText(QStringLiteral(" pass word "));
    QTest::mouseClick(staffFind<QPushButton>(QStringLiteral("staffResetConfirm")), Qt::LeftButton);
    ASSERT_TRUE(testing::waitUntil([&] { return fake->count(QStringLiteral("reset")) == 1; }));
    EXPECT_EQ(fake->calls.filter(QStringLiteral("reset:")).first(), QStringLiteral("reset:u1| pass word |1"));
}

// Edit details keeps the rules of a new account: names required, a phone of digits.
TEST_F(StaffDetailPageTest, EditRefusesWhatAddStaffRefusesAndShowsEveryProblem)
{
    open(staffManager());
    chooseFromMenu("staffMenuEdit");
    QLineEdit *first = nullptr;
    ASSERT_TRUE(testing::waitUntil([&] { return (first = staffFind<QLineEdit>(QStringLiteral("staffEditFirstName"))); }));
    auto *phone = staffFind<QLineEdit>(QStringLiteral("staffEditPhone"));
    // Two problems at once: a name of blanks and a phone with letters. Both must get their
    // message, and nothing may be sent.
    first->setText(QStringLiteral("  "));
    phone->setText(QStringLiteral("abc<b>"));
    QTest::mouseClick(staffFind<QPushButton>(QStringLiteral("staffEditSave")), Qt::LeftButton);
    testing::spinFor(30);
    ASSERT_TRUE(staffFind<QDialog>(QStringLiteral("staffEditDialog")));
    EXPECT_EQ(staffFind<QLabel>(QStringLiteral("staffEditFirstNameError"))->text(), t("common.required"));
    EXPECT_EQ(staffFind<QLabel>(QStringLiteral("staffEditPhoneError"))->text(), t("store_users.create.invalid_phone"));
    // The name comes before the phone, so it is the field to correct first.
    EXPECT_TRUE(first->hasFocus() || QApplication::focusWidget() == first) << "the first problem takes the focus";
    EXPECT_EQ(fake->count(QStringLiteral("update")), 0);
    first->setText(QStringLiteral(" Sokha "));
    // A plus at the start and blanks between the digits are allowed, so this save goes through and
    // closes the dialog.
    phone->setText(QStringLiteral("+855 12 345 678"));
    QTest::mouseClick(staffFind<QPushButton>(QStringLiteral("staffEditSave")), Qt::LeftButton);
    ASSERT_TRUE(testing::waitUntil([&] { return fake->count(QStringLiteral("update")) == 1; }));
    EXPECT_FALSE(staffFind<QDialog>(QStringLiteral("staffEditDialog")));
}

TEST_F(StaffDetailPageTest, ClearAllRevokesAtOnceAndTheBusyLayerCoversOtherChanges)
{
    open(staffManager());
    // Opens the bulk controls, which hold the button for clearing all roles.
    QTest::mouseClick(find<QToolButton>("staffRolesBulk"), Qt::LeftButton);
    ASSERT_TRUE(find<QPushButton>("staffRolesClearAll")->isEnabled());
    testing::saveScreenshot(host.get(), QStringLiteral("staff_detail_bulk_1366"));
    QTest::mouseClick(find<QPushButton>("staffRolesClearAll"), Qt::LeftButton);
    ASSERT_TRUE(testing::waitUntil([&] { return fake->count(QStringLiteral("revokeAll")) == 1; }));
    // The request went out with the click, and no question was asked before it.
    EXPECT_FALSE(staffFind<QDialog>(QStringLiteral("confirmAction")));

    // Parks the reset, so the busy state lasts long enough to be looked at.
    fake->hold.insert(QStringLiteral("reset"));
    auto running = page->cubit()->resetPassword(QStringLiteral("u1"), QStringLiteral("password"), true);
    ASSERT_TRUE(testing::waitUntil([&] { return find<QWidget>("staffDetailBusy")->isVisible(); }));
    // While a change runs the menu is hidden, so no second change can be started from it.
    EXPECT_FALSE(find<QWidget>("staffDetailMenuGuard")->isVisible());
    testing::saveScreenshot(host.get(), QStringLiteral("staff_detail_busy_1366"));
    fake->release();
    testing::await(std::move(running));
    // The layer must be gone when the change's job ends.
    EXPECT_FALSE(find<QWidget>("staffDetailBusy")->isVisible());
}

TEST_F(StaffDetailPageTest, AFailedDeleteStaysAndADoneOneClosesWithTrue)
{
    open(staffManager());
    testing::ToastRecorder toasts(page);
    // Set for the first confirmed delete. The cancelled one before it must not reach the
    // repository at all.
    fake->failing.insert(QStringLiteral("delete"));
    chooseFromMenu("staffMenuDelete");
    QPushButton *confirm = nullptr;
    ASSERT_TRUE(testing::waitUntil([&] { return (confirm = staffFind<QPushButton>(QStringLiteral("confirmActionConfirm"))); }));
    testing::saveScreenshot(confirm->window(), QStringLiteral("staff_delete_dialog"));
    // Return on the one confirmation is Cancel: nothing is deleted.
    auto *cancel = staffFind<QPushButton>(QStringLiteral("confirmActionCancel"));
    // Cancel is the default button, so pressing Return without looking does no harm.
    ASSERT_TRUE(cancel && cancel->isDefault());
    QTest::keyClick(cancel, Qt::Key_Return);
    testing::spinFor(50);
    EXPECT_EQ(fake->count(QStringLiteral("delete")), 0);
    chooseFromMenu("staffMenuDelete");
    // Each opening of the dialog has its own button, so it is looked up again and the earlier
    // pointer is not reused.
    ASSERT_TRUE(testing::waitUntil([&] { return (confirm = staffFind<QPushButton>(QStringLiteral("confirmActionConfirm"))); }));
    QTest::mouseClick(confirm, Qt::LeftButton);
    // The refused delete ends in an error state over the account, and the page stays open so it
    // can be tried again.
    ASSERT_TRUE(testing::waitUntil([&] { return std::holds_alternative<StoreUserDetailActionError>(page->cubit()->current()); }));
    EXPECT_TRUE(page);

    fake->failing.clear();
    chooseFromMenu("staffMenuDelete");
    ASSERT_TRUE(testing::waitUntil([&] { return (confirm = staffFind<QPushButton>(QStringLiteral("confirmActionConfirm"))); }));
    QTest::mouseClick(confirm, Qt::LeftButton);
    // This is the task from open(); it ends when the page closes itself after the successful
    // delete.
    auto task = std::move(*pageResult);
    // The result true tells whoever opened the page that the account is gone.
    EXPECT_EQ(testing::await(std::move(task)), QVariant(true));
    EXPECT_TRUE(toasts.texts().contains(QStringLiteral("User deleted successfully.")));
}

} // namespace
} // namespace zv
