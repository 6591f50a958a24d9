/*
 * Holds XlsxWriter to exact output: archive parts, cell XML, number texts, column letters, sheet
 * names and how files are replaced. Small sheets come from XlsxSheet::fromRows, while the large
 * ones give a row count and a callback that fills one row at a time. Archives from build and write
 * are unpacked with readXlsxEntries and compared as text, so the compressed bytes themselves play
 * no part. The last test has LibreOffice turn workbooks into CSV and compares the lines, which
 * shows how another program reads them.
 */
#include "feature/reports/data/services/xlsx_writer.h"
#include "xlsx_test_support.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace zv {
namespace {

QString q(const char *text) { return QString::fromUtf8(text); }

const std::string decl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>";
const std::string mainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

// Checks the fixed opening and closing of a sheet's XML and returns the rows between them, so
// tests can compare those alone. The text must be at least as long as the closing part, or substr
// throws.
std::string sheetBody(const std::string &xml)
{
    const std::string head = decl + "<worksheet xmlns=\"" + mainNs + "\"><sheetData>";
    const std::string tail = "</sheetData></worksheet>";
    EXPECT_EQ(xml.substr(0, head.size()), head);
    EXPECT_EQ(xml.substr(xml.size() - tail.size()), tail);
    return xml.substr(head.size(), xml.size() - head.size() - tail.size());
}

TEST(XlsxWriterTest, ArchiveHoldsThePartsInOrderDeflatedAndMatchingTheGoldenTexts)
{
    const QByteArray bytes = XlsxWriter::build({
        XlsxSheet::fromRows(q("Summary"), {q("Day"), q("Qty")}, {{q("2024-01-31"), qint64(5)}}),
        XlsxSheet::fromRows(q("Profit \"Q1\""), {}, {}),
    });
    const auto entries = test::readXlsxEntries(bytes);
    std::vector<std::string> names;
    for (const auto &e : entries) {
        names.push_back(e.name);
        EXPECT_EQ(e.method, ZIP_CM_DEFLATE) << e.name;
        // A search with rfind from position 0 can match only at the start, so the part must begin
        // with the declaration.
        EXPECT_EQ(e.text.rfind(decl, 0), 0u) << e.name;
        EXPECT_EQ(e.text.find(">\n"), std::string::npos) << e.name;
        EXPECT_EQ(e.text.find("> <"), std::string::npos) << e.name;
    }
    // Five fixed parts come first, then one part per sheet, numbered from 1 in the order the
    // sheets were given.
    EXPECT_EQ(names, (std::vector<std::string>{"[Content_Types].xml", "_rels/.rels", "xl/workbook.xml",
                                               "xl/_rels/workbook.xml.rels", "xl/styles.xml",
                                               "xl/worksheets/sheet1.xml", "xl/worksheets/sheet2.xml"}));
    ASSERT_EQ(entries.size(), 7u);

    EXPECT_EQ(entries[0].text,
              decl + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                     "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                     "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                     "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
                     "<Override PartName=\"/xl/styles.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
                     "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
                     "<Override PartName=\"/xl/worksheets/sheet2.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
                     "</Types>");
    EXPECT_EQ(entries[1].text,
              decl + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                     "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"xl/workbook.xml\"/>"
                     "</Relationships>");
    // Inside an attribute the quote becomes &quot;, while cell text in the next test keeps it
    // plain.
    EXPECT_EQ(entries[2].text,
              decl + "<workbook xmlns=\"" + mainNs + "\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                     "<sheets><sheet name=\"Summary\" sheetId=\"1\" r:id=\"rId1\"/>"
                     "<sheet name=\"Profit &quot;Q1&quot;\" sheetId=\"2\" r:id=\"rId2\"/></sheets></workbook>");
    // The ids must agree with the r:id values in the workbook part above. Sheets take the first
    // numbers and the styles part the one after them, rId3 with two sheets.
    EXPECT_EQ(entries[3].text,
              decl + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                     "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
                     "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet2.xml\"/>"
                     "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" Target=\"styles.xml\"/>"
                     "</Relationships>");
    // The second entry of cellXfs points to font 1, the bold one. Header cells choose it with
    // s="1", so the order of these entries matters.
    EXPECT_EQ(entries[4].text,
              decl + "<styleSheet xmlns=\"" + mainNs + "\">"
                     "<fonts count=\"2\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font><font><b/><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
                     "<fills count=\"1\"><fill><patternFill patternType=\"none\"/></fill></fills>"
                     "<borders count=\"1\"><border/></borders>"
                     "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
                     "<cellXfs count=\"2\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
                     "<xf numFmtId=\"0\" fontId=\"1\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyFont=\"1\"/></cellXfs></styleSheet>");
    EXPECT_EQ(entries[5].text,
              decl + "<worksheet xmlns=\"" + mainNs + "\"><sheetData><row r=\"1\">"
                     "<c r=\"A1\" s=\"1\" t=\"inlineStr\"><is><t xml:space=\"preserve\">Day</t></is></c>"
                     "<c r=\"B1\" s=\"1\" t=\"inlineStr\"><is><t xml:space=\"preserve\">Qty</t></is></c></row>"
                     "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t xml:space=\"preserve\">2024-01-31</t></is></c>"
                     "<c r=\"B2\"><v>5</v></c></row></sheetData></worksheet>");
    // A sheet without headers still gets its first row, left empty.
    EXPECT_EQ(sheetBody(entries[6].text), "<row r=\"1\"></row>");
}

TEST(XlsxWriterTest, CellsAreWrittenAtTheirOwnColumnsWithNumbersInShortestForm)
{
    // The first data row lands on row 2, below the headers, and may be longer than they are: nine
    // cells stand under one header here. The type shows in the text, as qint64(5) gives 5 and 5.0
    // gives 5.0.
    const XlsxSheet sheet = XlsxSheet::fromRows(
        q("S"), {q("Qty")},
        {{qint64(5), 5.0, 0.1, 1e21, 1e-7, qint64(-3), 12.5, -0.25, 1.5e-7},
         {q("a"), std::monostate{}, q("c")},
         {q("Profit & Loss <x> \"q\" 'a'")},
         {q("x\u0001y\u000Bz\tw\uFFFE")},
         {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), qint64(1)},
         {},
         {q("សុខា")}});
    const std::string body = sheetBody(XlsxWriter::sheetXml(sheet));
    const std::string t = "<is><t xml:space=\"preserve\">";
    // In row 3 the empty cell is left out, yet "c" keeps its place as C3. Row 5 loses the control
    // characters and U+FFFE, which XML 1.0 forbids, but keeps the tab. Row 6 drops NaN and
    // infinity, which have no number form in a cell. Row 7 is written though empty.
    EXPECT_EQ(body,
              "<row r=\"1\"><c r=\"A1\" s=\"1\" t=\"inlineStr\"><is><t xml:space=\"preserve\">Qty</t></is></c></row>"
              "<row r=\"2\"><c r=\"A2\"><v>5</v></c><c r=\"B2\"><v>5.0</v></c><c r=\"C2\"><v>0.1</v></c>"
              "<c r=\"D2\"><v>1e+21</v></c><c r=\"E2\"><v>1e-7</v></c><c r=\"F2\"><v>-3</v></c>"
              "<c r=\"G2\"><v>12.5</v></c><c r=\"H2\"><v>-0.25</v></c><c r=\"I2\"><v>1.5e-7</v></c></row>"
              "<row r=\"3\"><c r=\"A3\" t=\"inlineStr\">" + t + "a</t></is></c><c r=\"C3\" t=\"inlineStr\">" + t + "c</t></is></c></row>"
              "<row r=\"4\"><c r=\"A4\" t=\"inlineStr\">" + t + "Profit &amp; Loss &lt;x&gt; \"q\" 'a'</t></is></c></row>"
              "<row r=\"5\"><c r=\"A5\" t=\"inlineStr\">" + t + "xyz\tw</t></is></c></row>"
              "<row r=\"6\"><c r=\"C6\"><v>1</v></c></row>"
              "<row r=\"7\"></row>"
              "<row r=\"8\"><c r=\"A8\" t=\"inlineStr\">" + t + "សុខា</t></is></c></row>");
}

TEST(XlsxWriterTest, NumbersReadBackAsTheSameValue)
{
    const double values[] = {0.0, 1.0 / 3.0, 123456.789, 1e20, 999999999999999.9, 2.5e-6, 1e-6, 9.99e-7, -1e300};
    for (double v : values) {
        const std::string text = XlsxWriter::numberText(v);
        // The comparison is exact, so the text must carry enough digits to give back the very same
        // double, as for 1/3.
        EXPECT_EQ(std::stod(text), v) << text;
    }
    // 1e20 and 1e-6 are written out in full, while the test above expects exponents for 1e21 and
    // 1e-7. The change of form lies between these values at both ends.
    EXPECT_EQ(XlsxWriter::numberText(1e20), "100000000000000000000.0");
    EXPECT_EQ(XlsxWriter::numberText(1e-6), "0.000001");
}

TEST(XlsxWriterTest, ColumnNamesAreBijectiveBase26)
{
    // Indexes start at 0, and no letter stands for zero, so Z is followed by AA. There are 26
    // names of one letter and 676 of two, 702 together, which makes 701 ZZ and 702 AAA.
    const std::pair<int, const char *> cases[] = {{0, "A"}, {25, "Z"}, {26, "AA"}, {27, "AB"}, {701, "ZZ"}, {702, "AAA"}};
    for (const auto &[index, name] : cases)
        EXPECT_EQ(XlsxWriter::colName(index), q(name)) << index;
}

TEST(XlsxWriterTest, SheetNamesAreCleanedCutAndMadeUnique)
{
    const QString forty(40, QLatin1Char('x'));
    // Names that differ only in case count as the same, as they do in Excel. The number goes on
    // across spellings, 2 and then 3, while each name keeps its own letters.
    EXPECT_EQ(XlsxWriter::uniqueNames({q("Summary"), q("summary"), q("Summary")}),
              (QStringList{q("Summary"), q("summary (2)"), q("Summary (3)")}));
    const QStringList cut = XlsxWriter::uniqueNames({forty, forty});
    EXPECT_EQ(cut.at(0), QString(31, QLatin1Char('x')));
    // The suffix counts towards the limit of 31 characters, so the name is cut further to make
    // room: 27 letters plus the 4 characters of " (2)".
    EXPECT_EQ(cut.at(1), QString(27, QLatin1Char('x')) + q(" (2)"));
    // Slash, colon, brackets, star, question mark and backslash turn into one dash each. A control
    // character is removed without a dash, and an empty name becomes "Sheet".
    EXPECT_EQ(XlsxWriter::uniqueNames({q("a/b:c"), q("[]"), q(""), q("*?\\"), q("a\u0002b")}),
              (QStringList{q("a-b-c"), q("--"), q("Sheet"), q("---"), q("ab")}));
}

TEST(XlsxWriterTest, StreamedFileEqualsTheBuiltBytesAndReplacesOnlyWhenComplete)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(q("big.xlsx"));
    const XlsxSheet sheet{q("Rows"), {q("i"), q("name")}, 5000, [](qsizetype i, XlsxRow &row) {
                              row = {qint64(i), q("row %1").arg(i)};
                          }};
    XlsxWriter::write(path, {sheet});
    const auto fromFile = [&] {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return test::readXlsxEntries(f.readAll());
    }();
    const auto fromBytes = test::readXlsxEntries(XlsxWriter::build({sheet}));
    // Five fixed parts and one sheet; the entries are looked up by index below, so a wrong count
    // stops the test.
    ASSERT_EQ(fromFile.size(), 6u);
    ASSERT_EQ(fromBytes.size(), 6u);
    for (size_t i = 0; i < fromFile.size(); ++i)
        EXPECT_EQ(fromFile[i].text, fromBytes[i].text) << fromFile[i].name;
    // Record 4999 stands on row 5001: one more for the header row and one more because rows count
    // from 1.
    EXPECT_NE(fromFile[5].text.find("<row r=\"5001\"><c r=\"A5001\"><v>4999</v></c>"), std::string::npos);

    // A row that fails half way leaves the earlier file as it was, and no stray file beside it.
    const XlsxSheet failing{q("Rows"), {q("i")}, 5000, [](qsizetype i, XlsxRow &row) {
                                // Rows 0 to 3999 are filled before this, so the failure comes well
                                // into the sheet and not at its start.
                                if (i == 4000)
                                    throw std::runtime_error("record 4000 is broken");
                                row = {qint64(i)};
                            }};
    EXPECT_THROW(
        {
            try {
                // EXPECT_THROW checks the type alone, so the inner catch compares the message
                // first and throws again. The callback's own error must come through unchanged.
                XlsxWriter::write(path, {failing});
            } catch (const std::runtime_error &e) {
                EXPECT_STREQ(e.what(), "record 4000 is broken");
                throw;
            }
        },
        std::runtime_error);
    QFile again(path);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(test::readXlsxEntries(again.readAll()).at(5).text, fromBytes[5].text);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{q("big.xlsx")});

    // A missing folder is an error for the caller; the writer does not create it.
    EXPECT_THROW(XlsxWriter::write(dir.filePath(q("missing/x.xlsx")), {sheet}), std::runtime_error);
    EXPECT_FALSE(QFile::exists(dir.filePath(q("missing"))));
}

// Spreadsheet programs must read the files back: headers, rows, Khmer and the numbers' values.
TEST(XlsxWriterTest, LibreOfficeReadsTheWorkbooksBack)
{
    const QString soffice = QStandardPaths::findExecutable(q("soffice"));
    if (soffice.isEmpty())
        GTEST_SKIP() << "soffice is not installed";
    QTemporaryDir dir;
    struct Fixture {
        QString name;
        XlsxSheet sheet;
        QStringList expected;
    };
    const QList<Fixture> fixtures = {
        {q("plain"), XlsxSheet::fromRows(q("Inventory"), {q("Name"), q("Qty"), q("Price")},
                                      {{q("កាហ្វេ Iced"), qint64(12), 2.5},
                                       {q("Tea & \"Lemon\""), std::monostate{}, 0.1}}),
         {q("Name,Qty,Price"), q("កាហ្វេ Iced,12,2.5"), q("\"Tea & \"\"Lemon\"\"\",,0.1")}},
        {q("control"), XlsxSheet::fromRows(q("a\u0001b"), {q("T")}, {{q("x\u0001y")}, {q("after")},
                                                          {std::numeric_limits<double>::quiet_NaN()}, {1e-7}}),
         {q("T"), q("xy"), q("after"), q(""), q("1E-07")}},
    };
    // A profile inside the temporary folder keeps the run apart from the user's own LibreOffice
    // settings. The filter options ask for commas (44), double quotes (34) and UTF-8 (76), which
    // the reading below relies on.
    QStringList args{q("--headless"), q("-env:UserInstallation=file://") + dir.filePath(q("profile")), q("--convert-to"),
                     q("csv:Text - txt - csv (StarCalc):44,34,76"), q("--outdir"), dir.filePath(q("out"))};
    for (const Fixture &f : fixtures) {
        const QString path = dir.filePath(f.name + q(".xlsx"));
        XlsxWriter::write(path, {f.sheet});
        args.append(path);
    }
    QProcess office;
    office.start(soffice, args);
    ASSERT_TRUE(office.waitForFinished(240000)) << "soffice did not finish";
    for (const Fixture &f : fixtures) {
        QFile csv(dir.filePath(q("out/") + f.name + q(".csv")));
        ASSERT_TRUE(csv.open(QIODevice::ReadOnly)) << f.name.toStdString();
        QStringList lines = QString::fromUtf8(csv.readAll()).split(QLatin1Char('\n'));
        // The line break at the end of the file leaves one empty item after the split. Just that
        // one is dropped, because an empty line further up, such as the one from the NaN row, is
        // expected.
        if (!lines.isEmpty() && lines.constLast().isEmpty())
            lines.removeLast();
        for (QString &line : lines)
            line.remove(QLatin1Char('\r'));
        ASSERT_EQ(lines.size(), f.expected.size()) << f.name.toStdString();
        for (int i = 0; i < lines.size(); ++i) {
            // No field in the fixtures contains a comma, so a plain split is enough; one that did
            // would be cut in two.
            const QStringList got = lines.at(i).split(QLatin1Char(','));
            const QStringList want = f.expected.at(i).split(QLatin1Char(','));
            ASSERT_EQ(got.size(), want.size()) << lines.at(i).toStdString();
            for (int k = 0; k < got.size(); ++k) {
                bool gotNumber = false, wantNumber = false;
                const double g = got.at(k).toDouble(&gotNumber), w = want.at(k).toDouble(&wantNumber);
                // Numbers are compared by value, with a tolerance relative to the expected one, so
                // 1E-07 and another spelling of it would both pass. Text and empty fields must
                // match exactly.
                if (gotNumber && wantNumber)
                    EXPECT_NEAR(g, w, std::fabs(w) * 1e-15) << lines.at(i).toStdString();
                else
                    EXPECT_EQ(got.at(k), want.at(k));
            }
        }
    }
}

} // namespace
} // namespace zv
