/*
 * Renders the sale history, sale detail and currency settings pages at a wide and a narrow size,
 * saves screenshots of them, and checks that the two sale pages need no sideways scrolling. The
 * fixture fills the fake service with demo sales and registers an in-memory currency repository,
 * which has to happen before a page is built. Each test repeats its steps per size and waits for
 * named widgets before its first capture, because the content is not ready as soon as the page is
 * shown.
 */
#include "support/root_permission_grant.h"
#include "core/di/service_locator.h"
#include "core/theme/app_theme.h"
#include "feature/printing/data/services/printer/fake_printer_plugin.h"
#include "feature/printing/data/services/printer/printer_manager.h"
#include "feature/printing/data/services/printer/thermal_printer_service.h"
#include "feature/pos/presentation/cubit/pos_cubit_fixture.h"
#include "feature/printing/presentation/cubit/printer_cubit.h"
#include "feature/pos/presentation/cubit/sale_history_cubit.h"
#include "feature/pos/presentation/pages/currency_settings_page.h"
#include "feature/pos/presentation/pages/page_test_support.h"
#include "feature/pos/presentation/pages/pos_sale_detail_page.h"
#include "feature/pos/presentation/pages/sale_history_screen.h"
#include "feature/printing/printer_test_support.h"
#include "support/screenshot.h"

#include <QJsonArray>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace zv {
namespace {

using testing::FakeResponse;
using testing::waitUntil;

const QList<QSize> kSizes = {QSize(1366, 768), QSize(480, 800)};

// The name sale_history at 480 by 800 becomes sale_history_480x800, so the two sizes do not
// overwrite each other's image.
QString sized(const char *name, QSize size)
{
    return QStringLiteral("%1_%2x%3").arg(QLatin1String(name)).arg(size.width()).arg(size.height());
}

// The price is per unit and pct is a percentage: 2 at 1.5 with 12.5 percent off gives 3 * 0.875 =
// 2.625. The SKU is derived from the quantity, so qty 2 yields SKU-14 and lines of equal quantity
// share one. The name is read as UTF-8 because callers pass Khmer text.
QJsonObject line(const char *name, int qty, double price, double pct = 0)
{
    return QJsonObject{{QStringLiteral("product_id"), QJsonObject{{QStringLiteral("name"), QString::fromUtf8(name)},
                                                                  {QStringLiteral("sku"), QStringLiteral("SKU-%1").arg(qty * 7)}}},
                       {QStringLiteral("quantity"), qty},
                       {QStringLiteral("unit_price"), price},
                       {QStringLiteral("item_discount_pct"), pct},
                       {QStringLiteral("line_total"), qty * price * (1 - pct / 100)}};
}

// Builds demo sale n, cycling through the four methods by n % 4, so twelve sales show each method
// three times. The payment block carries details for its own method; a split sale has nothing
// beyond the method name.
QJsonObject demoSale(int n)
{
    static const char *methods[] = {"cash", "card", "qr", "split"};
    const QString method = QString::fromLatin1(methods[n % 4]);
    QJsonObject payment{{QStringLiteral("method"), method}};
    if (method == u"cash") {
        payment.insert(QStringLiteral("cash_received"), 20);
        // Change is 20 minus the total: 15.25 for n = 0 and 7.25 for n = 8. A cash sale from n =
        // 16 on would make it negative.
        payment.insert(QStringLiteral("change_given"), 20 - (4.75 + n));
    } else if (method == u"card") {
        payment.insert(QStringLiteral("card_last4"), QStringLiteral("4242"));
        payment.insert(QStringLiteral("card_auth_code"), QStringLiteral("A70311"));
    } else if (method == u"qr") {
        payment.insert(QStringLiteral("bakong_transaction_id"), QStringLiteral("BKH98004886"));
        payment.insert(QStringLiteral("paid_amount"), 23000);
        payment.insert(QStringLiteral("paid_currency"), QStringLiteral("KHR"));
    }
    // The amounts rise with n but stay consistent: the subtotal less the 0.5 discount is the
    // total. The _id counts from 0 and the sale and receipt numbers from 1, so n = 0 gives 65e0000
    // and TXN-20280215-0001. For n = 11 the time is 13:17, from 8 + 11 / 2 in whole hours and 77 %
    // 60 minutes.
    return QJsonObject{{QStringLiteral("_id"), QStringLiteral("65e%1").arg(n, 4, 10, QLatin1Char('0'))},
                       {QStringLiteral("sale_id"), QStringLiteral("TXN-20280215-%1").arg(n + 1, 4, 10, QLatin1Char('0'))},
                       {QStringLiteral("receipt_number"), QStringLiteral("R280215-%1").arg(n + 1, 3, 10, QLatin1Char('0'))},
                       {QStringLiteral("total"), 4.75 + n},
                       {QStringLiteral("subtotal"), 5.25 + n},
                       {QStringLiteral("discount_total"), 0.5},
                       {QStringLiteral("payment_method"), method},
                       {QStringLiteral("payment"), payment},
                       {QStringLiteral("created_at"), QStringLiteral("2028-02-15T%1:%2:00+07:00").arg(8 + n / 2, 2, 10, QLatin1Char('0')).arg(n * 7 % 60, 2, 10, QLatin1Char('0'))}};
}

class SalePagesScreenshots : public testing::PosServiceFixture {
protected:
    void SetUp() override
    {
        PosServiceFixture::SetUp();
        refunder.emplace(QList<QPair<QString, QString>>{{QStringLiteral("sale"), QStringLiteral("refund")}});
        AppTheme::apply(*qApp, AppTheme::light());
        testing::useLoopbackPrinterAddress();
        currency->stored.usdToKhrRate = 4100;
        currency->stored.lastRateUpdateAt = QDateTime(QDate(2028, 2, 14), QTime(8, 30));
        CurrencyAuditLogEntry up;
        up.oldRate = 4050;
        up.newRate = 4100;
        up.changedBy = QStringLiteral("cashier");
        up.changedAt = QDateTime(QDate(2028, 2, 14), QTime(8, 30));
        // A fall from 4120 to 4050 beside the rise from 4050 to 4100, so the audit tab has both
        // directions to show, one entry with notes and one without.
        CurrencyAuditLogEntry down = up;
        down.oldRate = 4120;
        down.newRate = 4050;
        down.isManual = false;
        down.changedBy = QStringLiteral("ស៊ុន វណ្ណា");
        down.notes = QStringLiteral("Matched the market rate");
        down.changedAt = QDateTime(QDate(2028, 2, 3), QTime(9, 7));
        currency->log = {up, down};
        // CurrencySettingsPage is handed no repository by its test, so this registration has to be
        // in place before the page is created.
        sl().registerSingleton<CurrencyRepository>(currency);

        QJsonArray sales;
        // The history test waits for exactly twelve tiles, so the two numbers must change
        // together.
        for (int n = 0; n < 12; ++n)
            sales.append(demoSale(n));
        service.on(QStringLiteral("GET"), QStringLiteral("pos/reports/sales"), FakeResponse::ok(sales));
        // The lines agree with the totals of demoSale(0): 2 * 1.5 + 2.25 = 5.25, its subtotal.
        QJsonObject receiptSale = demoSale(0);
        receiptSale.insert(QStringLiteral("items"), QJsonArray{line("Iced Coffee · កាហ្វេទឹកកក", 2, 1.5), line("Num Pang · នំបុ័ង", 1, 2.25)});
        service.on(QStringLiteral("GET"), QStringLiteral("pos/sales/*/receipt"), FakeResponse::ok(receiptSale));
        // The same sale in the shape of the detail route, where cashier, terminal, shift and
        // customer are blocks beside the sale and the lines sit at the top level instead of inside
        // it.
        QJsonObject detailSale = demoSale(0);
        detailSale.insert(QStringLiteral("coins_earned"), 4);
        service.on(QStringLiteral("GET"), QStringLiteral("pos/sales/*"),
                   FakeResponse::ok(QJsonObject{
                       {QStringLiteral("sale"), detailSale},
                       {QStringLiteral("cashier"), QJsonObject{{QStringLiteral("first_name"), QStringLiteral("Sokha")},
                                                               {QStringLiteral("last_name"), QStringLiteral("Chan")}}},
                       {QStringLiteral("terminal"), QJsonObject{{QStringLiteral("name"), QStringLiteral("Front Counter")},
                                                                {QStringLiteral("code"), QStringLiteral("T1")}}},
                       {QStringLiteral("shift"), QJsonObject{{QStringLiteral("status"), QStringLiteral("open")},
                                                             {QStringLiteral("opened_at"), QStringLiteral("2028-02-15T07:00:00+07:00")}}},
                       {QStringLiteral("customer"), QJsonObject{{QStringLiteral("first_name"), QStringLiteral("ចាន់")},
                                                                {QStringLiteral("last_name"), QStringLiteral("ធីតា")}}},
                       {QStringLiteral("payment"), demoSale(0).value(QStringLiteral("payment"))},
                       {QStringLiteral("lines"), QJsonArray{line("Iced Coffee · កាហ្វេទឹកកក", 2, 1.5, 12.5), line("Num Pang · នំបុ័ង", 1, 2.25)}}}));
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse order, so that the registration does not outlive this test and
        // reach the next one.
        sl().unregister<CurrencyRepository>();
        refunder.reset();
        PosServiceFixture::TearDown();
    }
    // Optional so that the grant starts after the base SetUp and ends before the base TearDown,
    // rather than lasting as long as the fixture.
    std::optional<testing::RootPermissionGrant> refunder;

    // Constructed with the fixture, so it is in place before SetUp builds its local QDateTime
    // values.
    testing::PhnomPenhZone zone;
    std::shared_ptr<testing::MemoryCurrencyRepository> currency = std::make_shared<testing::MemoryCurrencyRepository>();
};

TEST_F(SalePagesScreenshots, SaleHistoryListSheetAndRefundDialogFitBothSizes)
{
    // Declared before printer, which is given a pointer to it, and therefore destroyed after it.
    Preferences prefs{dir.filePath(QStringLiteral("printer.ini"))};
    testing::RecordedPauses pauses;
    PrinterManager::Options options = testing::quickOptions(pauses);
    options.plugin = std::make_shared<FakePrinterPlugin>();
    auto printer = std::make_shared<PrinterCubit>(std::make_shared<ThermalPrinterService>(
        std::make_shared<testing::FakeProfileRepository>(), PrinterProfile::receipt, std::make_shared<PrinterManager>(options), &prefs));
    for (const QSize size : kSizes) {
        // The clock is fixed at noon on the day of the demo sales, so the list does not depend on
        // when the test runs. A new cubit per size makes both passes start from the same state.
        auto history = std::make_shared<SaleHistoryCubit>(repository, [] { return QDateTime(QDate(2028, 2, 15), QTime(12, 0)); });
        SaleHistoryScreen screen(history, printer, nullptr);
        screen.resize(size);
        screen.show();
        ASSERT_TRUE(waitUntil([&] { return screen.findChildren<QWidget *>(QStringLiteral("saleTile")).size() == 12; }));
        auto *list = screen.findChild<QScrollArea *>(QStringLiteral("saleHistoryList"));
        // A maximum of 0 means the content is no wider than the viewport; the width is printed to
        // tell which size failed.
        EXPECT_EQ(list->horizontalScrollBar()->maximum(), 0) << size.width();
        testing::saveScreenshot(&screen, sized("sale_history", size));

        QWidget *first = screen.findChildren<QWidget *>(QStringLiteral("saleTile")).first();
        // Clicks 60 right and 20 down from the tile's corner, since a click without a point would
        // go to its centre.
        QTest::mouseClick(first, Qt::LeftButton, {}, QPoint(60, 20));
        QWidget *sheet = nullptr;
        // The predicate assigns as it tests, so sheet holds the window once the wait succeeds.
        ASSERT_TRUE(waitUntil([&] { return (sheet = testing::visibleWindowNamed(QStringLiteral("saleDetailsSheet"))); }));
        EXPECT_LE(sheet->height(), size.height());
        testing::saveScreenshot(sheet, sized("sale_details_sheet", size));
        sheet->close();

        QTest::mouseClick(first->findChild<QToolButton *>(QStringLiteral("saleTileRefund")), Qt::LeftButton);
        QWidget *dialog = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (dialog = testing::visibleWindowNamed(QStringLiteral("confirmAction"))); }));
        testing::saveScreenshot(dialog, sized("sale_refund_dialog", size));
        dialog->close();
        // The lookup goes by window name, so a dialog still on screen could be taken for the new
        // one in the next pass.
        ASSERT_TRUE(waitUntil([&] { return !testing::visibleWindowNamed(QStringLiteral("confirmAction")); }));
    }
}

TEST_F(SalePagesScreenshots, SaleDetailPageFitsBothSizes)
{
    for (const QSize size : kSizes) {
        PosSaleDetailPage page(QStringLiteral("TXN-20280215-0001"), QStringLiteral("R280215-001"), nullptr, repository);
        page.resize(size);
        page.show();
        ASSERT_TRUE(waitUntil([&] { return page.findChild<QScrollArea *>(QStringLiteral("saleDetailBody")) != nullptr; }));
        // Lets pending layout work run first, as the scroll bar's range may be out of date until
        // then.
        QCoreApplication::processEvents();
        EXPECT_EQ(page.findChild<QScrollArea *>(QStringLiteral("saleDetailBody"))->horizontalScrollBar()->maximum(), 0);
        testing::saveScreenshot(&page, sized("pos_sale_detail", size));
    }
}

TEST_F(SalePagesScreenshots, CurrencyTabsFitBothSizes)
{
    for (const QSize size : kSizes) {
        CurrencySettingsPage page(nullptr);
        page.resize(size);
        page.show();
        auto *tabs = page.findChild<QTabBar *>(QStringLiteral("currencyTabs"));
        // The rate widget must exist as soon as the page is constructed, because the result of
        // findChild is used unchecked; the wait is for it to become visible.
        ASSERT_TRUE(waitUntil([&] { return page.findChild<QWidget *>(QStringLiteral("currencyRate"))->isVisible(); }));
        testing::saveScreenshot(&page, sized("currency_rates", size));
        tabs->setCurrentIndex(1);
        testing::saveScreenshot(&page, sized("currency_display", size));
        tabs->setCurrentIndex(2);
        // The two rows are the up and down entries from SetUp.
        ASSERT_TRUE(waitUntil([&] { return page.findChildren<QWidget *>(QStringLiteral("currencyAuditRow")).size() == 2; }));
        testing::saveScreenshot(&page, sized("currency_audit_log", size));
    }
}

} // namespace
} // namespace zv
