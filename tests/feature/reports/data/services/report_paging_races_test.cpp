/*
 * Runs the stock-movement list through the shared paging races, with the test deciding when each
 * page request completes. Requests made by the cubit reach a held repository, which records the
 * filter and suspends on a promise; answer() finishes that promise, so replies can arrive in a
 * different order from the requests. The subject then reads the cubit's state back as row ids,
 * page and settled flag, which shows whose answer the list ended up holding.
 */
#include "feature/reports/data/services/data_export_service.h"
#include "feature/reports/domain/repositories/reports_repository.h"
#include "feature/reports/presentation/cubit/inventory_transactions_cubit.h"
#include "support/paged_list_races.h"
#include "support/wait.h"

#include <QCoro/QCoroFuture>
#include <QPromise>

#include <gtest/gtest.h>

#include <memory>

namespace zv {
namespace {

// Movement requests wait until the test lets each go; each answers a full page of rows
// tagged with the filter and page they answer.
class HeldMovementsRepository final : public ReportsRepository {
public:
    static QString keyOf(const InventoryTransactionFilter &filter)
    {
        // An unset type reads "all" and an unset day reads "-", so the opening request is keyed
        // "type all from -". The page is left out, because two pages of one filter belong to the
        // same query.
        return QStringLiteral("type ") +
               (filter.transactionType ? toWire(*filter.transactionType) : QStringLiteral("all")) +
               QStringLiteral(" from ") + filter.dateFrom.value_or(QStringLiteral("-"));
    }

    QCoro::Task<ReportPage<InventoryTransactionRecord>> getInventoryTransactionsReport(InventoryTransactionFilter filter) override
    {
        auto gate = std::make_shared<QPromise<void>>();
        gate->start();
        // The filter and its gate are appended together, before the coroutine suspends, so one
        // index names the same request in both lists.
        calls.append(filter);
        gates.append(gate);
        co_await gate->future();
        ReportPage<InventoryTransactionRecord> page;
        for (int i = 0; i < filter.limit; ++i) {
            InventoryTransactionRecord row;
            // Rows of one page share one id, such as "type all from -#2", so a stale or skipped
            // page shows up in the list of ids.
            row.transactionId = keyOf(filter) + u'#' + QString::number(filter.page);
            row.transactionType = QStringLiteral("IN");
            page.records.append(row);
        }
        page.page = filter.page;
        page.totalPages = 5;
        page.total = 5 * filter.limit;
        co_return page;
    }

    QCoro::Task<ReportPage<SalesReportRecord>> getSalesReport(SalesReportFilter) override { co_return {}; }
    QCoro::Task<ReportPage<ShiftReportRecord>> getShiftReport(ShiftReportFilter) override { co_return {}; }
    QCoro::Task<ReportPage<TerminalReportRecord>> getTerminalReport(TerminalReportFilter) override { co_return {}; }
    QCoro::Task<FinancialReport> getFinancialReport(FinancialReportFilter) override { co_return {}; }
    QCoro::Task<ReportPage<InventoryReportRecord>> getInventoryReport(InventoryReportFilter) override { co_return {}; }
    QCoro::Task<FinancialComparison> getFinancialComparison(FinancialReportFilter) override { co_return {}; }

    QList<InventoryTransactionFilter> calls;
    QList<std::shared_ptr<QPromise<void>>> gates;
};

// The stock-movement report under the shared table of races: a search is a period from the
// given day, the filter a movement type, and the refresh the tab's pull (page 1 of the shown
// filter again).
class MovementReportRaces final : public testing::PagedListRaceSubject {
public:
    void open() override { (void)cubit.load(); }
    void search(const QString &text) override
    {
        // A search starts from the shown filter and so keeps its movement type, while filter()
        // below starts from a blank one and drops the period.
        InventoryTransactionFilter next = cubit.state().filter();
        next.dateFrom = text;
        (void)cubit.applyFilter(next);
    }
    void filter() override
    {
        InventoryTransactionFilter next;
        next.transactionType = InventoryTransactionType::TRANSFER;
        (void)cubit.applyFilter(next);
    }
    void loadMore() override { (void)cubit.loadMore(); }
    void refresh() override { (void)cubit.load(reportFilterWithPage(cubit.state().filter(), 1)); }
    void answer(int index) override
    {
        // A failed assertion leaves only this function, but it does so before a gate that was
        // never made is touched.
        ASSERT_GT(repo->gates.size(), index);
        repo->gates.at(index)->finish();
        // Finishing the gate only makes the repository coroutine ready; the pause gives it and the
        // cubit time to take the answer in.
        testing::spinFor(5);
    }
    int requests() const override { return int(repo->calls.size()); }
    QString queryOf(int index) const override { return HeldMovementsRepository::keyOf(repo->calls.at(index)); }
    int pageOf(int index) const override { return repo->calls.at(index).page; }
    QStringList rows() const override
    {
        QStringList out;
        for (const InventoryTransactionRecord &r : cubit.state().records())
            out.append(r.transactionId);
        return out;
    }
    int page() const override { return cubit.state().list.page; }
    bool settled() const override
    {
        return cubit.state().status == ReportStatus::loaded && !cubit.state().list.isBusy();
    }
    int pageSize() const override { return 20; }

    // Must stay declared above the cubit: members are initialised in declaration order, and the
    // cubit's initialiser reads this pointer.
    std::shared_ptr<HeldMovementsRepository> repo = std::make_shared<HeldMovementsRepository>();
    InventoryTransactionsCubit cubit{repo, std::make_shared<DataExportService>(QString())};
};

TEST(ReportPagingRacesTest, OnlyTheNewestFiltersRowsRemainAndNoPageIsSkipped)
{
    testing::expectOnlyTheNewestQueryRemains([] { return std::make_unique<MovementReportRaces>(); });
}

} // namespace
} // namespace zv
