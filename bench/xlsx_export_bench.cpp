// The report workbook writer against libxlsxwriter's constant-memory mode on the same rows,
// and the peak memory a large export adds (VmHWM reset before each size).
#include "feature/reports/data/services/xlsx_writer.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace {

// benchHeaders holds this many names and benchFillRow appends this many cells; change all three
// together, since the heading loop below indexes the list up to this count.
constexpr int benchColumns = 10;

const QStringList &benchHeaders()
{
    static const QStringList headers = {
        QStringLiteral("Date"),  QStringLiteral("Product"), QStringLiteral("Warehouse"), QStringLiteral("Note"),
        QStringLiteral("Qty"),   QStringLiteral("Cost"),    QStringLiteral("Price"),     QStringLiteral("Before"),
        QStringLiteral("After"), QStringLiteral("Discount")};
    return headers;
}

// The suffix repeats after 97 rows and both scripts use it, so there are at most 194 names: i =
// 100 leaves 1 by 3 and 3 by 97, hence Iced Coffee 3.
QString benchProduct(qsizetype i)
{
    // A third of the names are Khmer.
    return i % 3 == 0 ? QStringLiteral("កាហ្វេទឹកកក %1").arg(i % 97) : QStringLiteral("Iced Coffee %1").arg(i % 97);
}

// One movement row made on the fly: four texts, five numbers, the last one often empty.
void benchFillRow(qsizetype i, zv::XlsxRow &row)
{
    row.reserve(benchColumns);
    // The day stays within 1 to 28, which every month has; i = 13 gives 2024-02-14.
    row.append(QStringLiteral("2024-%1-%2").arg(1 + i % 12, 2, 10, QLatin1Char('0')).arg(1 + i % 28, 2, 10, QLatin1Char('0')));
    row.append(benchProduct(i));
    row.append(i % 2 ? QStringLiteral("Riverside") : QStringLiteral("ឃ្លាំងទួលគោក"));
    row.append(QStringLiteral("Movement %1").arg(i));
    // Runs from -10 to 39, so some quantities are negative.
    row.append(static_cast<qint64>(i % 50 - 10));
    row.append(1.25 + static_cast<double>(i % 400) / 100.0);
    row.append(2.5 + static_cast<double>(i % 700) / 100.0);
    row.append(static_cast<qint64>(i % 1000));
    // Before plus Qty: i = 1007 has 7 before, a quantity of -3 and 4 after.
    row.append(static_cast<qint64>(i % 1000 + i % 50 - 10));
    // The other rows still append an empty cell, which keeps each row at full width.
    if (i % 3 == 0)
        row.append(static_cast<double>(i % 20) / 10.0);
    else
        row.append(std::monostate{});
}

void benchWriteOurs(const QString &path, qsizetype rows)
{
    // The sheet takes a row count and the fill function, so no table of rows is built here.
    zv::XlsxWriter::write(path, {zv::XlsxSheet{QStringLiteral("Movements"), benchHeaders(), rows, benchFillRow}});
}

void benchWriteLibxlsxwriter(const std::string &path, qsizetype rows)
{
    lxw_workbook_options options{};
    // In this mode the library flushes a row when a later one starts, so cells must be written in
    // rising row order, headings first.
    options.constant_memory = LXW_TRUE;
    lxw_workbook *workbook = workbook_new_opt(path.c_str(), &options);
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, "Movements");
    lxw_format *bold = workbook_add_format(workbook);
    format_set_bold(bold);
    for (int k = 0; k < benchColumns; ++k)
        worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(k), benchHeaders().at(k).toUtf8().constData(), bold);
    zv::XlsxRow row;
    for (qsizetype i = 0; i < rows; ++i) {
        row.clear();
        benchFillRow(i, row);
        // Row 0 holds the headings, so record 0 lands in row 1.
        const auto r = static_cast<lxw_row_t>(i + 1);
        for (int k = 0; k < row.size(); ++k) {
            const auto c = static_cast<lxw_col_t>(k);
            // An empty cell matches none of the three types and is not written at all.
            if (const auto *text = std::get_if<QString>(&row.at(k)))
                worksheet_write_string(sheet, r, c, text->toUtf8().constData(), nullptr);
            else if (const auto *whole = std::get_if<qint64>(&row.at(k)))
                worksheet_write_number(sheet, r, c, static_cast<double>(*whole), nullptr);
            else if (const auto *number = std::get_if<double>(&row.at(k)))
                worksheet_write_number(sheet, r, c, *number, nullptr);
        }
    }
    // Assembles the file and frees the workbook with its sheet and format, none of which may be
    // used afterwards.
    workbook_close(workbook);
}

// The field name includes its colon: for VmRSS: n is 6, the tab after it is skipped, and stol
// reads the number and stops before kB. Gives -1 when no line starts with the field.
long benchStatusKiB(const char *field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const size_t n = std::strlen(field);
    while (std::getline(status, line))
        if (line.compare(0, n, field) == 0)
            return std::stol(line.substr(n + 1));
    return -1;
}

void benchResetPeak()
{
    // "5" resets the peak resident size to the current one (Linux 4.0 and later).
    if (FILE *f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        // Closing flushes the buffered byte, so the write has been made by the time of return.
        std::fclose(f);
    }
}

void BM_XlsxWriter(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ours.xlsx"));
    for (auto _ : state)
        benchWriteOurs(path, state.range(0));
    state.counters["MB"] = static_cast<double>(QFile(path).size()) / 1e6;
}
BENCHMARK(BM_XlsxWriter)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LibxlsxwriterConstantMemory(benchmark::State &state)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("theirs.xlsx")).toStdString();
    for (auto _ : state)
        benchWriteLibxlsxwriter(path, state.range(0));
    state.counters["MB"] = static_cast<double>(QFile(QString::fromStdString(path)).size()) / 1e6;
}
BENCHMARK(BM_LibxlsxwriterConstantMemory)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

// Peak resident growth of one export: it must not grow with the number of rows.
void BM_XlsxWriterPeakGrowth(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("peak.xlsx"));
    double growthMiB = 0;
    for (auto _ : state) {
        // Reset before the baseline is read, so an earlier export's peak is not counted in this
        // one.
        benchResetPeak();
        const long before = benchStatusKiB("VmRSS:");
        benchWriteOurs(path, state.range(0));
        const long peak = benchStatusKiB("VmHWM:");
        growthMiB = static_cast<double>(peak - before) / 1024.0;
    }
    state.counters["peak_growth_MiB"] = growthMiB;
}
// One iteration per size, since growthMiB keeps only the last pass.
BENCHMARK(BM_XlsxWriterPeakGrowth)->Arg(10000)->Arg(100000)->Arg(300000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
