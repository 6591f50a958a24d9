/*
 * Drives the seller shell through its widgets and state holders: layout by window size,
 * index-to-route mapping, permission gates, shortcuts, the entry to the selling screen and the
 * sign-out dialog. Tests that open a page register the routes they need and sign in before calling
 * showPage, then compare the navigation state with the nested navigator, because a rail choice has
 * to move both. Resizing appStack switches the layout, and only the desktop has a rail and a
 * nested navigator, so pointers to those must not be used after a shrink. Page builders live in
 * the process-wide SellerRoutes::shared(), where a test replaces the ones it wants to watch.
 * Effects that arrive through the event loop are awaited with waitUntil, while spinFor gives an
 * unwanted effect time to appear.
 */
#include "../../seller_page_fixture.h"

#include "core/routing/leave_guard.h"
#include "core/routing/page_cover_event.h"

#include "shared/widgets/permission_page_gate.h"
#include "feature/seller/presentation/widgets/seller_home_content.h"
#include "feature/seller/presentation/widgets/language_sheet.h"
#include "feature/seller/presentation/widgets/seller_rail.h"

#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <functional>

namespace zv {
namespace {

using testing::kCashierId;
using testing::spinFor;
using testing::waitUntil;

// Both ids are filled, so with the default open status the result can take a sale. Tests blank one
// id or pass closed to get a shift that cannot.
PosShiftEntity shiftOf(const QString &cashierId, PosShiftStatus status = PosShiftStatus::open)
{
    PosShiftEntity shift;
    shift.id = QStringLiteral("66c000000000000000000001");
    shift.terminalId = QStringLiteral("66a000000000000000000001");
    shift.cashierId = cashierId;
    shift.status = status;
    return shift;
}

// Reads the object name of the widget on top, not the route name, so a test can tell the route
// that was asked for from the page that stands in for it. Without a navigator or a page it gives
// an empty string.
QString shownPage(Navigator *navigator)
{
    return navigator && navigator->currentPage() ? navigator->currentPage()->objectName() : QString();
}

// The sizes sit on both sides of the two layout limits: 950 wide is desktop and 949 tablet, 600 is
// tablet and 599 mobile. Inside the tablet range the columns change as well, from 3 and 4 at 800
// wide to 4 and 6 at 900. The first of the two numbers is mainColumns.
TEST(SellerLayout, WindowSizesPickTheLayoutAndTheGridColumns)
{
    const struct {
        QSize size;
        SellerLayoutChoice expected;
    } cases[] = {
        {{950, 700}, {SellerLayout::desktop, 4, 6}},   {{1366, 768}, {SellerLayout::desktop, 4, 6}},
        {{949, 700}, {SellerLayout::tablet, 4, 6}},    {{900, 700}, {SellerLayout::tablet, 4, 6}},
        {{800, 900}, {SellerLayout::tablet, 3, 4}},    {{600, 600}, {SellerLayout::tablet, 3, 4}},
        {{599, 800}, {SellerLayout::mobile, 2, 4}},    {{250, 400}, {SellerLayout::mobile, 2, 4}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(sellerLayoutFor(c.size), c.expected) << c.size.width() << "x" << c.size.height();
}

TEST(SellerNavigation, RoutesByIndexAndRepeatedSelections)
{
    // Index 0 stands for the overview, which is already at the bottom of the nested stack, and 31
    // is one past the last entry. Both give an empty string, so a caller cannot tell them apart by
    // the result.
    EXPECT_EQ(sellerRouteForIndex(0), QString());
    EXPECT_EQ(sellerRouteForIndex(1), QStringLiteral("/pos"));
    EXPECT_EQ(sellerRouteForIndex(8), QStringLiteral("/settings"));
    EXPECT_EQ(sellerRouteForIndex(22), QStringLiteral("/notifications"));
    EXPECT_EQ(sellerRouteForIndex(30), QStringLiteral("/withdrawals"));
    EXPECT_EQ(sellerRouteForIndex(31), QString());

    SellerNavigationCubit cubit;
    int changes = 0;
    QObject::connect(&cubit, &StateHolder::stateChanged, [&] { ++changes; });
    cubit.select(0); // the first selection is announced even when it is the state
    cubit.select(0);
    cubit.select(3);
    cubit.select(3);
    // Four calls give two announcements, one for 0 and one for 3. A listener therefore does not
    // reopen a page when its entry is chosen twice in a row.
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(cubit.state(), 3);
}

class SellerPageTest : public testing::SellerShellFixture {};

TEST_F(SellerPageTest, LayoutFollowsTheWindowAndKeepsOneHomeContent)
{
    registerShellRoutes();
    signIn();
    SellerPage *page = showPage({1366, 768});
    EXPECT_EQ(page->layoutChoice().layout, SellerLayout::desktop);
    ASSERT_NE(page->nestedNavigator(), nullptr);
    EXPECT_TRUE(page->findChild<SellerRail *>()->isVisible());
    EXPECT_EQ(page->findChild<SellerHomeContent *>(), nullptr) << "the desktop makes no home content";

    // Entry 3 is chosen before the shrink so that the return to the desktop has something to
    // reset. Otherwise depth 1 and state 0 at the end would hold without any reset.
    page->navigation()->select(3);
    // One pixel under the desktop limit with the height unchanged, so the width alone causes the
    // switch.
    appStack->resize(949, 768);
    ASSERT_TRUE(waitUntil([&] { return page->layoutChoice().layout == SellerLayout::tablet; }));
    EXPECT_EQ(page->nestedNavigator(), nullptr);
    auto *home = page->findChild<SellerHomeContent *>();
    ASSERT_NE(home, nullptr);
    EXPECT_TRUE(home->isVisible());
    EXPECT_EQ(page->layoutChoice().mainColumns, 4);

    appStack->resize(390, 800);
    ASSERT_TRUE(waitUntil([&] { return page->layoutChoice().layout == SellerLayout::mobile; }));
    // The same pointer as on the tablet: moving between the two narrower layouts rearranges the
    // existing home content instead of building another.
    EXPECT_EQ(page->findChild<SellerHomeContent *>(), home);
    EXPECT_EQ(page->layoutChoice().mainColumns, 2);

    // Back on the desktop the nested navigator starts again at the overview, and the rail with it.
    appStack->resize(1366, 768);
    ASSERT_TRUE(waitUntil([&] { return page->nestedNavigator() != nullptr; }));
    EXPECT_EQ(page->nestedNavigator()->depth(), 1);
    EXPECT_EQ(shownPage(page->nestedNavigator()), QStringLiteral("route:/"));
    EXPECT_EQ(page->navigation()->state(), 0);
}

TEST_F(SellerPageTest, EveryIndexOpensItsRouteBesideTheRailAndUnknownPagesShowTheOverview)
{
    registerShellRoutes({QStringLiteral("/coin-streak")});
    signIn();
    SellerPage *page = showPage({1366, 768});
    // Fetched once and used for all thirty choices, since the navigator stays the same object
    // while the layout stays desktop.
    Navigator *nested = page->nestedNavigator();
    for (int index = 1; index <= 30; ++index) {
        page->navigation()->select(index);
        const QString route = sellerRouteForIndex(index);
        EXPECT_EQ(nested->currentRoute().name, route);
        // The depth is 2 each time, the overview plus the chosen page. A choice replaces the page
        // of the previous one, so thirty choices do not pile up thirty pages.
        EXPECT_EQ(nested->depth(), 2) << index;
        EXPECT_EQ(shownPage(nested), route == u"/coin-streak" ? QStringLiteral("route:/") : QString(u"route:" + route));
        EXPECT_TRUE(nested->currentPage()->isVisible());
    }
    // Home pushes nothing: it goes back to the overview at the bottom, and the depth falls from 2
    // to 1.
    page->navigation()->select(0);
    EXPECT_EQ(nested->depth(), 1);
}

TEST_F(SellerPageTest, ARailChoiceTellsTheCoveredOverviewBeforeTheChosenPageIsBuilt)
{
    // The overview counts the covers it is told of; the chosen page notes how many came first.
    struct Overview : QLabel {
        int covers = 0;
        bool event(QEvent *event) override
        {
            if (event->type() == PageCoverEvent::eventType())
                ++covers;
            return QLabel::event(event);
        }
    };
    registerShellRoutes();
    // Turns null by itself if the page is destroyed. The -1 recorded below then marks a missing
    // overview, as distinct from 0 for one that was not yet told of a cover.
    QPointer<Overview> overview;
    // This comes after registerShellRoutes, whose page for the same name it replaces, and before
    // showPage, which builds the overview.
    SellerRoutes::shared().registerPage(QStringLiteral("/"), [&overview](Navigator *, const QVariant &) {
        overview = new Overview;
        overview->setObjectName(QStringLiteral("route:/"));
        return overview.data();
    });
    QList<int> coversWhenBuilt;
    for (const char *route : {"/products", "/orders"})
        SellerRoutes::shared().registerPage(QString::fromLatin1(route), [&, route](Navigator *, const QVariant &) {
            // The route is captured by value because this builder runs after the loop has ended;
            // the other captures are locals of the test that are still alive then.
            coversWhenBuilt.append(overview ? overview->covers : -1);
            return labelled(QStringLiteral("route:") + QString::fromLatin1(route));
        });
    signIn();
    SellerPage *page = showPage({1366, 768});
    ASSERT_FALSE(overview.isNull());
    page->navigation()->select(2);
    EXPECT_EQ(shownPage(page->nestedNavigator()), QStringLiteral("route:/products"));
    // From one entry to another the overview stays covered: it is never shown in between.
    page->navigation()->select(3);
    EXPECT_EQ(shownPage(page->nestedNavigator()), QStringLiteral("route:/orders"));
    // The first 1 shows that the overview was told before /products was built; a 0 would mean that
    // the new page started while the overview still took itself for visible. The second 1 shows
    // that replacing /products with /orders did not cover the overview again.
    EXPECT_EQ(coversWhenBuilt, (QList<int>{1, 1}));
    page->navigation()->select(0);
    EXPECT_EQ(overview->covers, 1) << "going home covers nothing";
    EXPECT_TRUE(overview->isVisible());
}

// Nothing is registered, so there is not even an overview to stand in for /products. The test
// relies on no page being left in the shared registry by an earlier one.
TEST_F(SellerPageTest, WithoutAnyOverviewPageRoutesShowThePlaceholder)
{
    signIn();
    SellerPage *page = showPage({1366, 768});
    page->navigation()->select(2);
    EXPECT_EQ(shownPage(page->nestedNavigator()), QStringLiteral("sellerRoutePlaceholder"));
}

TEST_F(SellerPageTest, ReselectingDoesNothingAndTheHeaderReturnsToTheOverview)
{
    registerShellRoutes();
    signIn();
    SellerPage *page = showPage({1366, 768});
    Navigator *nested = page->nestedNavigator();
    page->navigation()->select(3);
    // A detail page above the orders: overview, orders and detail make depth 3.
    nested->push(QStringLiteral("/orders/detail"));
    ASSERT_EQ(nested->depth(), 3);
    // Entry 3 is already the state, so nothing is announced and the detail page survives. Going to
    // 2 and back to 3 is a real change, which leaves just the overview and the orders, depth 2.
    page->navigation()->select(3);
    EXPECT_EQ(nested->depth(), 3);
    page->navigation()->select(2);
    page->navigation()->select(3);
    EXPECT_EQ(nested->depth(), 2);

    QWidget *header = page->findChild<QWidget *>(QStringLiteral("sellerRailHeader"));
    ASSERT_NE(header, nullptr);
    // The click goes to the widget and not to navigation(), so the header's own wiring is covered
    // as well.
    QTest::mouseClick(header, Qt::LeftButton);
    EXPECT_EQ(page->navigation()->state(), 0);
    EXPECT_EQ(nested->depth(), 1);
}

TEST_F(SellerPageTest, ARailChoiceOverAPageThatAsksBeforeLeavingWaitsForItsAnswer)
{
    registerShellRoutes();
    signIn();
    SellerPage *page = showPage({1366, 768});
    Navigator *nested = page->nestedNavigator();
    auto *rail = page->findChild<SellerRail *>();
    page->navigation()->select(2);
    // pushPage takes a finished widget, so the test keeps the pointer that it needs for the guard
    // and for the comparison with currentPage.
    auto *editing = new QLabel(QStringLiteral("editing"));
    nested->pushPage(editing, RouteSettings{QStringLiteral("/products/detail"), {}});
    std::function<void()> answer;
    // Returning false stops the move for now. The stored continuation carries it out later, when
    // the page agrees.
    setLeaveGuard(editing, [&](std::function<void()> proceed) {
        answer = std::move(proceed);
        return false;
    });

    // Kept: the page and the entry under it stay selected, for another entry and for home.
    for (const int index : {3, 0}) {
        // After a refusal both the holder and the rail have to be back at 2. If the holder kept
        // the refused index, choosing that entry again would count as a repetition and be ignored.
        page->navigation()->select(index);
        EXPECT_EQ(nested->currentPage(), editing) << index;
        EXPECT_EQ(page->navigation()->state(), 2) << index;
        EXPECT_EQ(rail->selectedIndex(), 2) << index;
    }
    // Agreed: the last choice is made.
    ASSERT_TRUE(answer);
    // The second round overwrote the continuation, so this one leads home and the move to entry 3
    // is dropped. The depth goes from 3 to 1, taking the edited page and the products page with
    // it.
    answer();
    EXPECT_EQ(nested->depth(), 1);
    EXPECT_EQ(page->navigation()->state(), 0);
    EXPECT_EQ(rail->selectedIndex(), 0);
}

TEST_F(SellerPageTest, ShortcutsSelectTheirEntriesOnlyWithTheRailPair)
{
    registerShellRoutes();
    signIn();
    // Ctrl+P and Ctrl+Shift+P share a key but differ in entry and pair. With only sale.create
    // granted, a match that ignored Shift would ask for product.view and never reach entry 1.
    const struct {
        Qt::KeyboardModifiers modifiers;
        Qt::Key key;
        const char *resource;
        const char *action;
        int index;
    } cases[] = {
        {Qt::ControlModifier, Qt::Key_P, "product", "view", 2},
        {Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_P, "sale", "create", 1},
        {Qt::ControlModifier, Qt::Key_O, "order", "view", 3},
        {Qt::ControlModifier, Qt::Key_S, "store", "update", 8},
    };
    SellerPage *page = showPage({1366, 768});
    // Shortcuts are matched against the active window, and activation can arrive late, so keys
    // sent before it would be lost.
    QApplication::setActiveWindow(appStack.get());
    ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == appStack.get(); }));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.index);
        // Every case starts with an empty set at the overview and presses the key twice, before
        // and after the grant. Without this reset a pair or a selection from the previous case
        // could hide a failure.
        grant({});
        page->navigation()->select(0);
        QTest::keyClick(appStack.get(), c.key, c.modifiers);
        EXPECT_EQ(page->navigation()->state(), 0) << "without the pair nothing happens";
        grant(pairsOf({c.resource, c.action}));
        QTest::keyClick(appStack.get(), c.key, c.modifiers);
        EXPECT_EQ(page->navigation()->state(), c.index);
        EXPECT_EQ(page->nestedNavigator()->currentRoute().name, sellerRouteForIndex(c.index));
    }
    // Both pairs for the P key are held here, so only the extra Alt can stop the shortcut: the
    // modifiers have to match exactly.
    grant(pairsOf({"product", "view", "sale", "create"}));
    page->navigation()->select(0);
    QTest::keyClick(appStack.get(), Qt::Key_P, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(page->navigation()->state(), 0);
}

// The administrator holds no store pair: the overview and the orders that its "View all" opens
// show the refusal and are never built, however they are reached; granted, they open.
TEST_F(SellerPageTest, EveryWayToAStorePageChecksTheRailPair)
{
    registerShellRoutes();
    QStringList built;
    for (const QString &name : {QStringLiteral("/"), QStringLiteral("/orders"), QStringLiteral("/order-detail")})
        SellerRoutes::shared().registerPage(name, [name, &built](Navigator *, const QVariant &) {
            // Recorded when the builder runs and not when the route is pushed, so an empty list
            // proves that no store page was constructed behind a refusal.
            built.append(name);
            return labelled(QStringLiteral("route:") + name);
        });
    bool hasStore = true;
    // The gate asks two questions, what the permission holder allows and whether the account has a
    // store. The flag is captured by reference so that the test can take the store away later. The
    // gate is set before showPage so that the first page passes through it too.
    SellerRoutes::shared().setPageGate(permissionRouteGate([this] { return permissions.get(); }), [&hasStore] { return hasStore; });
    signIn(QStringLiteral("admin"));
    grant(pairsOf({"store_admin", "view"}));
    SellerPage *page = showPage({1366, 768});
    Navigator *nested = page->nestedNavigator();
    // A refused page is a gate widget on top of the stack. Its null content tells a page that was
    // held back from one that was built and then hidden.
    auto refused = [&] {
        auto *gate = qobject_cast<PermissionPageGate *>(nested->currentPage());
        return gate && gate->isRefused() && gate->content() == nullptr;
    };
    EXPECT_EQ(nested->routes().first().name, QStringLiteral("/banners")) << "the first platform page is the landing";
    // Pushing on the navigator goes around the rail, so the refusal has to come from the route
    // table. The gates of the next three pushes stay stacked, waiting for the grant further down.
    nested->push(QStringLiteral("/"));
    EXPECT_TRUE(refused()) << "the overview";
    nested->push(QStringLiteral("/orders"));
    EXPECT_TRUE(refused()) << "the orders";
    nested->push(QStringLiteral("/order-detail"), QVariantMap{{QStringLiteral("orderId"), QStringLiteral("o1")}});
    EXPECT_TRUE(refused()) << "an order";
    EXPECT_TRUE(built.isEmpty()) << built.join(u',').toStdString();
    // The full pages of the narrower layouts go through the same table.
    QWidget *full = SellerRoutes::shared().build(QStringLiteral("/orders"), appNavigator.get());
    ASSERT_NE(qobject_cast<PermissionPageGate *>(full), nullptr);
    EXPECT_TRUE(qobject_cast<PermissionPageGate *>(full)->isRefused());
    // The page was built but never pushed on a stack, so the test deletes it itself.
    delete full;
    // The administrators' routes keep their own check and are not gated here.
    QWidget *admin = SellerRoutes::shared().build(QStringLiteral("/withdrawals"), nested);
    EXPECT_EQ(qobject_cast<PermissionPageGate *>(admin), nullptr);
    delete admin;

    // Two pairs open three gates: analytics.view the overview, order.view both the orders and the
    // single order. The gates below the top one build their pages as well, which makes three names
    // in the list.
    grant(pairsOf({"order", "view", "analytics", "view"}));
    EXPECT_EQ(nested->currentPage()->findChild<QWidget *>(QStringLiteral("route:/order-detail"))->isVisible(), true);
    EXPECT_EQ(built.size(), 3) << "each gate builds its page once granted";

    // An account without a store sees no store data, whatever its pairs.
    hasStore = false;
    // The pairs stay granted, so the refusals that follow can come only from the missing store.
    // The list is emptied to count just the builds after that change.
    built.clear();
    nested->push(QStringLiteral("/orders"));
    EXPECT_TRUE(refused());
    QWidget *overview = SellerRoutes::shared().build(QStringLiteral("/"), nested);
    EXPECT_TRUE(qobject_cast<PermissionPageGate *>(overview)->isRefused());
    delete overview;
    EXPECT_TRUE(built.isEmpty());
}

// Each account lands on the first entry it may open, with the rail showing it, and the header
// and that entry lead back to it; a later reload of the set moves nobody.
TEST_F(SellerPageTest, EachAccountLandsOnTheFirstEntryItMayOpen)
{
    // The landing is not simply the lowest permitted index: the inbox reader could open entry 2
    // with product.view but lands on entry 22. The administrator holds analytics.view and still
    // lands on the first platform page. With no pairs at all the account stays at the overview.
    const struct {
        const char *name;
        const char *userType;
        QList<QPair<QString, QString>> pairs;
        const char *route;
        int index;
    } cases[] = {
        {"the owner", "store", pairsOf({"analytics", "view", "sale", "create", "notification", "view"}), "/", 0},
        {"the cashier", "store", pairsOf({"sale", "create", "order", "view", "notification", "view"}), "/pos", 1},
        {"a reader of the inbox", "store", pairsOf({"notification", "view", "product", "view"}), "/notifications", 22},
        {"the administrator", "admin", pairsOf({"analytics", "view", "notification", "view"}), "/banners", 12},
        {"nothing at all", "store", {}, "/", 0},
    };
    registerShellRoutes();
    // The store is looked up in the session at each question, so signing in the next account
    // changes the answer without installing another gate.
    SellerRoutes::shared().setPageGate(permissionRouteGate([this] { return permissions.get(); }), [this] {
        const auto &session = auth->authResponse();
        return session && session->user && session->user->storeId.has_value();
    });
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        signIn(QString::fromLatin1(c.userType));
        // The set is emptied before the page opens and granted only afterwards, so the landing is
        // chosen when the set arrives. Otherwise the pairs of the previous account could choose
        // it.
        permissionRepository->pairs = {};
        permissions->clear();
        SellerPage *page = showPage({1366, 768});
        Navigator *nested = page->nestedNavigator();
        grant(c.pairs);
        // The landing page is the bottom of the stack and does not lie on top of an overview: for
        // the cashier /pos itself is the only route.
        EXPECT_EQ(nested->depth(), 1);
        EXPECT_EQ(nested->currentRoute().name, QLatin1String(c.route));
        EXPECT_EQ(page->navigation()->state(), c.index);
        // The cast gives null for a page that has no gate, as with the administrators' routes, and
        // that counts as open. The account without pairs is left out of the check because nothing
        // is permitted to it.
        auto *gate = qobject_cast<PermissionPageGate *>(nested->currentPage());
        if (c.index != 0 || !c.pairs.isEmpty())
            EXPECT_TRUE(!gate || !gate->isRefused()) << "the landing page opens";
        // Another entry, then the header: back on the landing page, with its entry lit.
        page->navigation()->select(22);
        // For the inbox reader entry 22 is the landing itself, so the header has nothing to undo
        // there. The other accounts really come back from another page.
        QTest::mouseClick(page->findChild<QWidget *>(QStringLiteral("sellerRailHeader")), Qt::LeftButton);
        EXPECT_EQ(nested->depth(), 1);
        EXPECT_EQ(nested->currentRoute().name, QLatin1String(c.route));
        EXPECT_EQ(page->navigation()->state(), c.index);
        // Choosing the landing entry while elsewhere goes back to it rather than stacking a second one.
        if (c.index != 0) {
            // The detour must not be the landing entry, or the next select would be a repetition
            // and prove nothing: 22 serves everyone but the inbox reader, who goes by 2.
            page->navigation()->select(22 == c.index ? 2 : 22);
            page->navigation()->select(c.index);
            EXPECT_EQ(nested->depth(), 1);
        }
        // A reload keeps the account where it is.
        page->navigation()->select(2);
        // The same set arrives again while entry 2 is open. Choosing a landing at every reload
        // would pull the user off the page in use.
        grant(c.pairs);
        EXPECT_EQ(page->navigation()->state(), 2);
        appNavigator->pop();
        // Gives work queued by the removal of the page a turn before the next account opens its
        // own.
        spinFor(0);
    }
}

TEST(SellerRouteAccess, TheRailsPairsGuardTheStoreRoutesOnly)
{
    using Pair = std::pair<QString, QString>;
    EXPECT_EQ(sellerRoutePermission(QStringLiteral("/")), Pair(QStringLiteral("analytics"), QStringLiteral("view")));
    EXPECT_EQ(sellerRoutePermission(QStringLiteral("/orders")), Pair(QStringLiteral("order"), QStringLiteral("view")));
    // The single order shares the pair of the list, so a direct way to one order asks for the same
    // right as the orders page.
    EXPECT_EQ(sellerRoutePermission(QStringLiteral("/order-detail")),
              Pair(QStringLiteral("order"), QStringLiteral("view")));
    EXPECT_EQ(sellerRoutePermission(QStringLiteral("/settings")), Pair(QStringLiteral("store"), QStringLiteral("update")));
    // No value means that this table does not guard the route, not that the route is open to
    // everyone: the administrators' pages keep a check of their own.
    EXPECT_EQ(sellerRoutePermission(QStringLiteral("/withdrawals")), std::nullopt);
    EXPECT_EQ(sellerRoutePermission(QStringLiteral("/stores")), std::nullopt);
}

// Runs the entry to the selling screen with a scripted shift sheet. A test chooses what the sheet
// answers and what the session holds afterwards, then checks whether entry 1 or /pos opened.
class SellerPosEntryTest : public testing::SellerShellFixture {
protected:
    // A shift sheet that records its calls and completes with `answer`, after putting
    // `sessionAfter` into the session (what a resumed shift elsewhere would leave).
    SellerPageContext withSheet()
    {
        SellerPageContext c = context();
        // The id is taken by value because this is a coroutine: a reference could outlive its
        // argument once the body suspends.
        c.shiftSheet = [this](QWidget *, QString cashierId) -> Job<std::optional<PosShiftEntity>> {
            sheetCalls.append(cashierId);
            // The session changes before the answer is returned, so a caller that resumes with an
            // empty answer can still find a usable shift there.
            if (sessionAfter)
                auth->setPosShift(*sessionAfter);
            std::optional<PosShiftEntity> result = answer;
            co_return result;
        };
        return c;
    }
    // Needs a page built with withSheet() whenever the sheet may be asked. It returns when the
    // entry has ended or /pos is on top of the outer navigator, and leaves judging the outcome to
    // the caller.
    void run(SellerPage *page)
    {
        // The entry may end after this test, when the selling screen it waits for goes: the flag
        // it sets outlives the fixture.
        auto done = std::make_shared<bool>(false);
        // The lambda captures nothing. Parameters are copied into the coroutine frame, whereas
        // captures would die with the temporary lambda at the end of this statement, while the
        // coroutine may still be suspended.
        auto task = [](SellerPage *p, std::shared_ptr<bool> finished) -> QCoro::Task<> {
            co_await p->handlePosNavigation(p);
            *finished = true;
        }(page, done);
        // Outside the desktop the entry waits for the selling screen to close.
        waitUntil([&] { return *done || appNavigator->currentRoute().name == u"/pos"; });
    }

    // One cashier id for each opening of the sheet; an empty list means that the entry did not
    // need to ask.
    QStringList sheetCalls;
    // Empty stands for a sheet that was dismissed.
    std::optional<PosShiftEntity> answer;
    std::optional<PosShiftEntity> sessionAfter;
};

TEST_F(SellerPosEntryTest, TheCashiersOwnOpenShiftOpensTheSellingScreenAtOnce)
{
    registerShellRoutes();
    signIn();
    grant(pairsOf({"sale", "create"}));
    // An open shift with both ids that belongs to the signed-in cashier is enough to skip the
    // sheet. It has to carry kCashierId, the id that signIn gives the session.
    auth->setPosShift(shiftOf(kCashierId));
    SellerPage *page = showPage({1366, 768}, withSheet());
    run(page);
    EXPECT_TRUE(sheetCalls.isEmpty());
    EXPECT_EQ(page->navigation()->state(), 1);
    EXPECT_EQ(page->nestedNavigator()->currentRoute().name, QStringLiteral("/pos"));
    // The rail entry is checked apart from the holder because the choice came from
    // handlePosNavigation and not from a click, and the rail has to follow it all the same.
    QWidget *entry = page->findChild<QWidget *>(QStringLiteral("sellerRailEntry_1"));
    EXPECT_TRUE(entry->property("selected").toBool());
}

TEST_F(SellerPosEntryTest, TheSheetDecidesWhenTheSessionHasNoUsableShift)
{
    registerShellRoutes();
    signIn();
    // An open shift without an id cannot take a sale, whoever kept or answered it.
    PosShiftEntity blankId = shiftOf(kCashierId);
    // Two blanks and not an empty string, since an id made of spaces has to count as missing too.
    blankId.id = QStringLiteral("  ");
    PosShiftEntity blankTerminal = shiftOf(kCashierId);
    blankTerminal.terminalId = QString();
    // Once the sheet has closed, an open shift with both ids is needed, either answered or held by
    // the session. Another cashier's kept shift shows the split: ownership decides whether the
    // sheet is asked, yet after a dismissal that shift still opens the selling screen.
    const struct {
        const char *name;
        std::optional<PosShiftEntity> before;
        std::optional<PosShiftEntity> answer;
        std::optional<PosShiftEntity> sessionAfter;
        bool opens;
    } cases[] = {
        {"dismissed without a shift", std::nullopt, std::nullopt, std::nullopt, false},
        {"a closed shift answered", std::nullopt, shiftOf(kCashierId, PosShiftStatus::closed), std::nullopt, false},
        {"an opened shift", std::nullopt, shiftOf(kCashierId), std::nullopt, true},
        {"another cashier's shift, dismissed", shiftOf(QStringLiteral("someone-else")), std::nullopt, std::nullopt, true},
        {"dismissed after a shift was resumed", std::nullopt, std::nullopt, shiftOf(kCashierId), true},
        {"the cashier's kept shift without an id, dismissed", blankId, std::nullopt, std::nullopt, false},
        {"the cashier's kept shift without a terminal, dismissed", blankTerminal, std::nullopt, std::nullopt, false},
        {"a shift without an id answered", std::nullopt, blankId, std::nullopt, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the shift stored by an earlier case, such as the opened one, would let the
        // next entry through without the sheet.
        auth->clearPosSession();
        if (c.before)
            auth->setPosShift(*c.before);
        answer = c.answer;
        sessionAfter = c.sessionAfter;
        sheetCalls.clear();
        SellerPage *page = showPage({1366, 768}, withSheet());
        run(page);
        // Exactly one question in each case, with the signed-in cashier's id even where the kept
        // shift names someone else.
        EXPECT_EQ(sheetCalls, QStringList{kCashierId});
        EXPECT_EQ(page->navigation()->state(), c.opens ? 1 : 0);
        // An accepted answer must also be kept in the session, because that is where the next
        // entry looks before it asks again.
        if (c.opens && c.answer) {
            ASSERT_TRUE(auth->posShift().has_value());
            EXPECT_EQ(auth->posShift()->id, c.answer->id);
        }
        appNavigator->removePage(page);
    }
}

TEST_F(SellerPosEntryTest, OutsideTheDesktopTheSellingScreenIsAFullPage)
{
    registerShellRoutes();
    signIn();
    auth->setPosShift(shiftOf(kCashierId));
    // This size gives the tablet layout, which has no nested navigator, so /pos goes on the outer
    // one and covers the seller page. Entry 1 is not selected for it, and the state stays 0.
    SellerPage *page = showPage({800, 900}, withSheet());
    run(page);
    EXPECT_EQ(appNavigator->currentRoute().name, QStringLiteral("/pos"));
    EXPECT_EQ(shownPage(appNavigator.get()), QStringLiteral("route:/pos"));
    EXPECT_EQ(page->navigation()->state(), 0);
}

TEST_F(SellerPosEntryTest, WithoutASignedInUserNothingOpens)
{
    registerShellRoutes();
    // No signIn comes before this, so there is no cashier id to hand to the sheet and the entry
    // ends before opening it.
    SellerPage *page = showPage({1366, 768}, withSheet());
    run(page);
    EXPECT_TRUE(sheetCalls.isEmpty());
    EXPECT_EQ(page->navigation()->state(), 0);
}

class SellerLogoutTest : public testing::SellerShellFixture {
protected:
    // Needs the desktop layout, since the row is part of the rail. The dialog is searched from the
    // window and not from the page, and the result is null if none turns up, so callers assert it.
    QDialog *openDialog(SellerPage *page)
    {
        QWidget *row = page->findChild<QWidget *>(QStringLiteral("seller_logout_button_rail"));
        // EXPECT and not ASSERT: an ASSERT returns without a value, which a function that returns
        // a pointer cannot do.
        EXPECT_NE(row, nullptr);
        QTest::mouseClick(row, Qt::LeftButton);
        QDialog *dialog = nullptr;
        waitUntil([&] {
            dialog = appStack->window()->findChild<QDialog *>(QStringLiteral("logoutDialog"));
            return dialog && dialog->isVisible();
        });
        return dialog;
    }
};

TEST_F(SellerLogoutTest, CancelOrDismissChangesNothingAndConfirmLeavesLoginAlone)
{
    registerShellRoutes();
    signIn();
    // A page below the seller page gives the last depth check its meaning: depth 1 after the
    // sign-out shows that the whole stack was replaced, the splash included.
    appNavigator->push(QStringLiteral("/splash"));
    SellerPage *page = showPage({1366, 768});

    for (const char *way : {"logoutCancelButton", "escape"}) {
        SCOPED_TRACE(way);
        QDialog *dialog = openDialog(page);
        ASSERT_NE(dialog, nullptr);
        if (QByteArray(way) == "escape")
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            QTest::mouseClick(dialog->findChild<QPushButton *>(QString::fromLatin1(way)), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return !dialog->isVisible(); }));
        // Some more event loop after the dialog has closed, so that a sign-out started by a cancel
        // or by Escape would have time to show.
        spinFor(50);
        EXPECT_EQ(appNavigator->currentRoute().name, QStringLiteral("/seller"));
        EXPECT_TRUE(auth->authResponse().has_value());
    }

    QDialog *dialog = openDialog(page);
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("logoutConfirmButton")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return appNavigator->currentRoute().name == u"/login"; }));
    EXPECT_EQ(appNavigator->depth(), 1);
    // The session may be cleared after the route has changed, so it gets a wait of its own.
    EXPECT_TRUE(waitUntil([&] { return !auth->authResponse().has_value(); }));
}

// Unsaved input on an open page is asked about before the sign-out: kept, the seller stays
// signed in on that page; agreed, the sign-out goes on without a second question.
TEST_F(SellerLogoutTest, UnsavedInputIsAskedAboutBeforeSigningOut)
{
    registerShellRoutes();
    signIn();
    appNavigator->push(QStringLiteral("/splash"));
    SellerPage *page = showPage({1366, 768});
    page->navigation()->select(2);
    auto *editing = new QLabel(QStringLiteral("editing"));
    page->nestedNavigator()->pushPage(editing, RouteSettings{QStringLiteral("/products/detail"), {}});
    int asked = 0;
    std::function<void()> answer;
    setLeaveGuard(editing, [&](std::function<void()> proceed) {
        ++asked;
        answer = std::move(proceed);
        return false;
    });

    QDialog *dialog = openDialog(page);
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("logoutConfirmButton")), Qt::LeftButton);
    // The guard sits on a page inside the nested navigator, so the sign-out has to look below the
    // seller page that is on top of the outer one.
    ASSERT_TRUE(waitUntil([&] { return asked == 1; }));
    // The answer is still open here. The pause lets any step that was taken too early show, in the
    // route, the page on top or the session.
    spinFor(50);
    EXPECT_EQ(appNavigator->currentRoute().name, QStringLiteral("/seller"));
    EXPECT_EQ(page->nestedNavigator()->currentPage(), editing);
    EXPECT_TRUE(auth->authResponse().has_value());

    answer();
    ASSERT_TRUE(waitUntil([&] { return appNavigator->currentRoute().name == u"/login"; }));
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(waitUntil([&] { return !auth->authResponse().has_value(); }));
}

// The rail that opened the dialog goes with the desktop layout while the dialog stays over the
// window: its answer then belongs to no one. No sign-out, no route, no failure logged.
TEST_F(SellerLogoutTest, AnAnswerAfterTheRailHasGoneChangesNothing)
{
    registerShellRoutes();
    signIn();
    appNavigator->push(QStringLiteral("/splash"));
    SellerPage *page = showPage({1366, 768});
    // The dialog may be deleted at the layout change or when it closes. QPointer turns null then,
    // where a plain pointer would dangle in the waits below.
    QPointer<QDialog> dialog = openDialog(page);
    ASSERT_TRUE(dialog);
    appStack->resize(949, 768);
    // Both are awaited because the layout value can change before the rail is gone, and the
    // confirm has to come when the rail no longer exists.
    ASSERT_TRUE(waitUntil([&] { return page->layoutChoice().layout == SellerLayout::tablet && !page->findChild<SellerRail *>(); }));
    ASSERT_TRUE(dialog);

    // The message handler is a plain function pointer, so its lambda cannot capture. It reaches
    // the list through this static pointer, which must be set before the handler is installed.
    static QStringList *warnings = nullptr;
    QStringList logged;
    warnings = &logged;
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
        if (type >= QtWarningMsg)
            warnings->append(text);
    });
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("logoutConfirmButton")), Qt::LeftButton);
    const bool closed = waitUntil([&] { return !dialog || !dialog->isVisible(); });
    spinFor(50);
    // Restored before any ASSERT, which is why the result of the wait is kept in a variable. A
    // failing ASSERT leaves the test at once, and the handler would go on writing to a list that
    // no longer exists.
    qInstallMessageHandler(previous);
    ASSERT_TRUE(closed);
    EXPECT_EQ(appNavigator->currentRoute().name, QStringLiteral("/seller"));
    EXPECT_TRUE(auth->authResponse().has_value());
    EXPECT_FALSE(logged.join(u'\n').contains(QStringLiteral("failed"))) << logged.join(u'\n').toStdString();
}

TEST_F(SellerPageTest, AsksForTheNotificationPermissionOnceAfterTheFirstFrame)
{
    registerShellRoutes();
    signIn();
    SellerPage *page = showPage({1366, 768});
    ASSERT_TRUE(waitUntil([&] { return prompts == 1; }));
    // Hiding and showing brings a second show event. The count staying at 1 ties the question to
    // the first appearance and not to each one.
    page->hide();
    page->show();
    spinFor(50);
    EXPECT_EQ(prompts, 1);
}

} // namespace
} // namespace zv

namespace zv {
namespace {

// In Arabic the whole window reads right to left: the rail stands at the right of the page it
// opens, also when the switch comes while the page is open, and back at the left in English.
TEST_F(SellerPageTest, ArabicPutsTheRailOnTheRightAndASwitchMirrorsTheOpenPage)
{
    registerShellRoutes();
    signIn();
    SellerPage *page = showPage({1366, 768});
    page->navigation()->select(3);
    // Both left edges are mapped to the page, so they can be compared whatever the parents are.
    // The rail stands at the right when its x is the larger one.
    const auto railRight = [&] {
        auto *rail = page->findChild<SellerRail *>();
        QWidget *content = page->nestedNavigator()->currentPage();
        return rail->mapTo(page, QPoint(0, 0)).x() > content->mapTo(page, QPoint(0, 0)).x();
    };
    // The positions mean something only once the open page is visible and laid out.
    ASSERT_TRUE(waitUntil([&] { return page->nestedNavigator()->currentPage()->isVisible(); }));
    EXPECT_FALSE(railRight());
    // Only the language changes; the page is not reopened, so both its direction and the order of
    // rail and content have to follow by themselves.
    changeInterfaceLanguage(QStringLiteral("ar"));
    EXPECT_TRUE(waitUntil(railRight));
    EXPECT_EQ(page->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(page->nestedNavigator()->currentRoute().name, sellerRouteForIndex(3)) << "the open page stays";
    changeInterfaceLanguage(QStringLiteral("en"));
    EXPECT_TRUE(waitUntil([&] { return !railRight(); }));
}

} // namespace
} // namespace zv
