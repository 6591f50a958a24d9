/*
 * Checks the financial report export as CSV text, as workbook sheets and as files read back from
 * disk. One set of figures, scaled by a factor, feeds the report and comparison builders, and the
 * tests compare the service's output with literal amounts. The period text and the clock are
 * constants, so the generated line is the same on each run. The last test needs two command-line
 * PDF tools and is skipped as a whole where one is missing.
 */
#include "feature/reports/data/services/data_export_service.h"
#include "feature/reports/data/services/xlsx_test_support.h"
#include "feature/reports/domain/entities/financial_report.h"
#include "support/wait.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

namespace zv {
namespace {

QString fx(const char *text) { return QString::fromUtf8(text); }

// The figures hang together at any scale: 1000 - 12.5 = 987.5 net sales, - 20 = 967.5 net revenue,
// - 400 = 567.5 gross profit, - 48.375 = 519.125 net profit. That last one is exact in binary, a
// true tie when rounded to cents: the expected 519.13 holds for rounding half away from zero,
// where half to even would give 519.12.
FinancialTotals finExportTotals(double scale)
{
    FinancialTotals t;
    t.grossSales = 1000 * scale;
    t.discounts = 12.5 * scale;
    t.salesTax = 8 * scale;
    t.refunds = 20 * scale;
    t.netSales = 987.5 * scale;
    t.netRevenue = 967.5 * scale;
    t.cogs = 400 * scale;
    t.grossProfit = 567.5 * scale;
    t.operatingExpenses = 48.375 * scale;
    t.netProfit = 519.125 * scale;
    return t;
}

// Online and POS take 0.75 and 0.25 of the figures, so the channels add up to the total before
// rounding. Only the summary carries the count of lines without a cost.
FinancialReport finExportReport(qint64 missing)
{
    FinancialReport r;
    r.summary = finExportTotals(1);
    r.summary.missingCostLines = missing;
    r.total = finExportTotals(1);
    r.online = finExportTotals(0.75);
    r.pos = finExportTotals(0.25);
    return r;
}

// The deltas do not follow from the amounts: the current period is twice the previous one, a
// change of 100 %, yet net revenue says 12.345. An output of 12.3 therefore comes from this list.
// Metrics without a delta are expected as 0.0, and the 99 for discounts has no comparison row to
// appear in.
FinancialComparison finExportComparison()
{
    FinancialComparison c;
    c.current.summary = finExportTotals(1);
    c.previous.summary = finExportTotals(0.5);
    c.deltas = {{fx("net_revenue"), 12.345}, {fx("net_profit"), -3}, {fx("discounts"), 99}};
    return c;
}

const QString finPeriod = fx("2025-03-01 to 2025-03-31");
const QDateTime finNow(QDate(2025, 4, 2), QTime(9, 5));

// The byte order mark has a literal of its own because a hex escape runs on while hex digits
// follow, and the F of Financial is one. The block ends without a blank line, so that the missing
// cost line can go between it and the channels.
const char *const finCsvHead = "\xEF\xBB\xBF"
                               "Financial Report — Income Statement\n"
                               "Period,2025-03-01 to 2025-03-31\n"
                               "Channel scope,all\n"
                               "Generated,02/04/2025 09:05\n"
                               "\n"
                               "INCOME STATEMENT\n"
                               "Metric,Amount (USD)\n"
                               "Gross Sales,1000.00\n"
                               "(-) Discounts,-12.50\n"
                               "Net Sales,987.50\n"
                               "(-) Refunds,-20.00\n"
                               "Net Revenue,967.50\n"
                               "(-) COGS,-400.00\n"
                               "Gross Profit,567.50\n"
                               "(-) Operating Expenses (Commission),-48.38\n"
                               "Net Profit,519.13\n"
                               "Sales Tax (memo),8.00\n";
// Deductions are unsigned here, unlike the (-) lines of the statement. Each cell is rounded on its
// own, so a row need not add up: discounts of 9.375 and 3.125 print as 9.38 and 3.13 beside a
// total of 12.50.
const char *const finCsvChannels = "\n"
                                   "CHANNELS\n"
                                   "Metric,Total,Online,POS\n"
                                   "Gross Sales,1000.00,750.00,250.00\n"
                                   "Discounts,12.50,9.38,3.13\n"
                                   "Net Sales,987.50,740.63,246.88\n"
                                   "Refunds,20.00,15.00,5.00\n"
                                   "Net Revenue,967.50,725.63,241.88\n"
                                   "COGS,400.00,300.00,100.00\n"
                                   "Gross Profit,567.50,425.63,141.88\n"
                                   "Operating Expenses,48.38,36.28,12.09\n"
                                   "Net Profit,519.13,389.34,129.78\n"
                                   "Sales Tax (memo),8.00,6.00,2.00\n"
                                   "\n";

TEST(FinancialExport, CsvLinesWithAndWithoutAComparison)
{
    // Compared as UTF-8 bytes, so the mark, the dash and the line ends count too.
    const QString without = DataExportService::buildFinancialCsv(finExportReport(0), std::nullopt, finPeriod, finNow);
    EXPECT_EQ(without.toUtf8(), QByteArray(finCsvHead) + finCsvChannels);

    const QString with = DataExportService::buildFinancialCsv(finExportReport(3), finExportComparison(), finPeriod, finNow);
    EXPECT_EQ(with.toUtf8(), QByteArray(finCsvHead) + "Missing cost lines,3\n" + finCsvChannels +
                                 "COMPARISON (vs previous period)\n"
                                 "Metric,Current,Previous,Change %\n"
                                 "Gross Sales,1000.00,500.00,0.0\n"
                                 "Net Revenue,967.50,483.75,12.3\n"
                                 "COGS,400.00,200.00,0.0\n"
                                 "Gross Profit,567.50,283.75,0.0\n"
                                 "Operating Expenses,48.38,24.19,0.0\n"
                                 "Net Profit,519.13,259.56,-3.0\n"
                                 "Refunds,20.00,10.00,0.0\n");
}

TEST(FinancialExport, WorkbookSheetsKeepNumbersAsNumbers)
{
    const QList<XlsxSheet> two = DataExportService::financialSheets(finExportReport(0), std::nullopt, finPeriod, finNow);
    ASSERT_EQ(two.size(), 2);
    EXPECT_EQ(two.at(0).name, fx("Income Statement"));
    EXPECT_EQ(two.at(0).headers, (QStringList{fx("Metric"), fx("Amount (USD)")}));
    // Four leading rows with the blank one at index 3, ten metrics from index 4, and the missing
    // cost count at index 14, which stays here even when zero, unlike in the CSV.
    ASSERT_EQ(two.at(0).rowCount, 4 + 10 + 1);
    XlsxRow row;
    two.at(0).fillRow(0, row);
    EXPECT_EQ(row, (XlsxRow{fx("Period"), finPeriod}));
    two.at(0).fillRow(2, row);
    EXPECT_EQ(row, (XlsxRow{fx("Generated"), fx("02/04/2025 09:05")}));
    two.at(0).fillRow(3, row);
    EXPECT_EQ(row, (XlsxRow{QString(), QString()}));
    two.at(0).fillRow(5, row);
    EXPECT_EQ(row, (XlsxRow{fx("Discounts"), 12.5})); // unsigned, not the "(-)" line
    two.at(0).fillRow(14, row);
    // A cell is a variant, and equality also compares the type it holds: the count must be a
    // qint64 and the amounts doubles, not text that looks the same.
    EXPECT_EQ(row, (XlsxRow{fx("Missing cost lines"), qint64(0)}));
    EXPECT_EQ(two.at(1).name, fx("Channels"));
    EXPECT_EQ(two.at(1).rowCount, 10);
    two.at(1).fillRow(9, row);
    EXPECT_EQ(row, (XlsxRow{fx("Sales Tax (memo)"), 8.0, 6.0, 2.0}));

    const QList<XlsxSheet> three =
        DataExportService::financialSheets(finExportReport(3), finExportComparison(), finPeriod, finNow);
    ASSERT_EQ(three.size(), 3);
    EXPECT_EQ(three.at(2).name, fx("Comparison"));
    EXPECT_EQ(three.at(2).headers, (QStringList{fx("Metric"), fx("Current"), fx("Previous"), fx("Change %")}));
    QStringList labels;
    for (qsizetype i = 0; i < three.at(2).rowCount; ++i) {
        three.at(2).fillRow(i, row);
        labels.append(std::get<QString>(row.at(0)));
    }
    EXPECT_EQ(labels, (QStringList{fx("Gross Sales"), fx("Net Revenue"), fx("COGS"), fx("Gross Profit"),
                                   fx("Operating Expenses"), fx("Net Profit"), fx("Refunds")}));
    three.at(2).fillRow(1, row);
    // The sheet keeps the delta unrounded; the CSV prints the same value as 12.3.
    EXPECT_EQ(row, (XlsxRow{fx("Net Revenue"), 967.5, 483.75, 12.345}));
}

// pdftotext gets -layout to keep a table row on one line and a dash to write to standard output;
// pdfinfo takes just the path. A tool that does not start yields an empty string.
QString finPdfTool(const QString &tool, const QString &path)
{
    QProcess p;
    QStringList args{path};
    if (tool == u"pdftotext")
        args = {fx("-layout"), path, fx("-")};
    p.start(tool, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST(FinancialExport, EveryFormatIsWrittenAndAnUnknownOneIsRefused)
{
    if (QStandardPaths::findExecutable(fx("pdftotext")).isEmpty() || QStandardPaths::findExecutable(fx("pdfinfo")).isEmpty())
        GTEST_SKIP() << "pdftotext and pdfinfo are not installed";
    QTemporaryDir dir;
    DataExportService service(QString(), [] { return finNow; });
    for (const char *format : {"csv", "pdf", "xlsx"}) {
        const QString path = dir.filePath(fx("financial.") + fx(format));
        testing::await(service.exportFinancial(finExportReport(3), finExportComparison(), fx(format), path, finPeriod));
        EXPECT_TRUE(QFile::exists(path)) << format;
    }
    QFile workbook(dir.filePath(fx("financial.xlsx")));
    ASSERT_TRUE(workbook.open(QIODevice::ReadOnly));
    EXPECT_EQ(test::readXlsxEntries(workbook.readAll()).size(), 5u + 3u);
    try {
        testing::await(service.exportFinancial(finExportReport(3), std::nullopt, fx("json"),
                                               dir.filePath(fx("financial.json")), finPeriod));
        // Reached only when no exception came, so an accepted format cannot pass unnoticed.
        ADD_FAILURE() << "json was accepted";
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "Unsupported format: json");
    }
    EXPECT_FALSE(QFile::exists(dir.filePath(fx("financial.json"))));

    const QString pdf = dir.filePath(fx("financial.pdf"));
    EXPECT_TRUE(finPdfTool(fx("pdfinfo"), pdf).contains(QRegularExpression(fx("Page size:\\s+595 x 842 pts \\(A4\\)"))));
    const QString text = finPdfTool(fx("pdftotext"), pdf);
    EXPECT_TRUE(text.contains(fx("Financial Report"))) << text.toStdString();
    // The layout mode may widen the gaps round the separators, so any run of spaces there is
    // accepted too.
    EXPECT_TRUE(text.contains(fx("Period: 2025-03-01 to 2025-03-31 | Scope: all | Generated: 02/04/2025 09:05")) ||
                text.contains(QRegularExpression(
                    fx("Period: 2025-03-01 to 2025-03-31\\s+\\|\\s+Scope: all\\s+\\|\\s+Generated: 02/04/2025 09:05"))))
        << text.toStdString();
    EXPECT_TRUE(text.contains(fx("3 line(s) missing cost data — gross profit may be overstated."))) << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression(fx("\\(-\\) Discounts\\s+-12\\.50"))));
    EXPECT_TRUE(text.contains(QRegularExpression(fx("Sales Tax \\(memo\\)\\s+8\\.00\\s+6\\.00\\s+2\\.00"))));
    EXPECT_TRUE(text.contains(fx("Comparison (vs previous period)")));
    EXPECT_TRUE(text.contains(QRegularExpression(fx("Net Revenue\\s+967\\.50\\s+483\\.75\\s+12\\.3%"))));
    EXPECT_TRUE(text.contains(fx("Page 1 / 1")));
    // An optional page image for a person to look at; nothing checks it. It has to be made before
    // the next export, which writes to the same path.
    if (const QString shots = qEnvironmentVariable("ZV_SCREENSHOT_DIR"); !shots.isEmpty()) {
        QProcess p;
        p.start(fx("pdftoppm"), {fx("-png"), fx("-r"), fx("80"), pdf, QDir(shots).filePath(fx("financial_report_pdf_page"))});
        p.waitForFinished(60000);
    }

    // Without a warning and a comparison the document ends after the channels.
    testing::await(service.exportFinancial(finExportReport(0), std::nullopt, fx("pdf"), pdf, fx("All dates")));
    const QString plain = finPdfTool(fx("pdftotext"), pdf);
    EXPECT_FALSE(plain.contains(fx("missing cost data")));
    EXPECT_FALSE(plain.contains(fx("Comparison")));
    // Shows that text was extracted at all; the two absences above would also hold for an empty
    // string.
    EXPECT_TRUE(plain.contains(fx("Channels")));
}

} // namespace
} // namespace zv
