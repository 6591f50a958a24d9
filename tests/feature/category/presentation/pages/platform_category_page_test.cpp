/*
 * Drives the platform category page and its tree, list tile and shimmer widgets, checking what
 * they show and which requests they send. The tree tests build widgets straight from sample JSON
 * and step animations with a manual clock. The page tests that load data register fake answers
 * first, open the page on the fixture's repository, then poll until its cubit reaches the wanted
 * state. Requests are read back in order through lists(), where index 0 is the load made on
 * opening. The layout turns at a width of 950: a sidebar from there up, an app bar below.
 */
#include "core/routing/navigator.h"
#include "feature/category/presentation/pages/platform_category_page.h"
#include "feature/category/presentation/widgets/platform_category_tree.h"
#include "core/theme/app_theme.h"
#include "core/theme/color_scheme.h"
#include "../../platform_category_fixture.h"
#include "shared/widgets/app_network_image.h"
#include "shared/widgets/bottom_sheet.h"
#include "support/confirm_answer.h"
#include "support/animation_clock.h"
#include "support/toast_texts.h"

#include <QApplication>
#include <QPointer>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

namespace zv {
namespace {

using testing::FakeResponse;
using testing::platformCategoryAnswer;
using testing::platformCategoryJson;
using testing::platformCategoryPage;

QList<CategoryModel> platformPageModels(const QJsonArray &array)
{
    return CategoryModel::fromJsonList(array);
}

// The sort orders are the reverse of the list order, so A with 2 must come after B with 1. C hangs
// under A, and O names a parent that is not in the list, which leaves it neither a root nor a
// child.
const QJsonArray kPlatformTreeSample{
    platformCategoryJson(QStringLiteral("A"), QStringLiteral("A"), {}, 2),
    platformCategoryJson(QStringLiteral("B"), QStringLiteral("B"), {}, 1),
    platformCategoryJson(QStringLiteral("C"), QStringLiteral("C"), QStringLiteral("A"), 0),
    platformCategoryJson(QStringLiteral("O"), QStringLiteral("Orphan"), QStringLiteral("missing"), 0),
};

TEST(PlatformCategoryTree, RootsBySortOrderChevronsAndARevealDrivenByTheClock)
{
    // Time for the reveal moves on through advanceBy, so the test can stop halfway without
    // depending on how fast the machine runs.
    testing::ManualAnimationClock clock;
    PlatformCategoryTreeView tree(platformPageModels(kPlatformTreeSample), [](const CategoryModel &) {},
                                  [](const CategoryModel &) {});
    tree.resize(600, 600);
    tree.show();
    ASSERT_EQ(tree.roots().size(), 2);
    PlatformCategoryTreeNode *b = tree.roots()[0];
    PlatformCategoryTreeNode *a = tree.roots()[1];
    EXPECT_EQ(b->category().name, QStringLiteral("B"));
    EXPECT_EQ(a->category().name, QStringLiteral("A"));
    EXPECT_TRUE(a->hasChevron());
    EXPECT_FALSE(b->hasChevron()) << "a dot";
    EXPECT_TRUE(a->badgeTexts().contains(QStringLiteral("Expand")));
    EXPECT_FALSE(b->badgeTexts().contains(QStringLiteral("Expand")));
    // findChildren searches recursively, so C is counted although its parent is still collapsed.
    // Four models therefore give three nodes: A, B and C.
    EXPECT_EQ(tree.findChildren<PlatformCategoryTreeNode *>().size(), 3) << "the orphan is in no tree";

    ASSERT_EQ(a->childNodes().size(), 1);
    PlatformCategoryTreeNode *c = a->childNodes()[0];
    // isVisibleTo leaves out whatever lies above the tree and asks only whether something between
    // the node and the tree hides it.
    EXPECT_FALSE(c->isVisibleTo(&tree));
    // The point is in the card's own coordinates and lies clear of both buttons, so the click
    // toggles the node.
    QTest::mouseClick(a->card(), Qt::LeftButton, {}, QPoint(120, 10));
    EXPECT_TRUE(a->isExpanded());
    EXPECT_TRUE(a->badgeTexts().contains(QStringLiteral("Collapse")));
    // The expanded flag and the badge switch at once, while revealed() follows the clock. Half the
    // duration must give a value strictly between 0 and 1.
    clock.advanceBy(PlatformCategoryTreeNode::revealMs / 2);
    EXPECT_GT(a->revealed(), 0.0);
    EXPECT_LT(a->revealed(), 1.0);
    // This brings the total to one and a half times revealMs. The value must stop at exactly 1.0
    // and not run past it.
    clock.advanceBy(PlatformCategoryTreeNode::revealMs);
    EXPECT_EQ(a->revealed(), 1.0);
    EXPECT_TRUE(c->isVisibleTo(&tree));
    // Both cards are mapped into the tree's coordinates because their own positions are relative
    // to different parents. One level of nesting indents by 18 pixels.
    EXPECT_EQ(c->card()->mapTo(&tree, QPoint()).x() - a->card()->mapTo(&tree, QPoint()).x(), 18);
}

TEST(PlatformCategoryTree, TheCardsButtonsActOnTheirOwnCategoryAndDoNotToggleIt)
{
    // The callbacks capture these lists by reference, so they are declared before the tree and
    // outlive it.
    QStringList edited, deleted;
    PlatformCategoryTreeView tree(
        platformPageModels(kPlatformTreeSample), [&](const CategoryModel &c) { edited.append(c.id); },
        [&](const CategoryModel &c) { deleted.append(c.id); });
    tree.resize(600, 600);
    tree.show();
    PlatformCategoryTreeNode *a = tree.roots()[1];
    PlatformCategoryTreeNode *b = tree.roots()[0];
    const QRect edit = a->editButtonRect();
    const QRect remove = a->deleteButtonRect();
    EXPECT_EQ(edit.size(), QSize(32, 32));
    EXPECT_FALSE(edit.intersects(remove));
    // The rectangles are in the card's coordinates, which is why their centres can be passed to
    // the mouse calls on the card below.
    EXPECT_TRUE(a->card()->rect().contains(remove)) << "both sit inside the card";

    // Press and release are separate points because a button acts only when both fall on it. A
    // press on delete released at (120, 10) neither deletes nor toggles, and the opposite drag
    // does nothing either. The expanded field tells whether the state flips, not what it ends as.
    const struct {
        PlatformCategoryTreeNode *node;
        QPoint press;
        QPoint release;
        QStringList edited;
        QStringList deleted;
        bool expanded;
    } cases[] = {
        {a, edit.center(), edit.center(), {QStringLiteral("A")}, {}, false},
        {a, remove.center(), remove.center(), {}, {QStringLiteral("A")}, false},
        {b, b->deleteButtonRect().center(), b->deleteButtonRect().center(), {}, {QStringLiteral("B")}, false},
        {a, remove.center(), QPoint(120, 10), {}, {}, false},
        {a, QPoint(120, 10), remove.center(), {}, {}, false},
        {a, QPoint(120, 10), QPoint(120, 10), {}, {}, true},
    };
    for (const auto &c : cases) {
        // The lists gather ids across clicks, so without clearing, the first edit of A would still
        // be there in the second case.
        edited.clear();
        deleted.clear();
        // The node is shared by several cases and keeps its state between them, so a toggle is
        // measured against the state just before the press.
        const bool wasExpanded = c.node->isExpanded();
        QTest::mousePress(c.node->card(), Qt::LeftButton, {}, c.press);
        QTest::mouseRelease(c.node->card(), Qt::LeftButton, {}, c.release);
        EXPECT_EQ(edited, c.edited) << c.press.x() << " to " << c.release.x();
        EXPECT_EQ(deleted, c.deleted) << c.press.x() << " to " << c.release.x();
        EXPECT_EQ(c.node->isExpanded() != wasExpanded, c.expanded) << c.press.x() << " to " << c.release.x();
    }
}

TEST(PlatformCategoryTree, LevelColoursStatusPillsIconsAndTileBadges)
{
    const ColorScheme &scheme = AppTheme::current().scheme();
    // Levels 0 and 4 share a colour, which fits a cycle of four: level 5 then falls on the second
    // colour and level 7 on the fourth.
    EXPECT_EQ(platformCategoryLevelColor(scheme, 0), scheme.primary);
    EXPECT_EQ(platformCategoryLevelColor(scheme, 4), scheme.primary);
    EXPECT_EQ(platformCategoryLevelColor(scheme, 5), scheme.secondary);
    EXPECT_EQ(platformCategoryLevelColor(scheme, 7), scheme.error);

    QJsonObject pending = platformCategoryJson(QStringLiteral("p"), QStringLiteral("Pending"), {}, 3, QStringLiteral("pending"));
    // The address is present but empty, which is different from a missing key. The tile must treat
    // it as no icon and show the fallback.
    pending.insert(QStringLiteral("icon_url"), QString());
    pending.insert(QStringLiteral("is_featured"), true);
    pending.insert(QStringLiteral("product_count"), 12);
    const CategoryModel model = CategoryModel::fromJson(pending);
    PlatformCategoryListTile tile(model, [](const CategoryModel &) {}, [](const CategoryModel &) {});
    auto *pill = tile.findChild<PlatformCategoryStatusPill *>();
    ASSERT_TRUE(pill);
    // A pending category is shown as inactive, with the grey pill, since the pill has no separate
    // wording for pending here.
    EXPECT_EQ(pill->text(), QStringLiteral("Inactive"));
    EXPECT_EQ(pill->color(), QColor(0xFF9E9E9E));
    EXPECT_TRUE(tile.findChild<QWidget *>(QStringLiteral("platformCategoryIconFallback")));
    EXPECT_FALSE(tile.findChild<AppNetworkImage *>()) << "an empty address loads nothing";
    // The list comparison also fixes the order of the badges. The sort order 3 appears as \"#3\"
    // and the count is spelled out as \"12 products\".
    EXPECT_EQ(tile.findChild<PlatformCategoryBadges *>()->texts(),
              QStringList({QStringLiteral("L0"), QStringLiteral("12 products"), QStringLiteral("#3"), QStringLiteral("Featured")}));

    // The model is the only entry in the list and is not its own parent, so the node has no
    // children and no Expand badge. The same data gives a shorter row than the tile: a bare 12 and
    // no sort order.
    PlatformCategoryTreeNode node(model, {model}, 0, [](const CategoryModel &) {}, [](const CategoryModel &) {});
    EXPECT_EQ(node.badgeTexts(),
              QStringList({QStringLiteral("L0"), QStringLiteral("12"), QStringLiteral("Featured")}));
}

TEST(PlatformCategoryTree, TheShimmerHasEightRowsAndPulsesOnlyWhileShown)
{
    testing::ManualAnimationClock clock;
    QList<int> widths;
    for (int i = 0; i < PlatformCategoryShimmer::rows; ++i)
        widths.append(PlatformCategoryShimmer::upperBarWidth(i));
    // The widths repeat every three rows as 120 + 30 * (i % 3). Row 4 has remainder 1 and so gets
    // 150.
    EXPECT_EQ(widths, QList<int>({120, 150, 180, 120, 150, 180, 120, 150}));
    PlatformCategoryShimmer shimmer;
    // Building the widget must not start the animation. Showing it does, and hiding it stops it
    // again, so a hidden shimmer costs no timer work.
    EXPECT_FALSE(shimmer.isPulsing());
    shimmer.show();
    EXPECT_TRUE(shimmer.isPulsing());
    // One pulseMs is half a cycle: the strength reaches 0.7 after the first and is back at 0.3
    // after the second. The tolerance allows for rounding in the steps.
    clock.advanceBy(PlatformCategoryShimmer::pulseMs);
    EXPECT_NEAR(shimmer.strength(), 0.7, 0.02);
    clock.advanceBy(PlatformCategoryShimmer::pulseMs);
    EXPECT_NEAR(shimmer.strength(), 0.3, 0.02);
    shimmer.hide();
    EXPECT_FALSE(shimmer.isPulsing());
}

class PlatformCategoryPageTest : public testing::PlatformCategoryFixture {
protected:
    // Open dialogs are closed before the page goes, and the page goes before the base fixture,
    // because it was built on the fixture's repository. A test that never called open() leaves
    // page null, and reset() then does nothing.
    void TearDown() override
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<QDialog *>(w))
                w->close();
        page.reset();
        PlatformCategoryFixture::TearDown();
    }
    // Replaces a page opened earlier. The answer to its load arrives through the event loop, so
    // callers wait for loaded() before they look at the content.
    void open(int width, int height = 700)
    {
        page = std::make_unique<PlatformCategoryPage>(repository);
        page->resize(width, height);
        page->show();
    }
    // The page body is a stack with one view for each state, told apart by object name. It needs
    // an open page.
    QWidget *current() const { return page->findChild<QStackedWidget *>(QStringLiteral("platformBody"))->currentWidget(); }
    template <class T = QWidget> T *find(const QString &name) const { return page->findChild<T *>(name); }
    // The value label has the same object name in each chip, so the chip is found first and the
    // label inside it. A missing chip gives an empty string, which fails the comparison and does
    // not crash.
    QString stat(const QString &name) const
    {
        auto *chip = find<QWidget>(name);
        return chip ? chip->findChild<QLabel *>(QStringLiteral("platformStatValue"))->text() : QString();
    }
    QString sidebarStat(const QString &name) const
    {
        auto *row = find<QWidget>(name);
        return row ? row->findChild<QLabel *>(QStringLiteral("platformSidebarStatValue"))->text() : QString();
    }
    // This tells nothing about which request was answered, so tests that trigger several loads
    // combine it with a count of lists().
    bool loaded() const { return page->cubit()->state().status == PlatformCategoryStatus::loaded; }

    std::unique_ptr<PlatformCategoryPage> page;
};

// Opened over another page, the page has a back arrow in either layout, and Esc leaves it as the
// arrow does.
TEST_F(PlatformCategoryPageTest, TheBackArrowAndEscLeaveThePage)
{
    // One width on each side of 950, so both layouts and both arrows are covered.
    for (const int width : {1366, 800}) {
        SCOPED_TRACE(width);
        QStackedWidget host;
        host.resize(width, 700);
        Navigator navigator(&host, [](const RouteSettings &) -> QWidget * { return new QWidget; }, QStringLiteral("/"));
        // The root route lies underneath, so the category page has something to return to.
        auto root = navigator.push(QStringLiteral("/"));
        host.show();
        // QPointer turns null if the page is destroyed. The wait after Esc relies on this, since
        // leaving may either delete the page or only make another one current.
        QPointer<PlatformCategoryPage> shown = new PlatformCategoryPage(repository);
        auto pushed = navigator.pushPage(shown, RouteSettings{QStringLiteral("/platform-categories"), {}});
        ASSERT_TRUE(testing::waitUntil([&] { return navigator.currentPage() == shown.data(); }));
        auto *arrow = shown->findChild<QToolButton *>(width >= 950 ? QStringLiteral("platformDesktopBack") : QStringLiteral("platformBack"));
        ASSERT_NE(arrow, nullptr);
        ASSERT_TRUE(testing::waitUntil([&] { return arrow->isVisible(); }));
        QApplication::setActiveWindow(&host);
        // Qt fires window shortcuts only in the active window, so the key is held back until the
        // host is active.
        ASSERT_TRUE(testing::waitUntil([&] { return QApplication::activeWindow() == &host; }));
        QTest::keyClick(&host, Qt::Key_Escape);
        ASSERT_TRUE(testing::waitUntil([&] { return shown.isNull() || navigator.currentPage() != shown.data(); }));
        EXPECT_EQ(navigator.depth(), 1);
    }
}

TEST_F(PlatformCategoryPageTest, TheFirstFrameShowsTheShimmerAndEachWidthItsLayout)
{
    FakeResponse slow = platformCategoryAnswer(platformCategoryPage(QStringLiteral("c"), 6));
    // The delay keeps the request open long enough for the first view to be read. With an instant
    // answer the shimmer could already be gone.
    slow.delayMs = 200;
    service.on(QStringLiteral("GET"), QStringLiteral("super-admin/categories"), slow);
    open(1000);
    EXPECT_EQ(current()->objectName(), QStringLiteral("platformCategoryShimmer"));
    ASSERT_TRUE(testing::waitUntil([&] { return loaded(); }));
    EXPECT_TRUE(find(QStringLiteral("platformSidebar"))->isVisible());
    EXPECT_FALSE(find(QStringLiteral("platformAppBar"))->isVisible());
    EXPECT_FALSE(find(QStringLiteral("platformFab"))->isVisible());

    // List mode is chosen once at the wide layout and must survive the resizes that follow, where
    // the scroll area is expected to hold the list.
    QTest::mouseClick(find<QPushButton>(QStringLiteral("platformViewList")), Qt::LeftButton);
    struct Case {
        int width;
        PlatformCategoryPage::Layout layout;
        bool grid;
    };
    // The grid does not simply follow the layout: a phone at 500 shows rows, but at 250 it shows
    // the grid again, as the tablet at 800 does.
    for (const Case &c : {Case{800, PlatformCategoryPage::Layout::tablet, true}, Case{500, PlatformCategoryPage::Layout::phone, false},
                          Case{250, PlatformCategoryPage::Layout::phone, true}}) {
        page->resize(c.width, 700);
        QApplication::processEvents();
        EXPECT_EQ(page->currentLayout(), c.layout) << c.width;
        EXPECT_TRUE(find(QStringLiteral("platformAppBar"))->isVisible()) << c.width;
        EXPECT_FALSE(find(QStringLiteral("platformSidebar"))->isVisible()) << c.width;
        auto *list = find<QScrollArea>(QStringLiteral("platformScroll"))->widget();
        ASSERT_EQ(list->objectName(), QStringLiteral("platformCategoryList")) << c.width;
        // A missing property reads as 0 through toInt(), so only a positive column count is taken
        // as a grid.
        EXPECT_EQ(list->property("columns").toInt() > 0, c.grid) << c.width;
    }
}

TEST_F(PlatformCategoryPageTest, EachKeystrokeLoadsAndTheChipsReloadEvenWhenSelected)
{
    service.on(QStringLiteral("GET"), QStringLiteral("super-admin/categories"), platformCategoryAnswer(platformCategoryPage(QStringLiteral("c"), 3)));
    open(800);
    ASSERT_TRUE(testing::waitUntil([&] { return loaded(); }));
    auto *search = find<QLineEdit>(QStringLiteral("platformSearch"));
    QTest::keyClicks(search, QStringLiteral("ab"));
    // The opening load and one load for each of the two letters make three. Keystrokes are neither
    // merged nor delayed into one request.
    ASSERT_TRUE(testing::waitUntil([&] { return lists().size() == 3 && loaded(); }));
    EXPECT_EQ(lists()[1].queryValue(QStringLiteral("name")), QStringLiteral("a"));
    EXPECT_EQ(lists()[2].queryValue(QStringLiteral("name")), QStringLiteral("ab"));
    // The two search fields share their text, even though the sidebar is hidden at this width.
    // Resizing across 950 thus keeps the search.
    EXPECT_EQ(find<QLineEdit>(QStringLiteral("platformSidebarSearch"))->text(), QStringLiteral("ab"));

    QTest::mouseClick(find<QPushButton>(QStringLiteral("platformChip_Active")), Qt::LeftButton);
    // The second click lands on a chip that is already selected. It must still reload, giving 3 +
    // 2 = 5 requests, and must not uncheck the chip.
    QTest::mouseClick(find<QPushButton>(QStringLiteral("platformChip_Active")), Qt::LeftButton);
    ASSERT_TRUE(testing::waitUntil([&] { return lists().size() == 5 && loaded(); }));
    EXPECT_EQ(lists()[4].queryValue(QStringLiteral("status")), QStringLiteral("active"));
    EXPECT_TRUE(find<QPushButton>(QStringLiteral("platformChip_Active"))->isChecked());

    search->clear();
    ASSERT_TRUE(testing::waitUntil([&] { return lists().size() == 6; }));
    // Clearing the field drops the name parameter altogether and does not send it empty.
    EXPECT_FALSE(lists()[5].query.hasQueryItem(QStringLiteral("name")));
}

TEST_F(PlatformCategoryPageTest, CountsShowWhatIsLoadedWithAPlusWhileMorePagesRemain)
{
    // 20 items are returned out of a total of 45. That is 45 / 20 rounded up, so three pages, and
    // the plus sign marks that more than the 20 are there.
    service.on(QStringLiteral("GET"), QStringLiteral("super-admin/categories"),
               platformCategoryAnswer(platformCategoryPage(QStringLiteral("c"), 20), 45));
    open(800);
    ASSERT_TRUE(testing::waitUntil([&] { return loaded(); }));
    EXPECT_EQ(find<QLabel>(QStringLiteral("platformItemsCount"))->text(), QStringLiteral("20+ items"));
    EXPECT_EQ(stat(QStringLiteral("platformStat_Total")), QStringLiteral("20+"));
    EXPECT_EQ(stat(QStringLiteral("platformStat_Page")), QStringLiteral("1/3"));
    // Crossing 950 swaps in the sidebar, which must show the same figures from the data already
    // loaded.
    page->resize(1200, 700);
    QApplication::processEvents();
    EXPECT_EQ(sidebarStat(QStringLiteral("platformSidebarStat_Total loaded")), QStringLiteral("20+"));
    EXPECT_EQ(sidebarStat(QStringLiteral("platformSidebarStat_Pages")), QStringLiteral("1/3"));
}

TEST_F(PlatformCategoryPageTest, ALoadFailureIsToastedOnceAndRetryForgetsTheFilter)
{
    service.on(QStringLiteral("GET"), QStringLiteral("super-admin/categories"), FakeResponse::failure(422, QStringLiteral("Down")));
    open(800);
    // The letter is typed without waiting for the opening load, so two requests go out and both
    // fail.
    QTest::keyClicks(find<QLineEdit>(QStringLiteral("platformSearch")), QStringLiteral("x"));
    ASSERT_TRUE(testing::waitUntil(
        [&] { return lists().size() == 2 && page->cubit()->state().status == PlatformCategoryStatus::error; }));
    EXPECT_EQ(current()->objectName(), QStringLiteral("platformErrorView"));
    // The number of toasts is kept as a baseline, because two failed loads may show more than one.
    // The later check only asks that it has not grown.
    const int toasts = int(testing::toastTexts(page.get()).size());
    EXPECT_GE(toasts, 1);
    // A save that starts after the failure carries status error along and shows nothing new.
    service.on(QStringLiteral("POST"), QStringLiteral("super-admin/categories"), FakeResponse::failure(400, QStringLiteral("No")));
    testing::await(page->cubit()->create({{QStringLiteral("name"), QStringLiteral("Shoes")}}));
    EXPECT_EQ(testing::toastTexts(page.get()).size(), toasts);

    QTest::mouseClick(find<QPushButton>(QStringLiteral("platformRetry")), Qt::LeftButton);
    ASSERT_TRUE(testing::waitUntil([&] { return lists().size() == 3; }));
    // Retry loads without the name, yet the field keeps the typed x: the filter is reset in the
    // request, not in the text.
    EXPECT_FALSE(lists()[2].query.hasQueryItem(QStringLiteral("name")));
    EXPECT_EQ(find<QLineEdit>(QStringLiteral("platformSearch"))->text(), QStringLiteral("x"));
}

TEST_F(PlatformCategoryPageTest, RefreshOnTheEmptyViewDoesNothing)
{
    service.on(QStringLiteral("GET"), QStringLiteral("super-admin/categories"), platformCategoryAnswer({}));
    open(800);
    ASSERT_TRUE(testing::waitUntil([&] { return loaded(); }));
    EXPECT_EQ(current()->objectName(), QStringLiteral("platformEmptyView"));
    QTest::mouseClick(find<QToolButton>(QStringLiteral("platformRefresh")), Qt::LeftButton);
    // The absence of a request cannot be waited for, so the loop runs for a while to let a stray
    // one arrive before counting.
    testing::spinFor(100);
    EXPECT_EQ(lists().size(), 1);
}

TEST_F(PlatformCategoryPageTest, DeletingToastsTheNameOrTheFixedRefusal)
{
    service.on(QStringLiteral("GET"), QStringLiteral("super-admin/categories"),
               platformCategoryAnswer(QJsonArray{platformCategoryJson(QStringLiteral("s"), QStringLiteral("Shoes"))}));
    // The first delete succeeds and the second is refused. The list answer keeps returning Shoes,
    // so there is a node to delete in the second round too.
    service.onSequence(QStringLiteral("DELETE"), QStringLiteral("super-admin/categories/*"),
                       {FakeResponse::ok(QJsonObject{}), FakeResponse::failure(400, QStringLiteral("Category has children"))});
    open(800);
    ASSERT_TRUE(testing::waitUntil([&] { return loaded(); }));
    const struct {
        const char *toast;
    } cases[] = {{"\"Shoes\" deleted"}, {"Delete failed. Category may have children."}};
    for (const auto &c : cases) {
        // The node is looked up afresh in each round, since the tree may have been rebuilt after
        // the previous delete.
        auto *node = find<PlatformCategoryTreeNode>(QStringLiteral("platformTreeNode"));
        ASSERT_TRUE(node);
        QTest::mouseClick(node->card(), Qt::LeftButton, {}, node->deleteButtonRect().center());
        // The one confirmation: Return is Cancel and deletes nothing, then one confirm.
        QDialog *dialog = testing::waitForConfirmation();
        ASSERT_TRUE(dialog);
        EXPECT_TRUE(testing::confirmationText(dialog, "Message").startsWith(QStringLiteral("Delete \"Shoes\"?")));
        // Counting from here makes the checks independent of the round: declining must leave the
        // number as it is, and accepting must add exactly one.
        const int deletesBefore = service.countOf(QStringLiteral("DELETE"), QStringLiteral("super-admin/categories/s"));
        ASSERT_TRUE(testing::declineConfirmation(dialog, true));
        testing::spinFor(20);
        EXPECT_EQ(service.countOf(QStringLiteral("DELETE"), QStringLiteral("super-admin/categories/s")), deletesBefore);
        QTest::mouseClick(node->card(), Qt::LeftButton, {}, node->deleteButtonRect().center());
        ASSERT_TRUE(testing::acceptConfirmation(testing::waitForConfirmation()));
        const QString expected = QString::fromUtf8(c.toast);
        EXPECT_TRUE(testing::waitUntil([&] { return testing::toastTexts(page.get()).contains(expected); })) << c.toast;
        EXPECT_EQ(service.countOf(QStringLiteral("DELETE"), QStringLiteral("super-admin/categories/s")), deletesBefore + 1);
        // The next round starts only when the page has settled, so that its click does not meet a
        // running delete or reload.
        ASSERT_TRUE(testing::waitUntil([&] { return !page->cubit()->state().isMutating && loaded(); }));
    }
}

TEST_F(PlatformCategoryPageTest, TheFormIsADialogFrom950AndASheetBelow)
{
    service.on(QStringLiteral("GET"), QStringLiteral("super-admin/categories"), platformCategoryAnswer({}));
    // 950 and 949 are the two sides of the limit, so a comparison that is off by one fails in one
    // of the rounds.
    for (const auto &[width, sheet] : {std::pair{950, false}, std::pair{949, true}}) {
        open(width);
        ASSERT_TRUE(testing::waitUntil([&] { return loaded(); }));
        const QString button = width >= 950 ? QStringLiteral("platformSidebarNew") : QStringLiteral("platformFab");
        QTest::mouseClick(find<QAbstractButton>(button), Qt::LeftButton);
        QDialog *host = nullptr;
        // The form is searched among all widgets because its host is a window of its own. From the
        // form the loop climbs the parents and stops at the nearest dialog.
        ASSERT_TRUE(testing::waitUntil([&] {
            for (QWidget *w : QApplication::allWidgets())
                if (w->objectName() == QLatin1String("platformCategoryForm") && w->isVisible())
                    for (QWidget *up = w->parentWidget(); up && !host; up = up->parentWidget())
                        host = qobject_cast<QDialog *>(up);
            return host != nullptr;
        }));
        EXPECT_EQ(qobject_cast<BottomSheet *>(host) != nullptr, sheet) << width;
        if (!sheet) {
            EXPECT_LE(host->width(), 600);
            EXPECT_LE(host->height(), 800);
        } else {
            EXPECT_NEAR(static_cast<BottomSheet *>(host)->heights()->initial, 0.92, 1e-9);
        }
        // The host is closed before the page is destroyed. A form left visible would also be found
        // by the search in the next round.
        host->close();
        page.reset();
    }
}

} // namespace
} // namespace zv
