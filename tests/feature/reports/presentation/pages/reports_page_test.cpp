#include "core/services/locale_service.h"
#include "core/services/translator.h"
#include "core/storage/preferences.h"
#include "core/utils/json_read.h"
#include "shared/bloc/permission_cubit.h"
#include "feature/reports/data/services/data_export_service.h"
#include "feature/reports/data/services/report_export_location_service.h"
#include "feature/reports/domain/repositories/reports_repository.h"
#include "feature/reports/presentation/cubit/sales_report_cubit.h"
#include "feature/reports/presentation/pages/reports_page.h"
#include "feature/reports/presentation/widgets/report_tab_frame.h"
#include "feature/reports/presentation/pages/sales_report_tab.h"
#include "feature/reports/presentation/widgets/export_options_dialog.h"
#include "shared/widgets/loading_error.h"
#include "support/screenshot.h"
#include "support/toast_texts.h"
#include "support/wait.h"
#include "support/machine_zone.h"

#include <QApplication>
#include <QCoro/QCoroFuture>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPromise>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

#include <QHeaderView>

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <memory>

namespace zv {
namespace {

QString pg(const char *text) { return QString::fromUtf8(text); }

// Plays back what the test has put into its fields. A sales query logs its filter, waits for the
// gate if there is one, then either throws the failure or returns the records.
class PageSalesRepository final : public ReportsRepository {
public:
    QCoro::Task<ReportPage<SalesReportRecord>> getSalesReport(SalesReportFilter filter) override
    {
        // Logged before any waiting, so a test can see that a load has started while the gate
        // still holds it.
        filters.append(filter);
        if (gate) {
            // The local copy keeps the promise alive across the wait, even if the test replaces or
            // clears the gate meanwhile.
            const std::shared_ptr<QPromise<void>> held = gate;
            co_await held->future();
        }
        // Checked after the gate, so what counts is the failure set at the moment of release. The
        // exception reaches whoever awaits the task.
        if (failure)
            std::rethrow_exception(failure);
        // The total is a value of its own and is not derived from the records: two records with
        // total left at 0 are reported as 0.
        co_return ReportPage<SalesReportRecord>{records, 1, 1, total};
    }
    // This and the queries below return empty results. The interface asks for them, but no tab
    // that would use them is registered here.
    QCoro::Task<ReportPage<ShiftReportRecord>> getShiftReport(ShiftReportFilter) override
    {
        co_return ReportPage<ShiftReportRecord>{};
    }
    QCoro::Task<ReportPage<TerminalReportRecord>> getTerminalReport(TerminalReportFilter) override
    {
        co_return ReportPage<TerminalReportRecord>{};
    }
    QCoro::Task<FinancialReport> getFinancialReport(FinancialReportFilter) override { co_return FinancialReport{}; }
    QCoro::Task<ReportPage<InventoryReportRecord>> getInventoryReport(InventoryReportFilter) override
    {
        co_return ReportPage<InventoryReportRecord>{};
    }
    QCoro::Task<ReportPage<InventoryTransactionRecord>> getInventoryTransactionsReport(InventoryTransactionFilter) override
    {
        co_return ReportPage<InventoryTransactionRecord>{};
    }
    QCoro::Task<FinancialComparison> getFinancialComparison(FinancialReportFilter) override
    {
        co_return FinancialComparison{};
    }
    // One entry per sales load, in the order of the calls, so at(1) is the second load of the
    // test.
    QList<SalesReportFilter> filters;
    QList<SalesReportRecord> records;
    int total = 0;
    // Null means the query succeeds. It stays in force for later loads until the test clears it.
    std::exception_ptr failure;
    // Null lets a query answer at once. Otherwise the test must call start on the promise before
    // the load and finish to release it.
    std::shared_ptr<QPromise<void>> gate;
};

// A timer that never fires by itself. It ignores the delay and stores the callback, so the test
// ends the hold by calling what is in pending.
class PageHold final : public ReportHoldTimer {
public:
    void start(int, std::function<void()> done) override { pending.append(std::move(done)); }
    QList<std::function<void()>> pending;
};

// Stands in for the calendar dialog. It notes what it was asked and keeps the callback; calling
// onPicked is a choice, and leaving it uncalled is a cancel.
class PageRangePicker final : public DateRangePicker {
public:
    void pick(QWidget *, QDate first, QDate last, std::optional<DateRange> initial,
              std::function<void(DateRange)> picked) override
    {
        asked.append({first, last, initial});
        // Only the latest callback is kept; a second request replaces the one before.
        onPicked = std::move(picked);
    }
    struct Ask {
        QDate first, last;
        std::optional<DateRange> initial;
    };
    QList<Ask> asked;
    std::function<void(DateRange)> onPicked;
};

// Answers a save request at once with the path set by the test, or with no path while answer is
// empty, and keeps each request for inspection.
class PageSaveAs final : public SaveFileDialog {
public:
    QCoro::Task<std::optional<QString>> ask(SaveFileRequest request) override
    {
        requests.append(request);
        // Returns a copy of the member, so the same answer also serves the next request.
        co_return answer;
    }
    QList<SaveFileRequest> requests;
    std::optional<QString> answer;
};

// Builds a sale of 20 less the discount, so a discount of 2.5 gives a total of 17.5. A null order,
// payment or method leaves that field unset, whereas an empty reference is stored as an empty
// string. The rows all share one transaction id and one date unless a test changes them.
SalesReportRecord pageRow(const char *reference, const char *channel, double discount, const char *order,
                          const char *payment, const char *method)
{
    SalesReportRecord r;
    r.transactionId = pg("66d000000000000000000042");
    r.referenceNumber = pg(reference);
    r.channel = pg(channel);
    r.date = pg("2024-01-31T16:05:09Z");
    r.subtotal = 20;
    r.discountAmount = discount;
    r.totalAmount = 20 - discount;
    if (order)
        r.orderStatus = pg(order);
    if (payment)
        r.paymentStatus = pg(payment);
    if (method)
        r.paymentMethod = pg(method);
    return r;
}

class ReportsPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_oldTz = qgetenv("TZ");
        qputenv("TZ", "Asia/Phnom_Penh");
        // The C library reads TZ again only when told to, so the new value is followed by tzset
        // here and in TearDown.
        tzset();
        Preferences::setShared(std::make_shared<Preferences>(dir.filePath(pg("shared.ini"))));
        Translator::instance().load();
        LocaleService::instance().updateLocale(QLocale(pg("en")));
        // Registers two functions for the sales tab: one makes the state holder, the other builds
        // the view on top of it. Both capture the fixture, which therefore has to outlive the
        // page.
        registry.registerTab(ReportTab::sales, {[this] {
                                                    auto cubit = std::make_shared<SalesReportCubit>(
                                                        repository, std::make_shared<DataExportService>(QString()),
                                                        std::unique_ptr<ReportHoldTimer>(hold = new PageHold));
                                                    // The extra reference lets a test inspect the cubit
                                                    // even after the page has let go of it.
                                                    made.append(cubit);
                                                    return std::static_pointer_cast<StateHolder>(cubit);
                                                },
                                                [this](StateHolder *holder, const ReportTabContext &context,
                                                       QWidget *parent) -> QWidget * {
                                                    ++salesViews;
                                                    // The cast holds because the function above makes
                                                    // nothing but a SalesReportCubit for this tab.
                                                    return new SalesReportTab(static_cast<SalesReportCubit *>(holder),
                                                                              context, parent);
                                                }});
    }
    void TearDown() override
    {
        // The page goes first, while the zone and the shared preferences it was built with are
        // still in place.
        page.reset();
        qputenv("TZ", m_oldTz);
        tzset();
        Preferences::setShared(nullptr);
    }
    // Publishes a catalogue with one role that holds the export permission. It works before or
    // after open, as the page follows changes to the permissions.
    void grantExport()
    {
        permissions.emit(PermissionLoaded{RolePermissionCatalogEntity{{RoleWithPermissionsEntity{
            pg("r1"), pg("Owner"), pg("owner"), {},
            {PermissionEntity{pg("p1"), pg("analytics.export"), pg("reports"), pg("analytics"), pg("export"), {}}}}}}});
    }
    // Shows a new page, replacing an earlier one. It opens on the financial tab, so no sales load
    // starts until the test selects the sales tab. Today is 15 March 2025.
    ReportsPage &open(QSize size = QSize(1366, 768))
    {
        ReportTabContext context;
        context.permissions = &permissions;
        context.exportLocation = location;
        context.rangePicker = picker;
        context.today = [] { return QDate(2025, 3, 15); };
        page = std::make_unique<ReportsPage>(context, registry);
        page->resize(size);
        page->show();
        return *page;
    }
    // Searched anew on each call, because the view is rebuilt when its tab is shown again and a
    // kept pointer would go stale.
    SalesReportTab *salesTab() const { return page->findChild<SalesReportTab *>(); }
    template <class W> W *find(const char *name) const { return page->findChild<W *>(pg(name)); }
    // The argument is the total number of loads since the test began, not the number of further
    // ones: pass 1, then 2, then 3. The filter is logged at the start of a load, so the cubit must
    // also have left its loading state; a failed load counts as finished too. Returns false if
    // that does not happen in time.
    bool loadedOnce(qsizetype loads)
    {
        return testing::waitUntil([this, loads] {
            return repository->filters.size() >= loads && !made.isEmpty() &&
                   made.constLast()->state().status != ReportStatus::loading;
        });
    }
    // Saves a wide and a narrow picture, such as reports_sales_loaded_480x860. The page is left at
    // 1366x768 afterwards, whatever size it was opened with.
    void shoot(const char *name)
    {
        for (const QSize size : {QSize(1366, 768), QSize(480, 860)}) {
            page->resize(size);
            // Lets the layout follow the new size before the picture is taken.
            QCoreApplication::processEvents();
            testing::saveScreenshot(page.get(), pg("reports_%1_%2x%3").arg(pg(name)).arg(size.width()).arg(size.height()));
        }
        page->resize(1366, 768);
    }

    // Declared first because the preferences below take their path from it; it is also removed
    // last, after they are gone.
    QTemporaryDir dir;
    Preferences prefs{dir.filePath(pg("p.ini"))};
    PermissionCubit permissions{nullptr, nullptr};
    std::shared_ptr<PageSalesRepository> repository = std::make_shared<PageSalesRepository>();
    std::shared_ptr<PageRangePicker> picker = std::make_shared<PageRangePicker>();
    std::shared_ptr<PageSaveAs> saveAs = std::make_shared<PageSaveAs>();
    // Uses saveAs and the address of prefs, so both must stay declared above it.
    std::shared_ptr<ReportExportLocationService> location =
        std::make_shared<ReportExportLocationService>(saveAs, &prefs);
    ReportTabRegistry registry;
    // Not owned: it points to the timer given to the latest cubit, and is null until the sales tab
    // has been selected for the first time.
    PageHold *hold = nullptr;
    // The cubits in the order they were made. One page is expected to make a single one, however
    // often its tab is shown.
    QList<std::shared_ptr<SalesReportCubit>> made;
    int salesViews = 0;
    // Declared after the registry, the permissions and the other objects it uses, so it is
    // destroyed before them.
    std::unique_ptr<ReportsPage> page;

private:
    QByteArray m_oldTz;
};

// Separates the life of the holder from that of the view: leaving the sales tab and returning
// builds a second view and loads again, yet keeps the first cubit. Destroying the page closes that
// cubit.
TEST_F(ReportsPageTest, SixTabsWithFinancialFirstAndOneHolderPerTab)
{
    open();
    auto *tabs = find<QTabBar>("reportsTabs");
    ASSERT_NE(tabs, nullptr);
    QStringList labels;
    for (int i = 0; i < tabs->count(); ++i)
        labels.append(tabs->tabText(i));
    EXPECT_EQ(labels, (QStringList{t("reports.tabs.financial"), t("reports.tabs.sales"), t("reports.tabs.shifts"),
                                   t("reports.tabs.terminals"), t("reports.tabs.inventory"),
                                   t("reports.tabs.transactions")}));
    EXPECT_EQ(page->currentTab(), ReportTab::financial);
    EXPECT_NE(qobject_cast<EmptyView *>(page->currentView()), nullptr); // not registered yet
    // A holder is made when its tab is first selected, so opening the page on another tab creates
    // none.
    EXPECT_TRUE(made.isEmpty());

    page->selectTab(ReportTab::sales);
    ASSERT_TRUE(loadedOnce(1));
    page->selectTab(ReportTab::shifts);
    page->selectTab(ReportTab::sales);
    ASSERT_TRUE(loadedOnce(2));
    EXPECT_EQ(made.size(), 1);
    EXPECT_EQ(salesViews, 2);
    EXPECT_EQ(repository->filters.at(1), SalesReportFilter::currentMonth(QDate(2025, 3, 15)));

    // This reference keeps the object alive past the page, so that it can still be asked whether
    // it was closed.
    const std::shared_ptr<SalesReportCubit> holder = made.constFirst();
    page.reset();
    EXPECT_TRUE(holder->isClosed());
}

// The shop's times on a machine set to UTC: a sale at 18:26 UTC is 01:26 the next day in the store.
TEST_F(ReportsPageTest, SalesTableShowsTheStoresTimeOnAMachineInUtc)
{
    // Overrides the Phnom Penh zone from SetUp for this test, so the seven hours added to the time
    // cannot come from the machine's own clock setting.
    testing::MachineZone utc("UTC");
    repository->records = {pageRow("", "online", 2.5, "COMPLETED", "paid", nullptr)};
    repository->records[0].date = pg("2024-01-31T18:26:00Z");
    open();
    page->selectTab(ReportTab::sales);
    ASSERT_TRUE(loadedOnce(1));
    auto *table = find<ReportTableView>("reportTable");
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(testing::waitUntil([table] { return table->model()->rowCount() == 1; }));
    EXPECT_EQ(table->model()->index(0, 2).data().toString(), pg("01 Feb 2024 • 01:26"));
}

// With the filters open in a short window the fields scroll and the table keeps its rows (at
// 1024x700 the rows left to it once the strip and bars are drawn, four of 46 px; it showed one).
TEST_F(ReportsPageTest, WithTheFiltersOpenTheSalesTableKeepsItsRowsAt1024x700)
{
    for (int i = 0; i < 30; ++i)
        repository->records.append(pageRow("S", "pos", 0, nullptr, nullptr, "cash"));
    // Leaves the page 644 px of height, the figure in the screenshot's name.
    open(QSize(1024, 700 - 56));
    page->selectTab(ReportTab::sales);
    ASSERT_TRUE(loadedOnce(1));
    auto *table = find<ReportTableView>("reportTable");
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(testing::waitUntil([table] { return table->model()->rowCount() == 30; }));
    auto *panel = page->findChild<ReportFilterPanel *>();
    ASSERT_NE(panel, nullptr);
    // Handling one round of events can queue more, such as a further layout pass, so several
    // rounds are run before the panel is touched.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    panel->setExpanded(true); // folded once the rows showed; opened again by the user
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(find<QWidget>("salesFilterBody")->isVisible());
    const int rowHeight = table->verticalHeader()->defaultSectionSize();
    // Measured in the table's own row height: at 46 px a row, the viewport needs at least 184 px.
    EXPECT_GE(table->viewport()->height(), 4 * rowHeight) << table->viewport()->height() << " / " << rowHeight;
    auto *fields = find<QWidget>("salesFilterBody");
    // Fields taller than the widget around them can only be reached by scrolling, which shows that
    // they were not squeezed to fit.
    EXPECT_GT(fields->height(), fields->parentWidget()->height()) << "the fields scroll";
    testing::saveScreenshot(page.get(), pg("reports_sales_filters_open_1024x644"));
}

// Beside the rail of a 1024x700 window the sales table shows ten one-line rows: the filters,
// which would leave too few, start folded, and their header opens them.
TEST_F(ReportsPageTest, AtTheSmallestDeskSizeTheSalesTableShowsTenRows)
{
    for (int i = 0; i < 30; ++i)
        repository->records.append(pageRow("ORD-2026-006054", "online", 1.5, "partially_shipped", "paid", "bank_transfer"));
    // The page itself is 764 px wide, the width that is left beside the rail.
    open(QSize(1024 - 260, 700));
    page->selectTab(ReportTab::sales);
    ASSERT_TRUE(loadedOnce(1));
    auto *table = find<ReportTableView>("reportTable");
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(testing::waitUntil([table] { return table->model()->rowCount() == 30; }));
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    const int rowHeight = table->verticalHeader()->defaultSectionSize();
    // The limit lies below two lines of text: with a font height of 17 px, for example, a row may
    // take 29 px, while two lines would need 34.
    EXPECT_LE(rowHeight, QFontMetrics(table->font()).height() + 12) << "a row is one line";
    EXPECT_GE(table->viewport()->height(), 10 * rowHeight) << table->viewport()->height() << " / " << rowHeight;
    // The table's left edge is converted to page coordinates, so margins of the widgets in between
    // count towards the 12 px.
    EXPECT_GE(table->mapTo(page.get(), QPoint(0, 0)).x(), 12) << "the Reference column is inset from the pane's edge";
    auto *panel = page->findChild<ReportFilterPanel *>();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->expanded());
    EXPECT_TRUE(find<QWidget>("salesFilterHeader")->isVisible());
    testing::saveScreenshot(page.get(), pg("reports_sales_764x700"));
    // The same header button folds and unfolds. After the click the fields and the row of action
    // buttons must both be visible.
    find<QPushButton>("salesFilterHeader")->click();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(find<QWidget>("salesFilterBody")->isVisible());
    EXPECT_TRUE(find<QWidget>("salesFilterActions")->isVisible());
}

// Compares a complete online sale with a sparse till sale. The second row has no discount, no
// statuses and an unreadable date, so it shows what the cells fall back to.
TEST_F(ReportsPageTest, SalesTableShowsEachRecordInItsCells)
{
    repository->records = {pageRow("", "online", 2.5, "COMPLETED", "paid", nullptr),
                           pageRow("POS-7", "pos", 0, nullptr, nullptr, "cash")};
    repository->records[1].date = pg("x");
    open();
    page->selectTab(ReportTab::sales);
    ASSERT_TRUE(loadedOnce(1));
    auto *table = find<ReportTableView>("reportTable");
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(testing::waitUntil([table] { return table->model()->rowCount() == 2; }));
    const auto text = [table](int row, int column) { return table->model()->index(row, column).data().toString(); };
    EXPECT_EQ(text(0, 0), pg("66d000000000000000000042")); // no reference: the transaction id
    // 16:05 UTC is 23:05 in the zone set by SetUp, still on the same day.
    EXPECT_EQ(text(0, 2), pg("31 Jan 2024 • 23:05"));
    EXPECT_EQ(text(0, 4), pg("-$2.50"));
    // A real discount is negative and coloured. Without one the cell reads $0.00 and offers no
    // colour at all, which leaves the view's default in place.
    EXPECT_EQ(table->model()->index(0, 4).data(Qt::ForegroundRole).value<QColor>(), QColor(0xE6, 0x51, 0x00));
    EXPECT_EQ(text(1, 4), pg("$0.00"));
    EXPECT_FALSE(table->model()->index(1, 4).data(Qt::ForegroundRole).isValid());
    EXPECT_EQ(text(0, 7), pg("—"));
    EXPECT_EQ(text(1, 7), pg("cash"));
    // A date that cannot be read is shown as it came instead of being blanked.
    EXPECT_EQ(text(1, 2), pg("x"));
    // This row has neither an order status nor a payment status, so the cell falls back to a dash.
    EXPECT_EQ(text(1, 8), pg("—"));
    EXPECT_EQ(ReportTone(table->model()->index(0, 8).data(ReportTableModel::toneRole).toInt()), ReportTone::green);
    EXPECT_EQ(ReportCellKind(table->model()->index(0, 1).data(ReportTableModel::kindRole).toInt()),
              ReportCellKind::channelBadge);
    EXPECT_TRUE(table->model()->index(0, 3).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight);
    // The columns together must be at least as wide as the viewport, so no empty strip is left on
    // the right.
    int width = 0;
    for (int c = 0; c < table->model()->columnCount(); ++c)
        width += table->columnWidth(c);
    EXPECT_GE(width, table->viewport()->width());

    // Answers without meta carry no total: the records card says 0 while two rows show.
    QStringList cards;
    for (QLabel *value : page->findChildren<QLabel *>(pg("salesStatValue")))
        cards.append(value->text());
    // The money cards follow the first row alone: 20 less 2.50 is 17.50. The 20 of the second row,
    // which carries no status, is not added, or the sum would be 37.50. The expected order is the
    // order in which the labels are found.
    EXPECT_EQ(cards, (QStringList{pg("0"), pg("$17.50"), pg("$17.50"), pg("$17.50"), pg("$2.50")}));
    EXPECT_EQ(find<QLabel>("reportShowing")->text(), t("reports.common.showing", {{"shown", pg("2")}, {"total", pg("0")}}));
    shoot("sales_loaded");
}

// The page is already open when the permission arrives, and the button is checked without waiting,
// so it has to react during the emit. isVisibleTo asks about the button relative to the page.
TEST_F(ReportsPageTest, TheExportButtonNeedsTheExportPermission)
{
    repository->records = {pageRow("A", "pos", 0, "completed", nullptr, "cash")};
    open();
    page->selectTab(ReportTab::sales);
    ASSERT_TRUE(loadedOnce(1));
    auto *button = find<QPushButton>("reportExport");
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->isVisibleTo(page.get()));
    grantExport();
    EXPECT_TRUE(button->isVisibleTo(page.get()));
}

TEST_F(ReportsPageTest, AFailedLoadShowsTheErrorViewAndAToast)
{
    // The detailed message must not reach the user: both the toast and the error view are expected
    // to show the generic text.
    repository->failure = std::make_exception_ptr(json::JsonReadError("field \"subtotal\" must be a number"));
    open();
    // Set up before the tab is selected, so that it is already listening when the load fails.
    testing::ToastRecorder toasts(page.get());
    page->selectTab(ReportTab::sales);
    ASSERT_TRUE(loadedOnce(1));
    ASSERT_TRUE(testing::waitUntil([&toasts] { return !toasts.texts().isEmpty(); }));
    EXPECT_EQ(toasts.texts(), QStringList{t("error.generic")});
    EXPECT_TRUE(find<QWidget>("salesError")->isVisible());
    EXPECT_EQ(find<QLabel>("salesErrorText")->text(), t("error.generic"));
    EXPECT_FALSE(find<QWidget>("salesSummaryStrip")->isVisible());
    shoot("sales_error");

    // With the failure cleared and no records set, the retry succeeds and leads to the empty view
    // rather than to the table.
    repository->failure = nullptr;
    QTest::mouseClick(find<QPushButton>("salesRetry"), Qt::LeftButton);
    ASSERT_TRUE(loadedOnce(2));
    EXPECT_TRUE(find<QWidget>("salesEmpty")->isVisible());
    shoot("sales_empty");
}

// Follows the panel's choice to the repository. Changes stay in the panel until Apply is clicked,
// and the filter logged for that load must match the choice exactly.
TEST_F(ReportsPageTest, ThePanelAppliesItsChannelStatusesAndPeriod)
{
    open();
    page->selectTab(ReportTab::sales);
    ASSERT_TRUE(loadedOnce(1));
    QTest::mouseClick(find<QPushButton>("salesChannel_online"), Qt::LeftButton);
    auto *order = find<QComboBox>("salesOrderStatus");
    ASSERT_TRUE(order->isVisible());
    order->setCurrentIndex(order->findData(pg("posted")));
    // Setting the index does not count as a user's choice, so activated is emitted by hand; the
    // same goes for the period list below.
    Q_EMIT order->activated(order->currentIndex());
    auto *period = find<QComboBox>("salesPeriod");
    // In March the list holds January, February and March and the custom range, four entries in
    // all.
    EXPECT_EQ(period->count(), 4);
    // Index 1 is February 2025, so the filter has to run from the 1st to the 28th.
    period->setCurrentIndex(1);
    Q_EMIT period->activated(1);
    shoot("sales_panel_online");
    QTest::mouseClick(find<QPushButton>("salesApply"), Qt::LeftButton);
    ASSERT_TRUE(loadedOnce(2));
    SalesReportFilter expected;
    expected.channel = SalesChannelFilter::online;
    expected.dateFrom = pg("2025-02-01");
    expected.dateTo = pg("2025-02-28");
    expected.orderStatus = pg("posted");
    EXPECT_EQ(repository->filters.at(1), expected);
    // Applied filters fold away and leave the height to the table; the header counts them.
    EXPECT_FALSE(find<QWidget>("salesFilterBody")->isVisible());
    EXPECT_TRUE(find<QLabel>("salesFilterCount")->isVisible());
    QTest::mouseClick(find<QPushButton>("salesFilterHeader"), Qt::LeftButton);
    ASSERT_TRUE(find<QWidget>("salesFilterBody")->isVisible());

    // Back to all: the online statuses are not sent.
    QTest::mouseClick(find<QPushButton>("salesChannel_all"), Qt::LeftButton);
    QTest::mouseClick(find<QPushButton>("salesApply"), Qt::LeftButton);
    ASSERT_TRUE(loadedOnce(3));
    EXPECT_EQ(repository->filters.at(2).orderStatus, std::nullopt);
    EXPECT_EQ(repository->filters.at(2).channel, SalesChannelFilter::all);
    // Apply has folded the panel again, so it is opened before the next channel can be clicked.
    QTest::mouseClick(find<QPushButton>("salesFilterHeader"), Qt::LeftButton);

    QTest::mouseClick(find<QPushButton>("salesChannel_pos"), Qt::LeftButton);
    EXPECT_TRUE(find<QComboBox>("salesPosStatus")->isVisible());
    shoot("sales_panel_pos");

    // A cancelled picker keeps the period; a picked range becomes the custom period.
    const int custom = period->findData(pg("custom"));
    period->setCurrentIndex(custom);
    Q_EMIT period->activated(custom);
    // The picker is asked during the signal, so no wait is needed. Nothing calls back yet, which
    // is how a cancel looks to the tab.
    ASSERT_EQ(picker->asked.size(), 1);
    EXPECT_EQ(picker->asked.at(0).first, QDate(2020, 1, 1));
    // The range on offer ends today, so no future day can be picked.
    EXPECT_EQ(picker->asked.at(0).last, QDate(2025, 3, 15));
    EXPECT_EQ(salesTab()->choice().periodKey, pg("2025-02"));
    // The list was moved to the custom entry a moment ago and must already be back on February, in
    // step with the tab's choice.
    EXPECT_EQ(period->currentData().toString(), pg("2025-02"));
    // Calling the stored callback plays the user's choice: the period key becomes custom and the
    // label shows the five days.
    picker->onPicked(DateRange{QDate(2025, 1, 5), QDate(2025, 1, 9)});
    EXPECT_EQ(salesTab()->choice().periodKey, pg("custom"));
    EXPECT_EQ(find<QLabel>("salesCustomRange")->text(), pg("05 Jan 2025 – 09 Jan 2025"));
    shoot("sales_panel_custom");

    QTest::mouseClick(find<QPushButton>("salesFilterHeader"), Qt::LeftButton);
    // The two are the POS channel and the custom period. Neither has been applied yet, so the
    // number follows the choice in the panel.
    EXPECT_EQ(find<QLabel>("salesFilterCount")->text(), pg("2"));
    EXPECT_TRUE(find<QLabel>("salesFilterCount")->isVisible());
}

// A language switch reaches the open page: its title, its tabs and the shown tab's texts.
TEST_F(ReportsPageTest, ALanguageSwitchReachesTheOpenPage)
{
    open();
    page->selectTab(ReportTab::sales);
    ASSERT_TRUE(loadedOnce(1));
    // An applied channel and an unapplied status outlive the switch, with no new load.
    QTest::mouseClick(find<QPushButton>("salesChannel_online"), Qt::LeftButton);
    QTest::mouseClick(find<QPushButton>("salesApply"), Qt::LeftButton);
    ASSERT_TRUE(loadedOnce(2));
    // Opens the panel that Apply folded, so the test can later check that the switch leaves it
    // open.
    QTest::mouseClick(find<QPushButton>("salesFilterHeader"), Qt::LeftButton);
    auto *order = find<QComboBox>("salesOrderStatus");
    order->setCurrentIndex(order->findData(pg("posted")));
    Q_EMIT order->activated(order->currentIndex());
    // Takes only visible labels, so a translated text on a hidden widget cannot satisfy the check.
    const auto labels = [this] {
        QStringList out;
        for (const QLabel *label : page->findChildren<QLabel *>())
            if (label->isVisible())
                out.append(label->text());
        return out;
    };
    Translator::instance().setLanguage(pg("km"));
    // The expected texts are fetched while Khmer is active, because the language is set back
    // before most of the checks.
    const QString filters = t("reports.common.filters");
    const QString salesTab = t("reports.tabs.sales");
    QEvent change(QEvent::LanguageChange);
    // The event is delivered to the page directly. The wait that follows allows the page to update
    // its texts in a later round of events.
    QCoreApplication::sendEvent(page.get(), &change);
    const bool switched = testing::waitUntil([&] {
        return find<QTabBar>("reportsTabs")->tabText(int(ReportTab::sales)) == salesTab && labels().contains(filters);
    });
    // Set back before any assertion can end the test, so a failure does not leave Khmer active for
    // the tests after it.
    Translator::instance().setLanguage(pg("en"));
    // Proves that the two languages differ in this text; if they were the same, finding it among
    // the labels would say nothing about the switch.
    EXPECT_NE(filters, t("reports.common.filters"));
    EXPECT_TRUE(switched) << labels().join(u'|').toStdString();
    EXPECT_EQ(made.size(), 1); // the same state holder
    // The view is looked up again, since the switch may have replaced it. A local variable has the
    // same name as the method, hence the explicit this.
    ASSERT_NE(this->salesTab(), nullptr);
    EXPECT_EQ(this->salesTab()->choice().channel, SalesChannelFilter::online);
    EXPECT_EQ(this->salesTab()->choice().orderStatus, pg("posted"));
    EXPECT_TRUE(find<QPushButton>("salesChannel_online")->isChecked());
    EXPECT_TRUE(find<QWidget>("salesFilterBody")->isVisible());
    EXPECT_EQ(find<QComboBox>("salesOrderStatus")->currentData().toString(), pg("posted"));
    // Gives an unwanted load a short time to appear; checking at once could miss one that starts
    // in a later round of events.
    testing::spinFor(20);
    EXPECT_EQ(repository->filters.size(), 2) << "no load of its own";
    EXPECT_EQ(made.constLast()->state().records().size(), repository->records.size());

    // Shown again from another tab, the tab starts over, as before.
    page->selectTab(ReportTab::financial);
    page->selectTab(ReportTab::sales);
    ASSERT_TRUE(loadedOnce(3));
    // Contrast with the language switch: coming back from another tab drops the choice and starts
    // a load with the defaults.
    EXPECT_EQ(this->salesTab()->choice().channel, SalesChannelFilter::all);
}

// Holds the first load at the gate to look at the panel in its loading state. Apply is disabled
// there, while Clear stays usable and starts a second load beside the first.
TEST_F(ReportsPageTest, WhileLoadingApplyWaitsButClearStartsAnotherLoad)
{
    repository->gate = std::make_shared<QPromise<void>>();
    repository->gate->start();
    repository->records = {pageRow("A", "pos", 0, "completed", nullptr, "cash")};
    open();
    page->selectTab(ReportTab::sales);
    ASSERT_TRUE(testing::waitUntil([this] { return repository->filters.size() == 1; }));
    EXPECT_TRUE(find<QWidget>("salesLoading")->isVisible());
    EXPECT_FALSE(find<QPushButton>("salesApply")->isEnabled());
    EXPECT_TRUE(find<QPushButton>("salesClear")->isEnabled());
    shoot("sales_loading");
    QTest::mouseClick(find<QPushButton>("salesClear"), Qt::LeftButton);
    // Checked without waiting: the second query is logged during the click, although the first has
    // not yet answered.
    EXPECT_EQ(repository->filters.size(), 2);
    // Releases both waiting loads at once, as they wait on the same promise.
    repository->gate->finish();
    ASSERT_TRUE(testing::waitUntil([this] { return made.constLast()->state().status == ReportStatus::loaded; }));
    EXPECT_TRUE(find<QPushButton>("salesApply")->isEnabled());
    // Two loads have answered with one record each, so a single row shows that the answers replace
    // one another and do not add up.
    EXPECT_EQ(find<ReportTableView>("reportTable")->model()->rowCount(), 1);
}

// Walks through one complete export, from the options dialog and the save path to the file, the
// toast and the closing of the dialog. A second export then shows that the folder is remembered.
TEST_F(ReportsPageTest, TheOwnerExportsXlsxAndTheNextExportOffersThatFolder)
{
    grantExport();
    repository->records = {pageRow("A", "pos", 0, "completed", nullptr, "cash")};
    repository->total = 1;
    open();
    testing::ToastRecorder toasts(page.get());
    page->selectTab(ReportTab::sales);
    ASSERT_TRUE(loadedOnce(1));
    const QString folder = dir.filePath(pg("exports"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // The path is given without an extension; the file that is written must be march.xlsx, so the
    // chosen format supplies it.
    saveAs->answer = QDir(folder).filePath(pg("march"));
    QCoreApplication::processEvents();
    // Taken before the export for comparison afterwards. The lower bound makes sure the strip had
    // been laid out and was not measured empty.
    const int stripHeight = find<QWidget>("salesSummaryStrip")->height();
    EXPECT_GT(stripHeight, 40);

    QTest::mouseClick(find<QPushButton>("reportExport"), Qt::LeftButton);
    ExportOptionsDialog *dialog = nullptr;
    // The dialog is a window of its own, so it is sought among the application's top-level
    // widgets. Hidden ones are passed over.
    ASSERT_TRUE(testing::waitUntil([&dialog] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<ExportOptionsDialog *>(w); d && d->isVisible())
                dialog = d;
        return dialog != nullptr;
    }));
    dialog->selectFormat(ExportFormat::xlsx);
    QTest::mouseClick(dialog->findChild<QPushButton *>(pg("exportButton")), Qt::LeftButton);
    const QString written = QDir(folder).filePath(pg("march.xlsx"));
    // A stored callback means the export has reached its hold, and by then the file must exist.
    // The dialog goes on waiting until the callback is run.
    ASSERT_TRUE(testing::waitUntil([this] { return hold && !hold->pending.isEmpty(); }));
    EXPECT_TRUE(QFile::exists(written));
    ASSERT_TRUE(testing::waitUntil([&toasts] { return !toasts.texts().isEmpty(); }));
    EXPECT_EQ(toasts.texts(), QStringList{t("reports.common.exported_to", {{"path", written}})});
    // A QPointer turns null when the dialog is deleted, so the wait below works whether the dialog
    // is hidden or destroyed.
    QPointer<ExportOptionsDialog> open(dialog);
    // The list is emptied before its callbacks run, so a callback that starts another hold adds to
    // the new list and not to the one being walked.
    for (auto &done : std::exchange(hold->pending, {}))
        done();
    ASSERT_TRUE(testing::waitUntil([&open] { return !open || !open->isVisible(); }));
    EXPECT_EQ(made.constFirst()->state().status, ReportStatus::loaded);
    // The summary cards stand as before the export, each shown whole.
    QCoreApplication::processEvents();
    EXPECT_EQ(find<QWidget>("salesSummaryStrip")->height(), stripHeight);
    const QList<QWidget *> cards = find<QWidget>("salesSummaryStrip")->findChildren<QWidget *>(pg("salesStatCard"));
    EXPECT_EQ(std::count_if(cards.cbegin(), cards.cend(), [](QWidget *c) { return c->isVisible(); }), 5);

    // The dialog can open again once the first one has gone.
    ASSERT_TRUE(testing::waitUntil([this] {
        // Each polling round either finds a visible dialog and confirms it, or clicks Export and
        // tries again in the next round. A click that opens nothing does no harm.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<ExportOptionsDialog *>(w); d && d->isVisible()) {
                QTest::mouseClick(d->findChild<QPushButton *>(pg("exportButton")), Qt::LeftButton);
                return true;
            }
        QTest::mouseClick(find<QPushButton>("reportExport"), Qt::LeftButton);
        return false;
    }));
    ASSERT_TRUE(testing::waitUntil([this] { return saveAs->requests.size() == 2; }));
    // The second request must start in the folder of the first file, although nothing in the test
    // passes that folder on.
    EXPECT_EQ(saveAs->requests.at(1).directory, folder);
}

} // namespace
} // namespace zv
