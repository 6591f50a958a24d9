/*
 * Turns one financial report, with an optional comparison to an earlier period, into a CSV text, a
 * set of workbook sheets or a PDF, and writes the result to a path. Static tables near the top
 * pair row labels with the field or key to read, and the three builders walk those tables, so a
 * row added there reaches the formats that use it. exportFinancial is the entry point: it rejects
 * unknown formats, reads the clock once and hands the data to the builder for the format. The
 * builders are static and take the time and fonts as arguments, so they depend on no service
 * state. The PDF is laid out by a flow that runs twice, and its two runs must advance identically.
 */
#include "feature/reports/data/services/data_export_service.h"

#include "core/utils/worker.h"
#include "feature/reports/data/services/report_file_writer.h"
#include "feature/reports/data/services/report_pdf_table.h"
#include "feature/reports/domain/entities/financial_report.h"
#include "feature/reports/domain/entities/sales_financial_summary.h"

#include <QBuffer>
#include <QColor>
#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

namespace zv {

namespace {

// Pairs a row label with a pointer to a field of FinancialTotals, so that the same row can be read
// from the summary, the total, the online or the POS figures by applying it to a different object.
struct FinancialMetric {
    const char *label;
    double FinancialTotals::*amount;
};

// The profit-and-loss lines the channel table and the workbook share, amounts as received.
const FinancialMetric financialPnlMetrics[] = {
    {"Gross Sales", &FinancialTotals::grossSales},
    {"Discounts", &FinancialTotals::discounts},
    {"Net Sales", &FinancialTotals::netSales},
    {"Refunds", &FinancialTotals::refunds},
    {"Net Revenue", &FinancialTotals::netRevenue},
    {"COGS", &FinancialTotals::cogs},
    {"Gross Profit", &FinancialTotals::grossProfit},
    {"Operating Expenses", &FinancialTotals::operatingExpenses},
    {"Net Profit", &FinancialTotals::netProfit},
    {"Sales Tax (memo)", &FinancialTotals::salesTax},
};

// A row of the income statement as printed in the CSV and the PDF. It differs from FinancialMetric
// in that it also says whether the amount is shown as taken away.
struct FinancialStatementLine {
    const char *label;
    double FinancialTotals::*amount;
    // Affects the printed text alone: the stored amount is neither negated nor used in a
    // calculation here.
    bool deduction;
};

// The order is the order of the printed statement. The "(-)" in a label and the flag are
// independent, so a new deduction needs both.
const FinancialStatementLine financialStatementLines[] = {
    {"Gross Sales", &FinancialTotals::grossSales, false},
    {"(-) Discounts", &FinancialTotals::discounts, true},
    {"Net Sales", &FinancialTotals::netSales, false},
    {"(-) Refunds", &FinancialTotals::refunds, true},
    {"Net Revenue", &FinancialTotals::netRevenue, false},
    {"(-) COGS", &FinancialTotals::cogs, true},
    {"Gross Profit", &FinancialTotals::grossProfit, false},
    {"(-) Operating Expenses (Commission)", &FinancialTotals::operatingExpenses, true},
    {"Net Profit", &FinancialTotals::netProfit, false},
    {"Sales Tax (memo)", &FinancialTotals::salesTax, false},
};

// Discounts, net sales and sales tax are not compared.
const std::pair<const char *, const char *> financialComparedMetrics[] = {
    {"Gross Sales", "gross_sales"},   {"Net Revenue", "net_revenue"},
    {"COGS", "cogs"},                 {"Gross Profit", "gross_profit"},
    {"Operating Expenses", "operating_expenses"}, {"Net Profit", "net_profit"},
    {"Refunds", "refunds"},
};

// Looks up a compared amount by its key. The keys are text rather than field pointers because the
// same key is also passed to FinancialComparison::delta, so a new metric needs a matching name in
// the table, here and there.
double financialMetricOf(const FinancialTotals &t, const char *key)
{
    const QLatin1StringView k(key);
    if (k == QLatin1StringView("gross_sales"))
        return t.grossSales;
    if (k == QLatin1StringView("net_revenue"))
        return t.netRevenue;
    if (k == QLatin1StringView("cogs"))
        return t.cogs;
    if (k == QLatin1StringView("gross_profit"))
        return t.grossProfit;
    if (k == QLatin1StringView("operating_expenses"))
        return t.operatingExpenses;
    if (k == QLatin1StringView("net_profit"))
        return t.netProfit;
    if (k == QLatin1StringView("refunds"))
        return t.refunds;
    // A key with no branch above yields 0, which would appear in the report as an ordinary zero
    // amount and not as an error.
    return 0;
}

// The minus is put in front of the finished text instead of negating the number, so amounts are
// taken as positive magnitudes and a deduction of zero carries the sign too.
QString financialStatementAmount(const FinancialTotals &t, const FinancialStatementLine &line)
{
    const QString text = reportAmountText(t.*line.amount);
    return line.deduction ? QLatin1Char('-') + text : text;
}

// shortDate takes date text, hence the detour through ISO form.
QString financialStamp(const QDateTime &now) { return DataExportService::shortDate(now.toString(Qt::ISODate)); }

// Rounds to one decimal, so 12.34 becomes "12.3". No percent sign is added: the CSV has it in the
// column heading, and the PDF appends its own.
QString financialChange(double delta) { return QString::number(delta, 'f', 1); }

// A4 portrait with 2 cm margins, in points.
constexpr qreal financialPdfWidth = 595.0;
// Page width and height must agree with the page size and orientation set in buildFinancialPdf,
// because the layout breaks pages by these numbers and does not ask the device.
constexpr qreal financialPdfHeight = 842.0;
// 2 cm / 2.54 * 72 = 56.69 points, which leaves 595 - 2 * 56.69 = 481.62 points for the content.
constexpr qreal financialPdfMargin = 56.69;

// A table ready for painting, with its cells already turned into text. The shares need one entry
// per column, since drawing indexes them by cell position, and should add up to 1 to fill the
// content width.
struct FinancialPdfTable {
    QStringList headers;
    QList<QStringList> rows;
    std::vector<qreal> shares; // of the content width, per column
};

} // namespace

QString DataExportService::buildFinancialCsv(const FinancialReport &report,
                                             const std::optional<FinancialComparison> &comparison,
                                             const QString &period, const QDateTime &now)
{
    // Spreadsheet programs use a leading byte order mark to recognise UTF-8. Without it the dash
    // in the heading and non-Latin text in the period could be misread.
    QString out(QChar(0xFEFF));
    const auto line = [&out](const QString &text) { out += text + QLatin1Char('\n'); };
    line(QString::fromUtf8("Financial Report \u2014 Income Statement"));
    line(QStringLiteral("Period,") + cell(period));
    line(QStringLiteral("Channel scope,") + cell(report.queryType));
    line(QStringLiteral("Generated,") + cell(financialStamp(now)));
    line(QString());
    line(QStringLiteral("INCOME STATEMENT"));
    line(QStringLiteral("Metric,Amount (USD)"));
    for (const FinancialStatementLine &s : financialStatementLines)
        line(cell(QString::fromLatin1(s.label)) + QLatin1Char(',') + cell(financialStatementAmount(report.summary, s)));
    // The row is left out when the count is zero, as is the note in the PDF, while the workbook
    // keeps it.
    if (report.summary.missingCostLines > 0)
        line(cell(QStringLiteral("Missing cost lines")) + QLatin1Char(',') +
             QString::number(report.summary.missingCostLines));
    line(QString());
    line(QStringLiteral("CHANNELS"));
    line(QStringLiteral("Metric,Total,Online,POS"));
    // Here the figures come from total, online and pos, whereas the statement above reads summary.
    for (const FinancialMetric &m : financialPnlMetrics)
        line(cell(QString::fromLatin1(m.label)) + QLatin1Char(',') + reportAmountText(report.total.*m.amount) +
             QLatin1Char(',') + reportAmountText(report.online.*m.amount) + QLatin1Char(',') +
             reportAmountText(report.pos.*m.amount));
    line(QString());
    // Without a comparison the whole section is missing, heading included, and the text ends with
    // the blank line above.
    if (comparison) {
        line(QStringLiteral("COMPARISON (vs previous period)"));
        line(QStringLiteral("Metric,Current,Previous,Change %"));
        for (const auto &[label, key] : financialComparedMetrics)
            line(cell(QString::fromLatin1(label)) + QLatin1Char(',') +
                 reportAmountText(financialMetricOf(comparison->current.summary, key)) + QLatin1Char(',') +
                 reportAmountText(financialMetricOf(comparison->previous.summary, key)) + QLatin1Char(',') +
                 financialChange(comparison->delta(QString::fromLatin1(key))));
    }
    return out;
}

QList<XlsxSheet> DataExportService::financialSheets(const FinancialReport &report,
                                                    const std::optional<FinancialComparison> &comparison,
                                                    const QString &period, const QDateTime &now)
{
    // The workbook's statement carries the metric labels and unsigned amounts.
    QList<XlsxRow> statement{{QStringLiteral("Period"), period},
                             {QStringLiteral("Channel scope"), report.queryType},
                             {QStringLiteral("Generated"), financialStamp(now)},
                             {QString(), QString()}};
    // Amounts are added as numbers, not as formatted text, so the sheet can calculate with them.
    for (const FinancialMetric &m : financialPnlMetrics)
        statement.append({QString::fromLatin1(m.label), report.summary.*m.amount});
    statement.append({QStringLiteral("Missing cost lines"), qint64(report.summary.missingCostLines)});
    QList<XlsxRow> channels;
    for (const FinancialMetric &m : financialPnlMetrics)
        channels.append({QString::fromLatin1(m.label), report.total.*m.amount, report.online.*m.amount,
                         report.pos.*m.amount});
    QList<XlsxSheet> sheets{
        XlsxSheet::fromRows(QStringLiteral("Income Statement"), {QStringLiteral("Metric"), QStringLiteral("Amount (USD)")},
                            std::move(statement)),
        XlsxSheet::fromRows(QStringLiteral("Channels"),
                            {QStringLiteral("Metric"), QStringLiteral("Total"), QStringLiteral("Online"),
                             QStringLiteral("POS")},
                            std::move(channels))};
    // The third sheet exists only when there is a comparison. Its change values are the unrounded
    // results of delta, unlike the one-decimal text in the CSV and the PDF.
    if (comparison) {
        QList<XlsxRow> compared;
        for (const auto &[label, key] : financialComparedMetrics)
            compared.append({QString::fromLatin1(label), financialMetricOf(comparison->current.summary, key),
                             financialMetricOf(comparison->previous.summary, key),
                             comparison->delta(QString::fromLatin1(key))});
        sheets.append(XlsxSheet::fromRows(QStringLiteral("Comparison"),
                                          {QStringLiteral("Metric"), QStringLiteral("Current"),
                                           QStringLiteral("Previous"), QStringLiteral("Change %")},
                                          std::move(compared)));
    }
    return sheets;
}

QByteArray DataExportService::buildFinancialPdf(const FinancialReport &report,
                                                 const std::optional<FinancialComparison> &comparison,
                                                 const QString &period, const ReportPdfFonts &fonts,
                                                 const QDateTime &now)
{
    // The buffer writes into these bytes and the PDF writer into the buffer, so they are declared
    // in that order and destroyed in reverse.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&buffer);
    // At 72 dots per inch one painter unit is one point, which the layout constants rely on.
    // Another resolution would scale the positions but not the fonts' point sizes.
    pdf.setResolution(72);
    pdf.setTitle(QStringLiteral("Financial Report"));
    pdf.setCreator(QStringLiteral("ZV Console"));
    // The page margins are zero because paintFinancialPdf adds its own. Margins here would move
    // the origin and shift the content a second time.
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(), QPageLayout::Point));
    // The painting code sees just a device and a way to start a page. The reference to the local
    // writer is fine because painting finishes before this function returns.
    paintFinancialPdf({&pdf, [&pdf] { pdf.newPage(); }}, report, comparison, period, fonts, now);
    buffer.close();
    return bytes;
}

// Prepares the table texts first, then runs the layout once to count and once to draw. Coordinates
// are in points from the paper's corner, so the device must use one unit per point.
void DataExportService::paintFinancialPdf(const ReportPdfCanvas &canvas, const FinancialReport &report,
                                          const std::optional<FinancialComparison> &comparison,
                                          const QString &period, const ReportPdfFonts &fonts, const QDateTime &now)
{
    const auto style = [&fonts](bool bold, qreal points) {
        QFont f;
        // The wanted family comes first. The others follow as fallbacks for characters it does not
        // contain.
        f.setFamilies({bold ? fonts.bold : fonts.base, fonts.base, fonts.bold});
        f.setPointSizeF(points);
        f.setBold(bold);
        // No ligatures in Latin text, so that "fi" stays two letters for readers and search;
        // scripts that need shaping (Khmer) are still shaped.
        f.setStyleStrategy(QFont::PreferNoShaping);
        return f;
    };
    const QFont titleFont = style(true, 20);
    const QFont textFont = style(false, 9);
    const QFont noteFont = style(false, 8);
    const QFont headingFont = style(true, 12);
    const QFont headerFont = style(true, 9);
    const QFont &cellFont = textFont;
    const QFont &footerFont = noteFont;

    const qreal left = financialPdfMargin;
    const qreal width = financialPdfWidth - 2 * financialPdfMargin;
    const qreal top = financialPdfMargin;
    const qreal bottom = financialPdfHeight - financialPdfMargin;
    // Lines are 1.15 of their size: the Khmer-capable faces report far taller boxes than
    // their Latin glyphs need, which would push a month's statement onto a second page.
    const auto lineHeight = [](const QFont &font) { return font.pointSizeF() * 1.15; };
    const qreal footerHeight = lineHeight(footerFont);
    // Body content stops 4 points above the footer. With an 8 point footer that is 842 - 56.69 -
    // 9.2 - 4 = 772.11.
    const qreal bodyBottom = bottom - footerHeight - 4;
    // With this padding a 9 point table row is 9 * 1.15 + 2 * 4 = 18.35 points high.
    const qreal padX = 6, padY = 4;

    FinancialPdfTable statement{{QStringLiteral("Metric"), QStringLiteral("Amount (USD)")}, {}, {0.65, 0.35}};
    for (const FinancialStatementLine &s : financialStatementLines)
        statement.rows.append({QString::fromLatin1(s.label), financialStatementAmount(report.summary, s)});
    FinancialPdfTable channels{{QStringLiteral("Metric"), QStringLiteral("Total"), QStringLiteral("Online"),
                                QStringLiteral("POS")},
                               {},
                               {0.40, 0.20, 0.20, 0.20}};
    for (const FinancialMetric &m : financialPnlMetrics)
        channels.rows.append({QString::fromLatin1(m.label), reportAmountText(report.total.*m.amount),
                              reportAmountText(report.online.*m.amount), reportAmountText(report.pos.*m.amount)});
    FinancialPdfTable compared{{QStringLiteral("Metric"), QStringLiteral("Current"), QStringLiteral("Previous"),
                                QStringLiteral("Change %")},
                               {},
                               {0.40, 0.20, 0.20, 0.20}};
    // Without a comparison the table keeps its headers but is never drawn, as the flow checks the
    // same condition.
    if (comparison)
        for (const auto &[label, key] : financialComparedMetrics)
            compared.rows.append({QString::fromLatin1(label),
                                  reportAmountText(financialMetricOf(comparison->current.summary, key)),
                                  reportAmountText(financialMetricOf(comparison->previous.summary, key)),
                                  financialChange(comparison->delta(QString::fromLatin1(key))) + QLatin1Char('%')});

    // Laid out twice: once to count the pages, then painted with each footer knowing the count.
    QPainter painter;
    const QColor rule(0xE0, 0xE0, 0xE0);
    // Walks the document from top to bottom and returns the number of the last page. Only drawing
    // may depend on the paint flag: any change to y or page has to happen in both runs, or the
    // counted total would no longer match the painted pages.
    const auto flow = [&](bool paint, int pageCount) {
        int page = 1;
        qreal y = top;
        // Called when a page is finished, by room before a break and once at the end. It reads the
        // current page number, so it must run before that number goes up.
        const auto footer = [&] {
            if (!paint)
                return;
            painter.setFont(footerFont);
            painter.setPen(Qt::black);
            painter.drawText(QRectF(left, bottom - footerHeight, width, footerHeight),
                             Qt::AlignRight | Qt::AlignVCenter | Qt::TextDontClip,
                             QStringLiteral("Page %1 / %2").arg(page).arg(pageCount));
        };
        // Makes sure a block of the given height fits, moving to a new page if not. At y = 765 a
        // 12 point heading needs 13.8 and would end at 778.8, past 772.11, so it moves. A block
        // that starts at the top stays there even if it is too tall, as a fresh page would give it
        // no more space.
        const auto room = [&](qreal height) {
            if (y + height <= bodyBottom || y == top)
                return;
            // The footer has to come before newPage, otherwise it would land on the following
            // page.
            footer();
            if (paint)
                canvas.newPage();
            ++page;
            y = top;
        };
        const auto text = [&](const QString &content, const QFont &font) {
            const qreal h = lineHeight(font);
            room(h);
            if (paint) {
                painter.setFont(font);
                painter.setPen(Qt::black);
                // The content is drawn as one line without wrapping. TextDontClip keeps glyphs
                // whole when they are taller than the tight line box.
                painter.drawText(QRectF(left, y, width, h), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, content);
            }
            y += h;
        };
        // No page check is made here. The next text or table does that through room, and after a
        // break it starts at the top, so the gap does not carry over.
        const auto gap = [&](qreal points) { y += points; };
        const auto table = [&](const FinancialPdfTable &t) {
            // Does not check for space itself: callers must have made room for the row.
            const auto drawRow = [&](const QStringList &cells, const QFont &font) {
                const qreal h = lineHeight(font) + 2 * padY;
                // The counting run has no active painter, so it adds the same height and leaves
                // before the drawing calls.
                if (!paint) {
                    y += h;
                    return;
                }
                painter.setFont(font);
                qreal x = left;
                for (qsizetype k = 0; k < cells.size(); ++k) {
                    // The statement's 0.65 share of 481.62 gives about 313 points for the label
                    // and 169 for the amount.
                    const qreal w = width * t.shares[size_t(k)];
                    const QRectF box(x, y, w, h);
                    painter.setPen(QPen(rule, 0.5));
                    painter.setBrush(Qt::NoBrush);
                    painter.drawRect(box);
                    painter.setPen(Qt::black);
                    // Labels sit on the left and amounts on the right, so that the digits line up.
                    const Qt::Alignment align = k == 0 ? Qt::AlignLeft : Qt::AlignRight;
                    painter.drawText(box.adjusted(padX, padY, -padX, -padY), align | Qt::AlignVCenter | Qt::TextDontClip,
                                     cells.at(k));
                    x += w;
                }
                y += h;
            };
            const qreal rowHeight = lineHeight(cellFont) + 2 * padY;
            const qreal headerHeight = lineHeight(headerFont) + 2 * padY;
            // Reserves the header together with the first row, 36.7 points in all, so a header is
            // not left alone at the foot of a page.
            room(headerHeight + rowHeight);
            drawRow(t.headers, headerFont);
            for (const QStringList &row : t.rows) {
                // Tests for one row but then asks room for header and row. If the row alone does
                // not fit, the larger height cannot either, so the page is sure to break and the
                // header is repeated. At y = 760 a row would end at 778.35, past 772.11.
                if (y + rowHeight > bodyBottom) {
                    room(headerHeight + rowHeight);
                    drawRow(t.headers, headerFont);
                }
                drawRow(row, cellFont);
            }
        };

        text(QStringLiteral("Financial Report"), titleFont);
        gap(4);
        text(QStringLiteral("Period: ") + period + QStringLiteral("  |  Scope: ") + report.queryType +
                 QStringLiteral("  |  Generated: ") + financialStamp(now),
             textFont);
        // The note moves everything below it down, so it is measured in the counting run as well.
        if (report.summary.missingCostLines > 0) {
            gap(6);
            text(QString::fromUtf8("\u26A0 ") + QString::number(report.summary.missingCostLines) +
                     QString::fromUtf8(" line(s) missing cost data \u2014 gross profit may be overstated."),
                 noteFont);
        }
        gap(12);
        text(QStringLiteral("Income Statement"), headingFont);
        gap(6);
        table(statement);
        gap(14);
        text(QStringLiteral("Channels"), headingFont);
        gap(6);
        table(channels);
        if (comparison) {
            gap(14);
            text(QStringLiteral("Comparison (vs previous period)"), headingFont);
            gap(6);
            table(compared);
        }
        // room draws footers just for the pages it leaves, so the last page needs its own.
        footer();
        return page;
    };
    // The page total passed here is a placeholder: the footer returns before using it when nothing
    // is painted.
    const int pages = flow(false, 0);
    // The painter is opened between the two runs because the flow captured it by reference and
    // uses it only while painting.
    painter.begin(canvas.device);
    flow(true, pages);
    // Ending the painter completes the PDF output, which must happen before the caller closes its
    // buffer.
    painter.end();
}

// The arguments are taken by value because a coroutine can outlive the caller's own variables
// while it is suspended. A failure reaches the caller when the task is awaited.
QCoro::Task<void> DataExportService::exportFinancial(FinancialReport report,
                                                     std::optional<FinancialComparison> comparison, QString format,
                                                     QString path, QString periodLabel)
{
    if (format != QLatin1String("xlsx") && format != QLatin1String("csv") && format != QLatin1String("pdf"))
        throw std::runtime_error(QString(QStringLiteral("Unsupported format: ") + format).toStdString());
    // Read once, before the first suspension, so the document carries a single generation time
    // however long the writing takes.
    const QDateTime now = m_clock();
    if (format == QLatin1String("xlsx")) {
        // The sheets are built here on the calling thread, as is the CSV text below; the PDF is
        // built inside the worker.
        co_await writeWorkbook(path, financialSheets(report, comparison, periodLabel, now));
    } else if (format == QLatin1String("csv")) {
        co_await ReportFileWriter::writeString(path, buildFinancialCsv(report, comparison, periodLabel, now),
                                               QStringLiteral("text/csv"));
    } else {
        // The fonts are resolved before the worker starts, since the first call may have to fill
        // the process-wide slots. The worker then gets just the family names.
        const ReportPdfFonts pdfFonts = fonts();
        // Everything is captured by copy and the builder is static, so the worker shares neither
        // this service nor the coroutine's variables. Layout and the direct file write both happen
        // there, which keeps the calling thread free.
        co_await worker::run(nullptr, [path, report, comparison, periodLabel, pdfFonts, now] {
            ReportFileWriter::writeBytesNow(path, buildFinancialPdf(report, comparison, periodLabel, pdfFonts, now));
        });
    }
}

} // namespace zv
