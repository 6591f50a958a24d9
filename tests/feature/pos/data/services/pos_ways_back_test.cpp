/*
 * Drives the seller shell with real mouse clicks and key presses to prove that pages opened from
 * the selling screen or the inbox lead back to where they came from. The fixture signs in a
 * cashier with an open shift, fills the service locator and the route tables with fakes, and puts
 * the shell on an application navigator. A wide window shows pages on a navigator nested beside
 * the rail, a narrow one on the application navigator, and the helpers choose between them on each
 * call. Tests show the shell, open a page, leave it by arrow or Esc and wait for the expected page
 * on top.
 */
#include "core/di/service_locator.h"
#include "core/routing/app_router.h"
#include "core/routing/navigator.h"
#include "feature/notification/domain/repositories/notification_repository.h"
#include "feature/notification/fake_notification_repository.h"
#include "feature/notification/presentation/pages/notification_routes.h"
#include "feature/notification/presentation/widgets/notification_tile.h"
#include "shared/widgets/permission_page_gate.h"
#include "shared/bloc/permission_cubit.h"
#include "feature/pos/data/services/pos_draft_sale_service.h"
#include "feature/pos/presentation/cubit/currency_cubit.h"
#include "feature/pos/presentation/cubit/pos_shift_report_cubit.h"
#include "feature/pos/presentation/cubit/sale_history_cubit.h"
#include "feature/pos/presentation/pages/page_test_support.h"
#include "feature/pos/presentation/pages/pos_sale_detail_page.h"
#include "feature/pos/presentation/pages/pos_screen.h"
#include "feature/pos/presentation/pos_page_fixture.h"
#include "feature/printing/data/services/printer/printer_manager.h"
#include "feature/printing/data/services/printer/thermal_printer_service.h"
#include "feature/printing/presentation/cubit/printer_cubit.h"
#include "feature/printing/presentation/cubit/printer_profile_cubit.h"
#include "feature/printing/printer_test_support.h"
#include "feature/seller/presentation/pages/seller_page.h"
#include "core/routing/seller_routes.h"
#include "feature/seller/presentation/widgets/seller_home_content.h"
#include "feature/seller/seller_page_fixture.h"
#include "support/screenshot.h"

#include <QApplication>
#include <QLabel>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <string>

namespace zv {
namespace {

using testing::FakeResponse;
using testing::waitUntil;

// How a cashier leaves a page: its arrow, or Esc on the keyboard.
enum class Way { arrow, escape };

// Used in failure traces, so that a broken arrow can be told from a broken key.
const char *nameOf(Way way)
{
    return way == Way::arrow ? "arrow" : "Esc";
}

// The console's seller shell on the application's navigator, with the real selling screen as
// "/pos", the real inbox as "/notifications" and the real receipt page, over the fake service.
class PosWaysBackTest : public testing::PosPanelFixture {
protected:
    // The order matters: service answers, sign-in, shift and permissions come first, then the
    // locator and the routes, and last the empty application window. The shell itself is created
    // later by showShell, when the test knows its size.
    void SetUp() override
    {
        PosPanelFixture::SetUp();
        testing::useLoopbackPrinterAddress();
        service.on(QStringLiteral("GET"), QStringLiteral("pos/products"),
                   testing::pageOf({testing::productJson(QStringLiteral("p-coffee"), QStringLiteral("Iced Coffee"), 2.5, 9)}));
        service.on(QStringLiteral("GET"), QStringLiteral("pos/reports/sales"), FakeResponse::ok(QJsonArray{}));
        // The wildcard answers for any sale id with the same receipt, TXN-7, which is the one the
        // inbox test opens.
        service.on(QStringLiteral("GET"), QStringLiteral("pos/sales/*"),
                   FakeResponse::ok(QJsonObject{{QStringLiteral("sale_id"), QStringLiteral("TXN-7")},
                                                {QStringLiteral("receipt_number"), QStringLiteral("R-0007")},
                                                {QStringLiteral("total"), 2.5}}));

        const QJsonObject user{{QStringLiteral("_id"), testing::kCashierId},
                               {QStringLiteral("user_name"), QStringLiteral("sokha")},
                               {QStringLiteral("first_name"), QStringLiteral("Sokha")},
                               {QStringLiteral("last_name"), QStringLiteral("Chan")},
                               {QStringLiteral("store_id"), QStringLiteral("65a000000000000000000001")},
                               {QStringLiteral("user_type"), QStringLiteral("store")}};
        // Signing in is awaited before the shift is set, and the user's id is the same constant as
        // the shift's cashier, so the open shift belongs to the person signed in.
        testing::await(auth->saveAuthResponse(QJsonObject{{QStringLiteral("access_token"), QStringLiteral("access")},
                                                          {QStringLiteral("refresh_token"), QStringLiteral("refresh")},
                                                          {QStringLiteral("user"), user}}));
        PosShiftEntity shift;
        shift.id = QStringLiteral("sh1");
        shift.terminalId = QStringLiteral("t1");
        shift.cashierId = testing::kCashierId;
        shift.status = PosShiftStatus::open;
        auth->setPosShift(shift);
        // A manager at the counter: every page the selling screen opens is open to them.
        permissionRepository->pairs = {{QStringLiteral("sale"), QStringLiteral("create")},
                                       {QStringLiteral("sale"), QStringLiteral("refund")},
                                       {QStringLiteral("sale"), QStringLiteral("view")},
                                       {QStringLiteral("settings"), QStringLiteral("manage")},
                                       {QStringLiteral("notification"), QStringLiteral("view")}};
        // The pairs must be in the repository before this call, as the cubit takes its permissions
        // from there.
        testing::await(permissions->load());

        printerService = std::make_shared<ThermalPrinterService>(
            profiles, PrinterProfile::receipt, std::make_shared<PrinterManager>(testing::quickOptions(pauses)), &prefs);
        PrinterProfileEntity profile;
        profile.id = QStringLiteral("front");
        profile.name = QStringLiteral("Front counter");
        profile.config = PrinterConfig::forRole(PrinterProfile::receipt);
        // A loopback address keeps the default printer on this machine.
        profile.config.ipAddress = QStringLiteral("127.0.0.1");
        profile.receiptTemplate = ReceiptTemplateEntity::defaults();
        profile.isDefault = true;
        profiles->profiles = {profile};

        // Pages built through the routes look these up in the locator, so they share the fakes
        // that the fixture holds.
        sl().registerSingleton<PosRepository>(repository);
        sl().registerSingleton<CurrencyRepository>(currency);
        sl().registerSingleton<NotificationRepository>(inbox);
        sl().registerSingleton<PermissionCubit>(permissions, QString::fromLatin1(rootPermissionHolder));
        // Registered as a factory, so each request gets a history cubit of its own while the
        // repository behind it stays shared.
        sl().registerFactory<SaleHistoryCubit>([this] { return std::make_shared<SaleHistoryCubit>(repository); });
        sl().registerFactory<PrinterProfileCubit>(
            [this] { return std::make_shared<PrinterProfileCubit>(profiles, PrinterProfileCubit::OnboardingPending{}); });

        // The seller routes are one table for the whole process; clearing it first drops pages
        // registered by an earlier test.
        SellerRoutes::shared().clear();
        // Builds a new selling screen whenever the route is opened and gives it the navigator it
        // was opened on, which is how the same screen works both beside the rail and as a full
        // page.
        SellerRoutes::shared().registerPage(QStringLiteral("/pos"), [this](Navigator *navigator, const QVariant &) {
            return sellingScreen(navigator);
        });
        registerNotificationRoutes();
        registerPosSaleDetailRoute(AppRouter::shared(), [this] { return permissions.get(); });

        appStack = std::make_unique<QStackedWidget>();
        // Routes the application navigator cannot find get a plain label. Having no object name,
        // it cannot be mistaken for an awaited page.
        appNavigator = std::make_unique<Navigator>(
            appStack.get(), [](const RouteSettings &) -> QWidget * { return new QLabel; }, QStringLiteral("/"));
    }

    void TearDown() override
    {
        // Closes dialogs and other windows that a failed test may have left open. The application
        // window is spared, because it is taken down in order just below.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && w != appStack.get())
                w->close();
        // The navigator works on the stack, so it has to go first.
        appNavigator.reset();
        appStack.reset();
        // Gives the event loop a turn, so work queued by the closing pages runs before the routes
        // and the locator are emptied.
        testing::spinFor(0);
        // The registered page builder and the factories capture this fixture, so both tables are
        // emptied before it disappears.
        SellerRoutes::shared().clear();
        sl().reset();
        PosPanelFixture::TearDown();
    }

    // A selling screen with holders of its own, as the registry would give it.
    QWidget *sellingScreen(Navigator *navigator)
    {
        // The cubits are new for each screen, but the repository, display and drafts box belong to
        // the fixture, so a reopened screen starts with an empty cart and still sees the same
        // saved data.
        PosScope s;
        s.products = makeList();
        s.cart = std::make_shared<CartCubit>(display);
        s.customers = std::make_shared<CustomerCubit>(repository);
        s.payment = std::make_shared<PaymentCubit>(repository);
        s.printer = std::make_shared<PrinterCubit>(printerService);
        s.saleHistory = std::make_shared<SaleHistoryCubit>(repository);
        s.shiftReport = std::make_shared<PosShiftReportCubit>(repository);
        s.drafts = std::make_shared<DraftSaleCubit>(
            std::make_shared<PosDraftSaleService>(boxes->openStringBox(QStringLiteral("pos_drafts"))));
        s.currency = std::make_shared<CurrencyCubit>(currency);
        s.navigator = navigator;
        PosScreen::Options options;
        options.panel = services();
        options.auth = auth;
        options.display = display;
        // A fixed time keeps the clock on the screen from changing the screenshots.
        options.clock = [] { return QDateTime(QDate(2026, 12, 16), QTime(4, 34)); };
        return new PosScreen(s, nullptr, options);
    }

    // Must run before any helper that asks for the layout, because those read shell. The width
    // passed in decides between the rail and the narrow home.
    SellerPage *showShell(QSize size)
    {
        SellerPageContext context;
        context.navigator = appNavigator.get();
        context.permissions = permissions.get();
        context.auth = auth;
        context.promptForPermission = [] {};
        shell = new SellerPage(std::move(context));
        appNavigator->pushPage(shell, RouteSettings{QStringLiteral("/seller"), {}});
        appStack->resize(size);
        appStack->show();
        // Key presses go by keyboard focus, so the window is made active and this is awaited
        // before the test goes on.
        QApplication::setActiveWindow(appStack.get());
        EXPECT_TRUE(waitUntil([&] { return shell->isVisible() && QApplication::activeWindow() == appStack.get(); }));
        return shell;
    }

    // The shell has a nested navigator only in the rail layout, so its presence serves as the test
    // for that layout.
    bool railLayout() const { return shell->nestedNavigator() != nullptr; }
    // The navigator the selling screen's pages stand on in the layout shown.
    Navigator *pagesNavigator() const { return railLayout() ? shell->nestedNavigator() : appNavigator.get(); }
    // Asked afresh each time, so the answer follows a change of layout or page instead of keeping
    // an old pointer.
    QWidget *top() const { return pagesNavigator()->currentPage(); }
    QString topName() const { return top() ? top()->objectName() : QString(); }

    // A missing widget fails here but leaves only this helper; the caller goes on, and its next
    // wait for a page normally reports the consequence.
    static void click(QWidget *widget)
    {
        ASSERT_NE(widget, nullptr);
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }
    // Searches below the page on top, so a widget of the same name on a covered page is not picked
    // by accident.
    template <class T = QWidget> T *onTop(const char *name) const
    {
        return top() ? top()->findChild<T *>(QLatin1String(name)) : nullptr;
    }
    // The widget `name` of the page on top once it shows (a top bar may still be rebuilt).
    template <class T = QWidget> T *shownOnTop(const char *name) const
    {
        // Looks the widget up again on each try because a rebuilt bar replaces its buttons. After
        // a timeout the last find is returned: null if nothing was there, otherwise a widget that
        // is still hidden.
        T *found = nullptr;
        waitUntil([&] { return (found = onTop<T>(name)) && found->isVisible(); });
        return found;
    }

    // Goes in the way a cashier would, by the rail entry in the wide layout or by the home card in
    // the narrow one, and then waits for the screen to appear on the matching navigator.
    void openSellingScreen()
    {
        if (railLayout())
            click(shell->findChild<QWidget *>(QStringLiteral("sellerRailEntry_1")));
        else
            click(shell->findChild<QWidget *>(QStringLiteral("homeCard:/pos")));
        ASSERT_TRUE(waitUntil([&] { return topName() == u"posScreen" && top()->isVisible(); }));
    }
    // Waits until `name` is the shown page on the pages' navigator.
    bool shows(const QString &name) const
    {
        return waitUntil([&] { return topName() == name && top()->isVisible(); });
    }
    // Waits until the page on top is a permission gate showing the page named `name`.
    bool showsGated(const QString &name) const
    {
        // A gated page has the gate on top, so shows() would see the gate's name and not the
        // page's. This looks through the gate and requires both it and its content to be visible.
        return waitUntil([&] {
            auto *gate = qobject_cast<PermissionPageGate *>(top());
            return gate && gate->isVisible() && gate->content() && gate->content()->objectName() == name
                && gate->content()->isVisible();
        });
    }

    // Leaves the page on top the given way; Esc goes to whatever has the keyboard focus.
    void leave(Way way)
    {
        if (way == Way::arrow) {
            click(shownOnTop<QToolButton>("customAppBarBack"));
            return;
        }
        // With no focus, or with focus in another window, Esc goes to the application window
        // itself, so the key press is not lost.
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus && focus->window() == appStack.get() ? focus : appStack.get(), Qt::Key_Escape);
    }

    // Initialisers run in the order of declaration: the permission cubit takes the repository and
    // the auth service above it, so it has to come after them.
    std::shared_ptr<AuthService> auth = std::make_shared<AuthService>();
    std::shared_ptr<testing::PairsPermissionRepository> permissionRepository =
        std::make_shared<testing::PairsPermissionRepository>();
    std::shared_ptr<PermissionCubit> permissions = std::make_shared<PermissionCubit>(permissionRepository, auth);
    std::shared_ptr<testing::MemoryCurrencyRepository> currency = std::make_shared<testing::MemoryCurrencyRepository>();
    std::shared_ptr<testing::FakeNotificationRepository> inbox = std::make_shared<testing::FakeNotificationRepository>();
    Preferences prefs{dir.filePath(QStringLiteral("printer.ini"))};
    std::shared_ptr<testing::FakeProfileRepository> profiles = std::make_shared<testing::FakeProfileRepository>();
    testing::RecordedPauses pauses;
    std::shared_ptr<ThermalPrinterService> printerService;
    std::unique_ptr<QStackedWidget> appStack;
    std::unique_ptr<Navigator> appNavigator;
    // Plain pointer to the page handed to appNavigator; null until showShell has run.
    SellerPage *shell = nullptr;
};

// Adds a window size as the parameter, so the same walk runs once in each layout without touching
// the fixture's other tests.
class PosWaysBackAtSize : public PosWaysBackTest, public ::testing::WithParamInterface<QSize> {};

// Beside the rail (1366x768, 1024x700) and as full pages from the narrow home (800x600), every page the
// selling screen opens goes back to where it came from, by its arrow and by Esc.
TEST_P(PosWaysBackAtSize, EveryPageOpenedFromTheSellingScreenGoesBackByArrowAndEscape)
{
    const QSize size = GetParam();
    showShell(size);
    // Guards the premise of the run: 1366 and 1024 must give the rail, 800 must not. If the
    // shell's threshold moved, the walk would test another layout than the one named.
    ASSERT_EQ(railLayout(), size.width() >= 950);
    openSellingScreen();
    // Waits for the store name in the top bar so that the screenshot shows a finished screen; the
    // returned widget is not needed.
    shownOnTop("posStoreName");
    testing::saveScreenshot(appStack.get(),
                            QStringLiteral("selling_screen_way_back_%1x%2").arg(size.width()).arg(size.height()));

    // Pairs the button to press with the object name of the page it must open. A new page reached
    // from the selling screen by one button belongs in this list.
    const struct {
        const char *opener; // on the selling screen
        const char *page;
    } pages[] = {
        {"posTopBarReports", "saleHistoryScreen"},
        {"posTopBarExchangeRate", "currencySettingsPage"},
        {"cartOpenDrafts", "draftSalePage"},
        {"posTopBarSettings", "printerSettingsPage"},
    };
    // The whole walk is made once with the arrow and once with Esc; each step ends on the selling
    // screen, where the next opener is looked up.
    for (const Way way : {Way::arrow, Way::escape}) {
        SCOPED_TRACE(nameOf(way));
        for (const auto &p : pages) {
            SCOPED_TRACE(p.page);
            click(shownOnTop(p.opener));
            ASSERT_TRUE(shows(QLatin1String(p.page)));
            leave(way);
            ASSERT_TRUE(shows(QStringLiteral("posScreen")));
        }

        // Printer profiles, a profile, its template designer, and back down the same steps.
        click(shownOnTop("posTopBarSettings"));
        ASSERT_TRUE(shows(QStringLiteral("printerSettingsPage")));
        click(shownOnTop("printerProfileTile"));
        ASSERT_TRUE(shows(QStringLiteral("profileDetailPage")));
        auto *tabs = shownOnTop<QTabBar>("profileTabs");
        ASSERT_NE(tabs, nullptr);
        // Tabs are drawn by the bar and are not widgets of their own, so the click is aimed at the
        // centre of the third tab's rectangle.
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
        click(shownOnTop("templateEdit"));
        ASSERT_TRUE(shows(QStringLiteral("receiptTemplatePage")));
        // Three steps back from the designer must show the profile, the profile list and the
        // selling screen in that order; a skipped or repeated page fails at its own step.
        for (const char *below : {"profileDetailPage", "printerSettingsPage", "posScreen"}) {
            leave(way);
            ASSERT_TRUE(shows(QLatin1String(below)));
        }
    }

    // The selling screen itself: beside the rail the rail leads away; as a full page it
    // has its own way back to the seller home.
    if (railLayout()) {
        // The selling screen must be on top here, and the walk above left it there; otherwise a
        // missing button would prove nothing.
        EXPECT_EQ(onTop("posTopBarBack"), nullptr);
    } else {
        for (const Way way : {Way::arrow, Way::escape}) {
            SCOPED_TRACE(nameOf(way));
            QWidget *back = shownOnTop("posTopBarBack");
            ASSERT_NE(back, nullptr);
            // This screen's arrow has a name of its own, posTopBarBack, so leave() cannot find it
            // and is used for Esc alone.
            if (way == Way::arrow)
                click(back);
            else
                leave(way);
            // Compares with the shell pointer, so it has to be the same home page uncovered again
            // and not a newly built one.
            ASSERT_TRUE(waitUntil([&] { return appNavigator->currentPage() == shell && shell->isVisible(); }));
            // Puts the selling screen back on top so that the second way starts from the same
            // place as the first.
            openSellingScreen();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(RailAndNarrowHome, PosWaysBackAtSize,
                         ::testing::Values(QSize(1366, 768), QSize(1024, 700), QSize(800, 600)),
                         [](const ::testing::TestParamInfo<QSize> &info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, hence 1366x768 in place of a printed size.
                             return std::to_string(info.param.width()) + "x" + std::to_string(info.param.height());
                         });

// A full-window selling screen stays one when the window grows past the rail's width; its way
// back stays too.
TEST_F(PosWaysBackTest, TheFullWindowSellingScreenKeepsItsWayBackWhenTheWindowWidens)
{
    // At 800 wide there is no rail, so the selling screen opens as a full page on the application
    // navigator, above the shell.
    showShell({800, 600});
    openSellingScreen();
    appStack->resize(1366, 768);
    // One turn of the event loop lets the resize take effect before the route is checked.
    testing::spinFor(0);
    ASSERT_EQ(appNavigator->currentRoute().name, QStringLiteral("/pos"));
    // The lookup goes through pagesNavigator, so it finds the button only while the covered shell
    // has no nested navigator yet.
    QWidget *back = shownOnTop("posTopBarBack");
    testing::saveScreenshot(appStack.get(), QStringLiteral("pos_full_window_way_back_1366x768"));
    click(back);
    ASSERT_TRUE(waitUntil([&] { return appNavigator->currentPage() == shell && shell->isVisible(); }));
    // Back in view at 1366 wide, the shell must now have taken on the rail layout.
    EXPECT_TRUE(railLayout());
}

// Beside the rail, a receipt opened from the inbox goes back to the inbox by its arrow, by Esc
// and by the rail's "Notifications" entry.
TEST_F(PosWaysBackTest, AReceiptOpenedFromTheInboxGoesBackToTheInbox)
{
    // The entry's data names the screen to open and the sale to show, which is what a click on its
    // row has to follow.
    NotificationItem sale = testing::entry(QStringLiteral("n1"), QStringLiteral("pos_sale_completed"));
    sale.data = QJsonObject{{QStringLiteral("screen"), QStringLiteral("pos_sale_detail")},
                            {QStringLiteral("sale_id"), QStringLiteral("TXN-7")},
                            {QStringLiteral("receipt_number"), QStringLiteral("R-0007")}};
    // Answers any list request with the one entry and reports a single page. The entry is captured
    // by value, so the handler has its own copy.
    inbox->onList = [sale](const testing::ListCall &call) {
        NotificationPageResult page;
        page.page = call.page;
        page.items = {sale};
        page.total = 1;
        page.totalPages = 1;
        return page;
    };
    showShell({1366, 768});
    // Finds the rail position by route, so a reordered rail does not break the test. The loop ends
    // only at a match, so "/notifications" has to remain one of the seller routes.
    int inboxIndex = 1;
    while (sellerRouteForIndex(inboxIndex) != u"/notifications")
        ++inboxIndex;
    QWidget *inboxEntry = shell->findChild<QWidget *>(QStringLiteral("sellerRailEntry_%1").arg(inboxIndex));
    ASSERT_NE(inboxEntry, nullptr);
    click(inboxEntry);
    ASSERT_TRUE(shows(QStringLiteral("notificationPage")));

    // Opens the receipt from the inbox on top; it is a lambda because the test needs it three
    // times, each time from a freshly shown inbox.
    const auto openReceipt = [&] {
        NotificationTile *row = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            // Cleared on each try, since a rebuilt list may have removed the row found before.
            // Hidden rows of the same name are passed over.
            row = nullptr;
            for (NotificationTile *candidate : top()->findChildren<NotificationTile *>(QStringLiteral("notif-n1")))
                if (candidate->isVisible())
                    row = candidate;
            return row != nullptr;
        }));
        click(row);
        // The receipt page sits behind a permission gate, so the gated wait is needed here.
        ASSERT_TRUE(showsGated(QStringLiteral("posSaleDetailPage")));
    };
    for (const Way way : {Way::arrow, Way::escape}) {
        SCOPED_TRACE(nameOf(way));
        openReceipt();
        leave(way);
        ASSERT_TRUE(shows(QStringLiteral("notificationPage")));
    }
    // The third visit leaves by the rail entry, with the receipt still open on top of the inbox.
    openReceipt();
    click(inboxEntry);
    ASSERT_TRUE(shows(QStringLiteral("notificationPage")));
    // Depth 2 shows that the rail went back to the open inbox: a second inbox placed over the
    // receipt would have made the stack deeper.
    EXPECT_EQ(shell->nestedNavigator()->depth(), 2);
}

} // namespace
} // namespace zv
