// A stock report paged through all day. The inventory tab holding 2,000 lines: appending a page
// of 20 and the worst scrolling frame, each held to 16 ms. The day-grouped workbook of 100,000
// held movements over 90 days against one sheet of the same rows: at most 1.2x its time, and
// under 32 MiB of peak memory growth (the groups hold indexes; rows are made as written).
#include "bench_process_memory.h"
#include "core/services/translator.h"
#include "feature/reports/data/services/data_export_service.h"
#include "feature/reports/data/services/xlsx_writer.h"
#include "feature/reports/domain/entities/inventory_transaction_record.h"
#include "feature/reports/domain/repositories/reports_repository.h"
#include "feature/reports/presentation/cubit/inventory_report_cubit.h"
#include "feature/reports/presentation/pages/inventory_report_tab.h"
#include "bench_main.h"
#include "frame_times.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

namespace {

// With 20 records a page this gives the 2,000 lines loaded before anything is measured. The load
// loop compares with a literal 2000 and the repository fills pages with a literal 20, so all three
// have to change together.
constexpr int stockBenchPages = 100;
// Pages the service holds past the 2,000 lines: each measured append is a real next page, the
// last of them the report's last (its load-more control goes).
constexpr int stockBenchAppends = 5;
constexpr qsizetype stockBenchMovements = 100000;

// The results live outside the benchmark functions because main judges them after the run. The
// append time and the growth keep the worst value over all iterations.
double g_stockAppendMs = 0;
zv::bench::FrameTimes g_stockFrames;
double g_stockGroupedRatio = 0;
double g_stockGroupedGrowthMiB = 0;

// Only the inventory report returns data; the other reports answer with default-constructed
// values.
class StockBenchRepository final : public zv::ReportsRepository {
public:
    QCoro::Task<zv::ReportPage<zv::SalesReportRecord>> getSalesReport(zv::SalesReportFilter) override { co_return {}; }
    QCoro::Task<zv::FinancialReport> getFinancialReport(zv::FinancialReportFilter) override { co_return {}; }
    QCoro::Task<zv::FinancialComparison> getFinancialComparison(zv::FinancialReportFilter) override { co_return {}; }
    QCoro::Task<zv::ReportPage<zv::InventoryTransactionRecord>>
    getInventoryTransactionsReport(zv::InventoryTransactionFilter) override
    {
        co_return {};
    }
    QCoro::Task<zv::ReportPage<zv::ShiftReportRecord>> getShiftReport(zv::ShiftReportFilter) override { co_return {}; }
    QCoro::Task<zv::ReportPage<zv::TerminalReportRecord>> getTerminalReport(zv::TerminalReportFilter) override
    {
        co_return {};
    }
    QCoro::Task<zv::ReportPage<zv::InventoryReportRecord>> getInventoryReport(zv::InventoryReportFilter filter) override
    {
        // 105 pages in all, reported with a total of 2,100 records, so the five measured appends
        // use up exactly what is left after the first 100 pages.
        constexpr int pages = stockBenchPages + stockBenchAppends;
        zv::ReportPage<zv::InventoryReportRecord> page{{}, filter.page, pages, pages * 20};
        for (int i = 0; i < 20; ++i) {
            // Keeps ids and names distinct across pages: page 1 gives 20 to 39, page 2 gives 40 to
            // 59.
            const int n = filter.page * 20 + i;
            zv::InventoryReportRecord r;
            // The number is zero-padded to 20 decimal digits, which makes every id 24 characters
            // long.
            r.productId = QStringLiteral("66b1%1").arg(n, 20, 10, QLatin1Char('0'));
            r.productName = n % 3 == 0 ? QStringLiteral("ទឹកដោះគោស្រស់ Fresh milk %1").arg(n)
                                       : QStringLiteral("Iced Coffee %1").arg(n);
            r.hsCode = QStringLiteral("2101.%1").arg(11 + n % 9);
            r.variantSku = QStringLiteral("SKU-%1").arg(n);
            r.warehouseId = QStringLiteral("w1");
            r.warehouseName = n % 2 ? QStringLiteral("Riverside") : QStringLiteral("ឃ្លាំងទួលគោក");
            // One row in four has a half unit, so the table formats fractions too: n = 21 gives 20
            // + 21 + 0.5 = 41.5, with 39.5 available.
            r.quantity = 20 + n % 180 + (n % 4 == 1 ? 0.5 : 0.0);
            r.quantityAvailable = r.quantity - 2;
            r.reorderLevel = 10;
            // Set from the row number and not from the quantities: n = 20 is marked low although
            // it has 40 against a reorder level of 10.
            r.isLowStock = n % 5 == 0;
            page.records.append(r);
        }
        co_return page;
    }
};

void paintStockTable(QTableView *table)
{
    zv::bench::paintFrame(table->viewport(), "stock report bench");
}

void AppendAndScrollTwoThousandStockLines(benchmark::State &state)
{
    zv::Translator::instance().load();
    for (auto _ : state) {
        auto repository = std::make_shared<StockBenchRepository>();
        // Declared before the window, so the window and the tab in it are destroyed first, while
        // the cubit they use still exists.
        zv::InventoryReportCubit cubit(repository, std::make_shared<zv::DataExportService>());
        QWidget window;
        window.resize(1366, 768);
        auto *tab = new zv::InventoryReportTab(&cubit, zv::ReportTabContext{}, &window);
        tab->setGeometry(0, 0, 1366, 768);
        window.show();
        QApplication::processEvents();
        QCoro::waitFor(cubit.load());
        // Fills the table outside any timing. It ends only because each call adds rows until 2,000
        // are held.
        while (cubit.state().records().size() < 2000)
            QCoro::waitFor(cubit.loadMore());
        // Posted layout work and the first paint are done here, so the first measured append does
        // not pay for them.
        QApplication::processEvents();
        auto *table = tab->findChild<QTableView *>(QStringLiteral("reportTable"));
        paintStockTable(table);
        // Each next page that arrives at the foot of 2,000 lines and more, until it is painted.
        for (int i = 0; i < stockBenchAppends; ++i) {
            // Taken before the load so that the row check below can tell a real append from a call
            // that added nothing and would look fast.
            const qsizetype before = cubit.state().records().size();
            QElapsedTimer timer;
            timer.start();
            QCoro::waitFor(cubit.loadMore());
            QApplication::processEvents();
            paintStockTable(table);
            g_stockAppendMs = std::max(g_stockAppendMs, double(timer.nsecsElapsed()) / 1e6);
            if (table->model()->rowCount() != before + 20) {
                state.SkipWithError("a measured page was not appended");
                // main looks only at these globals, so an impossible time is what turns the
                // missing page into a failed run.
                g_stockAppendMs = 1e9;
            }
        }
        QScrollBar *bar = table->verticalScrollBar();
        // The step limits the scroll to 400 frames however long the table is, and the + 1 keeps it
        // above zero when the maximum is under 400. A maximum of 2,080 gives a step of 6 and 347
        // frames.
        for (int y = 0; y <= bar->maximum(); y += bar->maximum() / 400 + 1) {
            QElapsedTimer timer;
            timer.start();
            bar->setValue(y);
            paintStockTable(table);
            g_stockFrames.add(double(timer.nsecsElapsed()) / 1e6, y);
        }
        state.counters["rows"] = table->model()->rowCount();
        cubit.close();
    }
}
BENCHMARK(AppendAndScrollTwoThousandStockLines)->Unit(benchmark::kMillisecond)->Iterations(2);

std::shared_ptr<const QList<zv::InventoryTransactionRecord>> stockBenchMovementsHeld()
{
    // Built once, on the first call, and shared afterwards. The caller asks for it before its
    // first clock reading and memory baseline, so building and holding the rows counts in neither.
    static const auto held = [] {
        auto list = std::make_shared<QList<zv::InventoryTransactionRecord>>();
        list->reserve(stockBenchMovements);
        const QDateTime start(QDate(2026, 1, 1), QTime(7, 0), Qt::UTC);
        const char *const types[] = {"IN", "OUT", "OUT", "TRANSFER", "ADJUST"};
        // Dates advance by 7,919 seconds and wrap at 7,776,000, which is 90 days: record 1 falls
        // at 09:11:59 on 1 January, and record 982 is back on that day at 07:07:38. As the range
        // starts at 07:00, it touches 91 UTC dates.
        for (qsizetype i = 0; i < stockBenchMovements; ++i) {
            zv::InventoryTransactionRecord r;
            r.transactionId = QStringLiteral("66c2%1").arg(i, 20, 10, QLatin1Char('0'));
            // Spread over 90 days, not in day order, as a service sends them newest first by product.
            r.date = start.addSecs((i * 7919) % (90 * 86400)).toString(Qt::ISODate);
            r.productId = QStringLiteral("p%1").arg(i % 97);
            r.productName = i % 3 == 0 ? QStringLiteral("កាហ្វេទឹកកក %1").arg(i % 97) : QStringLiteral("Iced Coffee %1").arg(i % 97);
            r.variantSku = QStringLiteral("SKU-%1").arg(i % 97);
            r.warehouseId = QStringLiteral("w1");
            r.transactionType = QString::fromLatin1(types[i % 5]);
            // Positions 1 and 2 of the types are both OUT, and those rows get a negative quantity:
            // i = 26 gives -3.
            r.quantity = double(i % 24 + 1) * (i % 5 == 1 || i % 5 == 2 ? -1 : 1);
            // The costs are left out in a pattern that mixes the cases: i = 3 has both, i = 1 only
            // a unit cost, and i = 5 neither.
            if (i % 6 != 5)
                r.unitCost = 1.25 + double(i % 400) / 100.0;
            if (i % 3 == 0)
                r.totalCost = 12.5;
            if (i % 2 == 0)
                r.referenceId = QStringLiteral("PO-%1").arg(3100 + i % 500);
            list->append(r);
        }
        return std::shared_ptr<const QList<zv::InventoryTransactionRecord>>(std::move(list));
    }();
    return held;
}

// The same rows in one sheet: what grouping by day is measured against.
zv::XlsxSheet stockBenchSingleSheet(std::shared_ptr<const QList<zv::InventoryTransactionRecord>> records)
{
    // The sheet takes a row count and a function that fills one row on request. The function
    // captures the shared pointer by value, so the records live as long as the sheet does.
    return zv::XlsxSheet{QStringLiteral("Movements"), zv::DataExportService::transactionHeaders(), records->size(),
                         [records](qsizetype i, zv::XlsxRow &row) {
                             const zv::InventoryTransactionRecord &r = records->at(i);
                             row = zv::XlsxRow{r.transactionId,
                                               zv::DataExportService::shortDate(r.date),
                                               r.productText(),
                                               r.variantSku.value_or(QString()),
                                               r.transactionType,
                                               r.quantity,
                                               r.unitCost ? zv::XlsxCell(*r.unitCost) : zv::XlsxCell(),
                                               r.totalCostOf(),
                                               r.referenceId.value_or(QString())};
                         }};
}

void DayGroupedWorkbookOfAHundredThousandMovements(benchmark::State &state)
{
    using Clock = std::chrono::steady_clock;
    const auto records = stockBenchMovementsHeld();
    QTemporaryDir dir;
    Clock::duration single{}, grouped{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        zv::XlsxWriter::write(dir.filePath(QStringLiteral("single.xlsx")), {stockBenchSingleSheet(records)});
        const auto t1 = Clock::now();
        // Reset after the single sheet is written, so that its peak is not charged to the grouped
        // one. Both memory readings stand between t1 and t2, outside either time.
        zv::bench::resetPeak();
        const long before = zv::bench::statusKb("VmRSS:");
        const auto t2 = Clock::now();
        zv::XlsxWriter::write(dir.filePath(QStringLiteral("grouped.xlsx")), zv::DataExportService::transactionSheets(records));
        const auto t3 = Clock::now();
        // Peak resident size minus the resident size just before the write, in kB, so 32,768
        // becomes 32 MiB.
        g_stockGroupedGrowthMiB = std::max(g_stockGroupedGrowthMiB, double(zv::bench::statusKb("VmHWM:") - before) / 1024.0);
        single += t1 - t0;
        grouped += t3 - t2;
        // UseManualTime needs this in seconds; only the grouped write is reported as the
        // benchmark's time.
        state.SetIterationTime(std::chrono::duration<double>(t3 - t2).count());
    }
    // A ratio of the summed times, not a mean of ratios, so one uneven iteration weighs less.
    g_stockGroupedRatio = std::chrono::duration<double>(grouped).count() / std::chrono::duration<double>(single).count();
    state.counters["grouped_to_single"] = g_stockGroupedRatio;
    state.counters["peak_growth_MiB"] = g_stockGroupedGrowthMiB;
}
BENCHMARK(DayGroupedWorkbookOfAHundredThousandMovements)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so the preference has to be
    // set first.
    zv::bench::preferOffscreen();
    QApplication app(argc, argv);
    zv::bench::runRegistered(argc, argv);
    g_stockFrames.print("stock lines scroll");
    // The times and the growth must stay below their limits, while the ratio may equal 1.2. The
    // exit code carries the verdict to the caller.
    const bool ok = g_stockAppendMs < 16 && g_stockFrames.worst() < 16 && g_stockGroupedRatio <= 1.2 &&
                    g_stockGroupedGrowthMiB < 32;
    std::printf("2,000 stock lines: a page appended in %.2f ms, worst scrolling frame %.2f ms (limits 16); 100,000 "
                "movements by day: %.2fx one sheet (limit 1.2), peak growth %.1f MiB (limit 32): %s\n",
                g_stockAppendMs, g_stockFrames.worst(), g_stockGroupedRatio, g_stockGroupedGrowthMiB, ok ? "ok" : "OVER");
    return ok ? 0 : 1;
}
