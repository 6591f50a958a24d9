/*
 * Tests how report data becomes CSV, JSON, PDF and workbook files, from the single cell up to the
 * write on disk. The early tests call the static builders and compare exact bytes or rows. The
 * later ones run the service against a temporary folder, then read the files back or inspect them
 * with the command line PDF tools, which must be installed. Zone, clock and file size limit are
 * set by the tests themselves where a result depends on them.
 */
#include "feature/reports/data/services/data_export_service.h"
#include "feature/reports/data/services/report_file_writer.h"
#include "feature/reports/domain/entities/terminal_report.h"
#include "support/wait.h"
#include "xlsx_test_support.h"
#include "support/machine_zone.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <stdexcept>

namespace zv {
namespace {

QString s(const char *text) { return QString::fromUtf8(text); }

// A file that cannot be opened gives an empty array, so a missing file shows up as a failed
// comparison with the expected content.
QByteArray readAllOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Returns standard output only. A tool that is missing or takes longer than 60 seconds gives empty
// or partial text, and the checks on that text then fail.
QString runTool(const QString &tool, const QStringList &args)
{
    QProcess p;
    p.start(tool, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Runs a block with the local zone set to Phnom Penh (UTC+7).
class PhnomPenhZone {
public:
    // The old value and whether there was one are both read before the body changes TZ. An unset
    // variable and an empty one are different, so the destructor needs both to restore the old
    // state.
    PhnomPenhZone() : m_old(qgetenv("TZ")), m_had(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", "Asia/Phnom_Penh");
        tzset();
    }
    ~PhnomPenhZone()
    {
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

TEST(ReportCsvTest, CellsAreQuotedAndNeverRunAsFormulas)
{
    // A cell that starts with =, @, +, - or a tab gets an apostrophe in front, unless the whole
    // text is a number: "-12.50" and "+12" stay, "-" and "+1+2" do not. A sign further in, as in
    // "12=3", is harmless to the rule. The apostrophe is added before the quoting, so "=1,2"
    // becomes "'=1,2" inside the quotes. Khmer text is quoted even without a comma.
    const std::pair<const char *, const char *> cases[] = {
        {"plain", "plain"},           {"a,b", "\"a,b\""},          {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"សុខា", "\"សុខា\""},          {"", ""},                    {"line\nbreak", "\"line\nbreak\""},
        {"=SUM(A1)", "'=SUM(A1)"},    {"@x", "'@x"},               {"+1+2", "'+1+2"},
        {"-12.50", "-12.50"},         {"+12", "+12"},              {"-", "'-"},
        {"\tx", "'\tx"},              {"=1,2", "\"'=1,2\""},       {"12=3", "12=3"},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(DataExportService::cell(s(in)), s(out)) << in;
}

TEST(ReportCsvTest, FileStartsWithTheByteOrderMarkAndEndsLinesWithLineFeedsOnly)
{
    // The literal is split after the mark because a hex escape takes in all hex digits that
    // follow, and the A of the header is one. Without rows the header line is still written.
    EXPECT_EQ(DataExportService::buildCsv({s("A"), s("B")}, {}).toUtf8(), QByteArray("\xEF\xBB\xBF" "A,B\n"));
    EXPECT_EQ(DataExportService::buildCsv({s("Name"), s("Qty")}, {{s("សុខា"), s("2")}, {s("a,b"), s("")}}).toUtf8(),
              QByteArray("\xEF\xBB\xBF" "Name,Qty\n\"") + s("សុខា").toUtf8() + QByteArray("\",2\n\"a,b\",\n"));
}

TEST(ReportJsonTest, KeepsHeaderOrderWithTwoSpaceIndent)
{
    // The keys follow the headers, Zeta before Alpha; a QJsonObject would sort them. Values stay
    // text, so "1" keeps its quotes.
    EXPECT_EQ(DataExportService::buildJson({s("Zeta"), s("Alpha")}, {{s("1"), s("ស \"q\"")}}),
              s("[\n  {\n    \"Zeta\": \"1\",\n    \"Alpha\": \"ស \\\"q\\\"\"\n  }\n]").toUtf8());
    EXPECT_EQ(DataExportService::buildJson({s("A")}, {}), QByteArray("[]"));
}

TEST(ReportDatesTest, ShortDateAndDayKey)
{
    PhnomPenhZone zone;
    // 16:05 UTC plus 7 hours is 23:05. Seconds and fractions are dropped, and text that is no date
    // is returned as it came.
    EXPECT_EQ(DataExportService::shortDate(s("2024-01-31T16:05:09Z")), s("31/01/2024 23:05"));
    EXPECT_EQ(DataExportService::shortDate(s("2024-01-31T16:05:09.123Z")), s("31/01/2024 23:05"));
    EXPECT_EQ(DataExportService::shortDate(s("n/a")), s("n/a"));
    // The day key is the date as written. 20:00 UTC on 31 January is 03:00 on 1 February in the
    // zone set above, yet the key stays 2024-01-31. Other date forms, even one without padded
    // zeros, go to Undated.
    const std::pair<const char *, const char *> days[] = {{"2024-01-31T20:00:00Z", "2024-01-31"},
                                                          {"2024-01-31", "2024-01-31"},
                                                          {"31/01/2024", "Undated"},
                                                          {"2024-1-3", "Undated"},
                                                          {"", "Undated"}};
    for (const auto &[in, out] : days)
        EXPECT_EQ(DataExportService::dayKey(s(in)), s(out)) << in;
}

// Exported times are the store's, whatever the machine's zone; a time written without a zone
// is the store's wall clock.
TEST(ReportDatesTest, ShortDateIsTheStoresTimeOnAMachineInUtc)
{
    testing::MachineZone utc("UTC");
    EXPECT_EQ(DataExportService::shortDate(s("2024-01-31T16:05:09Z")), s("31/01/2024 23:05"));
    // 18:26 plus 7 hours passes midnight, so the date moves to 1 February along with the time.
    EXPECT_EQ(DataExportService::shortDate(s("2024-01-31T18:26:00+00:00")), s("01/02/2024 01:26"));
    EXPECT_EQ(DataExportService::shortDate(s("2024-01-31T16:05:09")), s("31/01/2024 16:05"));
}

struct Movement {
    QString at;
    qint64 qty;
};

// Builds day sheets from a small record type, to test the grouping apart from any real report. The
// callbacks give the day of a record, the summary row of a day and the row of a single record.
QList<XlsxSheet> movementSheets(QList<Movement> list)
{
    // The list is shared and const because the grouping hands out pointers to its records, which
    // must stay valid and in place.
    auto records = std::make_shared<const QList<Movement>>(std::move(list));
    return DataExportService::dayGroupedSheets<Movement>(
        records, [](const Movement &m) { return DataExportService::dayKey(m.at); }, {s("Day"), s("Total")},
        [](const QString &day, const QList<const Movement *> &dayRecords) {
            qint64 total = 0;
            for (const Movement *m : dayRecords)
                total += m->qty;
            return XlsxRow{day, total};
        },
        {s("At"), s("Qty")}, [](const Movement &m, XlsxRow &row) { row = {m.at, m.qty}; });
}

TEST(ReportDaySheetsTest, SummaryThenDaysAscendingWithUndatedLast)
{
    const QList<XlsxSheet> sheets = movementSheets({{s("2024-02-01T08:00:00Z"), 1},
                                                    {s("bad"), 7},
                                                    {s("2024-01-31T20:00:00Z"), 2},
                                                    {s("2024-02-01T09:00:00Z"), 3}});
    QStringList names;
    for (const XlsxSheet &sheet : sheets)
        names.append(sheet.name);
    EXPECT_EQ(names, (QStringList{s("Summary"), s("2024-01-31"), s("2024-02-01"), s("Undated")}));
    XlsxRow row;
    sheets.at(0).fillRow(1, row);
    // Row 1 is the second day, 1 February, with 1 + 3 = 4. The record between them in the input
    // belongs to another day and is not counted.
    EXPECT_EQ(row, (XlsxRow{s("2024-02-01"), qint64(4)}));
    ASSERT_EQ(sheets.at(2).rowCount, 2);
    sheets.at(2).fillRow(1, row);
    // Within a day the records keep their input order, so the one from 09:00 is second.
    EXPECT_EQ(row, (XlsxRow{s("2024-02-01T09:00:00Z"), qint64(3)}));

    // No records still give a workbook with one sheet, which has its headers but no rows.
    const QList<XlsxSheet> none = movementSheets({});
    ASSERT_EQ(none.size(), 1);
    EXPECT_EQ(none.at(0).name, s("Summary"));
    EXPECT_EQ(none.at(0).headers, (QStringList{s("Day"), s("Total")}));
    EXPECT_EQ(none.at(0).rowCount, 0);
}

class ReportWriteTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // The clock is fixed, so the time printed on the PDF can be compared as text.
    DataExportService service{QStringLiteral(":/assets"), [] {
                                  return QDateTime(QDate(2024, 1, 31), QTime(23, 5, 9));
                              }};
};

TEST_F(ReportWriteTest, CsvJsonAndWorkbookReachTheFile)
{
    const QString csv = dir.filePath(s("r.csv"));
    testing::await(service.writeToFile(csv, s("csv"), {s("A")}, {{s("=1+1")}}, s("T")));
    // The title "T" is passed for all formats but does not appear in the CSV or the JSON. The
    // formula cell gets its apostrophe on this path too.
    EXPECT_EQ(readAllOf(csv), QByteArray("\xEF\xBB\xBF" "A\n'=1+1\n"));
    const QString json = dir.filePath(s("r.json"));
    testing::await(service.writeToFile(json, s("json"), {s("A")}, {{s("x")}}, s("T")));
    EXPECT_EQ(readAllOf(json), QByteArray("[\n  {\n    \"A\": \"x\"\n  }\n]"));
    const QString xlsx = dir.filePath(s("r.xlsx"));
    testing::await(service.writeWorkbook(xlsx, movementSheets({{s("2024-01-31"), 2}})));
    // One day gives two sheets, the summary and the day. The workbook is a zip archive, and the
    // count covers the sheets and the parts around them, so another sheet would change it.
    EXPECT_EQ(test::readXlsxEntries(readAllOf(xlsx)).size(), 7u);
}

TEST_F(ReportWriteTest, UnknownFormatFailsBeforeWriting)
{
    const QString path = dir.filePath(s("r.xml"));
    // The exception is caught by hand, not with EXPECT_THROW, so that its message can be compared.
    try {
        testing::await(service.writeToFile(path, s("xml"), {s("A")}, {}, s("T")));
        FAIL() << "no failure";
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "Unsupported format: xml");
    }
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(ReportWriteTest, PdfPagesCarryTheHeaderRowPageNumbersAndEmbeddedFonts)
{
    QList<QStringList> rows;
    for (int i = 0; i < 45; ++i)
        rows.append({QStringLiteral("Item %1").arg(i), s("ស្រា"), QString::number(i * 2.5, 'f', 2)});
    const QString path = dir.filePath(s("r.pdf"));
    // Three rows fit on one page and fix the record count in the heading. The same path is written
    // again below with all 45 rows.
    testing::await(service.writeToFile(path, s("pdf"), {s("Name"), s("Khmer"), s("Amount")}, rows.mid(0, 3),
                                       s("Stock Report")));
    const QString one = runTool(s("pdftotext"), {s("-layout"), path, s("-")});
    EXPECT_TRUE(one.contains(s("Generated: 31/01/2024 23:05 | 3 records"))) << one.toStdString();
    EXPECT_TRUE(one.contains(s("Page 1 / 1")));

    // Enough rows for three pages.
    testing::await(service.writeToFile(path, s("pdf"), {s("Name"), s("Khmer"), s("Amount")}, rows, s("Stock Report")));
    const QString info = runTool(s("pdfinfo"), {path});
    // 842 x 595 points is A4 in landscape.
    EXPECT_TRUE(info.contains(s("842 x 595 pts (A4)"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(s("Pages:\\s+3\\b")))) << info.toStdString();
    for (int page = 1; page <= 3; ++page) {
        // The first and last page are the same number, so the text of a single page comes back.
        // The final "-" sends it to standard output, where runTool reads it.
        const QString text = runTool(s("pdftotext"), {s("-f"), QString::number(page), s("-l"), QString::number(page),
                                                      s("-layout"), path, s("-")});
        EXPECT_TRUE(text.contains(QStringLiteral("Page %1 / 3").arg(page))) << page;
        EXPECT_TRUE(text.contains(s("Amount"))) << page;
        EXPECT_EQ(text.contains(s("Stock Report")), true) << page;
        // The title and the column headers return on all three pages, but the line with the time
        // and count is on the first alone.
        EXPECT_EQ(text.contains(s("Generated:")), page == 1) << page;
    }
    // The pages as pictures for a look, when screenshots are asked for.
    if (const QString shots = qEnvironmentVariable("ZV_SCREENSHOT_DIR"); !shots.isEmpty())
        runTool(s("pdftoppm"), {s("-png"), s("-r"), s("80"), path, QDir(shots).filePath(s("report_pdf_page"))});
    // pdffonts prints two heading lines before the fonts, and mid(2) drops them.
    const QStringList fontLines = runTool(s("pdffonts"), {path}).split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
    ASSERT_FALSE(fontLines.isEmpty());
    for (const QString &line : fontLines) {
        const QStringList cols = line.simplified().split(QLatin1Char(' '));
        ASSERT_GE(cols.size(), 5);
        // The column for embedding is counted from the right, fifth from the end, because a font
        // type such as "CID TrueType" contains a space and shifts the columns on the left.
        EXPECT_EQ(cols.at(cols.size() - 5), s("yes")) << line.toStdString();
    }
}

TEST(ReportPdfFallbackTest, AnEmptyAssetRootStillRenders)
{
    const ReportPdfFonts fonts{QFont().defaultFamily(), QFont().defaultFamily()};
    const QByteArray pdf = DataExportService::buildPdf(s("T"), {s("A")}, {{s("x")}}, fonts, QDateTime::currentDateTime());
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    EXPECT_GT(pdf.size(), 500);
}

TEST(ReportFileWriterTest, WritesWholeFilesAndCreatesNoFolder)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(s("a.txt"));
    testing::await(ReportFileWriter::writeString(path, s("abc"), s("text/plain")));
    EXPECT_EQ(readAllOf(path), QByteArray("abc"));
    const QString missing = dir.filePath(s("no/such/a.csv"));
    // A missing parent folder is an error for the caller. The check below makes sure that not even
    // the first level, "no", was created on the way.
    EXPECT_THROW(testing::await(ReportFileWriter::writeBytes(missing, "x", s("text/csv"))), std::runtime_error);
    EXPECT_FALSE(QDir(dir.filePath(s("no"))).exists());
}

// A write that the system refuses fails with the system's reason in every format, and the file
// that was there stays as it was. The process's file size limit stands in for a full disk.
TEST(ReportFileWriterTest, ARefusedWriteSaysWhyInEveryFormatAndKeepsTheOldFile)
{
    QTemporaryDir dir;
    DataExportService service{QStringLiteral(":/assets")};
    QList<TerminalReportRecord> terminals;
    // The rows must make each format larger than the 1024 bytes allowed below, the compact CSV
    // too. The names alone take more than 1600 bytes, as Khmer letters need three bytes each in
    // UTF-8.
    for (int i = 0; i < 60; ++i) {
        TerminalReportRecord r;
        r.terminalId = s("t%1").arg(i);
        r.terminalName = s("Counter %1 · បញ្ជរ").arg(i);
        r.totalRevenue = 100 + i;
        terminals.append(r);
    }
    const std::string reason = std::strerror(EFBIG);
    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default this signal ends the process when a write passes the limit. With it ignored, the
    // write returns EFBIG, whose text the test looks for.
    const auto previousSignal = std::signal(SIGXFSZ, SIG_IGN);
    for (const char *format : {"csv", "pdf", "xlsx"}) {
        const QString path = dir.filePath(s("terminals.") + s(format));
        QFile kept(path);
        ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
        kept.write("old");
        // The old content is written and closed before the limit is lowered.
        kept.close();
        struct rlimit small = old;
        // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise
        // the soft one again afterwards.
        small.rlim_cur = 1024;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        // Stays empty if nothing is thrown, and the search for the reason then fails the test.
        std::string message;
        try {
            testing::await(service.exportTerminals(s(format), path, terminals));
        } catch (const std::exception &e) {
            message = e.what();
        }
        // The limit holds for the whole process, so it is lifted before anything else is written,
        // test output included.
        setrlimit(RLIMIT_FSIZE, &old);
        EXPECT_NE(message.find(reason), std::string::npos) << format << ": " << message;
        EXPECT_EQ(readAllOf(path), QByteArray("old")) << format;
    }
    std::signal(SIGXFSZ, previousSignal);
}

} // namespace
} // namespace zv
