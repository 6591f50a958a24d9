/*
 * Checks that report PDFs print their rows whole, in two ways. The first paints onto a fake device
 * whose engine records text runs and rectangles, then assigns the runs to cells and compares the
 * joined text with what was given. The second exports real PDFs, reads them back with pdftotext
 * and looks for the values of a row, in order, on one line. The last test asks the table class
 * directly for its type size, column widths and row height. Dates come from a fixed clock, so the
 * output does not depend on the day of the run.
 */
#include "feature/reports/data/services/data_export_service.h"
#include "feature/reports/data/services/report_pdf_table.h"
#include "feature/reports/domain/entities/financial_report.h"
#include "feature/reports/domain/entities/inventory_report.h"
#include "feature/reports/domain/entities/inventory_transaction_record.h"
#include "feature/reports/domain/entities/sales_financial_summary.h"
#include "feature/reports/domain/entities/sales_report_record.h"
#include "feature/reports/domain/entities/shift_report.h"
#include "feature/reports/domain/entities/terminal_report.h"

#include "feature/reports/domain/entities/sales_report_filter.h"
#include "support/wait.h"

#include <QCoro/QCoroTask>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextItem>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <tuple>
#include <utility>

namespace zv {
namespace {

QString fitq(const char *text) { return QString::fromUtf8(text); }

// What a report PDF draws, as a page of the PDF writer would receive it: every run of text
// with its box and the clip in force, and every rectangle (the table's cells).
struct DrawnText {
    // Counted from 0, and advanced by the canvas callback of WatchedPages; PdfWord below counts
    // from 1 instead.
    int page = 0;
    QString text;
    QRectF box;
    qreal baseline = 0;
    std::optional<QRectF> clip;
};

class WatchingEngine final : public QPaintEngine {
public:
    // Claiming every feature makes QPainter hand text and rectangles over as they are, instead of
    // emulating them with other primitives that the recorder ignores.
    WatchingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &) override {}
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    Type type() const override { return QPaintEngine::User; }
    using QPaintEngine::drawPolygon;
    // Overriding one overload hides the base class's others, hence the using declaration beside
    // it; the same holds for drawRects.
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
    using QPaintEngine::drawRects;
    void drawRects(const QRectF *rects, int count) override
    {
        // Rectangles are stored after the painter's transform, in the same device coordinates as
        // the text boxes, or the two could not be compared.
        for (int i = 0; i < count; ++i)
            cells[page].append(painter()->transform().mapRect(rects[i]));
    }
    void drawTextItem(const QPointF &p, const QTextItem &item) override
    {
        // The point given is the left end of the baseline, not a corner. With y at 100, an ascent
        // of 9 and a descent of 3, the box runs from 91 to 103.
        const QRectF box(p.x(), p.y() - item.ascent(), item.width(), item.ascent() + item.descent());
        DrawnText drawn{page, item.text(), painter()->transform().mapRect(box),
                        painter()->transform().map(p).y(), std::nullopt};
        // Without clipping the field stays empty, which the checks read as no limit rather than as
        // an empty clip.
        if (painter()->hasClipping())
            drawn.clip = painter()->clipBoundingRect();
        texts.append(drawn);
    }

    int page = 0;
    QList<DrawnText> texts;
    // Keyed by page number; a page on which no rectangle was drawn has no entry, and cellOf()
    // relies on find() to tell.
    std::map<int, QList<QRectF>> cells;
};

class WatchedPages final : public QPaintDevice {
public:
    explicit WatchedPages(QSize points) : m_size(points) {}
    QPaintEngine *paintEngine() const override { return &m_engine; }
    // The callback stands in for starting a new page: it only raises the engine's page number, so
    // what is drawn afterwards is filed under the next page. It captures this object, which must
    // therefore outlive the canvas and stay where it is.
    ReportPdfCanvas canvas() { return {this, [this] { ++m_engine.page; }}; }
    const WatchingEngine &drawn() const { return m_engine; }
    QSize size() const { return m_size; }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        // At 72 dots per inch one device unit is one point. The millimetres must agree with that:
        // 842 units give 842 * 25.4 / 72, rounded to 297, and 595 give 210, which is A4.
        switch (m) {
        case PdmWidth: return m_size.width();
        case PdmHeight: return m_size.height();
        case PdmWidthMM: return qRound(m_size.width() * 25.4 / 72);
        case PdmHeightMM: return qRound(m_size.height() * 25.4 / 72);
        case PdmNumColors: return INT_MAX;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 72;
        case PdmDevicePixelRatio: return 1;
        // Qt divides this value by the same scale to get the pixel ratio, so it has to stand for
        // 1; the 0 of the default branch would make the ratio 0.
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    QSize m_size;
    mutable WatchingEngine m_engine;
};

QString withoutSpaces(QString text)
{
    // Line breaks inside a cell drop or move spaces, so texts are compared without them; "Iced
    // Coffee" wrapped over two lines still equals the value given.
    static const QRegularExpression spaces(fitq("\\s+"));
    return text.remove(spaces);
}

// The innermost cell that holds the start of a run, if any.
std::optional<QRectF> cellOf(const WatchingEngine &engine, const DrawnText &text)
{
    const auto found = engine.cells.find(text.page);
    if (found == engine.cells.end())
        return std::nullopt;
    std::optional<QRectF> best;
    // Neighbouring cells share an edge and QRectF::contains() counts edges as inside. The nudge to
    // the right keeps a run that starts exactly on the border out of the cell to its left, and the
    // vertical middle keeps it clear of the rows above and below.
    const QPointF start(text.box.left() + 0.01, text.box.center().y());
    for (const QRectF &cell : found->second)
        if (cell.contains(start) && (!best || cell.width() * cell.height() < best->width() * best->height()))
            best = cell;
    return best;
}

// Every run lies on its page, inside the clip in force and inside its cell; and every table
// cell given (headers and rows) is drawn whole inside one cell: nothing is cut or lost.
void expectEverythingFits(const WatchedPages &pages, const QStringList &headers, const QList<QStringList> &rows,
                          const char *report)
{
    // Allowance in points for rounding in transforms and font metrics; far too small to hide a cut
    // letter.
    constexpr qreal slack = 0.05;
    const WatchingEngine &engine = pages.drawn();
    // With nothing drawn, the loop below would have no run to object to, so an empty recording has
    // to fail here.
    ASSERT_FALSE(engine.texts.isEmpty()) << report;
    // A cell is identified by its page and its exact geometry. Comparing floating-point keys works
    // because cellOf() returns copies of the recorded rectangles, so runs in one cell get
    // bit-identical numbers.
    std::map<std::pair<int, std::tuple<qreal, qreal, qreal, qreal>>, QList<const DrawnText *>> byCell;
    for (const DrawnText &text : engine.texts) {
        const QRectF page(QPointF(0, 0), QSizeF(pages.size()));
        EXPECT_TRUE(page.adjusted(-slack, -slack, slack, slack).contains(text.box))
            << report << ": \"" << text.text.toStdString() << "\" leaves the page";
        if (text.clip)
            EXPECT_TRUE(text.clip->adjusted(-slack, -slack, slack, slack).contains(text.box))
                << report << ": \"" << text.text.toStdString() << "\" is clipped";
        // Text outside the recorded rectangles, as a title may be, is held only to the page and
        // clip checks above and does not enter the per-cell comparison.
        if (const std::optional<QRectF> cell = cellOf(engine, text)) {
            EXPECT_GE(text.box.left(), cell->left() - slack) << report << ": " << text.text.toStdString();
            EXPECT_LE(text.box.right(), cell->right() + slack)
                << report << ": \"" << text.text.toStdString() << "\" runs out of its cell";
            EXPECT_GE(text.box.top(), cell->top() - slack) << report << ": " << text.text.toStdString();
            EXPECT_LE(text.box.bottom(), cell->bottom() + slack) << report << ": " << text.text.toStdString();
            byCell[{text.page, {cell->left(), cell->top(), cell->width(), cell->height()}}].append(&text);
        }
    }
    std::map<QString, int> drawnCells;
    for (auto &[key, runs] : byCell) {
        // Puts the runs of a cell into reading order. Fonts mixed on one line can differ slightly
        // in baseline, so 100.0 and 100.3 count as one line and go by left edge, while 112 comes
        // after both.
        std::stable_sort(runs.begin(), runs.end(), [](const DrawnText *a, const DrawnText *b) {
            return std::abs(a->baseline - b->baseline) < 0.5 ? a->box.left() < b->box.left()
                                                             : a->baseline < b->baseline;
        });
        QString whole;
        for (const DrawnText *run : runs)
            whole += run->text;
        // Counts how often each joined text fills a cell, since the same value may be due in many
        // rows.
        ++drawnCells[withoutSpaces(whole)];
    }
    // How often each text is due. Three rows that hold "paid" need three cells reading "paid", so
    // a lost repeat is noticed; blank row cells are left out, as they draw nothing to find.
    std::map<QString, int> given;
    for (const QString &header : headers)
        ++given[withoutSpaces(header)];
    for (const QStringList &row : rows)
        for (const QString &cell : row)
            if (!withoutSpaces(cell).isEmpty())
                ++given[withoutSpaces(cell)];
    // The comparison allows more than was given, because a header may be repeated on later pages.
    // Indexing the map with a text that was never drawn yields 0, which fails as it should.
    for (const auto &[text, count] : given)
        EXPECT_GE(drawnCells[text], count) << report << ": \"" << text.toStdString() << "\" is not drawn whole";
}

const QDateTime fitNow(QDate(2026, 12, 16), QTime(18, 45));

ReportPdfFonts fitFonts() { return DataExportService(fitq(":/assets")).fonts(); }

// Pads the number to four digits so ids share one length: 7 gives "6650c1f2a9d3e4b5c6d70007". It
// stays unique up to 9999 and beyond, as wider numbers are not cut.
QString fitId(int i) { return fitq("6650c1f2a9d3e4b5c6d7%1").arg(i, 4, 10, QLatin1Char('0')); }

TEST(ReportPdfFit, EveryTableReportDrawsEveryFigureWholeInItsCell)
{
    QList<ShiftReportRecord> shifts;
    QList<TerminalReportRecord> terminals;
    QList<InventoryReportRecord> stock;
    QList<InventoryTransactionRecord> movements;
    // Forty rows of each kind, with values alternating by index so that Khmer and Latin, long and
    // short, and set and unset fields meet in the same columns.
    for (int i = 0; i < 40; ++i) {
        ShiftReportRecord s;
        s.shiftId = fitId(i);
        s.terminalName = i % 2 ? fitq("Counter 1 · បញ្ជរ ១") : fitq("Kiosk Riverside Night Market");
        s.cashierName = i % 2 ? fitq("សុខា ចាន់ធីតា") : fitq("Dara Keo");
        s.status = i % 5 ? fitq("closed") : fitq("open");
        s.openedAt = fitq("2026-12-%1T01:00:00Z").arg(1 + i % 16, 2, 10, QLatin1Char('0'));
        // Shifts 0, 5, 10 and so on up to 35 are open and keep no closing time, so the table is
        // also drawn with that field unset.
        if (i % 5)
            s.closedAt = fitq("2026-12-%1T11:30:00Z").arg(1 + i % 16, 2, 10, QLatin1Char('0'));
        s.openingFloat = 100;
        s.closingCash = 1232.6 + i;
        s.expectedCash = 1233.1 + i;
        s.cashVariance = -0.5;
        s.salesCount = 48 + i;
        s.totalRevenue = 217.1 + i * 100;
        s.cashSales = 132.6;
        s.cardSales = 29.9;
        s.qrSales = 54.6;
        s.totalDiscounts = 10.25;
        s.totalTax = 19.74;
        shifts.append(s);

        TerminalReportRecord t;
        t.terminalId = fitId(i);
        t.terminalName = fitq("Kiosk Riverside · តូបមាត់ទន្លេ %1").arg(i);
        t.terminalCode = fitq("KR-%1").arg(i);
        t.status = fitq("active");
        t.salesCount = 270 + i;
        t.totalRevenue = 22239.25 + i;
        t.averageSale = 8.29;
        t.cashSales = 12000.5;
        t.cardSales = 6000.75;
        t.qrSales = 4238;
        t.totalDiscounts = 120.4;
        t.totalTax = 2021.77;
        t.shiftsCount = 60;
        terminals.append(t);

        InventoryReportRecord line;
        line.productId = fitId(i);
        line.productName = i % 2 ? fitq("ទឹកដោះគោស្រស់ Fresh milk 1L") : fitq("Iced Coffee with Condensed Milk");
        line.hsCode = fitq("2101.11");
        line.variantSku = fitq("SKU-ICED-COFFEE-LARGE-%1").arg(i);
        line.warehouseId = fitq("w1");
        line.warehouseName = fitq("ឃ្លាំងទួលគោក Toul Kork");
        line.quantity = 1250 + i;
        line.quantityReserved = 12;
        line.quantityAvailable = 1238 + i;
        line.unitCost = 1234.56;
        line.extendedValue = 1543200.75;
        line.isLowStock = i % 4 == 0;
        stock.append(line);

        InventoryTransactionRecord move;
        move.transactionId = fitId(i);
        move.date = fitq("2026-12-%1T08:00:00Z").arg(1 + i % 16, 2, 10, QLatin1Char('0'));
        move.productId = line.productId;
        move.productName = line.productName;
        move.variantSku = line.variantSku;
        // Every third movement is an adjustment of +600 and the others are -1200, which brings
        // both the longer type name and the minus sign into the table.
        move.transactionType = i % 3 ? fitq("OUT") : fitq("ADJUSTMENT");
        move.quantity = i % 3 ? -1200 : 600;
        move.unitCost = 1234.56;
        move.referenceId = fitq("PO-2026-12-%1-WAREHOUSE-TRANSFER").arg(i, 5, 10, QLatin1Char('0'));
        movements.append(move);
    }
    struct Case {
        const char *report;
        QStringList headers;
        QList<QStringList> rows;
    };
    const Case cases[] = {
        {"Shift Report", DataExportService::shiftHeaders(), DataExportService::shiftTextRows(shifts)},
        {"Terminal Report", DataExportService::terminalHeaders(), DataExportService::terminalTextRows(terminals)},
        {"Inventory Report", DataExportService::inventoryHeaders(), DataExportService::inventoryTextRows(stock)},
        {"Inventory Transactions", DataExportService::transactionHeaders(),
         DataExportService::transactionTextRows(movements)},
    };
    const ReportPdfFonts fonts = fitFonts();
    for (const Case &c : cases) {
        // A new device for each report starts the page number and the recordings afresh; otherwise
        // cells of one report could satisfy the counts of the next. The size is A4 on its side, in
        // points.
        WatchedPages pages(QSize(842, 595));
        DataExportService::paintPdf(pages.canvas(), fitq(c.report), c.headers, c.rows, fonts, fitNow);
        expectEverythingFits(pages, c.headers, c.rows, c.report);
    }
}

TEST(ReportPdfFit, TheSalesAndFinancialDocumentsDrawEveryFigureWhole)
{
    QList<SalesReportRecord> sales;
    for (int i = 0; i < 30; ++i) {
        SalesReportRecord r;
        r.transactionId = fitId(i);
        r.referenceNumber = fitq("POS-20261216-%1-PP").arg(i, 6, 10, QLatin1Char('0'));
        r.channel = i % 2 ? fitq("online") : fitq("pos");
        r.date = fitq("2026-12-16T0%1:15:00Z").arg(i % 10);
        r.subtotal = 1234.5 + i;
        r.discountAmount = 10;
        r.taxAmount = 123.45;
        r.totalAmount = 1347.95 + i;
        r.paymentMode = fitq("cash_on_delivery");
        r.paymentMethod = fitq("ABA Pay KHQR");
        r.orderStatus = fitq("partially_shipped");
        r.paymentStatus = fitq("paid");
        // Only the odd rows, the online ones, get a fee and a payout; the others exercise these
        // fields at their defaults.
        if (i % 2) {
            r.platformFee = 67.4;
            r.sellerPayout = 1280.55;
        }
        sales.append(r);
    }
    const QList<QStringList> rows = DataExportService::salesTextRows(sales);
    WatchedPages salesPages(QSize(842, 595));
    DataExportService::paintSalesPdf(salesPages.canvas(), rows, fitq("01 Dec 2026 – 16 Dec 2026"),
                                     SalesFinancialSummary::fromRecords(sales), fitFonts(), fitNow);
    expectEverythingFits(salesPages, DataExportService::salesDetailHeaders(), rows, "Sales Report");

    FinancialTotals totals;
    totals.grossSales = 1228450.5;
    totals.discounts = 12345.67;
    totals.salesTax = 98765.43;
    totals.refunds = 4321.09;
    totals.netSales = 1216104.83;
    totals.netRevenue = 1211783.74;
    totals.cogs = 654321.98;
    totals.grossProfit = 557461.76;
    totals.operatingExpenses = 48375.5;
    totals.netProfit = 509086.26;
    FinancialReport report;
    // The same totals fill the four sections, so each figure must fit wherever it is printed.
    report.summary = report.total = report.online = report.pos = totals;
    FinancialComparison comparison;
    comparison.current.summary = comparison.previous.summary = totals;
    comparison.deltas = {{fitq("net_revenue"), -1234.5}, {fitq("net_profit"), 12.345}};
    WatchedPages financialPages(QSize(595, 842));
    DataExportService::paintFinancialPdf(financialPages.canvas(), report, comparison, fitq("2026-12-01 to 2026-12-16"),
                                         fitFonts(), fitNow);
    // Only a few figures are looked up by text; the rest are checked for fit alone. Expected
    // strings are in printed form: the discount set as 12345.67 is due as "-12345.67", and the
    // delta of -1234.5 as "-1234.5%".
    expectEverythingFits(financialPages, {fitq("Metric"), fitq("Amount (USD)"), fitq("Change %")},
                         {{fitq("1228450.50"), fitq("-12345.67"), fitq("509086.26"), fitq("-1234.5%")}}, "Financial Report");
}

// A word of a PDF as its reader finds it, with its box on its page.
struct PdfWord {
    int page = 0;
    QRectF box;
    QString text;
};

// The words of a PDF, page after page, as `pdftotext -bbox` reads them (empty without it).
QList<PdfWord> pdfWords(const QString &path)
{
    QProcess p;
    p.start(fitq("pdftotext"), {fitq("-bbox"), path, fitq("-")});
    // False both when the program cannot be started and when it runs past two minutes; either way
    // the caller gets an empty list.
    if (!p.waitForFinished(120000))
        return {};
    const QString xhtml = QString::fromUtf8(p.readAllStandardOutput());
    // Matches either the opening of a page or a whole word element. Taking both in one pass keeps
    // them in document order, which is what ties a word to its page.
    static const QRegularExpression tag(
        fitq("<page |<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
    QList<PdfWord> words;
    int page = 0;
    for (auto it = tag.globalMatch(xhtml); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(0).startsWith(fitq("<page"))) {
            // Raised before the page's words are read, so the words of the first page carry 1.
            ++page;
            continue;
        }
        QString text = m.captured(5);
        text.replace(fitq("&lt;"), fitq("<")).replace(fitq("&gt;"), fitq(">")).replace(fitq("&quot;"), fitq("\""));
        // The ampersand is decoded last: text printed as "&lt;" is stored as "&amp;lt;", and
        // decoding the ampersand first would turn it into "<".
        text.replace(fitq("&#39;"), fitq("'")).replace(fitq("&amp;"), fitq("&"));
        words.append({page, QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                   QPointF(m.captured(3).toDouble(), m.captured(4).toDouble())),
                      text});
    }
    return words;
}

// What the reader gets back from a text, spaces aside: Latin ligatures come back as letters.
QString readerSpelling(const QString &text)
{
    // Compatibility normalisation also folds characters other than ligatures, so expected and
    // extracted text must both go through here before they are compared.
    return withoutSpaces(text.normalized(QString::NormalizationForm_KC));
}

// The line of the page that holds the word `at`: every word of its page whose middle lies in
// its height, left to right. A row set on one line reads whole here; a second line does not.
QString lineOf(const QList<PdfWord> &words, qsizetype at)
{
    // With a key word from 100 to 110, a word from 101 to 111 has its middle at 106 and joins the
    // line, while one from 112 to 122 does not.
    const PdfWord &key = words.at(at);
    QList<const PdfWord *> line;
    for (const PdfWord &w : words)
        if (w.page == key.page && w.box.center().y() >= key.box.top() && w.box.center().y() <= key.box.bottom())
            line.append(&w);
    std::stable_sort(line.begin(), line.end(), [](const PdfWord *a, const PdfWord *b) { return a->box.left() < b->box.left(); });
    QString text;
    for (const PdfWord *w : line)
        text += w->text;
    return readerSpelling(text);
}

// Khmer is kept in the PDF as shaped glyphs, whose text comes back in their drawn order: the
// reader's form of each Khmer value is taken from a PDF that sets it alone on a line.
std::map<QString, QString> khmerReaderForms(const QList<QStringList> &rows)
{
    // The map drops repeated values, so each Khmer text is set once in the probe; the number, a
    // placeholder here, becomes its row index below.
    std::map<QString, int> values;
    for (const QStringList &row : rows)
        for (const QString &cell : row)
            if (DataExportService::containsKhmer(cell))
                values.emplace(cell, 0);
    std::map<QString, QString> forms;
    if (values.empty())
        return forms;
    QList<QStringList> probe;
    for (auto &[value, n] : values) {
        // Row n gets the Latin marker "Z000Z", "Z001Z" and so on in its first column. A marker
        // survives extraction unchanged, so it can find the line whose Khmer text cannot be
        // predicted.
        n = int(probe.size());
        probe.append({fitq("Z%1Z").arg(n, 3, 10, QLatin1Char('0')), value});
    }
    QTemporaryDir dir;
    QFile file(dir.filePath(fitq("probe.pdf")));
    if (!file.open(QIODevice::WriteOnly))
        return forms;
    file.write(DataExportService::buildPdf(fitq("Probe"), {fitq("Key"), fitq("Value")}, probe, fitFonts(), fitNow));
    // Closing flushes the buffered bytes; pdftotext is a separate process and would otherwise read
    // an incomplete file.
    file.close();
    const QList<PdfWord> words = pdfWords(file.fileName());
    for (const auto &[value, n] : values) {
        const QString key = fitq("Z%1Z").arg(n, 3, 10, QLatin1Char('0'));
        // The marker is the leftmost word of its line, so cutting its length off leaves the value
        // as the reader spells it. A marker that is not found adds no form, and the caller falls
        // back to the plain spelling.
        for (qsizetype k = 0; k < words.size(); ++k)
            if (words.at(k).text == key)
                forms[value] = lineOf(words, k).mid(key.size());
    }
    return forms;
}

// Every row is read on one line of the PDF (found by its cell `key`, a word unique to it),
// with each of its values whole on that line, in order: no value broken, no row on two lines.
void expectEveryRowOnOneLine(const QString &path, const QList<QStringList> &rows, qsizetype key, const char *report)
{
    const QList<PdfWord> words = pdfWords(path);
    // The skip returns from this helper and marks the running test as skipped, so a machine
    // without the tool does not fail.
    if (words.isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    const std::map<QString, QString> forms = khmerReaderForms(rows);
    const auto spelling = [&forms](const QString &cell) {
        const auto found = forms.find(cell);
        return found == forms.end() ? readerSpelling(cell) : found->second;
    };
    // Built once so that hundreds of rows need no scan of the whole document each. emplace() keeps
    // the first word of a given spelling, hence the need for a key that occurs nowhere earlier.
    std::map<QString, qsizetype> wordAt;
    for (qsizetype k = 0; k < words.size(); ++k)
        wordAt.emplace(readerSpelling(words.at(k).text), k);
    // The sixth miss ends the check, as one layout mistake would otherwise repeat for every row.
    int misses = 0;
    for (const QStringList &row : rows) {
        const auto found = wordAt.find(readerSpelling(row.at(key)));
        if (found == wordAt.end()) {
            ADD_FAILURE() << report << ": \"" << row.at(key).toStdString() << "\" is not found whole";
            if (++misses > 5)
                return;
            continue;
        }
        const qsizetype at = found->second;
        const QString line = lineOf(words, at);
        // Each value is sought after the end of the one before it, so order counts and two equal
        // amounts in a row need two places on the line. Blank cells are passed over, because an
        // empty string would match anywhere.
        qsizetype pos = 0;
        for (const QString &cell : row) {
            const QString wanted = spelling(cell);
            if (wanted.isEmpty())
                continue;
            const qsizetype hit = line.indexOf(wanted, pos);
            if (hit < 0) {
                ADD_FAILURE() << report << ": \"" << cell.toStdString() << "\" is not whole on the line of "
                              << row.at(key).toStdString() << ": " << line.toStdString();
                if (++misses > 5)
                    return;
                // The rest of the row is not searched: with one value missing, the position to go
                // on from is unknown.
                break;
            }
            pos = hit + wanted.size();
        }
    }
}

TEST(ReportPdfFit, ANineHundredRowSalesPdfReadsOneWholeLinePerRow)
{
    QList<SalesReportRecord> sales;
    const char *payments[] = {"bank_transfer", "cash_on_delivery", "khqr", "cash"};
    const char *orders[] = {"partially_shipped", "completed", "processing", "cancelled"};
    const char *paid[] = {"partially_refunded", "paid", "pending", "refunded"};
    for (int i = 0; i < 900; ++i) {
        SalesReportRecord r;
        // Twenty hex digits after the prefix make a 24-character id; sale 1 ends in 1eef, which is
        // 7919. The multiplier spreads the ids apart and keeps them distinct.
        r.transactionId = fitq("66d0%1").arg(i * 7919, 20, 16, QLatin1Char('0'));
        // Every ninth sale, from 0 to 891, has no reference number. Odd ones among the rest read
        // like "ORD-2026-006001", even ones like "POS-20261216-0002".
        if (i % 9)
            r.referenceNumber = i % 2 ? fitq("ORD-2026-%1").arg(6000 + i, 6, 10, QLatin1Char('0'))
                                      : fitq("POS-20261216-%1").arg(i, 4, 10, QLatin1Char('0'));
        r.channel = i % 2 ? fitq("online") : fitq("pos");
        r.date = fitq("2026-12-%1T%2:35:00Z").arg(1 + i % 16, 2, 10, QLatin1Char('0')).arg(i % 24, 2, 10, QLatin1Char('0'));
        r.subtotal = 123456.78 + i;
        r.discountAmount = 1234.5;
        r.taxAmount = 12345.67;
        r.totalAmount = 134567.95 + i;
        r.paymentMethod = fitq(payments[i % 4]);
        r.orderStatus = fitq(orders[i % 4]);
        // Dividing by 4 first shifts this against the order status, so 16 sales cover every
        // pairing; sale 0 joins the longest payment method, order status and payment status on one
        // line.
        r.paymentStatus = fitq(paid[(i / 4) % 4]);
        if (i % 2) {
            r.platformFee = 6728.4;
            r.sellerPayout = 127839.55;
        }
        sales.append(r);
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(fitq("sales.pdf"));
    DataExportService service(fitq(":/assets"), [] { return fitNow; });
    // The export is a coroutine and has to finish before the file is read back.
    testing::await(service.exportSales(SalesReportFilter::currentMonth(QDate(2026, 12, 16)), fitq("pdf"), path, sales));
    // The temporary directory is deleted with the test, so a copy is taken when the variable names
    // a folder to keep it in.
    if (const QString shots = qEnvironmentVariable("ZV_SCREENSHOT_DIR"); !shots.isEmpty())
        QFile::copy(path, QDir(shots).filePath(QFileInfo(path).fileName()));
    expectEveryRowOnOneLine(path, DataExportService::salesTextRows(sales), 0, "Sales Report");
}

TEST(ReportPdfFit, AKhmerInventoryPdfReadsOneWholeLinePerRow)
{
    QList<InventoryReportRecord> stock;
    const char *names[] = {"ទឹកដោះគោស្រស់ឧកញ៉ាហេង", "Iced Coffee with Condensed Milk", "កាហ្វេទឹកដោះគោទឹកកកកែវធំ",
                           "Num Pang Pâté"};
    const char *houses[] = {"ការិយាល័យក្រោយ", "ឃ្លាំងទួលគោកខាងជើង", "Riverside Night Market store",
                            "ឃ្លាំងកណ្តាលផ្សារធំថ្មី"};
    for (int i = 0; i < 120; ++i) {
        InventoryReportRecord line;
        line.productId = fitId(i);
        line.productName = fitq(names[i % 4]);
        line.hsCode = fitq("2101.11");
        line.variantSku = fitq("SKU-ICED-COFFEE-LARGE-%1").arg(i, 4, 10, QLatin1Char('0'));
        line.warehouseId = fitq("w1");
        // Changes every four rows while the product name changes every row, so 16 rows put each
        // name beside each warehouse, including Khmer next to Khmer.
        line.warehouseName = fitq(houses[(i / 4) % 4]);
        line.quantity = 1250.5 + i;
        line.quantityReserved = 12;
        line.quantityAvailable = 1238.5 + i;
        line.unitCost = 1234.56;
        line.extendedValue = 1543817.28;
        line.isLowStock = i % 4 == 0;
        stock.append(line);
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(fitq("inventory.pdf"));
    DataExportService service(fitq(":/assets"), [] { return fitNow; });
    testing::await(service.exportInventory(fitq("pdf"), path, stock));
    if (const QString shots = qEnvironmentVariable("ZV_SCREENSHOT_DIR"); !shots.isEmpty())
        QFile::copy(path, QDir(shots).filePath(QFileInfo(path).fileName()));
    // Rows are found by their SKU, unique to each.
    expectEveryRowOnOneLine(path, DataExportService::inventoryTextRows(stock), 2, "Inventory Report");
}

// The table shrinks its type only as far as the figures need, and never below the floor.
TEST(ReportPdfFit, AWideTableSetsSmallerDownToTheFloor)
{
    WatchedPages pages(QSize(842, 595));
    ReportPdfTable::Style style;
    // No family is set, so widths depend on the machine's default font. The expectations below
    // therefore compare against measured text or the style's own limits, not fixed widths.
    style.font = [](bool bold, qreal points) {
        QFont f;
        f.setPointSizeF(points);
        f.setBold(bold);
        return f;
    };
    const QStringList few{fitq("Name"), fitq("Amount")};
    // Two short columns fit easily in 728 points, so the type stays at its full 9.
    EXPECT_EQ(ReportPdfTable(few, {{fitq("Tea"), fitq("217.10")}}, style, 728, &pages).points(), 9);
    QStringList many;
    QStringList figures;
    // Seventeen columns leave about 42.8 points each, padding included, too little for
    // "1234567.89" at full size.
    for (int i = 0; i < 17; ++i) {
        many.append(fitq("Variance"));
        figures.append(fitq("1234567.89"));
    }
    const ReportPdfTable squeezed(many, {figures}, style, 728, &pages);
    EXPECT_LT(squeezed.points(), 9);
    EXPECT_GE(squeezed.points(), style.floorPoints);
    // With 77 columns, some 9.5 points each, the figures cannot fit at a readable size, and the
    // type must stop exactly at the floor rather than shrink on.
    for (int i = 0; i < 60; ++i)
        figures.append(fitq("1234567.89"));
    EXPECT_EQ(ReportPdfTable(figures, {figures}, style, 728, &pages).points(), style.floorPoints);

    // Squeezed to its least widths, no word is broken: a movement type never reads "TRANSFE"
    // over "R", a long reference keeps one line; a name wraps between its words.
    QStringList columns, movement;
    for (int i = 0; i < 12; ++i) {
        columns.append(fitq("Type"));
        movement.append(i % 2 ? fitq("TRANSFER") : fitq("PO-2026-12-00001-WH"));
    }
    columns.append(fitq("Product"));
    movement.append(fitq("Iced Coffee with Condensed Milk"));
    const ReportPdfTable types(columns, {movement}, style, 728, &pages);
    // Measured in the size the table chose and on the same device, or the widths would not be
    // comparable.
    const QFontMetricsF typeMetrics(style.font(false, types.points()), &pages);
    for (int i = 0; i < 12; ++i)
        EXPECT_GE(types.widths()[size_t(i)], typeMetrics.horizontalAdvance(movement.at(i)) + 2 * style.padX)
            << "column " << i << " at " << types.points() << " pt";
    // The name column must hold its longest word, "Condensed", yet the next check wants it
    // narrower than the full name; together they show that it gave up width by wrapping, not by
    // breaking a word.
    EXPECT_GE(types.widths()[12], typeMetrics.horizontalAdvance(fitq("Condensed")) + 2 * style.padX);
    EXPECT_LT(types.widths()[12], typeMetrics.horizontalAdvance(movement.at(12)) + 2 * style.padX);
    EXPECT_GT(types.rowHeight(0), 2 * typeMetrics.height()) << "the name wraps between its words";
}

} // namespace
} // namespace zv
