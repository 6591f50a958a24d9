/*
 * Drives the report holders through loading, exporting, paging, closing and destruction, with the
 * test deciding when each awaited thing ends. Fake repositories park every request on a QPromise
 * that the test later fulfils or fails, and a manual timer stores the callback that would end the
 * "exported" state. Requests are registered as soon as they are made, so a test can ask, inspect
 * what was asked, and answer in any order. Results travel back through the event loop, which is
 * why answers are followed by waitUntil() or spinFor() before the state is checked.
 */
#include "core/services/locale_service.h"
#include "core/services/translator.h"
#include "core/utils/json_read.h"
#include "feature/reports/data/services/data_export_service.h"
#include "feature/reports/domain/repositories/reports_repository.h"
#include "feature/reports/presentation/cubit/financial_report_cubit.h"
#include "feature/reports/presentation/cubit/inventory_report_cubit.h"
#include "feature/reports/presentation/cubit/inventory_transactions_cubit.h"
#include "feature/reports/presentation/cubit/sales_report_cubit.h"
#include "feature/reports/presentation/cubit/shift_report_cubit.h"
#include "feature/reports/presentation/cubit/terminal_report_cubit.h"
#include "support/wait.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QFile>
#include <QPromise>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <stdexcept>

namespace zv {
namespace {

// Ends the export hold when the test says so.
class ManualHold final : public ReportHoldTimer {
public:
    // The holder owns its timer through a unique_ptr, so what the timer records lives in this
    // separate struct, which the test keeps hold of and can read even after the holder has gone.
    struct Shared {
        QList<int> started;
        QList<std::function<void()>> pending;
    };
    explicit ManualHold(std::shared_ptr<Shared> shared) : m_shared(std::move(shared)) {}
    // Nothing is timed: the duration is written down for the test to compare, and `done` waits
    // until endHolds() runs it.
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
    // The list is emptied before the callbacks run, so a callback that starts a new hold appends
    // to a fresh list and not to the one being walked. A second call also does not run the same
    // callback twice.
    for (auto &done : std::exchange(hold.pending, {}))
        done();
}

// Each request waits until the test answers it.
class GatedSalesRepository final : public ReportsRepository {
public:
    // One request as it arrived: the filter asked for, and the promise that releases its caller.
    struct Call {
        SalesReportFilter filter;
        std::shared_ptr<QPromise<ReportPage<SalesReportRecord>>> answer;
    };
    QCoro::Task<ReportPage<SalesReportRecord>> getSalesReport(SalesReportFilter filter) override
    {
        auto promise = std::make_shared<QPromise<ReportPage<SalesReportRecord>>>();
        promise->start();
        // Recorded before the wait begins, so the test finds the call in the list right after
        // asking. The list and the coroutine share the promise, which stays alive until both are
        // done with it.
        calls.append({filter, promise});
        co_return co_await promise->future(); // rethrows a failure set on the promise
    }
    // The tests over this repository ask for sales, so the remaining overrides end at once with
    // empty values.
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
    // `i` is the position in the order of asking, so later requests can be answered before earlier
    // ones. The answer claims page 7 of 9 on purpose: the sales holder must still report page 1
    // and nothing more to load.
    void answer(int i, QList<SalesReportRecord> records, int total)
    {
        calls[i].answer->addResult(ReportPage<SalesReportRecord>{std::move(records), 7, 9, total});
        calls[i].answer->finish();
    }
    void fail(int i, std::exception_ptr error)
    {
        // The exception has to be stored before finish(); the awaiting coroutine then has it
        // rethrown at its co_await.
        calls[i].answer->setException(error);
        calls[i].answer->finish();
    }
    QList<Call> calls;
};

// Rows differ only in their id, so comparing whole lists of records shows which answer is on
// screen.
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

class SalesLifeCycleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Translator::instance().load();
        LocaleService::instance().updateLocale(QLocale(QStringLiteral("en")));
        // Connected before any load, so `statuses` holds every change in order, starting with the
        // first "loading".
        QObject::connect(cubit.get(), &StateHolder::stateChanged, cubit.get(),
                         [this] { statuses.append(cubit->state().status); });
    }
    // Loads March 2025 and answers that newest request. `total` is independent of the number of
    // records, as for a server that has more than it sent. The ASSERT leaves only this helper when
    // it fails; the calling test goes on.
    void loaded(QList<SalesReportRecord> records, int total = 5)
    {
        (void)cubit->load(SalesReportFilter::currentMonth(QDate(2025, 3, 15)));
        repository->answer(int(repository->calls.size()) - 1, std::move(records), total);
        ASSERT_TRUE(testing::waitUntil([this] { return cubit->state().status == ReportStatus::loaded; }));
    }
    // Parks a task that the test does not await itself, so it can look at the holder while the
    // export is still running.
    static void detach(QCoro::Task<void> task) { tasks().push_back(std::move(task)); }
    static std::deque<QCoro::Task<void>> &tasks()
    {
        // A function-level static keeps the tasks until the program ends, and thus beyond the
        // fixture that started them. A deque does not move its elements when it grows at the end.
        static std::deque<QCoro::Task<void>> held;
        return held;
    }

    QTemporaryDir dir;
    std::shared_ptr<GatedSalesRepository> repository = std::make_shared<GatedSalesRepository>();
    std::shared_ptr<ManualHold::Shared> hold = std::make_shared<ManualHold::Shared>();
    // Initialised after `repository` and `hold`, which it is built from, so those two must stay
    // declared above it.
    std::unique_ptr<SalesReportCubit> cubit = std::make_unique<SalesReportCubit>(
        repository, std::make_shared<DataExportService>(QString()), std::make_unique<ManualHold>(hold));
    QList<ReportStatus> statuses;
};

TEST_F(SalesLifeCycleTest, LoadShowsTheAnswerAndKeepsOnePage)
{
    EXPECT_EQ(cubit->state().status, ReportStatus::idle);
    loaded({reportRow("a"), reportRow("b")}, 12);
    EXPECT_EQ(statuses, (QList<ReportStatus>{ReportStatus::loading, ReportStatus::loaded}));
    EXPECT_EQ(cubit->state().records().size(), 2);
    // The total is the repository's figure, 12, not the two records received. The page stays 1
    // with no more to come, although the answer said 7 of 9.
    EXPECT_EQ(cubit->state().total(), 12);
    EXPECT_EQ(cubit->state().currentPage(), 1);
    EXPECT_FALSE(cubit->state().hasMore());
    // The filter built from 15 March runs to the last day of that month.
    EXPECT_EQ(repository->calls.at(0).filter.dateTo, QStringLiteral("2025-03-31"));
}

TEST_F(SalesLifeCycleTest, ExportHoldsExportedForThreeSecondsThenReturnsToLoaded)
{
    loaded({reportRow("a")});
    // Drops the loading and loaded entries, so the list compared at the end holds the export's
    // changes alone.
    statuses.clear();
    const QString path = dir.filePath(QStringLiteral("sales.csv"));
    bool finished = false;
    // The coroutine reads its captures through this lambda object and writes to `finished` by
    // reference. Both are locals, so the test waits for the end of the run before it returns.
    auto run = [this, path, &finished]() -> QCoro::Task<void> {
        co_await cubit->exportData(path, QStringLiteral("csv"));
        finished = true;
    };
    detach(run());
    // A pending hold is the sign that the file is written and the state has become "exported"; the
    // checks up to endHolds() look at that moment.
    ASSERT_TRUE(testing::waitUntil([this] { return !hold->pending.isEmpty(); }));
    EXPECT_EQ(hold->started, QList<int>{3000});
    EXPECT_EQ(cubit->state().status, ReportStatus::exported);
    EXPECT_EQ(cubit->state().exportedFilePath, path);
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_FALSE(finished); // the dialog waits for the hold
    endHolds(*hold);
    ASSERT_TRUE(testing::waitUntil([&finished] { return finished; }));
    EXPECT_EQ(statuses, (QList<ReportStatus>{ReportStatus::exporting, ReportStatus::exported, ReportStatus::loaded}));
    // The path belongs to the "exported" state and is cleared on the way back to "loaded", while
    // the records stay.
    EXPECT_EQ(cubit->state().exportedFilePath, std::nullopt);
    EXPECT_EQ(cubit->state().records().size(), 1);
}

TEST_F(SalesLifeCycleTest, ExportWithoutRecordsChangesNothing)
{
    loaded({});
    statuses.clear();
    const QString path = dir.filePath(QStringLiteral("none.csv"));
    // Can be awaited directly: with no records the export stops before any hold, and nobody here
    // would end one.
    testing::await(cubit->exportData(path, QStringLiteral("csv")));
    EXPECT_TRUE(statuses.isEmpty());
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(SalesLifeCycleTest, AFailedWriteIsAnErrorThatKeepsTheRecords)
{
    loaded({reportRow("a")});
    // The folder "missing" is not created, so opening the file fails. The task still completes
    // normally: the failure shows in the state and is not thrown to the caller.
    testing::await(cubit->exportData(dir.filePath(QStringLiteral("missing/sales.csv")), QStringLiteral("csv")));
    EXPECT_EQ(cubit->state().status, ReportStatus::error);
    ASSERT_TRUE(cubit->state().errorMessage);
    EXPECT_TRUE(cubit->state().errorMessage->startsWith(QStringLiteral("Export failed: Cannot write ")))
        << cubit->state().errorMessage->toStdString();
    EXPECT_EQ(cubit->state().records().size(), 1);
    // The three-second hold is for a successful export only; a failure ends at "error" straight
    // away.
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
    statuses.clear();
    cubit->close();
    // The export ends although no hold has been ended yet, so closing by itself must release the
    // waiting task.
    ASSERT_TRUE(testing::waitUntil([&finished] { return finished; }));
    // The timer's callback now fires on a closed holder and has to do nothing.
    endHolds(*hold);
    testing::spinFor(20);
    EXPECT_TRUE(statuses.isEmpty());
    // The last state before closing stays, since the step back to "loaded" would have been a
    // further change.
    EXPECT_EQ(cubit->state().status, ReportStatus::exported);
}

TEST_F(SalesLifeCycleTest, TheNewestLoadDecidesWhatIsShown)
{
    (void)cubit->load(SalesReportFilter{});
    SalesReportFilter second;
    second.channel = SalesChannelFilter::pos;
    (void)cubit->load(second);
    // Answered in reverse order: the second request comes back first, and the first one's two rows
    // arrive later and must be dropped.
    repository->answer(1, {reportRow("new")}, 1);
    repository->answer(0, {reportRow("old1"), reportRow("old2")}, 2);
    ASSERT_TRUE(testing::waitUntil([this] { return cubit->state().status == ReportStatus::loaded; }));
    // Gives the older answer time to arrive, as it could otherwise overwrite the state after the
    // checks.
    testing::spinFor(20);
    EXPECT_EQ(cubit->state().records(), QList<SalesReportRecord>{reportRow("new")});
    EXPECT_EQ(cubit->state().filter(), second);

    // An older failure is dropped too.
    (void)cubit->load(SalesReportFilter{});
    (void)cubit->load(second);
    // Positions 2 and 3 are this round's requests; 0 and 1 were answered above. The failure of
    // request 2 must not turn the loaded state into an error.
    repository->answer(3, {reportRow("newest")}, 1);
    repository->fail(2, std::make_exception_ptr(std::runtime_error("late")));
    testing::spinFor(20);
    EXPECT_EQ(cubit->state().status, ReportStatus::loaded);
    EXPECT_EQ(cubit->state().records(), QList<SalesReportRecord>{reportRow("newest")});
}

TEST_F(SalesLifeCycleTest, AHoldThatEndsAfterANewLoadBeganEmitsNothing)
{
    loaded({reportRow("a")});
    (void)cubit->exportData(dir.filePath(QStringLiteral("s.csv")), QStringLiteral("csv"));
    ASSERT_TRUE(testing::waitUntil([this] { return !hold->pending.isEmpty(); }));
    (void)cubit->load(SalesReportFilter{});
    // Cleared after the new load began, so a change recorded from here on could come only from the
    // old hold ending.
    statuses.clear();
    endHolds(*hold);
    testing::spinFor(20);
    EXPECT_TRUE(statuses.isEmpty());
    // The new request is left unanswered, so the status stays "loading"; a stale hold would have
    // set it to "loaded".
    EXPECT_EQ(cubit->state().status, ReportStatus::loading);
}

TEST_F(SalesLifeCycleTest, AFailedLoadShowsItsText)
{
    (void)cubit->load(SalesReportFilter{});
    repository->fail(0, std::make_exception_ptr(json::JsonReadError("field \"data\" must be a list")));
    ASSERT_TRUE(testing::waitUntil([this] { return cubit->state().status == ReportStatus::error; }));
    // The screen gets the translated general message, not the parser's own words about the "data"
    // field.
    EXPECT_EQ(cubit->state().errorMessage, t("error.generic"));
    EXPECT_TRUE(cubit->state().records().isEmpty());
}

// The paged holders' further pages, over a holder of plain rows.
struct PagedRow {
    int id = 0;
    bool operator==(const PagedRow &) const = default;
};
// The least a filter needs for the paged base class: withPage() gives a copy for another page and
// leaves the original as it was.
struct PagedRowFilter {
    int page = 1;
    PagedRowFilter withPage(int next) const { return {next}; }
    bool operator==(const PagedRowFilter &) const = default;
};

class PagedRowCubit final : public PagedReportCubit<PagedRow, PagedRowFilter> {
public:
    PagedRowCubit() : PagedReportCubit(PagedRowFilter{}) {}
    // The page asked for and the promise that answers it, in the order of asking.
    QList<std::pair<int, std::shared_ptr<QPromise<ReportPage<PagedRow>>>>> calls;

protected:
    Job<ReportPage<PagedRow>> fetch(PagedRowFilter filter) override
    {
        auto promise = std::make_shared<QPromise<ReportPage<PagedRow>>>();
        promise->start();
        calls.append({filter.page, promise});
        co_return co_await promise->future();
    }
    // Required by the base class, but paging does not export, so it ends without writing.
    Job<> writeExport(PagedRowFilter, QString, QString, QList<PagedRow>) override { co_return; }
};

// `call` is the position in `calls`, while `page` and `totalPages` are what the answer claims. The
// total of 30 is fixed, as the paging test does not look at it.
void answerPage(PagedRowCubit &cubit, int call, QList<PagedRow> rows, int page, int totalPages)
{
    cubit.calls[call].second->addResult(ReportPage<PagedRow>{std::move(rows), page, totalPages, 30});
    cubit.calls[call].second->finish();
}

TEST(PagedReportTest, LoadMoreAppendsTheNextPageOnceAndStopsAtTheLast)
{
    PagedRowCubit cubit;
    (void)cubit.load(PagedRowFilter{});
    answerPage(cubit, 0, {{1}, {2}}, 1, 2);
    ASSERT_TRUE(testing::waitUntil([&cubit] { return cubit.state().status == ReportStatus::loaded; }));

    (void)cubit.loadMore();
    (void)cubit.loadMore(); // while the page is fetched: nothing
    // Both loadMore() calls have returned, yet there is one new request next to the first load's.
    // It is also a guard: the next line reads index 1.
    ASSERT_EQ(cubit.calls.size(), 2);
    EXPECT_EQ(cubit.calls.at(1).first, 2);
    // Fetching a further page is a separate flag; the status stays "loaded", so the rows already
    // there remain on view.
    EXPECT_TRUE(cubit.state().isLoadingMore());
    EXPECT_EQ(cubit.state().status, ReportStatus::loaded);
    answerPage(cubit, 1, {{3}}, 2, 2);
    ASSERT_TRUE(testing::waitUntil([&cubit] { return !cubit.state().isLoadingMore(); }));
    EXPECT_EQ(cubit.state().records(), (QList<PagedRow>{{1}, {2}, {3}}));
    EXPECT_EQ(cubit.state().currentPage(), 2);
    // Page 2 of 2 has come, so there is nothing after it and the next loadMore() must not ask.
    EXPECT_FALSE(cubit.state().hasMore());

    (void)cubit.loadMore(); // the last page: nothing
    EXPECT_EQ(cubit.calls.size(), 2);
    EXPECT_EQ(cubit.state().status, ReportStatus::loaded);
}

// Every report request waits until the test answers it, with an empty answer or a refusal.
class HeldLifeCycleReportsRepository final : public ReportsRepository {
public:
    // This and the other overrides pass their result type to held(), which parks them all in one
    // list.
    QCoro::Task<ReportPage<SalesReportRecord>> getSalesReport(SalesReportFilter) override
    {
        return held<ReportPage<SalesReportRecord>>();
    }
    QCoro::Task<ReportPage<ShiftReportRecord>> getShiftReport(ShiftReportFilter) override
    {
        return held<ReportPage<ShiftReportRecord>>();
    }
    QCoro::Task<ReportPage<TerminalReportRecord>> getTerminalReport(TerminalReportFilter) override
    {
        return held<ReportPage<TerminalReportRecord>>();
    }
    QCoro::Task<FinancialReport> getFinancialReport(FinancialReportFilter) override { return held<FinancialReport>(); }
    QCoro::Task<ReportPage<InventoryReportRecord>> getInventoryReport(InventoryReportFilter) override
    {
        return held<ReportPage<InventoryReportRecord>>();
    }
    QCoro::Task<ReportPage<InventoryTransactionRecord>> getInventoryTransactionsReport(InventoryTransactionFilter) override
    {
        return held<ReportPage<InventoryTransactionRecord>>();
    }
    QCoro::Task<FinancialComparison> getFinancialComparison(FinancialReportFilter) override
    {
        return held<FinancialComparison>();
    }

    // Answers the requests not answered yet, oldest first.
    void answerAll(bool refuse)
    {
        // Goes on from where the last call stopped, so it can be used in steps: the comparison
        // case first answers the report with a value, and later the comparison with a value or a
        // refusal.
        while (answered < answers.size())
            answers[answered++](refuse);
    }

    // Entries are not removed; those from `answered` onwards are the requests still in flight.
    QList<std::function<void(bool refuse)>> answers;
    qsizetype answered = 0;

private:
    template <class T> QCoro::Task<T> held()
    {
        auto promise = std::make_shared<QPromise<T>>();
        promise->start();
        // The closure hides the result type, so promises of different reports fit in one list. It
        // shares ownership of the promise, which therefore stays valid even if the holder that
        // asked is destroyed.
        answers.append([promise](bool refuse) {
            if (refuse)
                promise->setException(std::make_exception_ptr(std::runtime_error("refused")));
            else
                promise->addResult(T{});
            promise->finish();
        });
        co_return co_await promise->future();
    }
};

// Sets the flag only when the job ends normally; an exception out of the job would leave it false
// and fail the wait for it. `ended` is a reference and must outlive this task.
QCoro::Task<> noteEnd(Job<> job, bool &ended)
{
    co_await job;
    ended = true;
}

// A report holder over `repository`, kept in `out`.
template <class Holder> Holder *heldReport(const std::shared_ptr<ReportsRepository> &repository, std::unique_ptr<StateHolder> &out)
{
    auto made = std::make_unique<Holder>(repository, std::make_shared<DataExportService>(QString()),
                                         std::make_unique<ManualHold>(std::make_shared<ManualHold::Shared>()));
    // Taken before the move, and still valid after it, because moving the unique_ptr changes the
    // owner and not the object.
    Holder *holder = made.get();
    out = std::move(made);
    return holder;
}

// Each holder's request is in flight when the holder closes or goes; its answer, a value or a
// refusal, then publishes nothing and the holder's work ends where it waited.
TEST(ReportHolders, AnAnswerAfterTheHolderClosesOrGoesPublishesNothing)
{
    using Repository = std::shared_ptr<HeldLifeCycleReportsRepository>;
    // `start` builds a holder into its second argument and returns the job of a load whose request
    // is still waiting. The name appears in the trace of a failure.
    const struct {
        const char *name;
        std::function<Job<>(const Repository &, std::unique_ptr<StateHolder> &)> start;
    } cases[] = {
        {"sales", [](const Repository &r, auto &out) { return heldReport<SalesReportCubit>(r, out)->load(SalesReportFilter{}); }},
        {"shifts", [](const Repository &r, auto &out) { return heldReport<ShiftReportCubit>(r, out)->load(); }},
        {"terminals", [](const Repository &r, auto &out) { return heldReport<TerminalReportCubit>(r, out)->load(); }},
        {"inventory", [](const Repository &r, auto &out) { return heldReport<InventoryReportCubit>(r, out)->load(); }},
        {"transactions", [](const Repository &r, auto &out) { return heldReport<InventoryTransactionsCubit>(r, out)->load(); }},
        {"financial report",
         [](const Repository &r, auto &out) { return heldReport<FinancialReportCubit>(r, out)->load(FinancialReportFilter{}); }},
        {"financial comparison",
         [](const Repository &r, auto &out) {
             // The first answer is a value, so the holder goes on to ask for the comparison;
             // waiting for two entries makes that second request the one in flight when the holder
             // closes.
             Job<> job = heldReport<FinancialReportCubit>(r, out)->load(FinancialReportFilter{});
             r->answerAll(false);
             // The comparison is asked once the report has come.
             EXPECT_TRUE(testing::waitUntil([&] { return r->answers.size() == 2; }));
             return job;
         }},
    };
    // Seven cases, each closed or destroyed and each answered or refused, make 28 runs. Every run
    // has its own repository and holder, so nothing carries over.
    for (const auto &c : cases) {
        for (const bool destroy : {false, true}) {
            for (const bool refused : {false, true}) {
                SCOPED_TRACE(::testing::Message() << c.name << (destroy ? " destroyed" : " closed") << (refused ? " refused" : ""));
                auto repository = std::make_shared<HeldLifeCycleReportsRepository>();
                std::unique_ptr<StateHolder> cubit;
                bool ended = false;
                // Starting the case also fills `cubit`, which the lines below need. The task is
                // kept in a local until the job has ended.
                auto watching = noteEnd(c.start(repository, cubit), ended);
                // Without a request in flight the remaining checks would pass without testing
                // anything.
                ASSERT_LT(repository->answered, repository->answers.size()) << "a request is out";
                // Attached after the load began, so the change to "loading" is not counted. The
                // spy can still be read once the holder has been destroyed.
                QSignalSpy changes(cubit.get(), &StateHolder::stateChanged);
                if (destroy)
                    cubit.reset();
                else
                    cubit->close();
                repository->answerAll(refused);
                // The job has to end in the refused runs too, so the exception must be dealt with
                // inside the holder's work, even with the holder gone.
                ASSERT_TRUE(testing::waitUntil([&] { return ended; }));
                EXPECT_EQ(changes.count(), 0);
                // Matters most for the financial report: a holder still open would follow that
                // answer with a comparison request, and a closed or destroyed one must not.
                EXPECT_EQ(repository->answers.size(), repository->answered) << "nothing more is asked";
            }
        }
    }
}

} // namespace
} // namespace zv
