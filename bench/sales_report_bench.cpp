// A busy month of sales in one answer: 10,000 records read against parsing the same bytes with
// QJsonDocument alone (held to twice the parse), then shown in the sales tab's table (held to
// 50 ms) and scrolled with every frame painted (the worst frame held to 16 ms).
#include "core/services/translator.h"
#include "feature/reports/data/services/data_export_service.h"
#include "feature/reports/domain/repositories/reports_repository.h"
#include "feature/reports/presentation/cubit/sales_report_cubit.h"
#include "feature/reports/presentation/pages/sales_report_tab.h"
#include "bench_main.h"
#include "frame_times.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QScrollBar>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

constexpr int salesBenchRecords = 10000;

// The ratio is set once after its loop, while the time to show keeps the slowest iteration. main
// compares both with their limits.
double g_salesReadToParse = 0;
double g_salesShowMs = 0;
zv::bench::FrameTimes g_salesFrames;

// Each field derives from i, so every run reads the same bytes. Record 12 is a pos sale (12 % 3 is
// 0) on 2026-03-13 at 02:15, with subtotal 22.5, discount 1.25 (12 % 4 is 0) and total 21.25. Days
// stay within 1 to 28.
QByteArray salesBenchAnswer()
{
    QJsonArray data;
    for (int i = 0; i < salesBenchRecords; ++i) {
        const bool online = i % 3 != 0;
        // The id is the prefix followed by i in hexadecimal, padded with zeros to 20 digits, which
        // gives 24 characters and no duplicates.
        QJsonObject r{{QStringLiteral("transaction_id"), QStringLiteral("66d0%1").arg(i, 20, 16, QLatin1Char('0'))},
                      {QStringLiteral("reference_number"), QStringLiteral("ORD-2026-%1").arg(i, 5, 10, QLatin1Char('0'))},
                      {QStringLiteral("channel"), online ? QStringLiteral("online") : QStringLiteral("pos")},
                      {QStringLiteral("date"), QStringLiteral("2026-03-%1T0%2:15:00Z").arg(1 + i % 28, 2, 10, QLatin1Char('0')).arg(i % 10)},
                      {QStringLiteral("subtotal"), 10.5 + i % 50},
                      {QStringLiteral("discount_amount"), i % 4 == 0 ? 1.25 : 0.0},
                      {QStringLiteral("tax_amount"), 0.0},
                      {QStringLiteral("total_amount"), 10.5 + i % 50 - (i % 4 == 0 ? 1.25 : 0.0)},
                      {QStringLiteral("order_status"), online ? QStringLiteral("posted") : QStringLiteral("completed")},
                      {QStringLiteral("store_id"), QStringLiteral("65a000000000000000000001")},
                      {QStringLiteral("customer_id"), QStringLiteral("65c00000000000000000000%1").arg(i % 10)}};
        // Online and pos records carry different keys, so the reader meets both shapes: one pos
        // record for every two online ones.
        if (online) {
            r.insert(QStringLiteral("payment_status"), QStringLiteral("paid"));
            r.insert(QStringLiteral("payment_mode"), QStringLiteral("khqr"));
            r.insert(QStringLiteral("platform_fee"), 0.5);
        } else {
            r.insert(QStringLiteral("payment_method"), QStringLiteral("cash"));
            r.insert(QStringLiteral("exchange_rate"), 4100);
        }
        data.append(r);
    }
    // Compact output has no indentation, so whitespace doesn't inflate the parse that serves as
    // the yardstick.
    return QJsonDocument(data).toJson(QJsonDocument::Compact);
}

// Shared by both benchmarks: the first times it, the second only uses it to prepare its records.
QList<zv::SalesReportRecord> salesBenchRead(const QJsonArray &data)
{
    QList<zv::SalesReportRecord> records;
    // Reserved up front, so that growing the list isn't part of the reading time.
    records.reserve(data.size());
    for (const QJsonValue &v : data)
        records.append(zv::SalesReportRecord::fromJson(v.toObject()));
    return records;
}

void ReadTenThousandSales(benchmark::State &state)
{
    using Clock = std::chrono::steady_clock;
    const QByteArray bytes = salesBenchAnswer();
    // The braces set both sums to zero; a plain duration declaration would leave them
    // uninitialised.
    Clock::duration parse{}, reading{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const QJsonDocument doc = QJsonDocument::fromJson(bytes);
        const auto t1 = Clock::now();
        // Taking the array out of the document counts as reading, not as parsing.
        const QList<zv::SalesReportRecord> records = salesBenchRead(doc.array());
        const auto t2 = Clock::now();
        // Keeps the optimiser from dropping records that nothing else uses.
        benchmark::DoNotOptimize(records.constData());
        parse += t1 - t0;
        reading += t2 - t1;
        // The benchmark's own figure covers the reading alone; the parse shows up only in the
        // ratio.
        state.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
    }
    // A ratio of the two sums, not a mean of five ratios: 60 ms of reading against 40 ms of
    // parsing gives 1.5.
    g_salesReadToParse = std::chrono::duration<double>(reading).count() / std::chrono::duration<double>(parse).count();
    state.counters["read_to_parse"] = g_salesReadToParse;
}
BENCHMARK(ReadTenThousandSales)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Stands in for the service. Its answers never suspend, so no network or waiting enters the time
// to show.
class SalesBenchRepository final : public zv::ReportsRepository {
public:
    QList<zv::SalesReportRecord> records;
    // The filter is ignored and the records are read at the time of the call, so the list stays
    // empty until the benchmark fills it.
    QCoro::Task<zv::ReportPage<zv::SalesReportRecord>> getSalesReport(zv::SalesReportFilter) override
    {
        co_return zv::ReportPage<zv::SalesReportRecord>{records, 1, 1, int(records.size())};
    }
    // The sales tab asks for nothing else.
    QCoro::Task<zv::FinancialReport> getFinancialReport(zv::FinancialReportFilter) override { co_return {}; }
    QCoro::Task<zv::FinancialComparison> getFinancialComparison(zv::FinancialReportFilter) override { co_return {}; }
    QCoro::Task<zv::ReportPage<zv::ShiftReportRecord>> getShiftReport(zv::ShiftReportFilter) override { co_return {}; }
    QCoro::Task<zv::ReportPage<zv::TerminalReportRecord>> getTerminalReport(zv::TerminalReportFilter) override
    {
        co_return {};
    }
    QCoro::Task<zv::ReportPage<zv::InventoryReportRecord>> getInventoryReport(zv::InventoryReportFilter) override
    {
        co_return {};
    }
    QCoro::Task<zv::ReportPage<zv::InventoryTransactionRecord>>
    getInventoryTransactionsReport(zv::InventoryTransactionFilter) override
    {
        co_return {};
    }
};

void ShowAndScrollTenThousandSales(benchmark::State &state)
{
    // Parsed once, ahead of the loop, so the time to show holds no JSON work.
    const QList<zv::SalesReportRecord> month = salesBenchRead(QJsonDocument::fromJson(salesBenchAnswer()).array());
    for (auto _ : state) {
        auto repository = std::make_shared<SalesBenchRepository>();
        // Declared before the window, so it is destroyed after it: the tab holds a plain pointer
        // to the cubit and goes away with the window.
        zv::SalesReportCubit cubit(repository, std::make_shared<zv::DataExportService>());
        QWidget window;
        window.resize(1366, 768);
        zv::ReportTabContext context;
        // A fixed day in the month of the generated sales, so the run doesn't depend on the
        // calendar.
        context.today = [] { return QDate(2026, 3, 31); };
        auto *tab = new zv::SalesReportTab(&cubit, context, &window);
        // The window has no layout, so the tab is given the full area by hand.
        tab->setGeometry(0, 0, 1366, 768);
        window.show();
        // The tab is shown and settled while the repository is still empty, which keeps the cost
        // of opening the window out of the measurement.
        QApplication::processEvents();
        auto *table = tab->findChild<QTableView *>(QStringLiteral("reportTable"));
        // From the answer's arrival to the table painted with its summary.
        repository->records = month;
        QElapsedTimer timer;
        timer.start();
        // Runs the event loop until the load has finished.
        QCoro::waitFor(cubit.load(zv::SalesReportFilter::currentMonth(QDate(2026, 3, 31))));
        // Lets the updates queued by the load run before the frame is painted, still on the clock.
        QApplication::processEvents();
        zv::bench::paintFrame(table->viewport(), "sales report bench");
        g_salesShowMs = std::max(g_salesShowMs, double(timer.nsecsElapsed()) / 1e6);
        const int rows = table->model()->rowCount();
        // The step scales with the range and is at least 1, so the loop advances even on a short
        // table and paints at most 400 frames. With a maximum of 9980 the step is 9980 / 400 + 1 =
        // 25.
        for (int y = 0; y <= table->verticalScrollBar()->maximum(); y += table->verticalScrollBar()->maximum() / 400 + 1) {
            timer.start();
            table->verticalScrollBar()->setValue(y);
            zv::bench::paintFrame(table->viewport(), "sales report bench");
            // The scroll position goes in beside the time, so a slow frame can be tied to its
            // place.
            g_salesFrames.add(double(timer.nsecsElapsed()) / 1e6, y);
        }
        state.counters["rows"] = rows;
        cubit.close();
    }
}
BENCHMARK(ShowAndScrollTenThousandSales)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char **argv)
{
    zv::bench::preferOffscreen();
    QApplication app(argc, argv);
    zv::Translator::instance().load();
    zv::bench::runRegistered(argc, argv);
    g_salesFrames.print("sales table scroll");
    // All three must hold; the exit code is 1 as soon as one fails.
    const bool ok = g_salesReadToParse <= 2.0 && g_salesShowMs < 50 && g_salesFrames.worst() < 16;
    std::printf("10,000 sales: read %.2fx the parse (limit 2), shown in %.2f ms (limit 50), worst scrolling frame "
                "%.2f ms (limit 16): %s\n",
                g_salesReadToParse, g_salesShowMs, g_salesFrames.worst(), ok ? "ok" : "OVER");
    return ok ? 0 : 1;
}
