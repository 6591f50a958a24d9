/*
 * Drives the stock dashboard page through its own widgets and checks the requests it sends, the
 * rows it lists and the dialogs, toasts and loader it shows. The fixture packs fakes for the
 * debounce, image source, camera permission, date range and barcode scan into one services struct,
 * and open() builds a page from it and pushes it onto a Navigator inside the host window. A test
 * then clicks children found by object name, waits until requests or cubit state have settled, and
 * compares what the fake service recorded. The fakes report into fixture fields, so the test
 * decides when a search fires or which dates are chosen. Recorded requests are usually cleared
 * after a load has settled, because a late one would count towards the next step.
 */
#include "../stock_form_fixture_test.h"

#include "feature/inventory/presentation/bloc/inventory_cubit.h"
#include "feature/inventory/presentation/bloc/transaction_history/transaction_history_cubit.h"
#include "feature/inventory/presentation/pages/stock_dashboard_page.h"
#include "feature/inventory/presentation/pages/stock_tile.h"
#include "shared/bloc/permission_cubit.h"
#include "shared/widgets/permission_guard.h"
#include "core/services/change_notice.h"
#include "core/di/service_locator.h"
#include "core/routing/navigator.h"
#include "core/utils/async.h"
#include "shared/widgets/custom_loader.h"
#include "shared/widgets/font_size.h"
#include "support/applied_theme.h"
#include "support/readability.h"
#include "support/screenshot.h"

#include <QAbstractItemView>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QUrlQuery>

namespace zv::testing {
namespace {

// Has no timer: start() notes the delay and parks the callback in the fixture, so the test decides
// when the typing pause is over. Both pointers are borrowed from the fixture, which has to outlive
// the page's debounce.
class DashboardDebounce final : public SearchDebounce {
public:
    explicit DashboardDebounce(std::vector<int> *starts, std::function<void()> *pending)
        : m_starts(starts), m_pending(pending)
    {
    }
    void start(int ms, std::function<void()> fire) override
    {
        // The delays pile up while the callback is replaced: three keys leave three entries here
        // but one callback to fire, the last.
        m_starts->push_back(ms);
        *m_pending = std::move(fire);
    }
    // Empties the shared slot, so a test can tell a cancelled search from a waiting one by testing
    // pendingSearch as a bool.
    void stop() override { *m_pending = nullptr; }

private:
    std::vector<int> *m_starts;
    std::function<void()> *m_pending;
};

// Answers with `next` before the call returns, so `next` must be set before the click that leads
// here. Camera calls are counted apart from gallery picks, which lets a test show that the camera
// was not reached.
class DashboardImages final : public ImageSource {
public:
    void pickFromGallery(QWidget *, Done done) override { done(next); }
    void takePhoto(QWidget *, Done done) override
    {
        ++photos;
        done(next);
    }
    std::optional<QString> next;
    int photos = 0;
};

// Replies at once with `granted`, which is read at the time of the request, so a test may change
// it while the page is open.
class DashboardCamera final : public CameraPermission {
public:
    void request(std::function<void(bool)> done) override { done(granted); }
    void openSettings() override { ++settingsOpened; }
    bool granted = true;
    int settingsOpened = 0;
};

// Keeps the offered bounds and the callback instead of answering. A test can check the bounds
// first and later choose a range by calling onPicked itself; the currently chosen range passed in
// is ignored.
class DashboardRange final : public DateRangePicker {
public:
    void pick(QWidget *, QDate first, QDate last, std::optional<DateRange>,
              std::function<void(DateRange)> picked) override
    {
        earliest = first;
        latest = last;
        onPicked = std::move(picked);
    }
    QDate earliest, latest;
    std::function<void(DateRange)> onPicked;
};

// Starts from the shared stock row and then sets three keys; QJsonObject::insert replaces a value
// already stored under a key. The warehouse name is "Main" whatever id is passed, and the action
// sheet test relies on that name.
QJsonObject dashboardRow(const QString &id, const QString &productId, const QString &name, const QString &warehouse)
{
    QJsonObject row = stockRowJson(productId, warehouse, 12);
    row.insert(QStringLiteral("_id"), id);
    row.insert(QStringLiteral("product"), QJsonObject{{QStringLiteral("name"), name}});
    row.insert(QStringLiteral("warehouse"), QJsonObject{{QStringLiteral("name"), QStringLiteral("Main")}});
    return row;
}

class StockDashboardTest : public StockFormFixture {
protected:
    // The base set-up runs first because the lines below already use the service and the
    // repositories.
    void SetUp() override
    {
        StockFormFixture::SetUp();
        // The answer depends on the query. Without product_ids it is the two fixed rows; with them
        // it is one row per id in the order asked, so p9 and p3 give "Found p9" and "Found p3".
        // Titles alone therefore tell a full list from the result of a search.
        service.onHandler(QStringLiteral("GET"), QStringLiteral("inventory"), [](const FakeRequest &r) {
            const QStringList ids = r.query.allQueryItemValues(QStringLiteral("product_ids"));
            QJsonArray rows;
            if (ids.isEmpty()) {
                rows.append(dashboardRow(QStringLiteral("r1"), QStringLiteral("p1"), QStringLiteral("Iced Coffee"),
                                         QStringLiteral("w1")));
                rows.append(dashboardRow(QStringLiteral("r2"), QStringLiteral("p2"), QStringLiteral("នំបុ័ង"),
                                         QStringLiteral("w1")));
            }
            for (const QString &id : ids)
                rows.append(dashboardRow(QStringLiteral("r-") + id, id, QStringLiteral("Found ") + id, QStringLiteral("w1")));
            return FakeResponse::ok(rows);
        });
        // An empty history is the default; tests that need movements register their own answer for
        // the same path afterwards.
        service.on(QStringLiteral("GET"), QStringLiteral("inventory/transactions"), FakeResponse::ok(QJsonArray{}));
        // These registrations live in the locator, outside the fixture, so TearDown has to
        // unregister the same three types or they would still be there for the next test.
        sl().registerSingleton<InventoryRepository>(inventory);
        sl().registerSingleton<ProductRepository>(products);
        sl().registerSingleton<WarehouseRepository>(warehouses);
        dash.inventory = inventory;
        dash.products = products;
        dash.permissions = &permissions;
        dash.images = images;
        dash.camera = camera;
        dash.dateRange = range;
        // Every debounce made here writes to the same vector and slot, so delays from several
        // pages opened in one test would add up in debounceStarts.
        dash.makeDebounce = [this] { return std::make_unique<DashboardDebounce>(&debounceStarts, &pendingSearch); };
        // `scanned` is read when the scan is asked for, so a test sets it just before clicking the
        // button. The answer arrives inside that click.
        dash.scanBarcode = [this](QWidget *, std::function<void(std::optional<QString>)> done) { done(scanned); };
        // Records which action and row were asked for and returns a bare widget. Its object name
        // is what the tests look for to know that the navigator has put it on top.
        dash.actionPage = [this](StockAction action, const InventoryItem &item) -> QWidget * {
            openedAction = action;
            openedItem = item;
            auto *actionPage = new QWidget;
            actionPage->setObjectName(QStringLiteral("fakeActionPage"));
            return actionPage;
        };
        // A fixed clock keeps date limits predictable: with today at 2026-05-10, the range
        // picker's last day must come out as 2026-05-11.
        dash.now = [] { return QDateTime(QDate(2026, 5, 10), QTime(9, 0)); };
    }
    // The navigator holds a pointer to the stack, and the stack belongs to the host window, so the
    // navigator goes first while both still exist. The two raw pointers are cleared because
    // nothing here owns them, and the base tears down last.
    void TearDown() override
    {
        page = nullptr;
        navigator.reset();
        stack = nullptr;
        sl().unregister<InventoryRepository>();
        sl().unregister<ProductRepository>();
        sl().unregister<WarehouseRepository>();
        StockFormFixture::TearDown();
    }

    // The page on a navigator of its own inside the host window, `width` wide.
    void open(int width, std::optional<QString> warehouse = std::nullopt, int tab = 0)
    {
        // Host, stack and, further down, the page all get the same size, since the layout under
        // test is chosen by width.
        host->resize(width, 768);
        stack = new QStackedWidget(host.get());
        stack->resize(width, 768);
        stack->show();
        // The route builder can return null here because open() pushes a ready-made widget and
        // does not ask for a page by route name.
        navigator = std::make_unique<Navigator>(stack, [](const RouteSettings &) { return nullptr; }, QString());
        page = new InventoryDashboardPage(dash, std::move(warehouse), tab);
        // The push is started without being awaited, so the wait below is what tells that the page
        // is on top.
        detach(pushRoot(), QStringLiteral("test"));
        // ASSERT_TRUE works only in a function returning void and leaves only that function: if
        // this wait fails, the failure is recorded but the calling test carries on after open().
        ASSERT_TRUE(waitUntil([&] { return navigator->currentPage() == page; }));
        // The page is sized once more after it has joined the stack, and the pending events are
        // handled so that a test starts from a finished layout.
        page->resize(width, 768);
        QApplication::processEvents();
    }
    // Reads the members at the time it runs, so open() sets both navigator and page before
    // starting it.
    QCoro::Task<> pushRoot() { co_await navigator->pushPage(page, RouteSettings{QStringLiteral("/stock"), {}}); }

    // The path is matched whole: calls to inventory/transactions are not counted here, which the
    // test of the history tab depends on.
    QList<FakeRequest> inventoryCalls() const { return sent("GET", "inventory"); }
    QString field(const FakeRequest &r, const char *key) const { return r.queryValue(QString::fromLatin1(key)); }
    // Takes the titles from the list's items rather than from painted text, using the tile's own
    // title function. It returns an empty list while no stock list exists, so it can be polled
    // early, but page itself must be set.
    QStringList rowTitles() const
    {
        QStringList titles;
        if (auto *list = page->findChild<StockTileList *>())
            for (const InventoryItem &item : list->items())
                titles << stockTileTitle(item);
        return titles;
    }
    // The cubit is asked for only after checking that it exists, because the history tab alone
    // leaves it uncreated. Success may still be that of the previous load, so tests that start a
    // new one also wait for its request.
    bool stockLoaded() const
    {
        return page->hasInventoryCubit() && page->inventoryCubit()->state().status == InventoryLoadStatus::success;
    }
    QLineEdit *searchField() const { return page->findChild<QLineEdit *>(QStringLiteral("stockSearchField")); }
    // Writes a real PNG, since the page reads the file to prepare the upload. The path returned is
    // also the value by which tests recognise the image's chip; the same name used twice would
    // overwrite the file.
    QString writeImage(const QString &name) const
    {
        const QString path = dir.path() + u'/' + name;
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::red);
        image.save(path, "PNG");
        return path;
    }
    // Paths come in the order findChildren yields the chips, which the tests compare with newest
    // first. Chips without a path are skipped.
    QStringList chipPaths() const
    {
        QStringList paths;
        for (QWidget *chip : page->findChildren<QWidget *>(QStringLiteral("stockImageChip")))
            if (!chip->property("path").toString().isEmpty() && chip->parentWidget())
                paths << chip->property("path").toString();
        return paths;
    }
    // Goes through the image button and its gallery entry. It returns right after the click,
    // before the image search has finished, so callers have to wait for whatever outcome they
    // check.
    void pickImage(const QString &path)
    {
        images->next = path;
        QTest::mouseClick(page->findChild<QToolButton *>(QStringLiteral("stockImageButton")), Qt::LeftButton);
        // The entry may sit in the host's window or under another top-level window, so both are
        // searched until one has it. The lambda stores the button it finds here for the click
        // below.
        QPushButton *gallery = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (gallery = host->window()->findChild<QPushButton *>(QStringLiteral("stockImageGallery")))
                                               || (gallery = findTopLevel<QPushButton>(QStringLiteral("stockImageGallery"))); }));
        gallery->click();
    }
    // findChild looks at descendants, not at the window itself, so a dialog is found through the
    // window that is its parent. Hidden matches are passed over, which keeps a closed sheet from
    // being taken for a new one, and null on no match makes it fit for polling.
    template <class W> static W *findTopLevel(const QString &name)
    {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *w = top->findChild<W *>(name); w && w->isVisible())
                return w;
        return nullptr;
    }
    // Emits a whole new catalogue with one role holding the given actions, so a second call
    // replaces the first instead of adding to it. The action "transfer" becomes the permission
    // "inventory.transfer".
    void givePermissions(const QStringList &actions)
    {
        QList<PermissionEntity> list;
        for (const QString &action : actions)
            list << PermissionEntity{action, QStringLiteral("inventory.") + action, QStringLiteral("inventory"),
                                     QStringLiteral("inventory"), action, {}};
        permissions.emit(PermissionLoaded{RolePermissionCatalogEntity{
            {RoleWithPermissionsEntity{QStringLiteral("r1"), QStringLiteral("Stock"), QStringLiteral("stock"), {}, list}}}});
    }

    // Built without collaborators, because the tests set its state directly through
    // givePermissions().
    PermissionCubit permissions{nullptr, nullptr};
    // The three fakes are shared with the services struct, so a test can change one or read it
    // after the page has been built.
    std::shared_ptr<DashboardImages> images = std::make_shared<DashboardImages>();
    std::shared_ptr<DashboardCamera> camera = std::make_shared<DashboardCamera>();
    std::shared_ptr<DashboardRange> range = std::make_shared<DashboardRange>();
    std::vector<int> debounceStarts;
    std::function<void()> pendingSearch;
    std::optional<QString> scanned;
    std::optional<StockAction> openedAction;
    InventoryItem openedItem;
    StockDashboardServices dash;
    // Owned by the host window as its Qt parent, except where a test deletes it itself between
    // cases.
    QStackedWidget *stack = nullptr;
    std::unique_ptr<Navigator> navigator;
    // A borrowed pointer that does not clear itself when the page is destroyed, so whoever
    // destroys the page or its stack sets it to null.
    InventoryDashboardPage *page = nullptr;
};

// Covers both sides of the width limit, the handling of a tab index out of range, and the rule
// that stock is requested only once its list is on show.
TEST_F(StockDashboardTest, TheWidthChoosesTheLayoutAndTheHistoryTabLoadsNoStockUntilTheStockTabShows)
{
    struct Case {
        int width;
        int tab;
        bool sideBySide;
        int shownTab;
    };
    // 950 is side by side and 949 has tabs. With tabs, an index past the end ends on the last tab
    // (5 gives 1) and a negative one on the first (-1 gives 0).
    const Case cases[] = {{950, 1, true, 1}, {949, 5, false, 1}, {949, -1, false, 0}};
    for (const Case &c : cases) {
        open(c.width, std::nullopt, c.tab);
        EXPECT_EQ(page->isSideBySide(), c.sideBySide) << c.width << " " << c.tab;
        if (!c.sideBySide)
            EXPECT_EQ(page->currentTab(), c.shownTab) << c.tab;
        // The middle case, 949 with tab 5, shows only the history and so has no stock load to wait
        // for.
        if (c.sideBySide)
            EXPECT_TRUE(waitUntil([&] { return stockLoaded(); })) << "the stock list loads beside the history";
        else if (c.shownTab == 0)
            // Settled before the page goes, so that its stock request does not land in the next case.
            EXPECT_TRUE(waitUntil([&] { return stockLoaded(); }));
        // The navigator must go before the stack it points to. Deleting the stack and clearing the
        // requests gives the next case a fresh start in the same host.
        navigator.reset();
        page = nullptr;
        delete stack;
        stack = nullptr;
        service.clearRequests();
    }
    open(700, std::nullopt, 1);
    ASSERT_TRUE(waitUntil([&] { return sent("GET", "inventory/transactions").size() == 1; }));
    // That something does not happen can't be waited for, so the event loop runs a little longer
    // to give an unwanted request the chance to show up.
    spinFor(20);
    EXPECT_TRUE(inventoryCalls().isEmpty());
    // Stronger than finding no request: on the history tab the stock cubit has not even been
    // created.
    EXPECT_FALSE(page->hasInventoryCubit());
    // Showing the stock tab creates the cubit and loads once; the two titles are those of the
    // default answer without product_ids.
    page->findChild<QTabBar *>(QStringLiteral("dashboardTabBar"))->setCurrentIndex(0);
    ASSERT_TRUE(waitUntil([&] { return stockLoaded(); }));
    EXPECT_EQ(inventoryCalls().size(), 1);
    EXPECT_EQ(rowTitles(), (QStringList{QStringLiteral("Iced Coffee"), QStringLiteral("នំបុ័ង")}));
    saveScreenshot(page, QStringLiteral("stock_dashboard_tabs_stock"));
}

// Follows the search field through three steps: a search that finds products, one that finds none,
// and clearing. A name search takes two requests, first products by name and then stock for the
// ids found.
TEST_F(StockDashboardTest, TypingSearchesOnceAfterTheLastKeyAndClearingReloadsAtOnce)
{
    service.onHandler(QStringLiteral("GET"), QStringLiteral("products"), [](const FakeRequest &r) {
        QJsonArray found;
        // Any other search text gets an empty product list, which the "zzz" step below uses.
        if (r.queryValue(QStringLiteral("search")) == u"abc")
            found = {stockProductJson(QStringLiteral("p9"), QStringLiteral("Abc Tea")),
                     stockProductJson(QStringLiteral("p3"), QStringLiteral("Abc Rice"))};
        return FakeResponse::ok(found);
    });
    // 1366 is above the 950 limit, so the stock list shows at once beside the history, here with
    // the warehouse w1 as its filter.
    open(1366, QStringLiteral("w1"));
    ASSERT_TRUE(waitUntil([&] { return stockLoaded(); }));
    EXPECT_EQ(field(inventoryCalls().first(), "warehouse_id"), QStringLiteral("w1"));
    service.clearRequests();
    // keyClicks changes the text once per key, so the debounce is started three times with 350
    // each. As the fake has no timer, nothing is sent until the test calls pendingSearch.
    QTest::keyClicks(searchField(), QStringLiteral("abc"));
    EXPECT_EQ(debounceStarts, (std::vector<int>{350, 350, 350}));
    spinFor(20);
    EXPECT_TRUE(sent("GET", "products").isEmpty());
    ASSERT_TRUE(pendingSearch);
    pendingSearch();
    // stockLoaded() is already true from the first load, so the new stock request has to be part
    // of the condition.
    ASSERT_TRUE(waitUntil([&] { return inventoryCalls().size() == 1 && stockLoaded(); }));
    const auto searches = sent("GET", "products");
    ASSERT_EQ(searches.size(), 1);
    EXPECT_EQ(field(searches[0], "page"), QStringLiteral("1"));
    EXPECT_EQ(field(searches[0], "limit"), QStringLiteral("5"));
    EXPECT_EQ(field(searches[0], "search"), QStringLiteral("abc"));
    // The ids are sent in the order of the product answer, p9 before p3, and the stock query has
    // its own page size of 20, not the 5 of the product search.
    const FakeRequest rows = inventoryCalls().first();
    EXPECT_EQ(rows.query.allQueryItemValues(QStringLiteral("product_ids")), (QStringList{QStringLiteral("p9"), QStringLiteral("p3")}));
    EXPECT_EQ(field(rows, "page"), QStringLiteral("1"));
    EXPECT_EQ(field(rows, "limit"), QStringLiteral("20"));
    // A search looks in every warehouse, even on a page that was opened for w1.
    EXPECT_FALSE(rows.query.hasQueryItem(QStringLiteral("warehouse_id")));

    // No product found: the empty view, and no stock asked for.
    service.clearRequests();
    // Setting the text starts the debounce again, so pendingSearch now holds the search for "zzz"
    // and can be fired straight away.
    searchField()->setText(QStringLiteral("zzz"));
    pendingSearch();
    ASSERT_TRUE(waitUntil([&] { return shows(t("inventory_page.states.empty")); }));
    EXPECT_EQ(sent("GET", "products").size(), 1);
    EXPECT_TRUE(inventoryCalls().isEmpty());

    // Clearing lists every warehouse at once, though the page was opened for one.
    service.clearRequests();
    // pendingSearch is deliberately not called here: the reload must come from the click itself,
    // without the delay of typing.
    QTest::mouseClick(page->findChild<QToolButton *>(QStringLiteral("stockSearchClear")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return inventoryCalls().size() == 1; }));
    EXPECT_FALSE(inventoryCalls().first().query.hasQueryItem(QStringLiteral("warehouse_id")));
    EXPECT_TRUE(sent("GET", "products").isEmpty());
}

// A scan has to win over a name search that is still pending, ignore an empty code, and report a
// failed lookup without leaving the loader up.
TEST_F(StockDashboardTest, ABarcodeHitFillsTheFieldAndListsOnlyThatProduct)
{
    service.onHandler(QStringLiteral("GET"), QStringLiteral("products/detail"), [](const FakeRequest &r) {
        // Matches the trimmed code only: " 885 " sent with its spaces would get the 404 below.
        if (r.queryValue(QStringLiteral("barcode")) == u"885")
            return FakeResponse::ok(stockProductJson(QStringLiteral("p7"), QStringLiteral("Fresh Coconut")));
        return FakeResponse::failure(404, QStringLiteral("No product with this barcode"));
    });
    // Name searches find nothing here, so one that still took effect after the scan would empty
    // the list and be noticed.
    service.on(QStringLiteral("GET"), QStringLiteral("products"), FakeResponse::ok(QJsonArray{}));
    open(1366);
    ASSERT_TRUE(waitUntil([&] { return stockLoaded(); }));
    QTest::keyClicks(searchField(), QStringLiteral("ab"));
    // Copied because the scan clears the slot. Calling the copy later plays a delayed search that
    // fires although it was cancelled.
    const auto stale = pendingSearch;
    service.clearRequests();
    scanned = QStringLiteral(" 885 ");
    bool sawLoader = false;
    // Connected before the click, since the fake scanner answers inside it and the message may
    // already have changed by the time the wait begins. The slot captures locals by reference, so
    // it is disconnected once the wait is over.
    auto watch = QObject::connect(&CustomLoader::instance(), &CustomLoader::messageChanged, page, [&](const QString &m) {
        sawLoader = sawLoader || m == t("product.list.searching");
    });
    QTest::mouseClick(page->findChild<QToolButton *>(QStringLiteral("stockBarcodeButton")), Qt::LeftButton);
    // "Found p7" shows that both steps ran: the barcode gave product p7, and stock was then asked
    // for with that id.
    ASSERT_TRUE(waitUntil([&] { return rowTitles() == QStringList{QStringLiteral("Found p7")}; }));
    QObject::disconnect(watch);
    EXPECT_TRUE(sawLoader);
    EXPECT_EQ(field(sent("GET", "products/detail").first(), "barcode"), QStringLiteral("885"));
    EXPECT_EQ(searchField()->text(), QStringLiteral("Fresh Coconut"));
    EXPECT_FALSE(pendingSearch) << "the pending name search is dropped and filling the field starts none";
    if (stale)
        stale();
    spinFor(50);
    EXPECT_EQ(rowTitles(), QStringList{QStringLiteral("Found p7")}) << "a name search after the hit changes nothing";

    // No code: nothing; a failure: the toast with the error.
    service.clearRequests();
    // Two spaces trim down to nothing, which counts as no code, so not a single request may go
    // out.
    scanned = QStringLiteral("  ");
    QTest::mouseClick(page->findChild<QToolButton *>(QStringLiteral("stockBarcodeButton")), Qt::LeftButton);
    spinFor(20);
    EXPECT_TRUE(service.requests().isEmpty());
    scanned = QStringLiteral("111");
    QTest::mouseClick(page->findChild<QToolButton *>(QStringLiteral("stockBarcodeButton")), Qt::LeftButton);
    // With an empty error the translated text is only the part before it, so a toast that starts
    // with this and is longer must carry an error message. This relies on the error standing last
    // in the text.
    const QString failedPrefix = t("inventory_page.feedback.barcode_search_failed", {{"error", QString()}});
    ASSERT_TRUE(waitUntil([&] {
        for (const QString &text : toasts())
            if (text.startsWith(failedPrefix) && text.size() > failedPrefix.size())
                return true;
        return false;
    }));
    // The loader has to come down on a failed lookup as well as on a hit.
    EXPECT_FALSE(CustomLoader::instance().isLoading());
}

// Picks one image more than the page keeps, then picks an old one again, and checks the order of
// the chips and the contents of the upload.
TEST_F(StockDashboardTest, RecentImagesKeepEightNewestFirstAndRemovingTheActiveOneSearchesWithTheNewest)
{
    service.onHandler(QStringLiteral("POST"), QStringLiteral("products/search-by-image"), [](const FakeRequest &r) {
        if (r.body.contains("filename=\"nothing.jpg\""))
            return FakeResponse::ok(QJsonArray{});
        return FakeResponse::ok(QJsonArray{stockProductJson(QStringLiteral("p5"), QStringLiteral("Look-alike"))});
    });
    open(1366);
    ASSERT_TRUE(waitUntil([&] { return stockLoaded(); }));
    QStringList paths;
    for (int i = 1; i <= 9; ++i)
        paths << writeImage(QStringLiteral("pick%1.png").arg(i));
    for (const QString &path : paths) {
        // Counted before each pick, so the wait is for this pick's own upload: before the fourth
        // there are 3 and the wait is for 4. Waiting for the loader to go as well keeps one search
        // from running into the next pick.
        const int before = int(sent("POST", "products/search-by-image").size());
        pickImage(path);
        ASSERT_TRUE(waitUntil([&] { return sent("POST", "products/search-by-image").size() == before + 1 && stockLoaded()
                                           && !CustomLoader::instance().isLoading(); }));
    }
    const FakeRequest upload = sent("POST", "products/search-by-image").last();
    EXPECT_TRUE(upload.body.contains("name=\"image\""));
    // The photo goes prepared: the JPEG it now is, under its own name and type.
    EXPECT_TRUE(upload.body.contains("filename=\"pick9.jpg\"")) << upload.body.left(300).toStdString();
    EXPECT_TRUE(upload.body.contains("Content-Type: image/jpeg"));
    // In a multipart body an empty line parts the headers from the value, so matching across it
    // ties each value to its field name.
    EXPECT_TRUE(upload.body.contains("name=\"page_size\"\r\n\r\n5"));
    EXPECT_TRUE(upload.body.contains("name=\"page\"\r\n\r\n1"));
    // The list counts from zero, so paths[8] is pick9.png and the loop ends at paths[1],
    // pick2.png. That makes eight, and pick1.png, the first one picked, is missing.
    QStringList expected;
    for (int i = 8; i >= 1; --i)
        expected << paths[i];
    ASSERT_TRUE(waitUntil([&] { return chipPaths() == expected; })) << "the oldest of nine is dropped";
    EXPECT_TRUE(page->findChild<QWidget *>(QStringLiteral("stockImageBanner"))->isVisible());
    EXPECT_EQ(rowTitles(), QStringList{QStringLiteral("Found p5")});
    saveScreenshot(page, QStringLiteral("stock_dashboard_image_chips"));

    // paths[4] is pick5.png. Afterwards the order is pick5, pick9, pick8, pick7, pick6, pick4,
    // pick3, pick2: still eight, with no duplicate.
    pickImage(paths[4]);
    expected.removeAll(paths[4]);
    expected.prepend(paths[4]);
    ASSERT_TRUE(waitUntil([&] { return chipPaths() == expected; })) << "a path already there moves to the front";
}

// One page runs through the ways an image search ends: removing the active image, removing the
// last one, a photo without matches, closing the banner early and a refused camera. Each step
// starts from the state the one before it leaves.
TEST_F(StockDashboardTest, RemovingImagesAndAPhotoThatMatchesNothing)
{
    service.onHandler(QStringLiteral("POST"), QStringLiteral("products/search-by-image"), [](const FakeRequest &r) {
        // The upload carries a .jpg name although the file on disk is a PNG, so nothing.png has to
        // be matched as nothing.jpg.
        if (r.body.contains("filename=\"nothing.jpg\""))
            return FakeResponse::ok(QJsonArray{});
        return FakeResponse::ok(QJsonArray{stockProductJson(QStringLiteral("p5"), QStringLiteral("Look-alike"))});
    });
    open(1366);
    ASSERT_TRUE(waitUntil([&] { return stockLoaded(); }));
    const QStringList paths{writeImage(QStringLiteral("a.png")), writeImage(QStringLiteral("b.png")),
                            writeImage(QStringLiteral("c.png"))};
    // Settled once the look-alikes' stock has been asked and shown: the state is still the
    // previous success while the search is on its way.
    auto idLoads = [&] {
        // Counts only stock requests that carry product_ids, which are those following an image
        // match; loads of the full list add nothing.
        int n = 0;
        for (const FakeRequest &r : inventoryCalls())
            n += r.query.allQueryItemValues(QStringLiteral("product_ids")).isEmpty() ? 0 : 1;
        return n;
    };
    for (const QString &path : paths) {
        const int before = idLoads();
        pickImage(path);
        ASSERT_TRUE(waitUntil([&] { return idLoads() == before + 1 && stockLoaded(); }));
    }
    // c is active; removing it searches with b, the newest left.
    // The chips of a rebuild show once the event loop runs, as the ones they replace go.
    auto removeChip = [&](const QString &path) {
        // Stays null when no visible chip has the path before the wait gives up; the wait's result
        // is not used, and this pointer is checked instead.
        QWidget *shown = nullptr;
        waitUntil([&] {
            for (QWidget *chip : page->findChildren<QWidget *>(QStringLiteral("stockImageChip")))
                if (chip->property("path").toString() == path && chip->isVisible())
                    shown = chip;
            return shown != nullptr;
        });
        if (!shown) {
            // Records the failure and leaves only this lambda, which avoids a null pointer in the
            // click below while the test itself goes on.
            ADD_FAILURE() << "no chip for " << path.toStdString();
            return;
        }
        shown->findChild<QToolButton *>(QStringLiteral("stockImageChipRemove"))->click();
    };
    service.clearRequests();
    removeChip(paths[2]);
    // Settled once the look-alikes' stock has been asked and shown, so that no answer of this
    // search lands after the requests are cleared below.
    ASSERT_TRUE(waitUntil([&] {
        return sent("POST", "products/search-by-image").size() == 1 && !inventoryCalls().isEmpty()
            && !inventoryCalls().last().query.allQueryItemValues(QStringLiteral("product_ids")).isEmpty()
            && stockLoaded();
    }));
    // With c.png gone the newest left is b.png, so that is the one uploaded again, under its .jpg
    // name.
    EXPECT_TRUE(sent("POST", "products/search-by-image").first().body.contains("filename=\"b.jpg\""));
    // b is the active image at this point, so a goes as an inactive chip and b as the last one.
    // With none left the page returns to the full list, seen as a stock request without
    // product_ids.
    removeChip(paths[0]);
    removeChip(paths[1]);
    service.clearRequests();
    ASSERT_TRUE(waitUntil([&] { return chipPaths().isEmpty(); }));
    ASSERT_TRUE(waitUntil([&] { return !inventoryCalls().isEmpty() && stockLoaded(); })) << "removing the last reloads";
    EXPECT_TRUE(inventoryCalls().last().query.allQueryItemValues(QStringLiteral("product_ids")).isEmpty());

    // A photo that matches nothing: the toast, no banner and the full list again.
    service.clearRequests();
    // The handler answers this name with no products, so the page has no ids to ask stock for and
    // must fall back to the full list of two rows.
    pickImage(writeImage(QStringLiteral("nothing.png")));
    ASSERT_TRUE(waitUntil([&] { return toastShown(t("inventory_page.feedback.no_matching_products")); }));
    ASSERT_TRUE(waitUntil([&] { return inventoryCalls().size() == 1 && stockLoaded(); }));
    EXPECT_FALSE(page->findChild<QWidget *>(QStringLiteral("stockImageBanner"))->isVisible());
    EXPECT_EQ(rowTitles().size(), 2);

    // An image search overtaken by closing its banner: its matches never replace the full list.
    service.clearRequests();
    const int loaders = CustomLoader::instance().depth(); // earlier tests may leave theirs
    pickImage(writeImage(QStringLiteral("late.png")));
    // Clicked straight after the pick with no wait in between, so the search cannot have finished
    // when the banner is closed.
    page->findChild<QToolButton *>(QStringLiteral("stockImageBannerClose"))->click();
    // The photo may still be in preparation when the banner closes; then it is never sent.
    ASSERT_TRUE(waitUntil([&] { return CustomLoader::instance().depth() == loaders && stockLoaded(); }));
    EXPECT_LE(sent("POST", "products/search-by-image").size(), 1);
    // The requests were cleared before this step, so zero means that the overtaken search never
    // went on to ask for the stock of its matches.
    EXPECT_EQ(idLoads(), 0);
    EXPECT_EQ(rowTitles().size(), 2);

    // A refused camera: the dialog, and nothing added.
    camera->granted = false;
    const QStringList before = chipPaths();
    QTest::mouseClick(page->findChild<QToolButton *>(QStringLiteral("stockImageButton")), Qt::LeftButton);
    QPushButton *cameraEntry = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (cameraEntry = findTopLevel<QPushButton>(QStringLiteral("stockImageCamera"))); }));
    cameraEntry->click();
    QDialog *dialog = nullptr;
    // The dialog may hang from a top-level window or from the page itself, so both places are
    // searched.
    ASSERT_TRUE(waitUntil([&] { return (dialog = findTopLevel<QDialog>(QStringLiteral("stockCameraPermissionDialog")))
                                       || (dialog = page->findChild<QDialog *>(QStringLiteral("stockCameraPermissionDialog"))); }));
    saveScreenshot(dialog, QStringLiteral("stock_dashboard_camera_permission"));
    // takePhoto() counts its calls, so zero shows that the refusal stopped the page before it
    // reached the camera.
    EXPECT_EQ(images->photos, 0);
    EXPECT_EQ(chipPaths(), before);
    dialog->findChild<QPushButton *>(QStringLiteral("stockPermissionSettings"))->click();
    EXPECT_EQ(camera->settingsOpened, 1);
}

// Opens the action sheet twice and leaves the action page in two ways: a plain pop must not
// reload, while a pop with true must. Only the transfer permission is given, so one action may be
// visible.
TEST_F(StockDashboardTest, TheSheetShowsOnlyPermittedActionsAndATruePageResultReloads)
{
    givePermissions({QStringLiteral("transfer")});
    open(1366, QStringLiteral("w1"));
    ASSERT_TRUE(waitUntil([&] { return stockLoaded(); }));
    saveScreenshot(page, QStringLiteral("stock_dashboard_side_by_side"));
    auto *list = page->findChild<StockTileList *>();
    // Kept for the second click further down, which works because the list does not scroll in
    // between.
    const QRect first = list->tileRect(0);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, first.center());
    QDialog *sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (sheet = findTopLevel<QDialog>(QStringLiteral("stockActionSheet"))); }));
    QStringList shown;
    // isVisibleTo() tells whether a guard would show along with the sheet, so guards hidden for
    // lack of permission are left out even though their widgets exist.
    for (auto *guard : sheet->findChildren<PermissionGuard *>())
        if (guard->isVisibleTo(sheet))
            shown << guard->child()->objectName();
    EXPECT_EQ(shown, QStringList{QStringLiteral("stockActionTransfer")});
    EXPECT_EQ(sheet->findChild<QLabel *>(QStringLiteral("stockActionSheetTitle"))->text(), QStringLiteral("Iced Coffee"));
    auto *warehouse = sheet->findChild<QLabel *>(QStringLiteral("stockActionSheetWarehouse"));
    ASSERT_NE(warehouse, nullptr) << "the sheet names the row's warehouse";
    EXPECT_EQ(warehouse->text(), QStringLiteral("Main"));
    saveScreenshot(sheet, QStringLiteral("stock_dashboard_action_sheet"));

    service.clearRequests();
    sheet->findChild<QPushButton *>(QStringLiteral("stockActionTransfer"))->click();
    ASSERT_TRUE(waitUntil([&] { return navigator->currentPage() && navigator->currentPage()->objectName() == u"fakeActionPage"; }));
    EXPECT_EQ(openedAction, StockAction::transfer);
    EXPECT_EQ(openedItem.id, QStringLiteral("r1"));
    // Popping without a result is going back without having done anything. The spin afterwards
    // gives an unwanted reload time to appear before the check.
    navigator->pop();
    spinFor(30);
    EXPECT_TRUE(inventoryCalls().isEmpty()) << "back gives no reload";
    EXPECT_TRUE(sent("GET", "inventory/transactions").isEmpty());

    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, first.center());
    // The same pointer is used again; the helper accepts visible widgets only, so the first sheet,
    // once closed, can't satisfy this wait.
    ASSERT_TRUE(waitUntil([&] { return (sheet = findTopLevel<QDialog>(QStringLiteral("stockActionSheet"))); }));
    sheet->findChild<QPushButton *>(QStringLiteral("stockActionTransfer"))->click();
    ASSERT_TRUE(waitUntil([&] { return navigator->currentPage() && navigator->currentPage()->objectName() == u"fakeActionPage"; }));
    // The action page's write went through: its repository announces the stock change.
    announceChange(RecordKind::stock, QStringLiteral("w1"), ChangeType::updated, {QStringLiteral("quantity")});
    // True is the action page's sign that stock has changed. The reload starts at page 1 and keeps
    // the w1 filter the page was opened with.
    navigator->pop(true);
    ASSERT_TRUE(waitUntil([&] { return inventoryCalls().size() == 1; }));
    EXPECT_EQ(field(inventoryCalls().first(), "page"), QStringLiteral("1"));
    EXPECT_EQ(field(inventoryCalls().first(), "warehouse_id"), QStringLiteral("w1"));
    // The history beside the list follows the movement without its own refresh.
    ASSERT_TRUE(waitUntil([&] { return sent("GET", "inventory/transactions").size() == 1; }));
}

// Walks through the history on one page: chips that change nothing, a failed filter and its retry,
// loading more, the detail sheet and the date range. The running call count is the main check, so
// an added step shifts the numbers after it.
TEST_F(StockDashboardTest, HistoryFiltersSendOnlyChangesAndARetryKeepsTheChosenType)
{
    // The number of history requests that are still to fail, read by the handler through a
    // reference. Setting it to 1 fails the next request and lets the retry after it succeed.
    int failing = 0;
    service.onHandler(QStringLiteral("GET"), QStringLiteral("inventory/transactions"), [&](const FakeRequest &r) {
        if (failing > 0) {
            --failing;
            return FakeResponse::failure(500, QStringLiteral("History is down"));
        }
        // The page number becomes part of each id, as in "tx-2-0", so rows of different pages stay
        // distinct. A total of 60 at 20 per page makes three pages, so there is more to load after
        // the first.
        const int pageNo = r.queryValue(QStringLiteral("page")).toInt();
        QJsonArray rows;
        for (int i = 0; i < 20; ++i)
            rows.append(QJsonObject{{QStringLiteral("_id"), QStringLiteral("tx-%1-%2").arg(pageNo).arg(i)},
                                    {QStringLiteral("product_id"), QStringLiteral("p1")},
                                    {QStringLiteral("warehouse_id"), QStringLiteral("w1")},
                                    {QStringLiteral("transaction_type"), QStringLiteral("OUT")},
                                    {QStringLiteral("quantity"), 2},
                                    {QStringLiteral("x_product_name"), QStringLiteral("ទឹកដូង")}});
        QJsonObject body{{QStringLiteral("success"), true},
                         {QStringLiteral("data"), rows},
                         {QStringLiteral("meta"), QJsonObject{{QStringLiteral("total"), 60},
                                                              {QStringLiteral("page"), pageNo},
                                                              {QStringLiteral("limit"), 20},
                                                              {QStringLiteral("totalPages"), 3}}}};
        return FakeResponse::body(200, body);
    });
    // 700 is below the side-by-side limit, so tab 1 shows the history alone.
    open(700, std::nullopt, 1);
    auto calls = [&] { return sent("GET", "inventory/transactions"); };
    ASSERT_TRUE(waitUntil([&] { return calls().size() == 1; }));
    auto chip = [&](const char *name) { return page->findChild<QToolButton *>(QString::fromLatin1(name)); };
    ASSERT_TRUE(waitUntil([&] { return page->historyCubit()->state().isLoaded(); }));
    chip("historyChipAll")->click();
    spinFor(20);
    EXPECT_EQ(calls().size(), 1) << "\"all\" with no type chosen sends nothing";

    failing = 1;
    // This is the second request and it fails. The chip still counts as chosen, so clicking it
    // again sends nothing, and repeating the request is left to the retry button.
    chip("historyChipOUT")->click();
    ASSERT_TRUE(waitUntil([&] { return page->historyCubit()->state().isFailure(); }));
    EXPECT_EQ(field(calls().last(), "transaction_type"), QStringLiteral("OUT"));
    chip("historyChipOUT")->click();
    spinFor(20);
    EXPECT_EQ(calls().size(), 2) << "the chosen chip again sends nothing";
    // The button is looked up by its translated label and visibility, not by an object name.
    QPushButton *retry = nullptr;
    for (QPushButton *button : page->findChildren<QPushButton *>())
        if (button->isVisible() && button->text() == t("common.retry"))
            retry = button;
    ASSERT_NE(retry, nullptr);
    retry->click();
    ASSERT_TRUE(waitUntil([&] { return calls().size() == 3 && page->historyCubit()->state().isLoaded(); }));
    EXPECT_EQ(field(calls().last(), "transaction_type"), QStringLiteral("OUT"));

    // Scrolling near the end asks for page 2 once.
    auto *view = page->findChild<CardListView *>(QStringLiteral("transactionListView"));
    // The scroll bar has a range only after the rows have been laid out; before that, setting a
    // value near the maximum would not move it.
    ASSERT_TRUE(waitUntil([&] { return view->verticalScrollBar()->maximum() > 0; }));
    // Both positions, 100 and then 50 from the end, are close enough to ask for more. The second
    // comes while page 2 is still out and must not ask again, so the count stays at 4.
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum() - 100);
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum() - 50);
    ASSERT_TRUE(waitUntil([&] { return calls().size() == 4; }));
    EXPECT_EQ(field(calls().last(), "page"), QStringLiteral("2"));
    ASSERT_TRUE(waitUntil([&] {
        const TransactionHistoryState &history = page->historyCubit()->state();
        return history.isLoaded() && history.items().size() == 40;
    }));
    spinFor(20);
    EXPECT_EQ(calls().size(), 4);
    saveScreenshot(page, QStringLiteral("stock_dashboard_tabs_history"));
    // Row rectangles are measured from the top of the content, so scrolling to 0 makes them match
    // the viewport's coordinates for the click. Index 0 is the summary and 1 the first movement.
    view->verticalScrollBar()->setValue(0);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->itemRects().at(1).center());
    QDialog *detail = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (detail = findTopLevel<QDialog>(QStringLiteral("transactionDetailSheet"))); }));
    EXPECT_EQ(detail->findChild<QLabel *>(QStringLiteral("transactionDetailTitle"))->text(), QStringLiteral("ទឹកដូង"));
    // The row's quantity is 2 and its type OUT; the sheet puts the sign in front.
    EXPECT_EQ(detail->findChild<QLabel *>(QStringLiteral("transactionDetailQuantity"))->text(), QStringLiteral("-2"));
    saveScreenshot(detail, QStringLiteral("stock_dashboard_movement_detail"));
    detail->close();

    // The range picker offers 2020-01-01 up to tomorrow.
    chip("historyChipDate")->click();
    EXPECT_EQ(range->earliest, QDate(2020, 1, 1));
    EXPECT_EQ(range->latest, QDate(2026, 5, 11));
    // The test answers for the picker here, with a range inside the bounds checked above, and this
    // sends the fifth request.
    range->onPicked(DateRange{QDate(2026, 5, 1), QDate(2026, 5, 3)});
    ASSERT_TRUE(waitUntil([&] { return calls().size() == 5; }));
    EXPECT_FALSE(field(calls().last(), "from_date").isEmpty());
    EXPECT_FALSE(calls().last().query.hasQueryItem(QStringLiteral("tz")));
    ASSERT_NE(chip("historyChipClear"), nullptr);
}

// A type chosen while page 2 of all movements is on its way: whichever answers last, the list
// holds only the chosen type's first page, and its next page is page 2 of that type.
TEST_F(StockDashboardTest, ATypeChosenDuringLoadMoreLeavesOnlyThatTypesRows)
{
    service.onHandler(QStringLiteral("GET"), QStringLiteral("inventory/transactions"), [&](const FakeRequest &r) {
        // Type and page go into each id, such as "ALL-2-0" or "OUT-1-5", so every row in the list
        // shows which request brought it.
        const QString type = r.queryValue(QStringLiteral("transaction_type"));
        const QString pageNo = r.queryValue(QStringLiteral("page"));
        QJsonArray rows;
        for (int i = 0; i < 20; ++i)
            rows.append(QJsonObject{{QStringLiteral("_id"), QStringLiteral("%1-%2-%3").arg(type.isEmpty() ? QStringLiteral("ALL") : type, pageNo).arg(i)},
                                    {QStringLiteral("product_id"), QStringLiteral("p1")},
                                    {QStringLiteral("warehouse_id"), QStringLiteral("w1")},
                                    {QStringLiteral("transaction_type"), type.isEmpty() ? QStringLiteral("IN") : type},
                                    {QStringLiteral("quantity"), 1}});
        return FakeResponse::body(200, QJsonObject{{QStringLiteral("success"), true},
                                                   {QStringLiteral("data"), rows},
                                                   {QStringLiteral("meta"), QJsonObject{{QStringLiteral("total"), 100},
                                                                                        {QStringLiteral("page"), pageNo.toInt()},
                                                                                        {QStringLiteral("limit"), 20},
                                                                                        {QStringLiteral("totalPages"), 5}}}});
    });
    // Set before the page opens so that the very first request is held too. By index, 0 is page 1
    // of all types, 1 is page 2 of all, 2 is page 1 of OUT and 3 is page 2 of OUT.
    service.holdAnswersTo(QStringLiteral("GET"), QStringLiteral("inventory/transactions"));
    open(1024, std::nullopt, 1);
    auto calls = [&] { return sent("GET", "inventory/transactions"); };
    // Waits until the request has arrived before letting its answer go. Releasing one does not
    // shift the others' indexes, which is why 2 can be released before 1.
    auto release = [&](int index) {
        ASSERT_TRUE(waitUntil([&] { return service.heldCount() > index; }));
        service.releaseHeld(index);
    };
    // Held by reference, so the waits below see the cubit's current state rather than a copy from
    // this moment.
    const TransactionHistoryState &history = page->historyCubit()->state();
    release(0);
    ASSERT_TRUE(waitUntil([&] { return history.isLoaded() && history.items().size() == 20; }));
    auto *view = page->findChild<CardListView *>(QStringLiteral("transactionListView"));
    ASSERT_TRUE(waitUntil([&] { return view->verticalScrollBar()->maximum() > 0; }));
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    ASSERT_TRUE(waitUntil([&] { return calls().size() == 2; }));
    // Page 2 of all movements is still unanswered at this point, which is the overlap this test is
    // about.
    page->findChild<QToolButton *>(QStringLiteral("historyChipOUT"))->click();
    ASSERT_TRUE(waitUntil([&] { return calls().size() == 3; }));
    release(2);
    ASSERT_TRUE(waitUntil([&] { return history.isLoaded(); }));
    EXPECT_EQ(view->verticalScrollBar()->value(), 0) << "a new type's rows start at the top";
    // The outdated page 2 arrives last. Had it been appended, there would be 40 rows, half of them
    // with "ALL-2-" ids.
    release(1);
    spinFor(50);
    ASSERT_EQ(history.items().size(), 20);
    for (const InventoryTransaction &tx : history.items())
        EXPECT_TRUE(tx.id.startsWith(u"OUT-1-")) << tx.id.toStdString();
    EXPECT_EQ(history.list.page, 1);
    // One summary and 20 rows make 21 items; a spinner left over from the abandoned page would be
    // one more.
    EXPECT_EQ(view->itemRects().size(), 21) << "the summary and the rows, no spinner";

    // The next page asked for must be 2, counted from the new type's first page, whatever had been
    // requested before the type changed.
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    ASSERT_TRUE(waitUntil([&] { return calls().size() == 4; }));
    EXPECT_EQ(field(calls().last(), "page"), QStringLiteral("2"));
    EXPECT_EQ(field(calls().last(), "transaction_type"), QStringLiteral("OUT"));
    release(3);
    ASSERT_TRUE(waitUntil([&] { return history.isLoaded() && history.items().size() == 40; }));
    EXPECT_TRUE(history.items().last().id.startsWith(u"OUT-2-"));
}

// Under the theme a stock tile and a movement tile are light cards with readable names (the
// lists' style sheet makes their own palette's base transparent, which painted them black).
TEST_F(StockDashboardTest, StockAndMovementTilesAreLightCardsWithReadableNames)
{
    // Set up before the page opens and kept in a local, so the theme object lives for the whole
    // test.
    const testing::AppliedTheme theme;
    // The first movement has little beyond its name and quantity, while the second adds a
    // warehouse, a variant and remarks. The height checks below compare these two.
    service.on(QStringLiteral("GET"), QStringLiteral("inventory/transactions"),
               FakeResponse::ok(QJsonArray{QJsonObject{{QStringLiteral("_id"), QStringLiteral("tx-1")},
                                                       {QStringLiteral("product_id"), QStringLiteral("p1")},
                                                       {QStringLiteral("warehouse_id"), QStringLiteral("w1")},
                                                       {QStringLiteral("transaction_type"), QStringLiteral("IN")},
                                                       {QStringLiteral("quantity"), 5},
                                                       {QStringLiteral("x_product_name"), QStringLiteral("ទឹកដូង")}},
                                           QJsonObject{{QStringLiteral("_id"), QStringLiteral("tx-2")},
                                                       {QStringLiteral("product_id"), QStringLiteral("p1")},
                                                       {QStringLiteral("warehouse_id"), QStringLiteral("w1")},
                                                       {QStringLiteral("x_warehouse_name"), QStringLiteral("Main Warehouse")},
                                                       {QStringLiteral("variant_sku"), QStringLiteral("SANDALS-42")},
                                                       {QStringLiteral("remarks"), QStringLiteral("Counter sale")},
                                                       {QStringLiteral("transaction_type"), QStringLiteral("OUT")},
                                                       {QStringLiteral("quantity"), 2},
                                                       {QStringLiteral("x_product_name"), QStringLiteral("Flip-flop Sandals")}}}));
    open(1366);
    auto *stock = page->findChild<StockTileList *>();
    ASSERT_NE(stock, nullptr);
    ASSERT_TRUE(waitUntil([&] { return stockLoaded() && !stock->items().isEmpty(); }));
    auto *history = page->findChild<CardListView *>(QStringLiteral("transactionListView"));
    ASSERT_NE(history, nullptr);
    ASSERT_TRUE(waitUntil([&] { return history->isVisible() && history->itemRects().size() > 1; }));
    QApplication::processEvents();
    // Turns a row's rectangle from content into window coordinates by taking off the scroll
    // position and mapping from the viewport. The height is limited to 56, so a taller row is
    // examined only in its upper part.
    const auto card = [](CardListView *view, int row) {
        const QRect r = view->itemRects().at(row).translated(0, -view->verticalScrollBar()->value());
        return QRect(view->viewport()->mapTo(view->window(), r.topLeft()), QSize(r.width(), std::min(r.height(), 56)));
    };
    // A movement with a warehouse, a variant and remarks is tall enough for all four lines.
    ASSERT_TRUE(waitUntil([&] { return history->itemRects().size() > 2; }));
    const QRect full = history->itemRects().at(2);
    QFont bold = history->font();
    bold.setBold(true);
    // The name is measured in bold and the other lines at 0.85 of the size. The fixed spacing in
    // the sum below comes to 33: 4 + 10 + 2 + 3 + 10 + 4, with the 3 being one for each small
    // line.
    const QFont small = scaledFont(history->font(), 0.85);
    // The card's inset and padding, the name, and three small lines.
    EXPECT_GE(full.height(), 4 + 10 + QFontMetrics(bold).height() + 2 + 3 * (QFontMetrics(small).height() + 1) + 10 + 4)
        << "the fourth line is not cut";
    EXPECT_GT(full.height(), history->itemRects().at(1).height());
    // The stock list begins with a tile, so row 0 will do; the history begins with its summary, so
    // its first movement is row 1.
    for (const auto &[view, row] : {std::pair<CardListView *, int>{stock, 0}, {history, 1}}) {
        const testing::ReadabilityFinding painted = testing::paintedContrast(view->window(), card(view, row), view->objectName());
        // QColor's lightness runs from 0 to 255, so above 200 is a clearly light background. 4.5
        // to 1 is the WCAG AA minimum contrast for text of normal size.
        EXPECT_GT(painted.background.lightness(), 200) << painted.background.name().toStdString();
        EXPECT_GE(painted.ratio, 4.5) << painted.foreground.name().toStdString();
    }
}

// A variant chip shows its whole option wherever the tile has room for it, at both widths.
TEST_F(StockDashboardTest, AVariantChipShowsItsWholeOption)
{
    open(1024);
    auto *list = page->findChild<StockTileList *>();
    // The page is opened only to get a laid-out list whose font serves as the base for the sizes
    // tried below.
    ASSERT_TRUE(waitUntil([&] { return stockLoaded() && !list->items().isEmpty(); }));
    // Text widths do not grow evenly with the font size, so the check runs below, at and above the
    // normal size.
    for (const qreal scale : {0.85, 1.0, 1.3}) {
        const QFont small = scaledFont(list->font(), scale);
        for (const char *chip : {"Size: L", "Size: XL", "Colour: Navy Blue", "Size: M"}) {
            const QString text = QString::fromUtf8(chip);
            // The width comes from one function and the text that fits from another, so this fails
            // if they disagree, for example when the width leaves out space that the text function
            // takes off.
            EXPECT_EQ(stockTileChipText(small, text, stockTileChipWidth(small, text)), text) << chip << " " << scale;
        }
    }
}

// The Stock page the rail opens over the overview has its back arrow on the first visit as on
// coming back from a stock page.
TEST_F(StockDashboardTest, TheBackArrowIsTheSameOnTheFirstVisitAsOnComingBack)
{
    // Does the set-up by hand instead of calling open(), because the page has to be built by route
    // name on top of another page.
    host->resize(1366, 768);
    stack = new QStackedWidget(host.get());
    stack->resize(1366, 768);
    stack->show();
    // The builder stores the new page in the fixture when the navigator asks for "/stock", so
    // `page` stays null until then; any other route gets an empty widget.
    navigator = std::make_unique<Navigator>(stack, [this](const RouteSettings &route) -> QWidget * {
        if (route.name == u"/stock")
            return page = new InventoryDashboardPage(dash, std::nullopt, 0);
        return new QWidget;
    }, QString());
    // The navigator is passed as a parameter and not captured, because a coroutine copies its
    // parameters into its own frame while captures stay in the lambda object.
    const auto overview = [](Navigator *n) -> QCoro::Task<> { co_await n->push(QStringLiteral("/overview")); };
    // As the rail opens a page: over the overview, in place of the page above it.
    const auto rail = [](Navigator *n) -> QCoro::Task<> {
        // Pages are removed until the depth is 1, which leaves just the overview below the new
        // stock page.
        co_await n->pushAndRemoveUntil(QStringLiteral("/stock"), [n](const RouteSettings &) { return n->depth() == 1; });
    };
    // The two are started in this order without a wait between them, so the overview is asked for
    // before the stock page is put over it.
    detach(overview(navigator.get()), QStringLiteral("overview"));
    detach(rail(navigator.get()), QStringLiteral("rail"));
    ASSERT_TRUE(waitUntil([&] { return page && navigator->currentPage() == page && stockLoaded(); }));
    auto *back = page->findChild<QToolButton *>(QStringLiteral("inventoryDashboardBack"));
    ASSERT_TRUE(waitUntil([&] { return back->isVisibleTo(page); })) << "first visit";
    auto *list = page->findChild<StockTileList *>();
    // Given before the tile is clicked, so that the stock-in action is permitted when the sheet
    // opens.
    givePermissions({QStringLiteral("stock-in")});
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->tileRect(0).center());
    QDialog *sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (sheet = findTopLevel<QDialog>(QStringLiteral("stockActionSheet"))); }));
    sheet->findChild<QPushButton *>(QStringLiteral("stockActionIn"))->click();
    ASSERT_TRUE(waitUntil([&] { return navigator->currentPage() && navigator->currentPage()->objectName() == u"fakeActionPage"; }));
    navigator->pop();
    ASSERT_TRUE(waitUntil([&] { return navigator->currentPage() == page; }));
    // Leaves time for a late update of the arrow after the return, so the check looks at its final
    // state.
    spinFor(20);
    EXPECT_TRUE(back->isVisibleTo(page)) << "coming back";
}

// The window-wide loader of a search still out when the page goes leaves with that search, and
// its answer shows nothing.
TEST_F(StockDashboardTest, ASearchOutWhenThePageGoesTakesItsLoaderWithIt)
{
    // Both searches would get an answer that normally shows something: a product for the barcode
    // and an empty match for the photo. Any toast after the page has gone would therefore be a
    // leftover of its search.
    service.on(QStringLiteral("GET"), QStringLiteral("products/detail"),
               FakeResponse::ok(stockProductJson(QStringLiteral("p7"), QStringLiteral("Fresh Coconut"))));
    service.on(QStringLiteral("POST"), QStringLiteral("products/search-by-image"), FakeResponse::ok(QJsonArray{}));
    const QString photo = writeImage(QStringLiteral("shelf.png"));
    for (const bool byImage : {false, true}) {
        SCOPED_TRACE(byImage ? "image" : "barcode");
        open(1366);
        ASSERT_TRUE(waitUntil([&] { return stockLoaded(); }));
        service.clearRequests();
        // The loader is one instance shared by the whole process, so depth is compared with this
        // starting value and not with zero.
        const int before = CustomLoader::instance().depth();
        if (byImage) {
            pickImage(photo);
        } else {
            scanned = QStringLiteral("885");
            QTest::mouseClick(page->findChild<QToolButton *>(QStringLiteral("stockBarcodeButton")), Qt::LeftButton);
        }
        // Checked with no wait after the click: the loader has to be up by the time the click
        // returns, while the search is still out.
        ASSERT_EQ(CustomLoader::instance().depth(), before + 1);
        // Destroys the page directly while its search is running, with the navigator still in
        // place; the pointer is cleared because it does not follow the deletion.
        delete page;
        page = nullptr;
        ASSERT_TRUE(waitUntil([&] { return CustomLoader::instance().depth() == before; }));
        // A photo may still be in preparation when the page goes; then it is never sent.
        const qsizetype requests = sent("GET", "products/detail").size() + sent("POST", "products/search-by-image").size();
        // The barcode lookup goes out once in any case, while a photo is prepared first, so its
        // count may be 0 or 1.
        if (byImage)
            EXPECT_LE(requests, 1);
        else
            EXPECT_EQ(requests, 1);
        EXPECT_TRUE(toasts().isEmpty());
        // Lets go of the deleted page's navigator before the next round, in which open() makes a
        // new stack and a new navigator.
        navigator.reset();
    }
}

} // namespace
} // namespace zv::testing
