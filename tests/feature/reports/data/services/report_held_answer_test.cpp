// Every report tab, while a new query's answer is held: what is on screen is the loading view,
// never the previous query's figures, and Export cannot act on them.
#include "core/services/locale_service.h"
#include "core/services/translator.h"
#include "core/storage/preferences.h"
#include "shared/bloc/permission_cubit.h"
#include "feature/reports/data/services/data_export_service.h"
#include "feature/reports/data/services/report_export_location_service.h"
#include "feature/reports/domain/repositories/reports_repository.h"
#include "feature/reports/presentation/cubit/financial_report_cubit.h"
#include "feature/reports/presentation/cubit/inventory_report_cubit.h"
#include "feature/reports/presentation/cubit/inventory_transactions_cubit.h"
#include "feature/reports/presentation/cubit/sales_report_cubit.h"
#include "feature/reports/presentation/cubit/shift_report_cubit.h"
#include "feature/reports/presentation/cubit/terminal_report_cubit.h"
#include "feature/reports/presentation/pages/financial_report_tab.h"
#include "feature/reports/presentation/pages/inventory_report_tab.h"
#include "feature/reports/presentation/pages/inventory_transactions_tab.h"
#include "feature/reports/presentation/pages/reports_page.h"
#include "feature/reports/presentation/pages/sales_report_tab.h"
#include "feature/reports/presentation/pages/shift_report_tab.h"
#include "feature/reports/presentation/pages/terminal_report_tab.h"
#include "feature/reports/presentation/widgets/report_tab_frame.h"
#include "support/wait.h"

#include <QCoro/QCoroFuture>
#include <QPointer>
#include <QPromise>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <memory>

namespace zv {
namespace {

// Literals go through UTF-8 here, and the result doubles as the object names that findChild()
// looks up below.
QString hq(const char *text) { return QString::fromUtf8(text); }

// Answers each report with one record; while `gate` is set, every answer waits for it.
class HeldReportsRepository final : public ReportsRepository {
public:
    // The task starts running when it is called, so `asked` has already grown by the time the
    // caller gets the task back, even if the answer is then held. The value is taken by copy into
    // the coroutine's own frame and so outlives the caller's local record.
    template <class T> QCoro::Task<T> answer(T value)
    {
        ++asked;
        if (gate) {
            // This copy keeps the promise alive while the coroutine is suspended: the test drops
            // `gate` straight after finishing it, before the waiting coroutine has had to run.
            const std::shared_ptr<QPromise<void>> held = gate;
            co_await held->future();
        }
        co_return value;
    }
    // One default record, on page 1 of 1, with a total of 1. A non-empty page matters, since the
    // tests need something on screen that can be exported.
    template <class R> static ReportPage<R> one() { return ReportPage<R>{{R{}}, 1, 1, 1}; }

    // Like the other overrides, this is a plain function that hands back the task made by
    // answer(), so counting and holding happen in one place for every report.
    QCoro::Task<ReportPage<SalesReportRecord>> getSalesReport(SalesReportFilter) override
    {
        SalesReportRecord r;
        r.referenceNumber = hq("S-1");
        r.date = hq("2025-03-02T09:00:00Z");
        r.subtotal = r.totalAmount = 12;
        return answer(ReportPage<SalesReportRecord>{{r}, 1, 1, 1});
    }
    QCoro::Task<ReportPage<ShiftReportRecord>> getShiftReport(ShiftReportFilter) override
    {
        return answer(one<ShiftReportRecord>());
    }
    QCoro::Task<ReportPage<TerminalReportRecord>> getTerminalReport(TerminalReportFilter) override
    {
        return answer(one<TerminalReportRecord>());
    }
    QCoro::Task<FinancialReport> getFinancialReport(FinancialReportFilter) override
    {
        FinancialReport r;
        r.summary.grossSales = r.summary.netSales = r.summary.netRevenue = 100;
        r.total = r.summary;
        return answer(r);
    }
    QCoro::Task<ReportPage<InventoryReportRecord>> getInventoryReport(InventoryReportFilter) override
    {
        return answer(one<InventoryReportRecord>());
    }
    QCoro::Task<ReportPage<InventoryTransactionRecord>> getInventoryTransactionsReport(InventoryTransactionFilter) override
    {
        return answer(one<InventoryTransactionRecord>());
    }
    QCoro::Task<FinancialComparison> getFinancialComparison(FinancialReportFilter) override
    {
        return answer(FinancialComparison{});
    }

    // Counts requests when they arrive, not when they are answered. A test compares it with an
    // earlier reading to learn that a new query has reached the repository while its answer is
    // still held.
    int asked = 0;
    // Null means answers come at once. Set it before asking: a request looks at it once, on
    // arrival, so a gate set later does not hold a request that is already past that check.
    std::shared_ptr<QPromise<void>> gate;
};

struct TabCase {
    ReportTab tab;
    // For example, "sales" and "SummaryStrip" give the name "salesSummaryStrip". It is also the
    // suffix of the test's name.
    const char *frame;  // the frame's part names start with it
    const char *exportButton;
};
// GoogleTest finds this by argument-dependent lookup and prints the tab's name in failure messages
// instead of the bytes of the struct.
void PrintTo(const TabCase &c, std::ostream *os) { *os << c.frame; }

class ReportHeldAnswerTest : public ::testing::TestWithParam<TabCase> {
protected:
    // Everything the page reads is put in place before a test builds it: time zone, preferences,
    // language, tab registry and permission state.
    void SetUp() override
    {
        m_oldTz = qgetenv("TZ");
        // A fixed zone makes local times the same on every machine: Phnom Penh is UTC+7, so the
        // sales record's 09:00Z is 16:00 on the same day. The C library picks up the changed
        // variable through tzset().
        qputenv("TZ", "Asia/Phnom_Penh");
        tzset();
        // The shared preferences move to a file in the temporary folder before the translator and
        // the locale service are touched, so the setup steps that follow already find the test's
        // own file.
        Preferences::setShared(std::make_shared<Preferences>(dir.filePath(hq("shared.ini"))));
        Translator::instance().load();
        LocaleService::instance().updateLocale(QLocale(hq("en")));
        add<FinancialReportCubit, FinancialReportTab>(ReportTab::financial);
        add<SalesReportCubit, SalesReportTab>(ReportTab::sales);
        add<ShiftReportCubit, ShiftReportTab>(ReportTab::shifts);
        add<TerminalReportCubit, TerminalReportTab>(ReportTab::terminals);
        add<InventoryReportCubit, InventoryReportTab>(ReportTab::inventory);
        add<InventoryTransactionsCubit, InventoryTransactionsTab>(ReportTab::transactions);
        // The permission cubit is built with null collaborators, so its state is supplied by hand:
        // one owner role that carries analytics.export. It is emitted before the page exists, and
        // the page reaches it through the context's pointer.
        permissions.emit(PermissionLoaded{RolePermissionCatalogEntity{{RoleWithPermissionsEntity{
            hq("r1"), hq("Owner"), hq("owner"), {},
            {PermissionEntity{hq("p1"), hq("analytics.export"), hq("reports"), hq("analytics"), hq("export"), {}}}}}}});
    }
    void TearDown() override
    {
        // The page goes first, while the shared preferences and the time zone it was built under
        // are still in force.
        page.reset();
        qputenv("TZ", m_oldTz);
        tzset();
        Preferences::setShared(nullptr);
    }
    template <class Holder, class View> void add(ReportTab tab)
    {
        // Registers two factories: one makes the state holder, the other makes the view over it.
        // The view factory casts the holder back with an unchecked static_cast, so Holder and View
        // must belong together, and askAgain() and exportTo() must name the same Holder for the
        // tab.
        registry.registerTab(tab, {[this] {
                                       return std::static_pointer_cast<StateHolder>(std::make_shared<Holder>(
                                           repository, std::make_shared<DataExportService>(QString())));
                                   },
                                   [](StateHolder *holder, const ReportTabContext &context, QWidget *parent) -> QWidget * {
                                       return new View(static_cast<Holder *>(holder), context, parent);
                                   }});
    }
    // Asks the tab's holder again: another month for the statement, page 1 again for a list
    // (whose first page always replaces what it shows).
    void askAgain(ReportTab tab)
    {
        // The casts below rely on the pairs registered in SetUp(). A tab registered with another
        // holder type has to be changed here as well.
        StateHolder *holder = page->holder(tab);
        switch (tab) {
        case ReportTab::financial: {
            // The page's today is 15 March 2025, so February is a different period from the
            // current month. The returned job is dropped on purpose; the load carries on without
            // it.
            auto *h = static_cast<FinancialReportCubit *>(holder);
            (void)h->load(FinancialReportFilter{SalesChannelFilter::all, hq("2025-02-01"), hq("2025-02-28")});
            break;
        }
        case ReportTab::sales: reload(static_cast<SalesReportCubit *>(holder)); break;
        case ReportTab::shifts: reload(static_cast<ShiftReportCubit *>(holder)); break;
        case ReportTab::terminals: reload(static_cast<TerminalReportCubit *>(holder)); break;
        case ReportTab::inventory: reload(static_cast<InventoryReportCubit *>(holder)); break;
        case ReportTab::transactions: reload(static_cast<InventoryTransactionsCubit *>(holder)); break;
        }
    }
    // The filter goes back in unchanged, so this counts on applyFilter() asking the repository
    // even when nothing differs. The held-answer test would time out waiting for `asked` to grow
    // otherwise.
    template <class H> static void reload(H *holder) { (void)holder->applyFilter(holder->state().filter()); }
    // Exports the tab's records as the export dialog does; true once the holder told a failure.
    template <class H> static std::function<bool()> exportTo(H *holder, const QString &path)
    {
        (void)holder->exportData(path, hq("csv"));
        // The predicate is polled after this function has returned, so it watches the holder
        // through a QPointer. A holder that has gone counts as finished, which ends the wait
        // instead of reading a dead object.
        const QPointer<H> watched(holder);
        return [watched] { return !watched || watched->exportFailure().has_value(); };
    }
    std::function<bool()> exportTo(ReportTab tab, const QString &path)
    {
        StateHolder *holder = page->holder(tab);
        switch (tab) {
        case ReportTab::financial: return exportTo(static_cast<FinancialReportCubit *>(holder), path);
        case ReportTab::sales: return exportTo(static_cast<SalesReportCubit *>(holder), path);
        case ReportTab::shifts: return exportTo(static_cast<ShiftReportCubit *>(holder), path);
        case ReportTab::terminals: return exportTo(static_cast<TerminalReportCubit *>(holder), path);
        case ReportTab::inventory: return exportTo(static_cast<InventoryReportCubit *>(holder), path);
        case ReportTab::transactions: return exportTo(static_cast<InventoryTransactionsCubit *>(holder), path);
        }
        // Reached only by a tab value without a case above; the predicate is true at once, so a
        // wait on it does not hang.
        return [] { return true; };
    }
    void openPage()
    {
        ReportTabContext context;
        context.permissions = &permissions;
        context.exportLocation = std::make_shared<ReportExportLocationService>(nullptr, &prefs);
        // A fixed day keeps the default period from moving with the calendar.
        context.today = [] { return QDate(2025, 3, 15); };
        page = std::make_unique<ReportsPage>(context, registry);
        page->resize(1366, 768);
        // The page must really be shown, because visibility checks on its children depend on their
        // ancestors.
        page->show();
    }

    // Declaration order matters: `prefs` takes its path from `dir`, so `dir` must be built first.
    // Members are destroyed in reverse, so `page` would go before the registry, permissions and
    // preferences it was given.
    QTemporaryDir dir;
    Preferences prefs{dir.filePath(hq("p.ini"))};
    PermissionCubit permissions{nullptr, nullptr};
    // Shared by the holders the registry makes, so a gate set here by a test holds the requests of
    // whichever tab is open.
    std::shared_ptr<HeldReportsRepository> repository = std::make_shared<HeldReportsRepository>();
    ReportTabRegistry registry;
    std::unique_ptr<ReportsPage> page;

private:
    QByteArray m_oldTz;
};

// Runs in three stages: an unheld answer fills the tab, a second query is held to check the
// loading view, and the release must bring the content and Export back.
TEST_P(ReportHeldAnswerTest, WhileANewQueryIsHeldTheTabShowsLoadingAndExportsNothing)
{
    const TabCase c = GetParam();
    ReportTabContext context;
    context.permissions = &permissions;
    context.exportLocation = std::make_shared<ReportExportLocationService>(nullptr, &prefs);
    context.today = [] { return QDate(2025, 3, 15); };
    page = std::make_unique<ReportsPage>(context, registry);
    page->resize(1366, 768);
    page->show();
    page->selectTab(c.tab);
    QWidget *view = page->currentView();
    auto *frame = view->findChild<ReportTabFrame *>();
    ASSERT_NE(frame, nullptr);
    // The button is looked up afresh on each use, so a view that rebuilds or removes it cannot
    // leave a stale pointer here; a missing button simply counts as not exportable.
    const auto exportButton = [&] { return view->findChild<QPushButton *>(hq(c.exportButton)); };
    const auto exportable = [&] { return exportButton() && exportButton()->isVisibleTo(view) && exportButton()->isEnabled(); };
    // Without a first answer on screen, the later check could not tell a hidden previous result
    // from a tab that never had one.
    ASSERT_TRUE(testing::waitUntil([&] { return frame->content()->currentWidget() != frame->loadingView(); }));
    ASSERT_TRUE(exportable()) << "the first answer can be exported";

    repository->gate = std::make_shared<QPromise<void>>();
    repository->gate->start();
    // Read before asking, because the request may be counted while askAgain() is still running.
    const int before = repository->asked;
    askAgain(c.tab);
    ASSERT_TRUE(testing::waitUntil([&] { return repository->asked > before; }));
    // Lets the event loop turn for a moment, so that a late update putting the old figures back
    // would be seen by the checks below.
    testing::spinFor(20);
    EXPECT_EQ(frame->content()->currentWidget(), frame->loadingView());
    EXPECT_TRUE(frame->loadingView()->isVisible());
    EXPECT_FALSE(exportable());

    repository->gate->finish();
    // Requests made from now on are answered at once, such as the comparison that follows a
    // financial report. The held one still finishes, through its own copy of the promise.
    repository->gate.reset();
    ASSERT_TRUE(testing::waitUntil([&] { return frame->content()->currentWidget() != frame->loadingView(); }));
    EXPECT_TRUE(exportable());
}

// A failed export is told (toast, the dialog's error line) and the page stays as it was: the
// strip, "Showing n of m" and Export are there for another try, without a reload.
TEST_P(ReportHeldAnswerTest, AFailedExportLeavesTheStripTheCountAndExportInPlace)
{
    const TabCase c = GetParam();
    openPage();
    page->selectTab(c.tab);
    QWidget *view = page->currentView();
    auto *frame = view->findChild<ReportTabFrame *>();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(testing::waitUntil([&] { return frame->content()->currentWidget() != frame->loadingView(); }));
    // False for a widget that does not exist as well as for a hidden one, so it serves both the
    // positive and the negative checks.
    const auto shown = [&](const QString &name) {
        auto *w = view->findChild<QWidget *>(name);
        return w && w->isVisibleTo(view);
    };
    const auto exportButton = [&] { return view->findChild<QPushButton *>(hq(c.exportButton)); };
    const QString strip = hq(c.frame) + hq("SummaryStrip");
    // The financial tab is a statement rather than a paged list, so the strip and the "Showing"
    // count are checked on the other five tabs.
    const bool paged = c.tab != ReportTab::financial;
    ASSERT_TRUE(exportButton() && exportButton()->isVisibleTo(view) && exportButton()->isEnabled());
    if (paged) {
        ASSERT_TRUE(shown(strip));
        ASSERT_TRUE(shown(hq("reportShowing")));
    }

    // The parent folders do not exist, so the file cannot be opened for writing. The predicate
    // turns true once the holder reports the failure.
    const auto failed = exportTo(c.tab, dir.filePath(hq("no/such/folder/report.csv")));
    ASSERT_TRUE(testing::waitUntil(failed));
    testing::spinFor(20);
    EXPECT_NE(frame->content()->currentWidget(), frame->loadingView());
    // The tab's own error view, "salesError" for instance, must stay away: a failed export may not
    // replace the records as a failed load would.
    EXPECT_FALSE(shown(hq(c.frame) + hq("Error")));
    EXPECT_TRUE(exportButton() && exportButton()->isVisibleTo(view) && exportButton()->isEnabled());
    if (paged) {
        EXPECT_TRUE(shown(strip));
        EXPECT_TRUE(shown(hq("reportBottomBar")));
        EXPECT_TRUE(shown(hq("reportShowing")));
    }
}

// The frame name becomes the last part of the test name, as in ".../sales". GoogleTest wants these
// suffixes unique and made of letters, digits or underscores, so a new case needs such a name.
INSTANTIATE_TEST_SUITE_P(EveryTab, ReportHeldAnswerTest,
                         ::testing::Values(TabCase{ReportTab::financial, "financial", "financialExport"},
                                           TabCase{ReportTab::sales, "sales", "reportExport"},
                                           TabCase{ReportTab::shifts, "shifts", "reportExport"},
                                           TabCase{ReportTab::terminals, "terminals", "reportExport"},
                                           TabCase{ReportTab::inventory, "inventory", "reportExport"},
                                           TabCase{ReportTab::transactions, "transactions", "reportExport"}),
                         [](const ::testing::TestParamInfo<TabCase> &info) { return std::string(info.param.frame); });

} // namespace
} // namespace zv
