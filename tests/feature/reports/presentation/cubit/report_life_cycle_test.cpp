/*
 * These tests drive a sales report cubit and a small paged cubit through loading, paging,
 * exporting and closing, with time and answers in the test's hands. A load records a call holding
 * an unanswered promise; the test then answers or fails it by index, and the event loop carries
 * the result back into the cubit's state. An export stops at a hold whose callback waits in a
 * shared list until endHolds runs it. Status changes are collected in order, so a test can check
 * both what was emitted and what was not.
 */
#include "core/services/locale_service.h"
#include "core/services/translator.h"
#include "core/utils/json_read.h"
#include "feature/reports/data/services/data_export_service.h"
#include "feature/reports/domain/repositories/reports_repository.h"
#include "feature/reports/presentation/cubit/sales_report_cubit.h"
#include "support/wait.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QFile>
#include <QPromise>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <stdexcept>

namespace zv {
namespace {

// Ends the export hold when the test says so.
class ManualHold final : public ReportHoldTimer {
public:
    // The cubit takes the timer as a unique_ptr, so the test can't reach into it later. This part
    // is shared instead: the fixture keeps one pointer and the timer another.
    struct Shared {
        QList<int> started;
        QList<std::function<void()>> pending;
    };
    explicit ManualHold(std::shared_ptr<Shared> shared) : m_shared(std::move(shared)) {}
    void start(int ms, std::function<void()> done) override
    {
        m_shared->started.append(ms);
        m_shared->pending.append(std::move(done));
    }

private:
    std::shared_ptr<Shared> m_shared;
};

void endHolds(ManualHold::Shared &hold)
{
    // The list is emptied before the callbacks run, so a callback that starts another hold appends
    // to a fresh list instead of the one being walked, and a second endHolds doesn't run old
    // callbacks again.
    for (auto &done : std::exchange(hold.pending, {}))
        done();
}

// Each request waits until the test answers it.
class GatedSalesRepository final : public ReportsRepository {
public:
    // A call's index in `calls` is the order in which requests arrived; answer and fail address it
    // by that index.
    struct Call {
        SalesReportFilter filter;
        std::shared_ptr<QPromise<ReportPage<SalesReportRecord>>> answer;
    };
    QCoro::Task<ReportPage<SalesReportRecord>> getSalesReport(SalesReportFilter filter) override
    {
        auto promise = std::make_shared<QPromise<ReportPage<SalesReportRecord>>>();
        promise->start();
        // The promise is shared between this entry and the coroutine waiting below. A QPromise
        // destroyed before it finishes cancels its future, so one owner has to last until the test
        // answers.
        calls.append({filter, promise});
        co_return co_await promise->future(); // rethrows a failure set on the promise
    }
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
    // The 7 and 9 sit in the page and page count slots. They differ on purpose from the 1 and 1
    // that the first test expects, so a cubit copying them into its state would be noticed.
    void answer(int i, QList<SalesReportRecord> records, int total)
    {
        calls[i].answer->addResult(ReportPage<SalesReportRecord>{std::move(records), 7, 9, total});
        calls[i].answer->finish();
    }
    // The exception is stored in the future and comes out of the co_await in getSalesReport, so
    // the cubit sees it as a throwing repository call.
    void fail(int i, std::exception_ptr error)
    {
        calls[i].answer->setException(error);
        calls[i].answer->finish();
    }
    QList<Call> calls;
};

SalesReportRecord reportRow(const char *id)
{
    SalesReportRecord r;
    r.transactionId = QString::fromLatin1(id);
    r.channel = QStringLiteral("pos");
    r.orderStatus = QStringLiteral("completed");
    r.totalAmount = 10;
    r.subtotal = 10;
    r.date = QStringLiteral("2025-03-02T10:00:00Z");
    return r;
}

// Holds one cubit wired to the gated repository and the manual hold, and logs its status at each
// stateChanged signal.
class SalesLifeCycleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Translator::instance().load();
        LocaleService::instance().updateLocale(QLocale(QStringLiteral("en")));
        // The cubit is also the context object, so the connection ends with it. The log starts
        // empty: the initial idle state is not in it because no signal announced it.
        QObject::connect(cubit.get(), &StateHolder::stateChanged, cubit.get(),
                         [this] { statuses.append(cubit->state().status); });
    }
    // Brings the cubit to loaded with the given rows. QCoro tasks run at once up to their first
    // suspension, so the request is already recorded when load returns, and the newest call is the
    // last index.
    void loaded(QList<SalesReportRecord> records, int total = 5)
    {
        detach(cubit->load(SalesReportFilter::currentMonth(QDate(2025, 3, 15))));
        repository->answer(int(repository->calls.size()) - 1, std::move(records), total);
        ASSERT_TRUE(testing::waitUntil([this] { return cubit->state().status == ReportStatus::loaded; }));
    }
    static void detach(QCoro::Task<void> task) { tasks().push_back(std::move(task)); }
    // Keeps started tasks without waiting for them. Being static, the deque also holds a task that
    // is still suspended when its test ends, as in the tests that leave a load unanswered.
    static std::deque<QCoro::Task<void>> &tasks()
    {
        static std::deque<QCoro::Task<void>> held;
        return held;
    }

    QTemporaryDir dir;
    std::shared_ptr<GatedSalesRepository> repository = std::make_shared<GatedSalesRepository>();
    std::shared_ptr<ManualHold::Shared> hold = std::make_shared<ManualHold::Shared>();
    // Declared after `repository` and `hold` because its initialiser uses both, and members are
    // initialised in declaration order.
    std::unique_ptr<SalesReportCubit> cubit = std::make_unique<SalesReportCubit>(
        repository, std::make_shared<DataExportService>(QString()), std::make_unique<ManualHold>(hold));
    QList<ReportStatus> statuses;
};

TEST_F(SalesLifeCycleTest, LoadShowsTheAnswerAndKeepsOnePage)
{
    EXPECT_EQ(cubit->state().status, ReportStatus::idle);
    loaded({reportRow("a"), reportRow("b")}, 12);
    EXPECT_EQ(statuses, (QList<ReportStatus>{ReportStatus::loading, ReportStatus::loaded}));
    EXPECT_EQ(cubit->state().records.size(), 2);
    EXPECT_EQ(cubit->state().total, 12);
    EXPECT_EQ(cubit->state().currentPage, 1);
    EXPECT_EQ(cubit->state().totalPages, 1);
    // The filter was built from 15 March, and its end is the last day of that month, not the day
    // given.
    EXPECT_EQ(repository->calls.at(0).filter.dateTo, QStringLiteral("2025-03-31"));
}

TEST_F(SalesLifeCycleTest, ExportHoldsExportedForThreeSecondsThenReturnsToLoaded)
{
    loaded({reportRow("a")});
    statuses.clear();
    const QString path = dir.filePath(QStringLiteral("sales.csv"));
    bool finished = false;
    // The captures live in the closure, not in the coroutine's own frame, so `run` has to stay
    // alive while the coroutine is suspended. It is a local here, and the test waits for
    // `finished` before leaving.
    auto run = [this, path, &finished]() -> QCoro::Task<void> {
        co_await cubit->exportData(path, QStringLiteral("csv"));
        finished = true;
    };
    detach(run());
    // A pending callback marks the moment the hold began; the file and the exported state must
    // both be in place by then.
    ASSERT_TRUE(testing::waitUntil([this] { return !hold->pending.isEmpty(); }));
    EXPECT_EQ(hold->started, QList<int>{3000});
    EXPECT_EQ(cubit->state().status, ReportStatus::exported);
    EXPECT_EQ(cubit->state().exportedFilePath, path);
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_FALSE(finished); // the dialog waits for the hold
    endHolds(*hold);
    ASSERT_TRUE(testing::waitUntil([&finished] { return finished; }));
    EXPECT_EQ(statuses, (QList<ReportStatus>{ReportStatus::exporting, ReportStatus::exported, ReportStatus::loaded}));
    // The path belongs to the exported state and is cleared on the way back to loaded, while the
    // rows stay.
    EXPECT_EQ(cubit->state().exportedFilePath, std::nullopt);
    EXPECT_EQ(cubit->state().records.size(), 1);
}

TEST_F(SalesLifeCycleTest, ExportWithoutRecordsChangesNothing)
{
    // The total is still the default 5 although there are no rows, so it is the rows at hand that
    // decide whether there is anything to export.
    loaded({});
    statuses.clear();
    const QString path = dir.filePath(QStringLiteral("none.csv"));
    testing::await(cubit->exportData(path, QStringLiteral("csv")));
    EXPECT_TRUE(statuses.isEmpty());
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(SalesLifeCycleTest, AFailedWriteIsAnErrorThatKeepsTheRecords)
{
    loaded({reportRow("a")});
    // The folder "missing" is not created, so the file can't be opened. The await returns
    // normally: the failure shows up as state and no hold is started.
    testing::await(cubit->exportData(dir.filePath(QStringLiteral("missing/sales.csv")), QStringLiteral("csv")));
    EXPECT_EQ(cubit->state().status, ReportStatus::error);
    ASSERT_TRUE(cubit->state().errorMessage);
    EXPECT_TRUE(cubit->state().errorMessage->startsWith(QStringLiteral("Export failed: Cannot write ")))
        << cubit->state().errorMessage->toStdString();
    EXPECT_EQ(cubit->state().records.size(), 1);
    EXPECT_TRUE(hold->started.isEmpty());
}

TEST_F(SalesLifeCycleTest, ClosingDuringTheHoldEmitsNothingMore)
{
    loaded({reportRow("a")});
    bool finished = false;
    auto run = [this, &finished]() -> QCoro::Task<void> {
        co_await cubit->exportData(dir.filePath(QStringLiteral("s.csv")), QStringLiteral("csv"));
        finished = true;
    };
    detach(run());
    ASSERT_TRUE(testing::waitUntil([this] { return !hold->pending.isEmpty(); }));
    // Cleared before close, so a change emitted by the closing itself would be caught too.
    statuses.clear();
    cubit->close();
    // The hold's callback has not run yet, so it is close that lets the waiting export finish.
    // Running the callback afterwards must change nothing.
    ASSERT_TRUE(testing::waitUntil([&finished] { return finished; }));
    endHolds(*hold);
    testing::spinFor(20);
    EXPECT_TRUE(statuses.isEmpty());
    EXPECT_EQ(cubit->state().status, ReportStatus::exported);
}

TEST_F(SalesLifeCycleTest, TheNewestLoadDecidesWhatIsShown)
{
    detach(cubit->load(SalesReportFilter{}));
    SalesReportFilter second;
    second.channel = SalesChannelFilter::pos;
    detach(cubit->load(second));
    // The newer request is answered first and the older one after it, so a cubit that took
    // whichever answer came last would show the two old rows.
    repository->answer(1, {reportRow("new")}, 1);
    repository->answer(0, {reportRow("old1"), reportRow("old2")}, 2);
    ASSERT_TRUE(testing::waitUntil([this] { return cubit->state().status == ReportStatus::loaded; }));
    // That nothing happens can't be waited for as a condition, so the loop runs for a fixed time
    // in which the late answer could arrive.
    testing::spinFor(20);
    EXPECT_EQ(cubit->state().records, QList<SalesReportRecord>{reportRow("new")});
    EXPECT_EQ(cubit->state().filter, second);

    // An older failure is dropped too.
    detach(cubit->load(SalesReportFilter{}));
    detach(cubit->load(second));
    // The first round used calls 0 and 1, so this round's older load is call 2 and its newer one
    // is call 3.
    repository->answer(3, {reportRow("newest")}, 1);
    repository->fail(2, std::make_exception_ptr(std::runtime_error("late")));
    testing::spinFor(20);
    EXPECT_EQ(cubit->state().status, ReportStatus::loaded);
    EXPECT_EQ(cubit->state().records, QList<SalesReportRecord>{reportRow("newest")});
}

TEST_F(SalesLifeCycleTest, AHoldThatEndsAfterANewLoadBeganEmitsNothing)
{
    loaded({reportRow("a")});
    detach(cubit->exportData(dir.filePath(QStringLiteral("s.csv")), QStringLiteral("csv")));
    ASSERT_TRUE(testing::waitUntil([this] { return !hold->pending.isEmpty(); }));
    // This load is left unanswered, so the state should stay at loading. Its own change is cleared
    // from the log before the old hold ends.
    detach(cubit->load(SalesReportFilter{}));
    statuses.clear();
    endHolds(*hold);
    testing::spinFor(20);
    EXPECT_TRUE(statuses.isEmpty());
    EXPECT_EQ(cubit->state().status, ReportStatus::loading);
}

TEST_F(SalesLifeCycleTest, AFailedLoadShowsItsText)
{
    detach(cubit->load(SalesReportFilter{}));
    // The reader's message names a field, but the state must carry the translated generic text
    // instead.
    repository->fail(0, std::make_exception_ptr(json::JsonReadError("field \"data\" must be a list")));
    ASSERT_TRUE(testing::waitUntil([this] { return cubit->state().status == ReportStatus::error; }));
    EXPECT_EQ(cubit->state().errorMessage, t("error.generic"));
    EXPECT_TRUE(cubit->state().records.isEmpty());
}

// The paged holders' further pages, over a holder of plain rows.
struct PagedRow {
    int id = 0;
    bool operator==(const PagedRow &) const = default;
};
struct PagedRowFilter {
    int page = 1;
    PagedRowFilter withPage(int next) const { return {next}; }
    bool operator==(const PagedRowFilter &) const = default;
};

// Exercises the paging of PagedReportCubit itself. Requests are kept as the page asked for plus
// the promise to answer, and exporting does nothing.
class PagedRowCubit final : public PagedReportCubit<PagedRow, PagedRowFilter> {
public:
    PagedRowCubit() : PagedReportCubit(PagedRowFilter{}) {}
    QList<std::pair<int, std::shared_ptr<QPromise<ReportPage<PagedRow>>>>> calls;

protected:
    QCoro::Task<ReportPage<PagedRow>> fetch(PagedRowFilter filter) override
    {
        auto promise = std::make_shared<QPromise<ReportPage<PagedRow>>>();
        promise->start();
        calls.append({filter.page, promise});
        co_return co_await promise->future();
    }
    QCoro::Task<void> writeExport(PagedRowFilter, QString, QString, QList<PagedRow>) override { co_return; }
};

void answerPage(PagedRowCubit &cubit, int call, QList<PagedRow> rows, int page, int totalPages)
{
    cubit.calls[call].second->addResult(ReportPage<PagedRow>{std::move(rows), page, totalPages, 30});
    cubit.calls[call].second->finish();
}

TEST(PagedReportTest, LoadMoreAppendsTheNextPageOnceAndStopsAtTheLast)
{
    PagedRowCubit cubit;
    // Declared after the cubit, so the tasks are released before the cubit is destroyed.
    std::deque<QCoro::Task<void>> running;
    running.push_back(cubit.load(PagedRowFilter{}));
    answerPage(cubit, 0, {{1}, {2}}, 1, 2);
    ASSERT_TRUE(testing::waitUntil([&cubit] { return cubit.state().status == ReportStatus::loaded; }));

    // The first call moves the state to loadingMore before it returns, so the second finds a fetch
    // under way. Two requests in total prove it: the first page and page 2.
    running.push_back(cubit.loadMore());
    running.push_back(cubit.loadMore()); // while the page is fetched: nothing
    ASSERT_EQ(cubit.calls.size(), 2);
    EXPECT_EQ(cubit.calls.at(1).first, 2);
    EXPECT_EQ(cubit.state().status, ReportStatus::loadingMore);
    answerPage(cubit, 1, {{3}}, 2, 2);
    ASSERT_TRUE(testing::waitUntil([&cubit] { return cubit.state().status == ReportStatus::loaded; }));
    EXPECT_EQ(cubit.state().records, (QList<PagedRow>{{1}, {2}, {3}}));
    EXPECT_EQ(cubit.state().currentPage, 2);
    EXPECT_EQ(cubit.state().filter.page, 2);

    // Page 2 of 2 is already shown, so no third request is made and the status does not pass
    // through loadingMore.
    running.push_back(cubit.loadMore()); // the last page: nothing
    EXPECT_EQ(cubit.calls.size(), 2);
    EXPECT_EQ(cubit.state().status, ReportStatus::loaded);
}

} // namespace
} // namespace zv
