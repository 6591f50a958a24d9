/*
 * Drives SaleHistoryScreen from its day tabs down to the requests it sends and the receipts it
 * prints. A tab makes the SaleHistoryCubit ask pos/reports/sales for that day, and the answer
 * becomes tiles with refund and print buttons. HTTP answers are scripted on the fixture's service
 * and print jobs end in a local PrinterSink, so the tests can count requests and read printed
 * bytes. Since answers arrive through the event loop, the tests wait for a state or a request
 * count before they check. Answers, clock and permissions are set before open(), which builds the
 * screen from them.
 */
#include "support/root_permission_grant.h"
#include "core/di/service_locator.h"
#include "feature/printing/data/services/printer/fake_printer_plugin.h"
#include "feature/printing/data/services/printer/printer_manager.h"
#include "feature/printing/data/services/printer/thermal_printer_service.h"
#include "feature/printing/presentation/cubit/printer_cubit.h"
#include "feature/pos/presentation/cubit/sale_history_cubit.h"
#include "feature/pos/presentation/cubit/pos_cubit_fixture.h"
#include "feature/pos/presentation/pages/page_test_support.h"
#include "feature/pos/presentation/pages/sale_history_screen.h"
#include "feature/printing/presentation/widgets/receipt_print_mode_sheet.h"
#include "feature/printing/printer_test_support.h"
#include "support/printer_sink.h"
#include "support/screenshot.h"

#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace zv {
namespace {

using testing::FakeRequest;
using testing::FakeResponse;
using testing::waitUntil;

// Everything follows from n: 2 gives _id 65e0002, sale_id TXN-2, receipt R1002 and a total of
// 4.50. The two ids differ on purpose in form, so a request path shows which one was used:
// receipts are fetched by sale_id, refunds are posted by _id.
QJsonObject sale(int n, const QString &createdAt, const QString &method = QStringLiteral("cash"))
{
    // Pads n with zeros to four decimal digits.
    return QJsonObject{{QStringLiteral("_id"), QStringLiteral("65e%1").arg(n, 4, 10, QLatin1Char('0'))},
                       {QStringLiteral("sale_id"), QStringLiteral("TXN-%1").arg(n)},
                       {QStringLiteral("receipt_number"), QStringLiteral("R%1").arg(1000 + n)},
                       {QStringLiteral("total"), 2.5 + n},
                       {QStringLiteral("payment_method"), method},
                       {QStringLiteral("created_at"), createdAt}};
}

// Has to name the same day as the fixture's now, or the sales stop counting as today's and their
// refunds are refused.
QString today(const char *time = "10:00:00")
{
    return QStringLiteral("2028-02-15T") + QLatin1String(time) + QStringLiteral("+07:00");
}

class SaleHistoryScreenTest : public testing::PosServiceFixture {
protected:
    void SetUp() override
    {
        // The base goes first, since the cubit built below takes the repository that comes from
        // it.
        PosServiceFixture::SetUp();
        // Tests may refund by default; one that needs a cashier without that right resets this
        // grant first.
        refunder.emplace(QList<QPair<QString, QString>>{{QStringLiteral("sale"), QStringLiteral("refund")}});
        testing::useLoopbackPrinterAddress();
        // The sink has to listen before its port can go into the printer configuration below. When
        // this ASSERT fails, the test body is not run.
        ASSERT_TRUE(sink.start());
        // The locator is shared beyond this fixture, so TearDown takes the repository out again.
        sl().registerSingleton<CurrencyRepository>(currency);
        PrinterManager::Options options = testing::quickOptions(pauses);
        options.plugin = std::make_shared<FakePrinterPlugin>();
        printerService = std::make_shared<ThermalPrinterService>(profiles, PrinterProfile::receipt,
                                                                 std::make_shared<PrinterManager>(options), &prefs);
        printerService->updateConfig(testing::networkConfig(sink.port()));
        printer = std::make_shared<PrinterCubit>(printerService);
        // The lambda reads now on each call instead of copying it, so a test can move the clock by
        // assigning the member.
        history = std::make_shared<SaleHistoryCubit>(repository, [this] { return now; });
    }
    void TearDown() override
    {
        // The screen goes before the currency repository and the grant are withdrawn, so it does
        // not outlive what it was opened with.
        screen.reset();
        sl().unregister<CurrencyRepository>();
        refunder.reset();
        PosServiceFixture::TearDown();
    }
    // Optional so that it can be granted in SetUp and dropped early, in the middle of a test.
    std::optional<testing::RootPermissionGrant> refunder;

    // Every day answers `sales` (sliced into pages of 20 with a total), unless scripted apart.
    void serveSales(const QJsonArray &sales)
    {
        // The list is captured by value because callers pass temporaries. The date asked for is
        // ignored, so a test can put a sale from another day under the chosen tab.
        service.onHandler(QStringLiteral("GET"), QStringLiteral("pos/reports/sales"), [sales](const FakeRequest &request) {
            const int page = request.queryValue(QStringLiteral("page")).toInt();
            QJsonArray slice;
            // Pages count from 1: page 2 starts at index 20, so a list of 26 leaves six entries
            // for it.
            for (qsizetype i = (page - 1) * 20; i < sales.size() && i < page * 20; ++i)
                slice.append(sales.at(i));
            // The total is the length of the whole list, not of the slice, which lets the cubit
            // tell that more pages follow.
            return FakeResponse::body(200, QJsonObject{{QStringLiteral("success"), true},
                                                       {QStringLiteral("data"), slice},
                                                       {QStringLiteral("meta"), QJsonObject{{QStringLiteral("page"), page},
                                                                                            {QStringLiteral("limit"), 20},
                                                                                            {QStringLiteral("total"), sales.size()}}}});
        });
    }

    // Kept out of SetUp so that a test can first script answers or replace history. tiles() and
    // tile() dereference screen, so they need this call before them.
    void open(int width = 480, int height = 800)
    {
        screen = std::make_unique<SaleHistoryScreen>(history, printer, nullptr);
        screen->resize(width, height);
        screen->show();
    }

    // findChildren also returns hidden widgets, so the size of this list counts the tiles that
    // exist, not those in view.
    QList<QWidget *> tiles() const
    {
        QList<QWidget *> out;
        for (QWidget *w : screen->findChildren<QWidget *>(QStringLiteral("saleTile")))
            out.append(w);
        return out;
    }
    // Looks for the sale_id such as TXN-1, not the _id. Without a match it returns nullptr, so a
    // wait can use it directly as its condition.
    QWidget *tile(const QString &saleId) const
    {
        for (QWidget *w : tiles())
            if (w->property("saleId").toString() == saleId)
                return w;
        return nullptr;
    }
    // Does not tell which load has finished. Tests that start another load therefore wait for the
    // number of requests as well.
    bool loaded() const { return history->state().status == SaleHistoryStatus::loaded; }

    QList<FakeRequest> salesRequests() const { return service.requestsTo(QStringLiteral("GET"), QStringLiteral("pos/reports/sales")); }

    testing::PhnomPenhZone zone;
    // Built without a zone, so this is noon in local time. zone is declared above it and is
    // therefore constructed first.
    QDateTime now{QDate(2028, 2, 15), QTime(12, 0)};
    // The printer service gets a pointer to this, so it stays declared above the service and is
    // destroyed after it.
    Preferences prefs{dir.filePath(QStringLiteral("printer.ini"))};
    std::shared_ptr<testing::MemoryCurrencyRepository> currency = std::make_shared<testing::MemoryCurrencyRepository>();
    std::shared_ptr<testing::FakeProfileRepository> profiles = std::make_shared<testing::FakeProfileRepository>();
    testing::RecordedPauses pauses;
    testing::PrinterSink sink;
    std::shared_ptr<ThermalPrinterService> printerService;
    std::shared_ptr<PrinterCubit> printer;
    std::shared_ptr<SaleHistoryCubit> history;
    std::unique_ptr<SaleHistoryScreen> screen;
};

TEST_F(SaleHistoryScreenTest, OneTabPerDayOfTheMonthUpToTodaySelectedAndATabLoadsItsDay)
{
    serveSales({sale(1, today())});
    open();
    auto *tabs = screen->findChild<QTabBar *>(QStringLiteral("saleHistoryTabs"));
    ASSERT_NE(tabs, nullptr);
    // One tab for each day from 1 to 15 February, so the index is the day minus one: 14 is the
    // 15th and 2 is the 3rd.
    EXPECT_EQ(tabs->count(), 15);
    EXPECT_EQ(tabs->currentIndex(), 14);
    EXPECT_EQ(tabs->tabText(14), QStringLiteral("15 Feb"));
    EXPECT_EQ(tabs->tabText(2), QStringLiteral("3 Feb"));
    ASSERT_TRUE(waitUntil([&] { return loaded() && tiles().size() == 1; }));
    // Opening asks for the selected day alone; the other fourteen tabs cause no request until they
    // are chosen.
    ASSERT_EQ(salesRequests().size(), 1);
    EXPECT_EQ(salesRequests().at(0).queryValue(QStringLiteral("date")), QStringLiteral("2028-02-15"));

    tabs->setCurrentIndex(2);
    ASSERT_TRUE(waitUntil([&] { return salesRequests().size() == 2 && loaded(); }));
    const FakeRequest chosen = salesRequests().at(1);
    EXPECT_EQ(chosen.path, QStringLiteral("pos/reports/sales"));
    // The count rules out extra parameters, since the loop below would only notice a missing or
    // wrong one.
    EXPECT_EQ(chosen.query.queryItems().size(), 4);
    for (const auto &[key, value] : {std::pair{"page", "1"}, std::pair{"limit", "20"}, std::pair{"date", "2028-02-03"},
                                     std::pair{"tz", "Asia/Phnom_Penh"}})
        EXPECT_EQ(chosen.queryValue(QLatin1String(key)), QLatin1String(value)) << key;

    // Refresh reloads the chosen day, not today.
    QTest::mouseClick(screen->findChild<QToolButton *>(QStringLiteral("saleHistoryRefresh")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return salesRequests().size() == 3 && loaded(); }));
    EXPECT_EQ(salesRequests().at(2).queryValue(QStringLiteral("date")), QStringLiteral("2028-02-03"));
}

TEST_F(SaleHistoryScreenTest, TheTabsRunFromTheFirstOfTheMonthToToday)
{
    serveSales({});
    // A day within an ordinary February, a leap day and the first of a month. They give 10, 29 and
    // 1 tabs, the last being the case where today is also the first tab.
    for (const QDate day : {QDate(2027, 2, 10), QDate(2028, 2, 29), QDate(2028, 12, 1)}) {
        now = QDateTime(day, QTime(9, 0));
        // A new cubit and screen for each date, so no selection carries over from the one before.
        // The screen is declared second and is thus destroyed before the local cubit pointer.
        auto fresh = std::make_shared<SaleHistoryCubit>(repository, [this] { return now; });
        SaleHistoryScreen page(fresh, printer, nullptr);
        auto *tabs = page.findChild<QTabBar *>(QStringLiteral("saleHistoryTabs"));
        EXPECT_EQ(tabs->count(), day.day()) << day.toString().toStdString();
        EXPECT_EQ(tabs->currentIndex(), day.day() - 1);
        EXPECT_EQ(page.days().first(), QDate(day.year(), day.month(), 1));
        EXPECT_EQ(page.days().last(), day);
    }
}

// 21:34 UTC on 15 Dec is 04:34 on 16 Dec at the store: a machine on UTC must not name the 15th.
TEST_F(SaleHistoryScreenTest, TodayIsTheStoresDayWhateverTheMachinesZone)
{
    testing::MachineZone utc("UTC");
    now = QDateTime(QDate(2026, 12, 15), QTime(21, 34), Qt::UTC);
    // Replaces the cubit from SetUp with one that is told the store's zone. This has to happen
    // before open(), which hands history to the screen.
    history = std::make_shared<SaleHistoryCubit>(repository, [this] { return now; }, SaleHistoryCubit::storeZone());
    // Both sales are served for the 16th, though TXN-2 was made at 21:20 on the 15th by the
    // store's clock. It shows up as a tile all the same, which allows the refund check below.
    serveSales({sale(1, QStringLiteral("2026-12-16T04:20:00+07:00")), sale(2, QStringLiteral("2026-12-15T21:20:00+07:00"))});
    open(1024, 700);

    auto *tabs = screen->findChild<QTabBar *>(QStringLiteral("saleHistoryTabs"));
    ASSERT_NE(tabs, nullptr);
    // 16 tabs mean the store's date was taken; the machine's date would give 15.
    ASSERT_EQ(tabs->count(), 16);
    EXPECT_EQ(tabs->tabText(tabs->count() - 1), QStringLiteral("16 Dec"));
    EXPECT_EQ(tabs->currentIndex(), tabs->count() - 1);
    ASSERT_TRUE(waitUntil([&] { return loaded() && tile(QStringLiteral("TXN-1")); }));
    ASSERT_EQ(salesRequests().size(), 1);
    EXPECT_EQ(salesRequests().at(0).queryValue(QStringLiteral("date")), QStringLiteral("2026-12-16"));
    EXPECT_EQ(salesRequests().at(0).queryValue(QStringLiteral("tz")), QStringLiteral("Asia/Phnom_Penh"));
    // Times are the store's too, and only a sale of the store's today may be refunded.
    EXPECT_TRUE(tile(QStringLiteral("TXN-1"))->findChild<QLabel *>(QStringLiteral("saleTileSubtitle"))->text().contains(u"04:20"));
    testing::saveScreenshot(screen.get(), QStringLiteral("sale_history_store_day_1024x700"));
    QTest::mouseClick(tile(QStringLiteral("TXN-2"))->findChild<QToolButton *>(QStringLiteral("saleTileRefund")), Qt::LeftButton);
    EXPECT_EQ(testing::visibleWindowNamed(QStringLiteral("confirmAction")), nullptr);
    QTest::mouseClick(tile(QStringLiteral("TXN-1"))->findChild<QToolButton *>(QStringLiteral("saleTileRefund")), Qt::LeftButton);
    QWidget *dialog = nullptr;
    // The lambda stores what it finds in dialog and the pointer itself serves as the condition, so
    // after the wait dialog is the visible window.
    ASSERT_TRUE(waitUntil([&] { return (dialog = testing::visibleWindowNamed(QStringLiteral("confirmAction"))); }));
    dialog->close();
}

TEST_F(SaleHistoryScreenTest, AnAnswerForADayNoLongerSelectedIsNotShown)
{
    serveSales({sale(1, today())});
    // Takes the place of the handler from serveSales for the same route. The 3rd is answered with
    // TXN-3 and any other day, today included, with TXN-4.
    service.onHandler(QStringLiteral("GET"), QStringLiteral("pos/reports/sales"), [](const FakeRequest &request) {
        const QString day = request.queryValue(QStringLiteral("date"));
        FakeResponse answer = FakeResponse::ok(QJsonArray{sale(day == u"2028-02-03" ? 3 : 4, today())});
        if (day == u"2028-02-03")
            answer.delayMs = 400;
        return answer;
    });
    open();
    ASSERT_TRUE(waitUntil([&] { return loaded(); }));
    auto *tabs = screen->findChild<QTabBar *>(QStringLiteral("saleHistoryTabs"));
    // Both changes happen without a wait between them, so the request for the 3rd is still open
    // when the 4th is chosen.
    tabs->setCurrentIndex(2);
    tabs->setCurrentIndex(3);
    // The first load for today already showed TXN-4, so the tile alone proves nothing. Three
    // requests are today, the 3rd and the 4th.
    ASSERT_TRUE(waitUntil([&] { return salesRequests().size() == 3 && loaded() && tile(QStringLiteral("TXN-4")); }));
    // Longer than the 400 ms delay: the late answer must have had its chance to arrive, or the
    // checks below would pass too early.
    testing::spinFor(700);
    EXPECT_EQ(tiles().size(), 1);
    EXPECT_NE(tile(QStringLiteral("TXN-4")), nullptr);
    EXPECT_EQ(history->state().selectedDate(), QDate(2028, 2, 4));
}

TEST_F(SaleHistoryScreenTest, ScrollingToTheEndOfABusyDayAppendsTheNextPage)
{
    QJsonArray sales;
    // 26 is one full page of 20 and a second with 6.
    for (int n = 0; n < 26; ++n)
        sales.append(sale(n, today()));
    serveSales(sales);
    open();
    ASSERT_TRUE(waitUntil([&] { return loaded() && tiles().size() == 20; }));
    EXPECT_TRUE(history->state().hasMore());
    EXPECT_EQ(salesRequests().size(), 1);
    auto *list = screen->findChild<QScrollArea *>(QStringLiteral("saleHistoryList"));
    // Until the list is laid out the scroll bar has no range, and setting it to a maximum of 0
    // would move nothing and load nothing.
    ASSERT_TRUE(waitUntil([&] { return list->verticalScrollBar()->maximum() > 0; }));
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    ASSERT_TRUE(waitUntil([&] { return tiles().size() == 26; }));
    ASSERT_EQ(salesRequests().size(), 2);
    EXPECT_EQ(salesRequests().at(1).queryValue(QStringLiteral("page")), QStringLiteral("2"));
    EXPECT_EQ(salesRequests().at(1).queryValue(QStringLiteral("date")), QStringLiteral("2028-02-15"));
    // All 26 sales are loaded now, as many as the total in the answer, so scrolling has nothing
    // left to ask for.
    EXPECT_FALSE(history->state().hasMore());
}

TEST_F(SaleHistoryScreenTest, AFailedLoadShowsTheErrorAndADayWithoutSalesTheEmptyText)
{
    // Answers are handed out in order: the first load gets the failure and the retry gets the
    // empty day.
    service.onSequence(QStringLiteral("GET"), QStringLiteral("pos/reports/sales"),
                       {FakeResponse::failure(500, QStringLiteral("Sales report unavailable")), FakeResponse::ok(QJsonArray{})});
    open();
    ASSERT_TRUE(waitUntil([&] { return history->state().status == SaleHistoryStatus::error; }));
    QWidget *error = screen->findChild<QWidget *>(QStringLiteral("errorView"));
    ASSERT_NE(error, nullptr);
    // The message is optional and is dereferenced in the next check, so the test has to stop here
    // without one.
    ASSERT_TRUE(history->state().errorMessage);
    EXPECT_EQ(error->findChild<QLabel *>(QStringLiteral("statusMessage"))->text(), *history->state().errorMessage);
    QTest::mouseClick(error->findChild<QPushButton *>(QStringLiteral("errorViewRetry")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return loaded(); }));
    QWidget *empty = screen->findChild<QWidget *>(QStringLiteral("emptyView"));
    // findChild also returns hidden widgets, so finding the view does not yet show that it is on
    // screen.
    ASSERT_TRUE(empty && empty->isVisible());
    EXPECT_EQ(empty->findChild<QLabel *>(QStringLiteral("statusMessage"))->text(), QStringLiteral("No sales recorded for this date"));
}

// The same sale seen in the three shapes a receipt answer comes in.
TEST_F(SaleHistoryScreenTest, EveryShapeOfReceiptAnswerOpensTheSameDetailsSheet)
{
    serveSales({sale(1, today("09:05:00"))});
    // Holds a total and nothing else. The receipt number and the time checked at the end can
    // therefore only come from the listed sale.
    const QJsonObject saleObject{{QStringLiteral("total"), 3.5}};
    // The first line is plain: 2 times 1.25 is 2.50. The second has its name nested under
    // product_id and no quantity, which counts as one, and the variant's price of 4 wins over the
    // unit price of 9.
    const QJsonArray lines{QJsonObject{{QStringLiteral("product_name"), QStringLiteral("Iced Coffee · កាហ្វេទឹកកក")},
                                       {QStringLiteral("quantity"), 2},
                                       {QStringLiteral("unit_price"), 1.25}},
                           QJsonObject{{QStringLiteral("product_id"), QJsonObject{{QStringLiteral("name"), QStringLiteral("Shirt")}}},
                                       {QStringLiteral("unit_price"), 9},
                                       {QStringLiteral("variant_id"),
                                        QJsonObject{{QStringLiteral("price"), 4},
                                                    {QStringLiteral("options"), QJsonObject{{QStringLiteral("colour"), QStringLiteral("Red")}}}}}}};
    // In this third shape the total sits at the top level and the lines are called items.
    QJsonObject bare = saleObject;
    bare.insert(QStringLiteral("items"), lines);
    const QList<QJsonObject> shapes{
        QJsonObject{{QStringLiteral("data"), QJsonObject{{QStringLiteral("sale"), saleObject}, {QStringLiteral("lines"), lines}}}},
        QJsonObject{{QStringLiteral("sale"), saleObject}, {QStringLiteral("lines"), lines}}, bare};
    open(1366, 768);
    ASSERT_TRUE(waitUntil([&] { return loaded() && tile(QStringLiteral("TXN-1")); }));

    QStringList first;
    for (const QJsonObject &shape : shapes) {
        // Set anew before each click, so that every round opens the sheet from its own shape.
        service.on(QStringLiteral("GET"), QStringLiteral("pos/sales/*/receipt"), FakeResponse::ok(shape));
        QTest::mouseClick(tile(QStringLiteral("TXN-1")), Qt::LeftButton, {}, QPoint(60, 20));
        QWidget *sheet = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (sheet = testing::visibleWindowNamed(QStringLiteral("saleDetailsSheet"))); }));
        QStringList shown;
        for (const char *name : {"saleDetailsReceipt", "saleDetailsTime", "saleDetailsSubtotal", "saleDetailsDiscount", "saleDetailsTotal"})
            shown.append(sheet->findChild<QLabel *>(QLatin1String(name))->text());
        // Labels of different lines share their object names, so each text is stored behind its
        // name, as in saleDetailsLineQty=2x. The checks after the loop search for these pairs.
        for (QLabel *l : sheet->findChildren<QLabel *>()) {
            const QString n = l->objectName();
            if (n.startsWith(QStringLiteral("saleDetailsLine")))
                shown.append(n + QLatin1Char('=') + l->text());
        }
        // The listed sale has a payment method, but none of the receipts names a payment, and the
        // sheet then has no such row.
        EXPECT_EQ(sheet->findChild<QWidget *>(QStringLiteral("saleDetailsPayment")), nullptr);
        // The first round compares the list with itself; it sets the reference for the other two,
        // and its actual values are checked after the loop.
        if (first.isEmpty())
            first = shown;
        EXPECT_EQ(shown, first);
        QTest::mouseClick(sheet->findChild<QToolButton *>(QStringLiteral("saleDetailsClose")), Qt::LeftButton);
        // Without this wait the next round could find the sheet that is still closing and read the
        // old texts.
        ASSERT_TRUE(waitUntil([&] { return !testing::visibleWindowNamed(QStringLiteral("saleDetailsSheet")); }));
    }
    const QString joined = first.join(u'|');
    // The lines add up to 6.50, yet the subtotal is 3.50: it follows the sale's total rather than
    // a sum of the lines. A missing discount is shown as zero.
    EXPECT_EQ(first.mid(0, 5), (QStringList{QStringLiteral("R1001"), QStringLiteral("15 Feb 2028, 09:05"), QStringLiteral("$3.50"),
                                           QStringLiteral("-$0.00"), QStringLiteral("$3.50")}))
        << joined.toStdString();
    EXPECT_TRUE(joined.contains(QStringLiteral("saleDetailsLineQty=2x"))) << joined.toStdString();
    EXPECT_TRUE(joined.contains(QStringLiteral("saleDetailsLineAmount=$2.50"))) << joined.toStdString();
    EXPECT_TRUE(joined.contains(QStringLiteral("saleDetailsLineVariant=Red"))) << joined.toStdString();
    EXPECT_TRUE(joined.contains(QStringLiteral("saleDetailsLineAmount=$4.00"))) << joined.toStdString();
}

TEST_F(SaleHistoryScreenTest, AFailedDetailsFetchShowsTheBannerAndTheMessage)
{
    serveSales({sale(1, today())});
    service.on(QStringLiteral("GET"), QStringLiteral("pos/sales/*/receipt"), FakeResponse::failure(500, QStringLiteral("Receipt store down")));
    open();
    ASSERT_TRUE(waitUntil([&] { return loaded() && tile(QStringLiteral("TXN-1")); }));
    QTest::mouseClick(tile(QStringLiteral("TXN-1")), Qt::LeftButton, {}, QPoint(60, 20));
    // The toast has a fixed text, while the banner below repeats the error kept in the cubit's
    // state.
    ASSERT_TRUE(waitUntil([&] { return testing::toastTexts(screen.get()).contains(QStringLiteral("Failed to load sale details")); }));
    auto *banner = screen->findChild<QLabel *>(QStringLiteral("saleHistoryBannerText"));
    EXPECT_TRUE(banner->isVisible());
    ASSERT_TRUE(history->state().actionError);
    EXPECT_EQ(banner->text(), *history->state().actionError);
    // The receipt is asked for by sale_id, and a failure is not retried by itself.
    EXPECT_EQ(service.countOf(QStringLiteral("GET"), QStringLiteral("pos/sales/TXN-1/receipt")), 1);
}

TEST_F(SaleHistoryScreenTest, OnlyTodaysSalesOpenTheRefundDialogAndAShortReasonIsRefused)
{
    // One minute before midnight and midnight itself, in the store's offset: the first is
    // yesterday's sale, the second already today's.
    serveSales({sale(1, QStringLiteral("2028-02-14T23:59:00+07:00")), sale(2, QStringLiteral("2028-02-15T00:00:00+07:00"))});
    open(1366, 768);
    ASSERT_TRUE(waitUntil([&] { return loaded() && tiles().size() == 2; }));

    // The button can be clicked on an older sale too; the refusal comes as a toast and not as a
    // disabled button.
    QTest::mouseClick(tile(QStringLiteral("TXN-1"))->findChild<QToolButton *>(QStringLiteral("saleTileRefund")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] {
        return testing::toastTexts(screen.get()).contains(QStringLiteral("Refunds are only allowed for sales made today."));
    }));
    EXPECT_EQ(testing::visibleWindowNamed(QStringLiteral("confirmAction")), nullptr);

    QTest::mouseClick(tile(QStringLiteral("TXN-2"))->findChild<QToolButton *>(QStringLiteral("saleTileRefund")), Qt::LeftButton);
    QWidget *dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (dialog = testing::visibleWindowNamed(QStringLiteral("confirmAction"))); }));
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("confirmActionMessage"))->text(), QStringLiteral("Refund receipt R1002?"));
    // The total of sale 2 is 2.5 plus 2.
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("confirmActionAmount"))->text(), QStringLiteral("$4.50"));
    // Under 3 characters the refund cannot be confirmed; Enter is Cancel and sends nothing.
    auto *confirm = dialog->findChild<QPushButton *>(QStringLiteral("confirmActionConfirm"));
    auto *reason = dialog->findChild<QLineEdit *>(QStringLiteral("confirmActionReason"));
    // Four characters long but only two without the spaces around them, so the reason is still too
    // short. Three letters are the first that pass.
    reason->setText(QStringLiteral(" ab "));
    EXPECT_FALSE(confirm->isEnabled());
    reason->setText(QStringLiteral("abc"));
    EXPECT_TRUE(confirm->isEnabled());
    EXPECT_TRUE(dialog->findChild<QPushButton *>(QStringLiteral("confirmActionCancel"))->isDefault());
    QTest::keyClick(dialog->findChild<QPushButton *>(QStringLiteral("confirmActionCancel")), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !testing::visibleWindowNamed(QStringLiteral("confirmAction")); }));
    // A request would leave through the event loop, so it gets some time before the count of zero
    // is taken as proof.
    testing::spinFor(100);
    EXPECT_EQ(service.countOf(QStringLiteral("POST"), QStringLiteral("pos/sales/*/refund")), 0);
}

// Only a holder of the refund pair is offered the refund; the reprint stays for everyone.
TEST_F(SaleHistoryScreenTest, WithoutTheRefundPairNoTileOffersTheRefund)
{
    // The fixture's refund grant has to go before the cashier's is made, so that viewing sales is
    // the one right left.
    refunder.reset();
    testing::RootPermissionGrant cashier({{QStringLiteral("sale"), QStringLiteral("view")}});
    serveSales({sale(1, today())});
    open(1366, 768);
    ASSERT_TRUE(waitUntil([&] { return loaded() && tiles().size() == 1; }));
    QWidget *only = tile(QStringLiteral("TXN-1"));
    // isVisibleTo asks whether the button would show along with its tile, so the result does not
    // depend on the tile being on screen itself.
    EXPECT_FALSE(only->findChild<QToolButton *>(QStringLiteral("saleTileRefund"))->isVisibleTo(only));
    EXPECT_TRUE(only->findChild<QToolButton *>(QStringLiteral("saleTilePrint"))->isVisibleTo(only));
}

TEST_F(SaleHistoryScreenTest, ConfirmingSendsOneRefundClosesAtOnceAndRemovesTheSale)
{
    // TXN-2 was paid by qr, unlike the default cash, so the method in the refund request can be
    // traced back to the sale.
    serveSales({sale(1, today()), sale(2, today(), QStringLiteral("qr"))});
    FakeResponse slow = FakeResponse::ok(QJsonObject{{QStringLiteral("status"), QStringLiteral("refunded")}});
    // Keeps the refund running long enough for the actioning state to be seen below.
    slow.delayMs = 300;
    service.on(QStringLiteral("POST"), QStringLiteral("pos/sales/*/refund"), slow);
    open(1366, 768);
    ASSERT_TRUE(waitUntil([&] { return loaded() && tiles().size() == 2; }));
    QTest::mouseClick(tile(QStringLiteral("TXN-2"))->findChild<QToolButton *>(QStringLiteral("saleTileRefund")), Qt::LeftButton);
    QWidget *dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (dialog = testing::visibleWindowNamed(QStringLiteral("confirmAction"))); }));
    dialog->findChild<QLineEdit *>(QStringLiteral("confirmActionReason"))->setText(QStringLiteral("abc"));
    // Confirming may destroy the dialog and its button. A QPointer turns null then, where a plain
    // pointer would dangle in the lines that follow.
    QPointer<QPushButton> confirm = dialog->findChild<QPushButton *>(QStringLiteral("confirmActionConfirm"));
    QPointer<QWidget> shown = dialog;
    QTest::mouseClick(confirm, Qt::LeftButton);
    // Tries a double click on confirm; it must not lead to a second refund.
    if (confirm)
        QTest::mouseClick(confirm, Qt::LeftButton);
    EXPECT_TRUE(!shown || !shown->isVisible());
    // The dialog is gone before the request has reached the service, so closing does not wait for
    // an answer.
    EXPECT_EQ(service.countOf(QStringLiteral("POST"), QStringLiteral("pos/sales/*/refund")), 0);
    // While it runs no tile offers buttons.
    ASSERT_TRUE(waitUntil([&] { return history->state().status == SaleHistoryStatus::actioning; }));
    EXPECT_FALSE(tile(QStringLiteral("TXN-1"))->findChild<QToolButton *>(QStringLiteral("saleTileRefund"))->isVisible());

    ASSERT_TRUE(waitUntil([&] { return tiles().size() == 1; }));
    const QList<FakeRequest> posts = service.requestsTo(QStringLiteral("POST"), QStringLiteral("pos/sales/*/refund"));
    // Two clicks, one request.
    ASSERT_EQ(posts.size(), 1);
    // The path carries the _id of the sale, not TXN-2.
    EXPECT_EQ(posts.at(0).path, QStringLiteral("pos/sales/65e0002/refund"));
    // Compares the whole body, so an additional field would fail as well. The method is sent under
    // both names, and the items stay an empty array.
    EXPECT_EQ(posts.at(0).jsonObject(), (QJsonObject{{QStringLiteral("items"), QJsonArray{}},
                                                     {QStringLiteral("method"), QStringLiteral("qr")},
                                                     {QStringLiteral("refund_method"), QStringLiteral("qr")},
                                                     {QStringLiteral("reason"), QStringLiteral("abc")}}));
    EXPECT_NE(tile(QStringLiteral("TXN-1")), nullptr);
    EXPECT_FALSE(screen->findChild<QWidget *>(QStringLiteral("saleHistoryBanner"))->isVisible());
}

TEST_F(SaleHistoryScreenTest, AFailedRefundKeepsTheSaleAndDismissReloads)
{
    serveSales({sale(1, today())});
    service.on(QStringLiteral("POST"), QStringLiteral("pos/sales/*/refund"), FakeResponse::failure(409, QStringLiteral("Shift already closed")));
    open();
    ASSERT_TRUE(waitUntil([&] { return loaded() && tiles().size() == 1; }));
    QTest::mouseClick(tile(QStringLiteral("TXN-1"))->findChild<QToolButton *>(QStringLiteral("saleTileRefund")), Qt::LeftButton);
    QWidget *dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (dialog = testing::visibleWindowNamed(QStringLiteral("confirmAction"))); }));
    dialog->findChild<QLineEdit *>(QStringLiteral("confirmActionReason"))->setText(QStringLiteral("wrong item"));
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("confirmActionConfirm")), Qt::LeftButton);
    // The label exists, hidden, before anything fails, so it can be fetched here and watched until
    // it appears.
    auto *banner = screen->findChild<QLabel *>(QStringLiteral("saleHistoryBannerText"));
    ASSERT_TRUE(waitUntil([&] { return banner->isVisible(); }));
    EXPECT_TRUE(banner->text().contains(QStringLiteral("Shift already closed"))) << banner->text().toStdString();
    // Only a refund that succeeded removes the tile.
    EXPECT_EQ(tiles().size(), 1);
    // Counted before the click, so the wait below ties the reload to the dismissal as exactly one
    // more request.
    const int before = int(salesRequests().size());
    QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("saleHistoryBannerDismiss")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return salesRequests().size() == before + 1 && loaded(); }));
    EXPECT_FALSE(banner->isVisible());
}

TEST_F(SaleHistoryScreenTest, AReprintGoesToTheReceiptPrinterOnceAndADismissedSheetPrintsNothing)
{
    serveSales({sale(1, today())});
    service.on(QStringLiteral("GET"), QStringLiteral("pos/sales/*/receipt"),
               FakeResponse::ok(QJsonObject{{QStringLiteral("sale"), QJsonObject{{QStringLiteral("receipt_number"), QStringLiteral("R1001")},
                                                                                 {QStringLiteral("total"), 3.5}}},
                                            {QStringLiteral("lines"), QJsonArray{QJsonObject{{QStringLiteral("product_name"), QStringLiteral("Tea")},
                                                                                             {QStringLiteral("quantity"), 1},
                                                                                             {QStringLiteral("unit_price"), 3.5}}}}}));
    open();
    ASSERT_TRUE(waitUntil([&] { return loaded() && tiles().size() == 1; }));
    // Prints TXN-1 with the named button, or dismisses the sheet when choice is nullptr. It
    // returns a bool because ASSERT cannot be used in a lambda with a return value; the callers
    // assert instead. It waits for the sheet to close, so the next call cannot pick up the old
    // one.
    auto printOnce = [&](const char *choice) -> bool {
        QTest::mouseClick(tile(QStringLiteral("TXN-1"))->findChild<QToolButton *>(QStringLiteral("saleTilePrint")), Qt::LeftButton);
        ReceiptPrintModeSheet *sheet = nullptr;
        if (!waitUntil([&] { return (sheet = testing::visibleTopLevel<ReceiptPrintModeSheet>()); }))
            return false;
        if (choice)
            QTest::mouseClick(sheet->findChild<QPushButton *>(QLatin1String(choice)), Qt::LeftButton);
        else
            sheet->reject();
        return waitUntil([&] { return !testing::visibleTopLevel<ReceiptPrintModeSheet>(); });
    };

    ASSERT_TRUE(printOnce(nullptr));
    // Gives a job sent by mistake time to reach the sink before the count of zero is checked.
    testing::spinFor(200);
    EXPECT_EQ(sink.connectionCount(), 0);
    // Dismissing is no failure: the printer's state stays as it was before.
    EXPECT_EQ(printer->state().status, PrinterJobStatus::idle);

    ASSERT_TRUE(printOnce("receiptPrintModeThermal"));
    ASSERT_TRUE(waitUntil([&] { return printer->state().status == PrinterJobStatus::success; }));
    // Success on the sending side does not mean the sink has read everything yet, so the bytes are
    // waited for separately.
    ASSERT_TRUE(waitUntil([&] { return sink.allBytes().contains("R1001"); }));
    // A reachability probe may connect without sending; one job carries the receipt.
    int receipts = 0;
    for (const QByteArray &job : sink.jobs())
        receipts += job.isEmpty() ? 0 : 1;
    EXPECT_EQ(receipts, 1);
    EXPECT_TRUE(sink.allBytes().contains("Tea"));
    // One fetch for each call of printOnce, so the dismissed sheet had its receipt fetched as
    // well.
    EXPECT_EQ(service.countOf(QStringLiteral("GET"), QStringLiteral("pos/sales/TXN-1/receipt")), 2);
    EXPECT_TRUE(testing::toastTexts(screen.get()).isEmpty());
}

} // namespace
} // namespace zv
