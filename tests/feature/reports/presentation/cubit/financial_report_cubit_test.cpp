/*
 * Checks the order of work and the states of FinancialReportCubit: loading, failing, overtaken
 * loads and exports. Nothing finishes by itself, since the repository parks each financial request
 * in a promise and the hold timer parks its callback, and the test releases them one by one. A
 * full load thus goes from startLoad() to an answered report, then to an answered comparison, and
 * only then to the loaded state. The cubit goes on through the event loop, so tests use
 * waitUntil() between an answer and what they expect from it.
 */
#include "core/services/locale_service.h"
#include "core/services/translator.h"
#include "core/utils/json_read.h"
#include "feature/reports/data/services/data_export_service.h"
#include "feature/reports/domain/repositories/reports_repository.h"
#include "feature/reports/presentation/cubit/financial_report_cubit.h"
#include "support/wait.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QFile>
#include <QPromise>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace zv {
namespace {

// Stores the callback instead of waiting, so a test can end the three seconds at once. The list is
// shared because the cubit owns the timer, while the test needs to reach the callbacks.
class FinCubitHold final : public ReportHoldTimer {
public:
    explicit FinCubitHold(std::shared_ptr<QList<std::function<void()>>> pending) : m_pending(std::move(pending)) {}
    void start(int ms, std::function<void()> done) override
    {
        // Checks the length of the hold for every export that starts one.
        EXPECT_EQ(ms, 3000);
        m_pending->append(std::move(done));
    }

private:
    std::shared_ptr<QList<std::function<void()>>> m_pending;
};

// Every request waits until the test answers it, so the order of the calls shows.
class FinGatedRepository final : public ReportsRepository {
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
    QCoro::Task<FinancialReport> getFinancialReport(FinancialReportFilter filter) override
    {
        // Call and filter are noted before the coroutine suspends, so a test can see a request
        // that has no answer yet.
        calls.append(QStringLiteral("report"));
        filters.append(filter);
        // Held both by the waiting coroutine and by the list, from which the test picks the
        // request it wants to finish.
        auto promise = std::make_shared<QPromise<FinancialReport>>();
        promise->start();
        reports.append(promise);
        // Waits here without blocking the event loop. An exception set on the promise is thrown
        // again at this point and reaches the cubit as if the request had failed.
        co_return co_await promise->future();
    }
    QCoro::Task<ReportPage<InventoryReportRecord>> getInventoryReport(InventoryReportFilter) override
    {
        co_return ReportPage<InventoryReportRecord>{};
    }
    QCoro::Task<ReportPage<InventoryTransactionRecord>> getInventoryTransactionsReport(InventoryTransactionFilter) override
    {
        co_return ReportPage<InventoryTransactionRecord>{};
    }
    QCoro::Task<FinancialComparison> getFinancialComparison(FinancialReportFilter filter) override
    {
        calls.append(QStringLiteral("comparison"));
        filters.append(filter);
        auto promise = std::make_shared<QPromise<FinancialComparison>>();
        promise->start();
        comparisons.append(promise);
        co_return co_await promise->future();
    }
    template <class T> static void answer(const std::shared_ptr<QPromise<T>> &promise, T value)
    {
        // The value must be in place before finish(), since finishing is what wakes the waiting
        // coroutine.
        promise->addResult(std::move(value));
        promise->finish();
    }
    // Ends the request with the error that an unreadable JSON field would cause.
    template <class T> static void fail(const std::shared_ptr<QPromise<T>> &promise)
    {
        promise->setException(std::make_exception_ptr(json::JsonReadError("field \"cogs\" must be a number")));
        promise->finish();
    }

    // Both kinds of request add to calls and filters, so the same index in the two belongs
    // together. The promise lists are per kind: after one full load the comparison is calls.at(1)
    // but comparisons.at(0).
    QStringList calls;
    QList<FinancialReportFilter> filters;
    QList<std::shared_ptr<QPromise<FinancialReport>>> reports;
    QList<std::shared_ptr<QPromise<FinancialComparison>>> comparisons;
};

// The amount serves as a mark: reports made with different numbers are unequal, so a test can tell
// which answer is in the state.
FinancialReport finCubitReport(double netRevenue)
{
    FinancialReport r;
    r.summary.netRevenue = netRevenue;
    r.summary.grossSales = netRevenue;
    return r;
}

// Gives each test a cubit with no load started, plus handles on the parked requests and hold
// callbacks.
class FinancialReportCubitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Translator::instance().load();
        LocaleService::instance().updateLocale(QLocale(QStringLiteral("en")));
        cubit = std::make_unique<FinancialReportCubit>(repo, std::make_shared<DataExportService>(QString()),
                                                       std::make_unique<FinCubitHold>(pending));
    }
    // Starts a load whose report and comparison the test answers.
    void startLoad(FinancialReportFilter filter = FinancialReportFilter::currentMonth(QDate(2025, 3, 15)))
    {
        (void)cubit->load(filter);
    }
    // Takes the cubit through one complete load of March 2025. The wait compares the two promise
    // lists, so it fits only as long as each report so far has gone on to its comparison, as at
    // the start of a test.
    void loaded(double netRevenue)
    {
        startLoad();
        FinGatedRepository::answer(repo->reports.constLast(), finCubitReport(netRevenue));
        ASSERT_TRUE(testing::waitUntil([this] { return repo->comparisons.size() == repo->reports.size(); }));
        FinancialComparison c;
        // One delta makes this comparison differ from an empty one.
        c.deltas.insert(QStringLiteral("net_revenue"), 1.5);
        FinGatedRepository::answer(repo->comparisons.constLast(), c);
        ASSERT_TRUE(testing::waitUntil([this] { return cubit->state().status == FinancialStatus::loaded; }));
    }

    std::shared_ptr<FinGatedRepository> repo = std::make_shared<FinGatedRepository>();
    std::shared_ptr<QList<std::function<void()>>> pending = std::make_shared<QList<std::function<void()>>>();
    std::unique_ptr<FinancialReportCubit> cubit;
    QTemporaryDir dir;
};

TEST_F(FinancialReportCubitTest, TheComparisonWaitsForTheReportAndSharesItsFilter)
{
    const FinancialReportFilter online{SalesChannelFilter::online, QStringLiteral("2025-02-01"),
                                       QStringLiteral("2025-02-28")};
    startLoad(online);
    EXPECT_EQ(cubit->state().status, FinancialStatus::loading);
    EXPECT_EQ(cubit->state().filter, online);
    // Gives a comparison that was sent too early 50 ms to show up before the calls are checked.
    testing::spinFor(50);
    EXPECT_EQ(repo->calls, QStringList{QStringLiteral("report")});
    FinGatedRepository::answer(repo->reports.at(0), finCubitReport(10));
    ASSERT_TRUE(testing::waitUntil([this] { return repo->calls.size() == 2; }));
    EXPECT_EQ(repo->calls.at(1), QStringLiteral("comparison"));
    // Index 1 is the comparison's filter, which must be the one given to the load and not a
    // default.
    EXPECT_EQ(repo->filters.at(1), online);
    EXPECT_EQ(cubit->state().status, FinancialStatus::loading); // not shown before the comparison
    FinGatedRepository::answer(repo->comparisons.at(0), FinancialComparison{});
    ASSERT_TRUE(testing::waitUntil([this] { return cubit->state().status == FinancialStatus::loaded; }));
    EXPECT_EQ(cubit->state().report, finCubitReport(10));
    EXPECT_EQ(cubit->state().comparison, FinancialComparison{});
}

// The two failures are treated differently. Without a report the load ends in an error and the old
// figures stay; without a comparison the new report is still shown and no message appears.
TEST_F(FinancialReportCubitTest, AFailedReportKeepsThePreviousOneAndAFailedComparisonIsSilent)
{
    loaded(10);
    startLoad();
    EXPECT_EQ(cubit->state().report, finCubitReport(10)); // shown while the next one loads
    FinGatedRepository::fail(repo->reports.constLast());
    ASSERT_TRUE(testing::waitUntil([this] { return cubit->state().status == FinancialStatus::error; }));
    EXPECT_EQ(cubit->state().report, finCubitReport(10));
    // The earlier comparison stays along with the report it belongs to.
    ASSERT_TRUE(cubit->state().comparison);
    // The user gets the general text and not the field name from the exception.
    EXPECT_EQ(cubit->state().errorMessage, t("error.generic"));
    EXPECT_EQ(repo->comparisons.size(), 1); // no comparison after a failed report

    startLoad();
    // Starting a new load clears the old message at once, before any answer.
    EXPECT_FALSE(cubit->state().errorMessage);
    FinGatedRepository::answer(repo->reports.constLast(), finCubitReport(20));
    // Two and not three, because the load that failed never asked for its comparison.
    ASSERT_TRUE(testing::waitUntil([this] { return repo->comparisons.size() == 2; }));
    FinGatedRepository::fail(repo->comparisons.constLast());
    ASSERT_TRUE(testing::waitUntil([this] { return cubit->state().status == FinancialStatus::loaded; }));
    EXPECT_EQ(cubit->state().report, finCubitReport(20));
    // The comparison from the first load must go: its delta of 1.5 was for the report of 10 and
    // would be wrong beside 20.
    EXPECT_FALSE(cubit->state().comparison);
    EXPECT_FALSE(cubit->state().errorMessage);
}

TEST_F(FinancialReportCubitTest, AnOlderLoadsAnswerIsDropped)
{
    startLoad();
    startLoad(FinancialReportFilter{});
    // Answers the second load first, so the first one is still open when the newer result is
    // already shown.
    FinGatedRepository::answer(repo->reports.at(1), finCubitReport(2));
    ASSERT_TRUE(testing::waitUntil([this] { return repo->comparisons.size() == 1; }));
    FinGatedRepository::answer(repo->comparisons.at(0), FinancialComparison{});
    ASSERT_TRUE(testing::waitUntil([this] { return cubit->state().status == FinancialStatus::loaded; }));
    // The late answer of the first load must change nothing. It may not even lead to a comparison
    // request, so the count stays at 1.
    FinGatedRepository::answer(repo->reports.at(0), finCubitReport(1));
    testing::spinFor(50);
    EXPECT_EQ(repo->comparisons.size(), 1);
    EXPECT_EQ(cubit->state().report, finCubitReport(2));
    EXPECT_EQ(cubit->state().filter, FinancialReportFilter{});
}

TEST_F(FinancialReportCubitTest, ExportHoldsTheWrittenPathForThreeSeconds)
{
    int emitted = 0;
    // Counts state changes, to show that an export without a report does nothing at all, not even
    // pass through an exporting state.
    QObject::connect(cubit.get(), &StateHolder::stateChanged, [&emitted] { ++emitted; });
    testing::await(cubit->exportData(dir.filePath(QStringLiteral("none.csv")), QStringLiteral("csv")));
    EXPECT_EQ(emitted, 0); // nothing to export yet
    EXPECT_EQ(cubit->state().status, FinancialStatus::idle);

    loaded(10);
    const QString path = dir.filePath(QStringLiteral("march.csv"));
    (void)cubit->exportData(path, QStringLiteral("csv"));
    // The export was started without awaiting it, because it stays open until the hold callback
    // runs, and that happens only further down.
    ASSERT_TRUE(testing::waitUntil([this] { return cubit->state().status == FinancialStatus::exported; }));
    EXPECT_EQ(cubit->state().exportedFilePath, path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The period comes from the filter of the load, which covers all of March although it was made
    // from the 15th.
    EXPECT_TRUE(file.readAll().contains("Period,2025-03-01 to 2025-03-31\n"));
    ASSERT_EQ(pending->size(), 1);
    // Empties the list before running the callbacks, so one that started a new hold would not
    // change the list being walked through.
    for (auto &done : std::exchange(*pending, {}))
        done();
    ASSERT_TRUE(testing::waitUntil([this] { return cubit->state().status == FinancialStatus::loaded; }));
    EXPECT_FALSE(cubit->state().exportedFilePath);
    EXPECT_EQ(cubit->state().report, finCubitReport(10));

    // Can be awaited directly, since a refused format starts no hold. The error leaves no file
    // behind and keeps the report in the state.
    testing::await(cubit->exportData(dir.filePath(QStringLiteral("march.json")), QStringLiteral("json")));
    EXPECT_EQ(cubit->state().status, FinancialStatus::error);
    EXPECT_EQ(cubit->state().errorMessage, QStringLiteral("Export failed: Unsupported format: json"));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("march.json"))));
    EXPECT_TRUE(cubit->state().report);
}

TEST_F(FinancialReportCubitTest, AClosedHolderEmitsNothingAfterTheHold)
{
    loaded(10);
    (void)cubit->exportData(dir.filePath(QStringLiteral("a.csv")), QStringLiteral("csv"));
    ASSERT_TRUE(testing::waitUntil([this] { return cubit->state().status == FinancialStatus::exported; }));
    int emitted = 0;
    // Connected only after the export has finished, so the count covers just what happens from
    // close() on.
    QObject::connect(cubit.get(), &StateHolder::stateChanged, [&emitted] { ++emitted; });
    cubit->close();
    // Plays a timer that fires after the holder was closed. The callback still runs, but the state
    // must stay as it was, exported, with no signal sent.
    for (auto &done : std::exchange(*pending, {}))
        done();
    // The export continues through the event loop, so it gets time to show a late change before
    // the count is read.
    testing::spinFor(50);
    EXPECT_EQ(emitted, 0);
    EXPECT_EQ(cubit->state().status, FinancialStatus::exported);
}

} // namespace
} // namespace zv
