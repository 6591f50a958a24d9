/*
 * These tests open the real reports page with a financial tab and check what a user would see:
 * amounts, colours, comparison, ring, channel cards, errors and export. The fixture registers
 * factories for the tab, so the page builds its cubit and widget over a fake repository, date
 * picker, save dialog and hold timer. A click or a period choice starts a request, the repository
 * logs its filter and answers from its fields, and the test waits for the cubit to settle before
 * reading widgets by object name. Fields must be set before the action that uses them, or while a
 * gate holds the request. The last test checks the ring's sections without a page.
 */
#include "core/services/locale_service.h"
#include "core/services/translator.h"
#include "core/storage/preferences.h"
#include "core/utils/json_read.h"
#include "shared/bloc/permission_cubit.h"
#include "feature/reports/data/services/data_export_service.h"
#include "feature/reports/data/services/report_export_location_service.h"
#include "feature/reports/domain/repositories/reports_repository.h"
#include "feature/reports/presentation/cubit/financial_report_cubit.h"
#include "feature/reports/presentation/pages/financial_report_tab.h"
#include "feature/reports/presentation/pages/reports_page.h"
#include "feature/reports/presentation/widgets/export_options_dialog.h"
#include "support/animation_clock.h"
#include "support/screenshot.h"
#include "support/toast_texts.h"
#include "support/wait.h"

#include <QCoro/QCoroFuture>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QPointer>
#include <QCoreApplication>
#include <QLabel>
#include <QPromise>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <ctime>
#include <memory>

namespace zv {
namespace {

// The texts are decoded as UTF-8 because some hold Khmer letters, arrows or an en dash.
QString fq(const char *text) { return QString::fromUtf8(text); }

class FinTabRepository final : public ReportsRepository {
public:
    QCoro::Task<ReportPage<SalesReportRecord>> getSalesReport(SalesReportFilter) override
    {
        co_return ReportPage<SalesReportRecord>{};
    }
    QCoro::Task<ReportPage<ShiftReportRecord>> getShiftReport(ShiftReportFilter) override
    {
        co_return ReportPage<ShiftReportRecord>{};
    }
    QCoro::Task<ReportPage<TerminalReportRecord>> getTerminalReport(TerminalReportFilter) override
    {
        co_return ReportPage<TerminalReportRecord>{};
    }
    // The filter is logged before the wait, so a test can see that a request was made while it is
    // still held. Failure and report are read after the wait, so a test may swap them while the
    // request is pending.
    QCoro::Task<FinancialReport> getFinancialReport(FinancialReportFilter filter) override
    {
        filters.append(filter);
        if (gate) {
            // The local copy keeps the promise alive: tests finish the gate and reset the member
            // straight away, possibly before this coroutine has resumed.
            const std::shared_ptr<QPromise<void>> held = gate;
            co_await held->future();
        }
        if (failure)
            std::rethrow_exception(failure);
        co_return report;
    }
    QCoro::Task<ReportPage<InventoryReportRecord>> getInventoryReport(InventoryReportFilter) override
    {
        co_return ReportPage<InventoryReportRecord>{};
    }
    QCoro::Task<ReportPage<InventoryTransactionRecord>> getInventoryTransactionsReport(InventoryTransactionFilter) override
    {
        co_return ReportPage<InventoryTransactionRecord>{};
    }
    // Without a comparison this throws, which lets a test check that the report still loads when
    // its comparison fails. The count goes up in both cases.
    QCoro::Task<FinancialComparison> getFinancialComparison(FinancialReportFilter) override
    {
        ++comparisons;
        if (!comparison)
            throw json::JsonReadError("server error");
        co_return *comparison;
    }
    QList<FinancialReportFilter> filters;
    int comparisons = 0;
    FinancialReport report;
    // Empty means that the comparison request fails, not that it returns no deltas.
    std::optional<FinancialComparison> comparison;
    std::exception_ptr failure;
    // When set, report requests wait on it. The test must start it, finish it to let the requests
    // go on, and then reset it so that later ones pass straight through.
    std::shared_ptr<QPromise<void>> gate;
};

// Notes what it was asked and keeps the callback. A test confirms a range by calling onPicked, and
// plays a cancelled pick by not calling it.
class FinTabPicker final : public DateRangePicker {
public:
    void pick(QWidget *, QDate first, QDate last, std::optional<DateRange> initial,
              std::function<void(DateRange)> picked) override
    {
        asked.append({first, last, initial});
        onPicked = std::move(picked);
    }
    struct Ask {
        QDate first, last;
        std::optional<DateRange> initial;
    };
    QList<Ask> asked;
    std::function<void(DateRange)> onPicked;
};

class FinTabSaveAs final : public SaveFileDialog {
public:
    QCoro::Task<std::optional<QString>> ask(SaveFileRequest request) override
    {
        requests.append(request);
        co_return answer;
    }
    QList<SaveFileRequest> requests;
    // Returned for every request. It stays empty unless a test sets a path.
    std::optional<QString> answer;
};

// Ignores the duration and keeps the callback, so the exported state lasts until the test runs
// `pending`.
class FinTabHold final : public ReportHoldTimer {
public:
    void start(int, std::function<void()> done) override { pending.append(std::move(done)); }
    QList<std::function<void()>> pending;
};

// The figures agree with each other: 12000 - 1500 = 10500 net sales, - 250 refunds = 10250, - 8000
// cost = 2250, - 2500 expenses = -250 net profit. The channels add up as well: 6000 + 4250 = 10250
// and -400 + 150 = -250. Keep these sums when changing a number.
FinancialReport finTabReport()
{
    FinancialReport r;
    r.summary.grossSales = 12000;
    r.summary.discounts = 1500;
    r.summary.netSales = 10500;
    r.summary.refunds = 250;
    r.summary.netRevenue = 10250;
    r.summary.cogs = 8000;
    r.summary.grossProfit = 2250;
    r.summary.operatingExpenses = 2500;
    r.summary.netProfit = -250;
    r.summary.salesTax = 320.5;
    r.summary.missingCostLines = 3;
    r.total = r.summary;
    r.online.netRevenue = 6000;
    r.online.netProfit = -400;
    r.pos.netRevenue = 4250;
    r.pos.netProfit = 150;
    r.basisAmount = 10250;
    // The segments add up to the basis: 8000 + 2500 + 0 - 250 = 10250. The zero and the negative
    // one are there because the legend must list them too.
    r.segments = {{fq("cogs"), fq("COGS"), 8000},
                  {fq("operating_expenses"), fq("Commission"), 2500},
                  {fq("payment_processing"), fq("ថ្លៃទូទាត់ KHQR · Payment processing"), 0},
                  {fq("net_profit"), fq("Net profit"), -250}};
    return r;
}

class FinancialReportTabTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The zone is fixed for the test and put back in TearDown. tzset makes the C library read
        // the changed variable.
        m_oldTz = qgetenv("TZ");
        qputenv("TZ", "Asia/Phnom_Penh");
        tzset();
        Preferences::setShared(std::make_shared<Preferences>(dir.filePath(fq("shared.ini"))));
        Translator::instance().load();
        LocaleService::instance().updateLocale(QLocale(fq("en")));
        // The page creates its tabs through this registry, so the factories are where the test
        // slips in its fakes and gets hold of the cubit.
        registry.registerTab(ReportTab::financial,
                             {[this] {
                                  auto cubit = std::make_shared<FinancialReportCubit>(
                                      repository, std::make_shared<DataExportService>(QString()),
                                      std::unique_ptr<ReportHoldTimer>(hold = new FinTabHold));
                                  // Keeping a shared pointer lets tests read the state directly.
                                  // It also keeps the cubit alive, and with it the hold timer that
                                  // `hold` points to without owning.
                                  made.append(cubit);
                                  return std::static_pointer_cast<StateHolder>(cubit);
                              },
                              [](StateHolder *holder, const ReportTabContext &context, QWidget *parent) -> QWidget * {
                                  // The cast relies on the first factory having made a
                                  // FinancialReportCubit; the two must be changed together.
                                  return new FinancialReportTab(static_cast<FinancialReportCubit *>(holder), context,
                                                                parent);
                              }});
        repository->report = finTabReport();
        FinancialComparison c;
        // One rise, one fall and one zero, so that each sign has an expected arrow.
        c.deltas = {{fq("net_revenue"), 12.345}, {fq("gross_profit"), -4}, {fq("net_profit"), 0}};
        repository->comparison = c;
    }
    void TearDown() override
    {
        // The page goes first, while the permissions, preferences and other objects its context
        // refers to still exist.
        page.reset();
        qputenv("TZ", m_oldTz);
        tzset();
        Preferences::setShared(nullptr);
    }
    // Sends a role that carries analytics.export, the permission the export button depends on.
    // Tests that skip this call see the bar without its button.
    void grantExport()
    {
        permissions.emit(PermissionLoaded{RolePermissionCatalogEntity{{RoleWithPermissionsEntity{
            fq("r1"), fq("Owner"), fq("owner"), {},
            {PermissionEntity{fq("p1"), fq("analytics.export"), fq("reports"), fq("analytics"), fq("export"), {}}}}}}});
    }
    // The date is passed in so that the default month and the number of period choices don't
    // depend on the day the tests run.
    void open(QDate today = QDate(2025, 3, 15))
    {
        ReportTabContext context;
        // The context holds plain pointers to fixture members, so the page must not outlive the
        // fixture.
        context.permissions = &permissions;
        context.exportLocation = std::make_shared<ReportExportLocationService>(saveAs, &prefs);
        context.rangePicker = picker;
        context.today = [today] { return today; };
        page = std::make_unique<ReportsPage>(context, registry);
        page->resize(1366, 768);
        page->show();
    }
    // Waits for the load that `loads` requests make to end.
    bool settled(qsizetype loads)
    {
        return testing::waitUntil([this, loads] {
            // The count is checked before the status: right after a click the cubit may still be
            // loaded from the previous request, and the status alone would end the wait too early.
            if (repository->filters.size() < loads || made.isEmpty())
                return false;
            // An exported or loading state doesn't count as settled.
            const FinancialStatus s = made.constLast()->state().status;
            return s == FinancialStatus::loaded || s == FinancialStatus::error;
        });
    }
    // Gives null when no child has both this name and this type. Several tests use that to check
    // that a part was not built at all.
    template <class W> W *find(const char *name) const { return page->findChild<W *>(fq(name)); }
    QString text(const char *name) const
    {
        auto *label = find<QLabel>(name);
        // A marker text makes a missing label show up as a failed comparison instead of a null
        // pointer crash.
        return label ? label->text() : fq("<missing>");
    }
    QColor colour(const char *name) const { return find<QLabel>(name)->palette().color(QPalette::WindowText); }
    void shoot(const char *name)
    {
        // Takes a wide and a narrow picture. The events are processed after each resize so the
        // layout settles, and the first size is restored for the checks that follow.
        for (const QSize size : {QSize(1366, 768), QSize(480, 860)}) {
            page->resize(size);
            QCoreApplication::processEvents();
            testing::saveScreenshot(page.get(), fq("reports_financial_%1_%2x%3").arg(fq(name)).arg(size.width()).arg(size.height()));
        }
        page->resize(1366, 768);
    }

    QTemporaryDir dir;
    // Has to come after `dir`, whose path it uses.
    Preferences prefs{dir.filePath(fq("p.ini"))};
    PermissionCubit permissions{nullptr, nullptr};
    std::shared_ptr<FinTabRepository> repository = std::make_shared<FinTabRepository>();
    std::shared_ptr<FinTabPicker> picker = std::make_shared<FinTabPicker>();
    std::shared_ptr<FinTabSaveAs> saveAs = std::make_shared<FinTabSaveAs>();
    // Null until the page has asked the registry for its cubit, so it is tested before use.
    FinTabHold *hold = nullptr;
    ReportTabRegistry registry;
    QList<std::shared_ptr<FinancialReportCubit>> made;
    std::unique_ptr<ReportsPage> page;

private:
    QByteArray m_oldTz;
};

TEST_F(FinancialReportTabTest, TheCurrentMonthShowsItsStatementComparisonRingAndChannels)
{
    testing::ManualAnimationClock clock; // the pictures' animations move only when told
    grantExport();
    open();
    ASSERT_TRUE(settled(1));
    EXPECT_EQ(repository->filters.at(0), FinancialReportFilter::currentMonth(QDate(2025, 3, 15)));
    EXPECT_EQ(find<QComboBox>("financialPeriod")->currentData().toString(), fq("2025-03"));
    // January to March plus the custom choice: 3 + 1 = 4.
    EXPECT_EQ(find<QComboBox>("financialPeriod")->count(), 4);

    EXPECT_EQ(text("financialLabel_discounts"), fq("(") + t("reports.financial.discounts") + fq(")"));
    // Discounts are stored as a positive 1500. The statement shows them as a deduction, with a
    // minus on the amount and brackets around the label.
    EXPECT_EQ(text("financialAmount_discounts"), fq("-$1,500.00"));
    EXPECT_EQ(colour("financialAmount_discounts"), QColor(0xEF, 0x6C, 0x00));
    EXPECT_EQ(text("financialAmount_net_sales"), fq("$10,500.00"));
    EXPECT_EQ(text("financialAmount_net_profit"), fq("-$250.00"));
    EXPECT_EQ(colour("financialAmount_net_profit"), QColor(0xE5, 0x39, 0x35));
    EXPECT_EQ(text("financialSalesTaxMemo"), t("reports.financial.sales_tax_memo", {{"amount", fq("$320.50")}}));
    // The 3 comes from missingCostLines in the report.
    EXPECT_EQ(text("financialDataQualityText"),
              fq("3 sold lines have no cost price, so gross profit may be overstated."));

    QStringList deltas;
    // 12.345 is cut to one decimal as 12.3%, -4 loses its sign because the down arrow carries it,
    // and 0 counts as a rise.
    for (const char *key : {"financialDelta_net_revenue", "financialDelta_gross_profit", "financialDelta_net_profit"})
        deltas.append(find<QLabel>(key)->property("deltaText").toString());
    EXPECT_EQ(deltas, (QStringList{fq("↑ 12.3%"), fq("↓ 4.0%"), fq("↑ 0.0%")}));
    EXPECT_EQ(find<QLabel>("financialDelta_gross_profit")->property("deltaColour").value<QColor>(), QColor(0xE5, 0x39, 0x35));

    QWidget *online = find<QWidget>("financialChannelCard_online");
    ASSERT_NE(online, nullptr);
    auto *onlineProfit = online->findChild<QLabel *>(fq("financialChannelAmount_net_profit"));
    EXPECT_EQ(onlineProfit->text(), fq("-$400.00"));
    // A loss on a channel card keeps the page's normal text colour, unlike the red net profit of
    // the statement above.
    EXPECT_EQ(onlineProfit->palette().color(QPalette::WindowText), page->palette().color(QPalette::WindowText));
    ASSERT_NE(find<QWidget>("financialChannelCard_pos"), nullptr);
    EXPECT_EQ(online->width(), find<QWidget>("financialChannelCard_pos")->width());

    ASSERT_NE(find<QWidget>("financialRing"), nullptr);
    QStringList legend;
    // Cost, expenses and net profit take their translated names, so "Commission" from the report
    // is not shown, while payment_processing keeps the label that came with it.
    for (QLabel *label : page->findChildren<QLabel *>(fq("financialLegendLabel")))
        legend.append(label->text());
    EXPECT_EQ(legend, (QStringList{t("reports.financial.cogs"), t("reports.financial.operating_expenses"),
                                   fq("ថ្លៃទូទាត់ KHQR · Payment processing"), t("reports.financial.net_profit")}));
    EXPECT_TRUE(find<QPushButton>("financialExport")->isEnabled());
    EXPECT_TRUE(find<QPushButton>("financialExport")->isVisibleTo(page.get()));
    clock.advanceBy(200); // the ring's 150 ms draw-in, for the picture only
    shoot("all_channels");
    auto *scroll = find<QScrollArea>("financialScroll");
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    shoot("all_channels_lower");

    // Net profit of zero is green.
    repository->report.summary.netProfit = 0;
    // The edited report reaches the page through a new request, which the channel click starts.
    QTest::mouseClick(find<QPushButton>("financialChannel_pos"), Qt::LeftButton);
    ASSERT_TRUE(settled(2));
    // settled looks at the cubit, not at the widgets, so the label is waited for separately.
    ASSERT_TRUE(testing::waitUntil([this] { return text("financialAmount_net_profit") == fq("$0.00"); }));
    EXPECT_EQ(colour("financialAmount_net_profit"), QColor(0x38, 0x8E, 0x3C));
}

TEST_F(FinancialReportTabTest, TheChannelAndThePeriodEachStartALoad)
{
    open();
    ASSERT_TRUE(settled(1));
    QTest::mouseClick(find<QPushButton>("financialChannel_online"), Qt::LeftButton);
    ASSERT_TRUE(settled(2));
    EXPECT_EQ(repository->filters.at(1), (FinancialReportFilter{SalesChannelFilter::online, fq("2025-03-01"),
                                                                fq("2025-03-31")}));
    // The cards split a total by channel, so there are none once a single channel is chosen.
    EXPECT_EQ(find<QWidget>("financialChannelCard_online"), nullptr);
    EXPECT_EQ(find<QWidget>("financialChannelCard_pos"), nullptr);
    shoot("online");

    auto *period = find<QComboBox>("financialPeriod");
    period->setCurrentIndex(1);
    // Setting the index from code doesn't emit activated, which Qt sends for a user's choice, so
    // the test emits it. Index 1 is the month before the current one.
    Q_EMIT period->activated(1);
    ASSERT_TRUE(settled(3));
    EXPECT_EQ(repository->filters.at(2), (FinancialReportFilter{SalesChannelFilter::online, fq("2025-02-01"),
                                                                fq("2025-02-28")}));

    // A cancelled pick asks nothing and keeps the period; a confirmed one loads the range.
    const int custom = period->findData(fq("custom"));
    // The box now shows the custom choice although no range has been picked yet.
    period->setCurrentIndex(custom);
    Q_EMIT period->activated(custom);
    ASSERT_EQ(picker->asked.size(), 1);
    // The picker may go from the start of 2020 up to today, and opens on the range last loaded,
    // here February.
    EXPECT_EQ(picker->asked.at(0).first, QDate(2020, 1, 1));
    EXPECT_EQ(picker->asked.at(0).last, QDate(2025, 3, 15));
    EXPECT_EQ(picker->asked.at(0).initial, (DateRange{QDate(2025, 2, 1), QDate(2025, 2, 28)}));
    // The callback has not been called, which is what a cancelled pick looks like. No fourth
    // request may follow, and the box must have gone back to February.
    testing::spinFor(50);
    EXPECT_EQ(repository->filters.size(), 3);
    EXPECT_EQ(period->currentData().toString(), fq("2025-02"));
    EXPECT_FALSE(find<QWidget>("financialCustomRange")->isVisible());
    // The callback kept from the same pick is used now. The range crosses a year end, so both
    // years have to appear in the shown text.
    picker->onPicked(DateRange{QDate(2024, 12, 5), QDate(2025, 1, 9)});
    ASSERT_TRUE(settled(4));
    EXPECT_EQ(repository->filters.at(3), (FinancialReportFilter{SalesChannelFilter::online, fq("2024-12-05"),
                                                                fq("2025-01-09")}));
    EXPECT_EQ(text("financialCustomRange"), fq("05 Dec 2024 – 09 Jan 2025"));
    EXPECT_EQ(period->currentData().toString(), fq("custom"));
}

TEST_F(FinancialReportTabTest, DecemberOffersThirteenChoices)
{
    open(QDate(2025, 12, 31));
    ASSERT_TRUE(settled(1));
    // Twelve months plus the custom choice.
    EXPECT_EQ(find<QComboBox>("financialPeriod")->count(), 13);
    EXPECT_EQ(repository->filters.at(0).dateTo, fq("2025-12-31"));
}

TEST_F(FinancialReportTabTest, NoDecidingAmountMeansNoRingAndNoExport)
{
    grantExport();
    FinancialReport quiet;
    // Discounts and sales tax are set while sales, revenue and profit stay at zero, so these two
    // alone must not count as something to draw or export.
    quiet.summary.discounts = 5;
    quiet.summary.salesTax = 2;
    quiet.segments = {{fq("cogs"), fq("COGS"), 0}};
    repository->report = quiet;
    // Makes the comparison request throw. The report must settle all the same, without the strip.
    repository->comparison.reset();
    open();
    ASSERT_TRUE(settled(1));
    EXPECT_EQ(repository->comparisons, 1);
    EXPECT_NE(find<QWidget>("financialIncomeStatement"), nullptr);
    EXPECT_EQ(find<QWidget>("financialPieCard"), nullptr);
    EXPECT_EQ(find<QWidget>("financialComparisonStrip"), nullptr);
    EXPECT_EQ(find<QWidget>("financialDataQualityBanner"), nullptr);
    EXPECT_FALSE(find<QPushButton>("financialExport")->isEnabled());
    shoot("no_data");
}

TEST_F(FinancialReportTabTest, AFailureShowsTheErrorViewNeverTheStatementOfAnotherChoice)
{
    repository->failure = std::make_exception_ptr(json::JsonReadError("field \"cogs\" must be a number"));
    // The gate holds the first load open long enough to see the loading view.
    repository->gate = std::make_shared<QPromise<void>>();
    repository->gate->start();
    open();
    // Created while the request is still held, so the toast raised by the failure can't be missed.
    testing::ToastRecorder toasts(page.get());
    EXPECT_TRUE(find<QWidget>("financialLoading")->isVisible());
    // The gate is finished before it is dropped. The waiting request has its own copy, and the
    // retry below finds no gate.
    repository->gate->finish();
    repository->gate.reset();
    ASSERT_TRUE(settled(1));
    ASSERT_TRUE(testing::waitUntil([&toasts] { return !toasts.texts().isEmpty(); }));
    EXPECT_EQ(toasts.texts(), QStringList{t("error.generic")});
    EXPECT_TRUE(find<QWidget>("financialError")->isVisible());
    EXPECT_EQ(text("financialErrorText"), t("error.generic"));
    EXPECT_FALSE(find<QWidget>("financialExportBar")->isVisible());
    shoot("error");

    // With the failure cleared, the retry has to repeat the same filter and bring the statement
    // back.
    repository->failure = nullptr;
    QTest::mouseClick(find<QPushButton>("financialRetry"), Qt::LeftButton);
    ASSERT_TRUE(settled(2));
    EXPECT_EQ(repository->filters.at(1), repository->filters.at(0));
    EXPECT_TRUE(find<QWidget>("financialRefresher")->isVisible());

    // A good statement for all channels is now on the page. When the switch to one channel fails,
    // that statement must be hidden, as its figures belong to the earlier choice.
    repository->failure = std::make_exception_ptr(json::JsonReadError("field \"cogs\" must be a number"));
    QTest::mouseClick(find<QPushButton>("financialChannel_pos"), Qt::LeftButton);
    ASSERT_TRUE(settled(3));
    // One toast for each failed load; the successful retry added none.
    ASSERT_TRUE(testing::waitUntil([&toasts] { return toasts.texts().size() == 2; }));
    EXPECT_TRUE(find<QWidget>("financialError")->isVisible());
    EXPECT_FALSE(find<QWidget>("financialRefresher")->isVisible());
    EXPECT_FALSE(find<QWidget>("financialExportBar")->isVisible());
}

TEST_F(FinancialReportTabTest, WhileAnotherMonthLoadsTheOldStatementNeitherShowsNorExports)
{
    grantExport();
    open();
    ASSERT_TRUE(settled(1));
    repository->gate = std::make_shared<QPromise<void>>();
    repository->gate->start();
    auto *period = find<QComboBox>("financialPeriod");
    period->setCurrentIndex(1);
    Q_EMIT period->activated(1);
    // Waits for the request alone. settled would not do here, because the held load can't reach
    // loaded.
    ASSERT_TRUE(testing::waitUntil([this] { return repository->filters.size() == 2; }));
    EXPECT_TRUE(find<QWidget>("financialLoading")->isVisible());
    EXPECT_FALSE(find<QWidget>("financialRefresher")->isVisible());
    auto *oldAmount = find<QWidget>("financialAmount_discounts");
    // The old amount may be gone or just hidden; either way it isn't on show.
    EXPECT_TRUE(!oldAmount || !oldAmount->isVisible());
    EXPECT_FALSE(find<QWidget>("financialExportBar")->isVisible());
    (void)made.constLast()->exportData(dir.filePath(fq("early.csv")), fq("csv"));
    // Asking the cubit directly goes around the hidden export bar, so the cubit itself must refuse
    // while the new month loads.
    EXPECT_FALSE(QFile::exists(dir.filePath(fq("early.csv"))));

    // Swapped in while the request waits at the gate. The repository reads its report after the
    // gate, so this load brings back 777 instead of 1500.
    FinancialReport february = finTabReport();
    february.summary.discounts = 777;
    repository->report = february;
    repository->gate->finish();
    repository->gate.reset();
    ASSERT_TRUE(settled(2));
    EXPECT_EQ(text("financialAmount_discounts"), fq("-$777.00"));
    EXPECT_TRUE(find<QPushButton>("financialExport")->isEnabled());
}

TEST_F(FinancialReportTabTest, WithoutTheExportPermissionTheBarIsEmpty)
{
    open();
    ASSERT_TRUE(settled(1));
    EXPECT_TRUE(find<QWidget>("financialExportBar")->isVisible());
    // The bar stays in place and the button inside it is what is hidden, so the two are checked
    // separately.
    EXPECT_FALSE(find<QPushButton>("financialExport")->isVisibleTo(page.get()));
}

TEST_F(FinancialReportTabTest, TheExportWritesTheReportAndTheDialogClosesAfterTheHold)
{
    grantExport();
    open();
    testing::ToastRecorder toasts(page.get());
    ASSERT_TRUE(settled(1));
    // The chosen name has no ending; the file checked further down is march.csv, so the export
    // adds it.
    saveAs->answer = dir.filePath(fq("march"));
    QTest::mouseClick(find<QPushButton>("financialExport"), Qt::LeftButton);
    ExportOptionsDialog *dialog = nullptr;
    // The dialog is a window of its own, so it is looked for among the top-level widgets and not
    // below the page.
    ASSERT_TRUE(testing::waitUntil([&dialog] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<ExportOptionsDialog *>(w); d && d->isVisible())
                dialog = d;
        return dialog != nullptr;
    }));
    EXPECT_TRUE(dialog->isModal());
    QTest::mouseClick(dialog->findChild<QPushButton *>(fq("exportButton")), Qt::LeftButton);
    // The pending hold shows that the file was written and the exported state reached. `hold` is
    // checked first as it starts out null.
    ASSERT_TRUE(testing::waitUntil([this] { return hold && !hold->pending.isEmpty(); }));
    ASSERT_EQ(saveAs->requests.size(), 1);
    EXPECT_TRUE(saveAs->requests.at(0).suggestedName.startsWith(fq("financial_report"))) << saveAs->requests.at(0).suggestedName.toStdString();
    const QString written = dir.filePath(fq("march.csv"));
    EXPECT_TRUE(QFile::exists(written));
    EXPECT_EQ(made.constLast()->state().status, FinancialStatus::exported);
    ASSERT_TRUE(testing::waitUntil([&toasts] { return !toasts.texts().isEmpty(); }));
    EXPECT_EQ(toasts.texts(), QStringList{t("reports.common.exported_to", {{"path", written}})});
    // A QPointer turns null if the dialog is deleted, so it can still be asked after the dialog
    // closes, which the plain pointer does not allow.
    QPointer<ExportOptionsDialog> shown(dialog);
    EXPECT_TRUE(shown && shown->isVisible());
    // Ends the hold. The list is emptied first, so a callback that adds to it doesn't disturb the
    // loop.
    for (auto &done : std::exchange(hold->pending, {}))
        done();
    // Closing may hide the dialog or delete it; both count.
    ASSERT_TRUE(testing::waitUntil([&shown] { return !shown || !shown->isVisible(); }));
    EXPECT_EQ(made.constLast()->state().status, FinancialStatus::loaded);
}

TEST(FinancialRing, SectionsSharesAndColours)
{
    FinancialReport report;
    report.basisAmount = 1000;
    // With a basis of 1000 the shares are easy to read. 79 is 7.9% and gets no title, 80 is 8% and
    // is the first to get one, and 841 is 84.1%, shown as 84%.
    report.segments = {{fq("a"), {}, 79}, {fq("b"), {}, 80}, {fq("c"), {}, 0}, {fq("d"), {}, -5}, {fq("e"), {}, 841}};
    const QList<FinancialRingSection> sections = financialRingSections(report);
    ASSERT_EQ(sections.size(), 5);
    EXPECT_EQ(sections.at(0).title, std::nullopt);
    EXPECT_EQ(sections.at(1).title, fq("8%"));
    EXPECT_EQ(sections.at(4).title, fq("84%"));
    // Zero and negative segments keep a tiny positive size, so the section list still matches the
    // segments one to one.
    EXPECT_EQ(sections.at(2).size, 0.0001);
    EXPECT_EQ(sections.at(3).size, 0.0001);
    EXPECT_EQ(sections.at(1).size, 80);
    EXPECT_EQ(sections.at(0).colour, QColor(0xEF, 0x6C, 0x00));
    EXPECT_EQ(sections.at(3).colour, QColor(0x8D, 0x6E, 0x63));
    // The fifth section has the first one's colour again: the colours go by position and start
    // over after four.
    EXPECT_EQ(sections.at(4).colour, QColor(0xEF, 0x6C, 0x00));
    // Without a basis there is no share to work out, so no section may have a title, not even the
    // large ones.
    report.basisAmount = 0;
    for (const FinancialRingSection &s : financialRingSections(report))
        EXPECT_EQ(s.title, std::nullopt);
}

} // namespace
} // namespace zv
