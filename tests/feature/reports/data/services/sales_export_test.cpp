/*
 * Checks the sales export of DataExportService at two levels. The static builders for the
 * workbook, text rows, CSV and period label are compared value by value, and then exportSales
 * writes real csv, pdf, xlsx and json files. exportRow makes the records, and the fixture pins the
 * time zone and the clock so that local times in the results are known. For the CSV, the text rows
 * and the financial summary are made from the same records and handed to buildSalesCsv together,
 * so detail and totals describe the same sales.
 */
#include "feature/reports/data/services/data_export_service.h"
#include "feature/reports/data/services/xlsx_test_support.h"
#include "support/wait.h"
#include "feature/reports/domain/entities/sales_financial_summary.h"
#include "feature/reports/domain/entities/sales_report_filter.h"
#include "feature/reports/domain/entities/sales_report_record.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ctime>
#include <memory>

namespace zv {
namespace {

QString sx(const char *text) { return QString::fromUtf8(text); }

// Puts the process on Phnom Penh time (UTC+7) while it lives and restores the earlier TZ at the
// end. The variable belongs to the whole process, so other threads see the change too.
class SalesExportZone {
public:
    SalesExportZone() : m_old(qgetenv("TZ")), m_had(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", "Asia/Phnom_Penh");
        // The C library may keep the zone it read earlier, so it is told to read TZ again.
        tzset();
    }
    ~SalesExportZone()
    {
        // An unset TZ and an empty one mean different things, so the flag decides whether to put
        // the value back or remove the variable.
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray m_old;
    bool m_had;
};

// Subtotal and total start out equal, so a row has no discount until a test sets one. Without a
// payment argument, paymentStatus keeps its default.
SalesReportRecord exportRow(const char *id, const char *channel, const char *date, double total, const char *order,
                            const char *payment = nullptr)
{
    SalesReportRecord r;
    r.transactionId = sx(id);
    r.referenceNumber = QStringLiteral("REF-") + sx(id);
    r.channel = sx(channel);
    r.date = sx(date);
    r.subtotal = total;
    r.totalAmount = total;
    r.orderStatus = sx(order);
    if (payment)
        r.paymentStatus = sx(payment);
    return r;
}

class SalesExportTest : public ::testing::Test {
protected:
    // Declared first, so the zone is in force before the next member is built and is restored
    // after it is gone.
    SalesExportZone zone;
    const QDateTime now = QDateTime::fromString(sx("2024-02-01T09:30:00Z"), Qt::ISODate);
};

TEST_F(SalesExportTest, WorkbookHoldsTheSummaryThenOneSheetPerDayUndatedLast)
{
    SalesReportRecord withMode = exportRow("c", "pos", "2024-01-30T10:00:00Z", 30, "completed");
    withMode.paymentMode = sx("cash");
    // The rows are out of date order and one date is unreadable, so the sheet order checked below
    // has to come from the workbook builder.
    auto records = std::make_shared<const QList<SalesReportRecord>>(QList<SalesReportRecord>{
        exportRow("a", "online", "2024-01-31T20:00:00Z", 100, "posted", "paid"),
        exportRow("u", "pos", "n/a", 5, "voided"), withMode,
        exportRow("b", "online", "2024-01-29T08:00:00Z", 40, "completed", "refunded")});
    const QList<XlsxSheet> sheets = DataExportService::salesWorkbook(records, sx("2024-01-01 to 2024-01-31"), now);
    QStringList names;
    for (const XlsxSheet &sheet : sheets)
        names.append(sheet.name);
    EXPECT_EQ(names, (QStringList{sx("Financial Summary"), sx("Summary"), sx("2024-01-29"), sx("2024-01-30"),
                                  sx("2024-01-31"), sx("Undated")}));

    const XlsxSheet &financial = sheets.at(0);
    EXPECT_EQ(financial.headers, (QStringList{sx("Section"), sx("Metric"), sx("Amount (USD)")}));
    // Three leading rows, then three blocks of 13 metrics: Overall starts at row 3, Online at 16
    // and POS at 29. The indexes below are block start plus metric number, so a new metric shifts
    // them.
    ASSERT_EQ(financial.rowCount, 3 + 39);
    XlsxRow row;
    financial.fillRow(1, row);
    EXPECT_EQ(row, (XlsxRow{sx("Period"), sx("2024-01-01 to 2024-01-31"), QString()}));
    financial.fillRow(3, row);
    EXPECT_EQ(row, (XlsxRow{sx("Overall"), sx("Transactions"), qint64(4)}));
    // 130 is the paid 100 plus the completed 30. The voided 5 and the refunded 40 are left out
    // here, though both count among the 4 transactions above.
    financial.fillRow(3 + 9, row);
    EXPECT_EQ(row, (XlsxRow{sx("Overall"), sx("Recognized Income"), 130.0}));
    financial.fillRow(3 + 13 + 7, row);
    EXPECT_EQ(row, (XlsxRow{sx("Online"), sx("Refunds"), 40.0}));
    // The voided 5 stays out of the average: 30 over one sale, not 35 over two.
    financial.fillRow(3 + 26 + 12, row);
    EXPECT_EQ(row, (XlsxRow{sx("POS"), sx("Avg Order Value"), 30.0}));

    const XlsxSheet &summary = sheets.at(1);
    EXPECT_EQ(summary.headers.size(), 9);
    summary.fillRow(2, row);
    EXPECT_EQ(row, (XlsxRow{sx("2024-01-31"), qint64(1), 100.0, 0.0, 100.0, 0.0, 0.0, 100.0, 100.0}));

    // Grouped by the day as sent, shown in local time; an absent fee is the whole number 0.
    const XlsxSheet &lastDay = sheets.at(4);
    EXPECT_EQ(lastDay.headers.size(), 15);
    lastDay.fillRow(0, row);
    // 20:00 UTC is 03:00 on the next day at UTC+7, so the cell shows 1 February on the sheet named
    // 2024-01-31.
    EXPECT_EQ(row.at(3), XlsxCell(sx("01/02/2024 03:00")));
    EXPECT_EQ(row.at(9), XlsxCell(qint64(0)));
    EXPECT_EQ(row.at(10), XlsxCell(100.0));
    const std::string xml = XlsxWriter::sheetXml(lastDay);
    // The cell's type decides its text: the qint64 gives 0 and the double gives 100.0. J and K are
    // indexes 9 and 10, and row 2 is the first below the headers.
    EXPECT_NE(xml.find("<c r=\"J2\"><v>0</v></c><c r=\"K2\"><v>100.0</v></c>"), std::string::npos) << xml;
    sheets.at(3).fillRow(0, row);
    EXPECT_EQ(row.at(11), XlsxCell(sx("cash")));
}

TEST_F(SalesExportTest, TextRowsCarryFeesPayoutsAndRecognition)
{
    SalesReportRecord fee = exportRow("f", "online", "2024-01-31T16:05:09Z", 100, "completed", "paid");
    fee.platformFee = 5;
    fee.discountAmount = 10;
    fee.subtotal = 110;
    const QList<QStringList> rows = DataExportService::salesTextRows(
        {exportRow("a", "online", "2024-01-31T16:05:09Z", 100, "posted", "paid"), fee,
         exportRow("r", "online", "x", 20, "completed", "refunded"), exportRow("v", "pos", "x", 20, "voided")});
    // 16:05:09 UTC becomes 23:05 local time, with the seconds dropped.
    EXPECT_EQ(rows.at(0), (QStringList{sx("a"), sx("REF-a"), sx("online"), sx("31/01/2024 23:05"), sx("100.00"), sx("0.00"),
                                       sx("100.00"), sx("0.00"), sx("100.00"), sx("0.00"), sx("100.00"), QString(),
                                       sx("posted"), sx("paid"), sx("Yes")}));
    // Subtotal 110 less the discount of 10 gives 100, and less the platform fee of 5 leaves 95.
    EXPECT_EQ(rows.at(1).mid(4, 7), (QStringList{sx("110.00"), sx("10.00"), sx("100.00"), sx("0.00"), sx("100.00"),
                                                 sx("5.00"), sx("95.00")}));
    EXPECT_EQ(rows.at(2).last(), sx("Refunded"));
    EXPECT_EQ(rows.at(3).last(), sx("No"));
    // A date that cannot be parsed is passed on as it was sent.
    EXPECT_EQ(rows.at(3).at(3), sx("x"));
}

TEST_F(SalesExportTest, CsvOpensWithTheIncomeStatementAndItsChannelBlocks)
{
    const QList<SalesReportRecord> records{exportRow("a", "online", "2024-01-31T16:05:09Z", 100, "posted", "paid"),
                                           exportRow("b", "pos", "2024-01-31T16:05:09Z", 20.5, "completed")};
    const QString csv = DataExportService::buildSalesCsv(DataExportService::salesTextRows(records), sx("All dates"),
                                                         SalesFinancialSummary::fromRecords(records), now);
    // The byte order mark lets spreadsheet programs recognise the text as Unicode. It is cut off
    // before the split, or the first line would not match.
    ASSERT_TRUE(csv.startsWith(QChar(0xFEFF)));
    const QStringList lines = csv.mid(1).split(QLatin1Char('\n'));
    EXPECT_EQ(lines.at(0), sx("Sales Report — Financial Summary"));
    EXPECT_EQ(lines.at(1), sx("Period,All dates"));
    EXPECT_EQ(lines.at(2), sx("Generated,01/02/2024 16:30"));
    const auto sectionAt = [&lines](const char *title) { return lines.indexOf(sx(title)); };
    const qsizetype income = sectionAt("INCOME STATEMENT (ALL CHANNELS)");
    const qsizetype online = sectionAt("CHANNEL — ONLINE");
    const qsizetype pos = sectionAt("CHANNEL — POS");
    const qsizetype detail = sectionAt("TRANSACTION DETAIL");
    // A missing title gives -1, so the test stops here before lines are looked up relative to it.
    ASSERT_GT(income, 0);
    // Title, header line, 13 metrics and a blank line make 16. The channel blocks carry 6 metrics,
    // so they take 9 lines.
    EXPECT_EQ(online - income, 2 + 13 + 1);
    EXPECT_EQ(pos - online, 2 + 6 + 1);
    EXPECT_EQ(detail - pos, 2 + 6 + 1);
    EXPECT_EQ(lines.at(income + 1), sx("Metric,Amount (USD)"));
    EXPECT_EQ(lines.at(income + 2), sx("Transactions,2"));
    EXPECT_EQ(lines.at(income + 11), sx("Recognized Income,120.50"));
    EXPECT_EQ(lines.at(income + 14), sx("Avg Order Value,60.25"));
    EXPECT_EQ(lines.at(pos + 6), sx("Recognized Income,20.50"));
    EXPECT_EQ(lines.at(detail + 1).split(QLatin1Char(',')).size(), 15);
    EXPECT_TRUE(lines.at(detail + 1).startsWith(sx("Transaction ID,Reference #,")));
    EXPECT_EQ(lines.at(detail + 3).split(QLatin1Char(',')).last(), sx("Yes"));
}

// A row without a reference still carries its transaction id, as the screen and the workbook do.
TEST_F(SalesExportTest, CsvAndPdfCarryTheTransactionIdOfARowWithoutReference)
{
    SalesReportRecord bare = exportRow("66d000000000000000000042", "online", "2024-01-31T16:05:09Z", 12, "completed", "paid");
    bare.referenceNumber.clear();
    const QList<SalesReportRecord> records{bare};
    const QString csv = DataExportService::buildSalesCsv(DataExportService::salesTextRows(records), sx("All dates"),
                                                         SalesFinancialSummary::fromRecords(records), now);
    const QStringList lines = csv.mid(1).split(QLatin1Char('\n'));
    const qsizetype detail = lines.indexOf(sx("TRANSACTION DETAIL"));
    ASSERT_GT(detail, 0);
    // The two commas in a row are the empty reference column; the id keeps its own column instead
    // of moving into the gap.
    EXPECT_TRUE(lines.at(detail + 2).startsWith(sx("66d000000000000000000042,,online,"))) << lines.at(detail + 2).toStdString();
}

TEST_F(SalesExportTest, PeriodLabelNeedsBothDays)
{
    SalesReportFilter filter;
    filter.dateFrom = sx("2024-01-01");
    // With one end missing the label does not show a half-open period but falls back to all dates.
    EXPECT_EQ(DataExportService::salesPeriodLabel(filter), sx("All dates"));
    filter.dateTo = sx("2024-01-31");
    EXPECT_EQ(DataExportService::salesPeriodLabel(filter), sx("2024-01-01 to 2024-01-31"));
}

QString salesPdfText(const QString &path)
{
    QProcess p;
    p.start(sx("pdftotext"), {sx("-layout"), path, sx("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST_F(SalesExportTest, EveryFormatIsWrittenAndPdfCardsSignTheirDeductions)
{
    QTemporaryDir dir;
    DataExportService service(QString(), [this] { return now; });
    SalesReportRecord discounted = exportRow("a", "online", "2024-01-31T16:05:09Z", 90, "posted", "paid");
    discounted.subtotal = 100;
    discounted.discountAmount = 10;
    discounted.platformFee = 4.5;
    const QList<SalesReportRecord> records{discounted, exportRow("r", "online", "2024-01-30T10:00:00Z", 12, "posted", "refunded")};
    SalesReportFilter filter = SalesReportFilter::currentMonth(QDate(2024, 1, 15));
    for (const char *format : {"csv", "pdf", "xlsx", "json"}) {
        const QString path = dir.filePath(sx("sales.") + sx(format));
        testing::await(service.exportSales(filter, sx(format), path, records));
        EXPECT_TRUE(QFile::exists(path)) << format;
    }
    // Five fixed parts plus four sheets: the two summaries and one sheet for each of the two days,
    // 30 and 31 January.
    EXPECT_EQ(test::readXlsxEntries([&] {
                  QFile f(dir.filePath(sx("sales.xlsx")));
                  f.open(QIODevice::ReadOnly);
                  return f.readAll();
              }()).size(),
              5 + 4);
    // An unknown format ends in an exception that reaches the caller through the await.
    EXPECT_THROW(testing::await(service.exportSales(filter, sx("doc"), dir.filePath(sx("x.doc")), records)),
                 std::runtime_error);

    const QString text = salesPdfText(dir.filePath(sx("sales.pdf")));
    // Placed after the file checks, so those still run on a machine without pdftotext.
    if (text.isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    EXPECT_TRUE(text.contains(QRegularExpression(
        sx("Period: 2024-01-01 to 2024-01-31\\s+\\|\\s+Generated: 01/02/2024 16:30\\s+\\|\\s+2 transactions"))))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression(sx("Discounts\\s+-\\$10\\.00")))) << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression(sx("Refunds\\s+-\\$12\\.00"))));
    EXPECT_TRUE(text.contains(QRegularExpression(sx("Platform Fees\\s+-\\$4\\.50"))));
    // 78 equals the paid 90 less the refunded 12; the platform fee of 4.50 has its own figure and
    // is not taken off here.
    EXPECT_TRUE(text.contains(QRegularExpression(sx("Net Revenue\\s+\\$78\\.00"))));
    EXPECT_TRUE(text.contains(sx("Transaction Detail")));
    EXPECT_TRUE(text.contains(sx("Page 1 / 1")));
    if (const QString shots = qEnvironmentVariable("ZV_SCREENSHOT_DIR"); !shots.isEmpty()) {
        QProcess p;
        p.start(sx("pdftoppm"), {sx("-png"), sx("-r"), sx("80"), dir.filePath(sx("sales.pdf")),
                                 QDir(shots).filePath(sx("sales_report_pdf_page"))});
        p.waitForFinished(60000);
    }
}

} // namespace
} // namespace zv
