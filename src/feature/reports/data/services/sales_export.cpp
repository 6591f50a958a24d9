/*
 * Writes sales records as xlsx, csv or pdf, and passes other formats to writeToFile as rows of
 * text. exportSales fixes the period label and the time once, then picks the branch for the
 * format. The csv and the pdf are built from salesTextRows and a SalesFinancialSummary, while the
 * workbook reads the records themselves so that amounts stay numbers. salesMetricsOf is the common
 * list of figures for the csv and the workbook. Headers and cells are matched by position only, so
 * their orders have to change together.
 */
#include "feature/reports/data/services/data_export_service.h"

#include "core/utils/worker.h"
#include "feature/reports/data/services/report_file_writer.h"
#include "feature/reports/data/services/report_pdf_table.h"
#include "feature/reports/domain/entities/sales_financial_summary.h"
#include "feature/reports/domain/entities/sales_report_filter.h"
#include "feature/reports/domain/entities/sales_report_record.h"

#include <QBuffer>
#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>

#include <algorithm>
#include <utility>
#include <vector>

namespace zv {

namespace {

// Tells which number of a SalesMetric counts: value for count and amount, average for average. The
// other one is left at 0.
enum class SalesMetricKind { count, amount, average };

struct SalesMetric {
    const char *name;
    SalesMetricKind kind;
    qint64 value; // a count, or cents
    // Already in whole currency units, so unlike value it is not divided by 100.
    double average;
};

// The order matters beyond display: buildSalesCsv picks entries by index for its channel sections.
// A figure put in before the end shifts those indexes. The summary of all channels is passed here
// too, for its overall figures.
QList<SalesMetric> salesMetricsOf(const SalesChannelFinancials &f)
{
    return {{"Transactions", SalesMetricKind::count, f.transactions, 0},
            {"Earned Orders", SalesMetricKind::count, f.earnedOrders, 0},
            {"Refunded Orders", SalesMetricKind::count, f.refundedOrders, 0},
            {"Gross Sales", SalesMetricKind::amount, f.grossSales, 0},
            {"Discounts", SalesMetricKind::amount, f.discounts, 0},
            {"Net Sales", SalesMetricKind::amount, f.netSales, 0},
            {"Sales Tax", SalesMetricKind::amount, f.salesTax, 0},
            {"Refunds", SalesMetricKind::amount, f.refunds, 0},
            {"Net Revenue", SalesMetricKind::amount, f.netRevenue, 0},
            {"Recognized Income", SalesMetricKind::amount, f.recognizedIncome, 0},
            {"Platform Fees", SalesMetricKind::amount, f.platformFees, 0},
            {"Seller Net Payout", SalesMetricKind::amount, f.sellerNetPayout, 0},
            {"Avg Order Value", SalesMetricKind::average, 0, f.averageOrderValue()}};
}

// Amounts are passed on as cents and the average as a double, so each reaches reportAmountText in
// its own unit.
QString salesMetricText(const SalesMetric &m)
{
    switch (m.kind) {
    case SalesMetricKind::count: return QString::number(m.value);
    case SalesMetricKind::amount: return reportAmountText(money::Cents(m.value));
    case SalesMetricKind::average: return reportAmountText(m.average);
    }
    return {};
}

// The workbook's counterpart of salesMetricText, giving numbers and not text: an amount of 12345
// cents becomes 123.45, and a count of 7 stays the whole number 7.
XlsxCell salesMetricCell(const SalesMetric &m)
{
    switch (m.kind) {
    case SalesMetricKind::count: return XlsxCell(qint64(m.value));
    case SalesMetricKind::amount: return XlsxCell(double(m.value) / 100.0);
    case SalesMetricKind::average: return XlsxCell(m.average);
    }
    return {};
}

double salesFeeOf(const SalesReportRecord &r) { return r.platformFee.value_or(0.0); }

// A payout on the record wins, even one of 0, as the test is for presence and not for value.
// Without one, a total of 100 with a fee of 8 gives 92, and without a fee as well it gives 100.
double salesPayoutOf(const SalesReportRecord &r) { return r.sellerPayout ? *r.sellerPayout : r.totalAmount - salesFeeOf(r); }

// The method comes before the mode. A method that is present but empty still wins, and the mode is
// not tried.
QString salesPaymentOf(const SalesReportRecord &r)
{
    if (r.paymentMethod)
        return *r.paymentMethod;
    return r.paymentMode.value_or(QString());
}

// Earned is asked first, so a record that met both tests would read "Yes".
QString salesRecognitionOf(const SalesReportRecord &r)
{
    if (isSalesEarned(r))
        return QStringLiteral("Yes");
    if (isSalesRefunded(r))
        return QStringLiteral("Refunded");
    return QStringLiteral("No");
}

// The headers of the day sheets. They differ from salesDetailHeaders in one name, "Payment Method"
// in place of "Payment", so the two lists cannot simply be swapped. The row function at the end of
// salesWorkbook fills them in this order.
const char *const salesDayHeaderNames[] = {"Transaction ID", "Reference #", "Channel", "Date", "Subtotal",
                                           "Discount", "Net Sales", "Tax", "Total", "Platform Fee",
                                           "Seller Payout", "Payment Method", "Order Status", "Payment Status",
                                           "Recognized"};
// One name for each cell of the row that salesWorkbook makes per day, in the same order.
const char *const salesDaySummaryNames[] = {"Day", "Transactions", "Gross Sales", "Discounts", "Net Sales",
                                            "Tax", "Refunds", "Net Revenue", "Recognized Income"};

// Taking the array by reference lets the compiler find its length N; as a plain pointer the length
// would be lost. The names are read as Latin-1, so other characters do not belong in them.
template <std::size_t N> QStringList salesNames(const char *const (&names)[N])
{
    QStringList out;
    for (const char *name : names)
        out.append(QString::fromLatin1(name));
    return out;
}

// Goes through the same shortDate as the dates of the records, so that both are written alike.
QString salesStamp(const QDateTime &now) { return DataExportService::shortDate(now.toString(Qt::ISODate)); }

// The layout of the sales PDF, in points: A4 landscape, 2 cm margins.
constexpr qreal salesPdfWidth = 842.0;
constexpr qreal salesPdfHeight = 595.0;
constexpr qreal salesPdfMargin = 56.69;

struct SalesPdfCardRow {
    QString label;
    QString value;
};

struct SalesPdfCard {
    QString title;
    QList<SalesPdfCardRow> rows;
};

SalesPdfCard salesIncomeCard(const SalesFinancialSummary &s)
{
    // The minus is only text in front of the figures that are taken off; the cents themselves are
    // passed on unchanged.
    const auto amount = [](const char *prefix, money::Cents cents) -> QString {
        return QString::fromLatin1(prefix) + reportAmountText(cents);
    };
    return {QStringLiteral("Income Statement (All)"),
            {{QStringLiteral("Gross Sales"), amount("$", s.grossSales)},
             {QStringLiteral("Discounts"), amount("-$", s.discounts)},
             {QStringLiteral("Net Sales"), amount("$", s.netSales)},
             {QStringLiteral("Sales Tax"), amount("$", s.salesTax)},
             {QStringLiteral("Refunds"), amount("-$", s.refunds)},
             {QStringLiteral("Net Revenue"), amount("$", s.netRevenue)},
             {QStringLiteral("Recognized Income"), amount("$", s.recognizedIncome)},
             {QStringLiteral("Platform Fees"), amount("-$", s.platformFees)},
             {QStringLiteral("Seller Net Payout"), amount("$", s.sellerNetPayout)},
             {QStringLiteral("Avg Order Value"), QStringLiteral("$") + reportAmountText(s.averageOrderValue())}}};
}

// Four rows each, so the two channel cards stacked on the right hold eight rows beside the ten of
// the income card.
SalesPdfCard salesChannelCard(const QString &title, const SalesChannelFinancials &c)
{
    return {title,
            {{QStringLiteral("Transactions"), QString::number(c.transactions)},
             {QStringLiteral("Earned"), QString::number(c.earnedOrders)},
             {QStringLiteral("Net Revenue"), QStringLiteral("$") + reportAmountText(c.netRevenue)},
             {QStringLiteral("Seller Payout"), QStringLiteral("$") + reportAmountText(c.sellerNetPayout)}}};
}

} // namespace

QString DataExportService::salesPeriodLabel(const SalesReportFilter &filter)
{
    if (filter.dateFrom && filter.dateTo)
        return *filter.dateFrom + QStringLiteral(" to ") + *filter.dateTo;
    return QStringLiteral("All dates");
}

// Used for the csv, the pdf and the formats left to writeToFile. The fifteen names stand in the
// order in which salesTextRows puts its cells.
QStringList DataExportService::salesDetailHeaders()
{
    static const char *const names[] = {"Transaction ID", "Reference #", "Channel", "Date", "Subtotal", "Discount", "Net Sales",
                                        "Tax", "Total", "Platform Fee", "Seller Payout", "Payment",
                                        "Order Status", "Payment Status", "Recognized"};
    return salesNames(names);
}

QList<QStringList> DataExportService::salesTextRows(const QList<SalesReportRecord> &records)
{
    QList<QStringList> rows;
    rows.reserve(records.size());
    // Net sales is not read from the record but worked out: a subtotal of 50 with a discount of 5
    // gives 45. Absent statuses become empty cells to keep the columns in line.
    for (const SalesReportRecord &r : records)
        rows.append({r.transactionId, r.referenceNumber, r.channel, shortDate(r.date), reportAmountText(r.subtotal),
                     reportAmountText(r.discountAmount), reportAmountText(r.subtotal - r.discountAmount),
                     reportAmountText(r.taxAmount), reportAmountText(r.totalAmount), reportAmountText(salesFeeOf(r)),
                     reportAmountText(salesPayoutOf(r)), salesPaymentOf(r), r.orderStatus.value_or(QString()),
                     r.paymentStatus.value_or(QString()), salesRecognitionOf(r)});
    return rows;
}

QString DataExportService::buildSalesCsv(const QList<QStringList> &rows, const QString &period,
                                         const SalesFinancialSummary &summary, const QDateTime &now)
{
    // The byte order mark turns into the bytes EF BB BF in toUtf8, by which spreadsheet programs
    // recognise the file as UTF-8. It has to be the very first character.
    QString out(QChar(0xFEFF));
    out += QString::fromUtf8("Sales Report \u2014 Financial Summary\n");
    out += QStringLiteral("Period,") + period + QLatin1Char('\n');
    out += QStringLiteral("Generated,") + cell(salesStamp(now)) + QLatin1Char('\n');
    out += QLatin1Char('\n');
    // Each section ends with an empty line, which sets it apart from the next one, as the whole
    // report shares one file.
    const auto writeSection = [&out](const QString &title, const QList<SalesMetric> &metrics) {
        out += title + QLatin1Char('\n');
        out += QStringLiteral("Metric,Amount (USD)\n");
        for (const SalesMetric &m : metrics)
            out += cell(QString::fromLatin1(m.name)) + QLatin1Char(',') + salesMetricText(m) + QLatin1Char('\n');
        out += QLatin1Char('\n');
    };
    const auto channelSix = [](const SalesChannelFinancials &c) {
        const QList<SalesMetric> all = salesMetricsOf(c);
        // Transactions, Earned Orders, Gross Sales, Net Revenue, Recognized Income, Seller Net Payout.
        return QList<SalesMetric>{all.at(0), all.at(1), all.at(3), all.at(8), all.at(9), all.at(11)};
    };
    // The section for all channels lists every metric, while the two channel sections keep six
    // each.
    writeSection(QStringLiteral("INCOME STATEMENT (ALL CHANNELS)"), salesMetricsOf(summary));
    writeSection(QString::fromUtf8("CHANNEL \u2014 ONLINE"), channelSix(summary.online));
    writeSection(QString::fromUtf8("CHANNEL \u2014 POS"), channelSix(summary.pos));
    out += QStringLiteral("TRANSACTION DETAIL\n");
    const auto appendLine = [&out](const QStringList &cells) {
        // The comma goes before each cell except the first, so no line ends with one.
        for (qsizetype k = 0; k < cells.size(); ++k) {
            if (k > 0)
                out += QLatin1Char(',');
            out += cell(cells.at(k));
        }
        out += QLatin1Char('\n');
    };
    appendLine(salesDetailHeaders());
    for (const QStringList &row : rows)
        appendLine(row);
    return out;
}

QList<XlsxSheet> DataExportService::salesWorkbook(std::shared_ptr<const QList<SalesReportRecord>> records,
                                                  const QString &period, const QDateTime &now)
{
    // The summary is worked out here, when the workbook is put together, from the whole list. The
    // pointer must not be null.
    const SalesFinancialSummary summary = SalesFinancialSummary::fromRecords(*records);
    // These facts about the report use the same three columns as the metrics below, so the last
    // cell is filled with an empty string.
    QList<XlsxRow> financial{{QStringLiteral("Report"), QStringLiteral("Sales Report"), QString()},
                             {QStringLiteral("Period"), period, QString()},
                             {QStringLiteral("Generated"), salesStamp(now), QString()}};
    const auto channelRows = [&financial](const QString &section, const SalesChannelFinancials &f) {
        for (const SalesMetric &m : salesMetricsOf(f))
            financial.append({section, QString::fromLatin1(m.name), salesMetricCell(m)});
    };
    channelRows(QStringLiteral("Overall"), summary);
    channelRows(QStringLiteral("Online"), summary.online);
    channelRows(QStringLiteral("POS"), summary.pos);
    // The list is moved away here. channelRows refers to it, so it must not be called after this
    // point.
    QList<XlsxSheet> sheets{XlsxSheet::fromRows(QStringLiteral("Financial Summary"),
                                                {QStringLiteral("Section"), QStringLiteral("Metric"),
                                                 QStringLiteral("Amount (USD)")},
                                                std::move(financial))};
    // dayKey decides which day a record belongs to. The first list of names goes with the function
    // that makes a day's summary row, the second with the one that fills a row for a single
    // record. Each function has to give its cells in the order of its own names.
    sheets.append(dayGroupedSheets<SalesReportRecord>(
        records, [](const SalesReportRecord &r) { return dayKey(r.date); }, salesNames(salesDaySummaryNames),
        [](const QString &day, const QList<const SalesReportRecord *> &dayRecords) {
            // A day's figures come from the same fromRecords as the totals, so both follow the
            // same rules for what counts.
            const SalesFinancialSummary s = SalesFinancialSummary::fromRecords(dayRecords);
            const auto dollars = [](money::Cents cents) { return XlsxCell(double(cents) / 100.0); };
            return XlsxRow{day,
                           qint64(dayRecords.size()),
                           dollars(s.grossSales),
                           dollars(s.discounts),
                           dollars(s.netSales),
                           dollars(s.salesTax),
                           dollars(s.refunds),
                           dollars(s.netRevenue),
                           dollars(s.recognizedIncome)};
        },
        salesNames(salesDayHeaderNames), [](const SalesReportRecord &r, XlsxRow &row) {
            // An absent fee is the whole number 0, as the service would have sent it.
            const XlsxCell fee = r.platformFee ? XlsxCell(*r.platformFee) : XlsxCell(qint64(0));
            // The numbers go in unformatted, where salesTextRows would give text. Apart from that
            // the fifteen cells are worked out the same way, with the same helpers for payout,
            // payment and recognition.
            row = XlsxRow{r.transactionId,
                          r.referenceNumber,
                          r.channel,
                          shortDate(r.date),
                          r.subtotal,
                          r.discountAmount,
                          r.subtotal - r.discountAmount,
                          r.taxAmount,
                          r.totalAmount,
                          fee,
                          salesPayoutOf(r),
                          salesPaymentOf(r),
                          r.orderStatus.value_or(QString()),
                          r.paymentStatus.value_or(QString()),
                          salesRecognitionOf(r)};
        }));
    return sheets;
}

QByteArray DataExportService::buildSalesPdf(const QList<QStringList> &rows, const QString &period,
                                            const SalesFinancialSummary &summary, const ReportPdfFonts &fonts,
                                            const QDateTime &now)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&buffer);
    // At 72 dots per inch one unit of the painter is one point, which the layout constants and the
    // font metrics count on.
    pdf.setResolution(72);
    pdf.setTitle(QStringLiteral("Sales Report"));
    pdf.setCreator(QStringLiteral("ZV Console"));
    // The page margins are zero because paintSalesPdf keeps salesPdfMargin free itself; margins
    // set here would be added to it.
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(), QPageLayout::Point));
    paintSalesPdf({&pdf, [&pdf] { pdf.newPage(); }}, rows, period, summary, fonts, now);
    // paintSalesPdf has ended its painter by now, and with that the writer has completed the
    // document. The buffer must stay open until then.
    buffer.close();
    return bytes;
}

// Works in two passes: the first measures everything and assigns the rows to pages, the second
// paints them. Both have to step down the page by the same heights, or rows run into the footer.
void DataExportService::paintSalesPdf(const ReportPdfCanvas &canvas, const QList<QStringList> &rows,
                                      const QString &period, const SalesFinancialSummary &summary,
                                      const ReportPdfFonts &fonts, const QDateTime &now)
{
    QPaintDevice *const device = canvas.device;
    const auto font = [&fonts](bool bold, qreal points) {
        QFont f;
        // The other family follows as a fallback for characters that the chosen one lacks.
        f.setFamilies({bold ? fonts.bold : fonts.base, fonts.base, fonts.bold});
        f.setPointSizeF(points);
        f.setBold(bold);
        return f;
    };
    const QFont titleFont = font(true, 20);
    const QFont labelFont = font(false, 9);
    const QFont labelBold = font(true, 9);
    const QFontMetricsF titleMetrics(titleFont, device);
    const QFontMetricsF labelMetrics(labelFont, device);
    const QFontMetricsF boldMetrics(labelBold, device);

    const qreal left = salesPdfMargin;
    const qreal width = salesPdfWidth - 2 * salesPdfMargin;
    const qreal bottom = salesPdfHeight - salesPdfMargin;
    // The last line above the margin is kept free of rows for the page number.
    const qreal bodyBottom = bottom - labelMetrics.height();
    const qreal padX = 3, padY = 4;

    // Cards: 10 pt padding, title, 6 pt, rows of 2 + line + 2, then 10 pt below.
    const auto cardHeight = [&](const SalesPdfCard &card) {
        return 10 + boldMetrics.height() + 6 + card.rows.size() * (labelMetrics.height() + 4) + 10;
    };
    const SalesPdfCard income = salesIncomeCard(summary);
    const SalesPdfCard online = salesChannelCard(QStringLiteral("Online Channel"), summary.online);
    const SalesPdfCard pos = salesChannelCard(QStringLiteral("POS Channel"), summary.pos);
    // Two columns with a gap of 10 between them: (728.62 - 10) / 2 = 359.31 points each.
    const qreal half = (width - 10) / 2;
    // The taller column decides. Each + 10 is the gap below a card, the same one that drawCard
    // includes in what it returns.
    const qreal cardsHeight =
        std::max(cardHeight(income) + 10, cardHeight(online) + 10 + cardHeight(pos) + 10);

    const QStringList headers = salesDetailHeaders();
    ReportPdfTable::Style style;
    style.font = font;
    // Only the starting size is set. The floors keep the defaults of Style, so a wide table may
    // come out as small as 5.5 points.
    style.points = 9;
    style.padX = padX;
    style.padY = padY;
    style.cellAlign = Qt::AlignLeft | Qt::AlignTop;
    const ReportPdfTable table(headers, rows, style, width, device);
    const qreal headerHeight = table.headerHeight();

    // What the first page uses above the table: title, period line, cards and the heading of the
    // table, with their gaps. It must match, term by term, how y moves on when that page is
    // painted.
    const qreal introHeight = titleMetrics.height() + 4 + labelMetrics.height() + 12 + cardsHeight + 8 +
                              boldMetrics.height() + 6;
    // Pages laid out first, so that each footer knows the count.
    struct SalesPdfPage {
        // The rows from first up to but not including end.
        qsizetype first = 0;
        qsizetype end = 0;
    };
    QList<SalesPdfPage> pages;
    {
        qsizetype j = 0;
        qreal y = salesPdfMargin + introHeight;
        // Runs at least once, so an export without rows still gets one page with the cards and the
        // table header.
        do {
            SalesPdfPage page{j, j};
            y += headerHeight;
            // The first row of a page is taken even if it does not fit; otherwise a row taller
            // than the page would never be placed and the loop would not end. For example, with a
            // footer line of 11, bodyBottom is 527.31. With a header of 20, rows on a later page
            // start at 76.69, so 22 rows of 20 end at 516.69 and a 23rd goes to the next page.
            while (j < rows.size() && (page.end == page.first || y + table.rowHeight(j) <= bodyBottom)) {
                y += table.rowHeight(j);
                page.end = ++j;
            }
            pages.append(page);
            // Later pages have no cards, so their table starts right at the top margin.
            y = salesPdfMargin;
        } while (j < rows.size());
    }

    QPainter painter(device);
    const QColor rule(0xE0, 0xE0, 0xE0);
    const auto drawCard = [&](const SalesPdfCard &card, qreal x, qreal y, qreal w) {
        const qreal h = cardHeight(card);
        QPainterPath path;
        path.addRoundedRect(QRectF(x, y, w, h), 6, 6);
        painter.setPen(QPen(rule, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
        qreal cy = y + 10;
        painter.setPen(Qt::black);
        painter.setFont(labelBold);
        painter.drawText(QRectF(x + 10, cy, w - 20, boldMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter, card.title);
        cy += boldMetrics.height() + 6;
        painter.setFont(labelFont);
        for (const SalesPdfCardRow &row : card.rows) {
            // 2 above and 2 below each line make up the 4 per row that cardHeight counts.
            cy += 2;
            const QRectF line(x + 10, cy, w - 20, labelMetrics.height());
            // The label leaves the right 110 points to the value. In a card of 359.31 the line is
            // 339.31 wide, so the label gets 229.31.
            painter.drawText(line.adjusted(0, 0, -110, 0), Qt::AlignLeft | Qt::AlignVCenter, row.label);
            painter.drawText(QRectF(line.right() - 110, cy, 110, labelMetrics.height()),
                             Qt::AlignRight | Qt::AlignVCenter, row.value);
            cy += labelMetrics.height() + 2;
        }
        // The height together with the gap below, so the caller can place the next card directly
        // at y plus this.
        return h + 10;
    };
    for (qsizetype p = 0; p < pages.size(); ++p) {
        // The device starts out on its first page, so a new one is begun only between pages; doing
        // it for page 0 would leave a blank sheet in front.
        if (p > 0)
            canvas.newPage();
        qreal y = salesPdfMargin;
        if (p == 0) {
            painter.setPen(Qt::black);
            painter.setFont(titleFont);
            painter.drawText(QRectF(left, y, width, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                             QStringLiteral("Sales Report"));
            y += titleMetrics.height() + 4;
            painter.setFont(labelFont);
            painter.drawText(QRectF(left, y, width, labelMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                             QStringLiteral("Period: ") + period + QStringLiteral("  |  Generated: ") + salesStamp(now) +
                                 QStringLiteral("  |  ") + QString::number(rows.size()) +
                                 QStringLiteral(" transactions"));
            y += labelMetrics.height() + 12;
            drawCard(income, left, y, half);
            const qreal below = drawCard(online, left + half + 10, y, half);
            drawCard(pos, left + half + 10, y + below, half);
            y += cardsHeight + 8;
            painter.setFont(labelBold);
            painter.drawText(QRectF(left, y, width, boldMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                             QStringLiteral("Transaction Detail"));
            y += boldMetrics.height() + 6;
        }
        const QColor headerFill(0xEE, 0xEE, 0xEE);
        const QColor stripe(0xF5, 0xF5, 0xF5);
        // The header is painted again on every page, which is why the page layout adds
        // headerHeight each time.
        table.paintHeader(painter, left, y, headerFill);
        y += headerHeight;
        for (qsizetype j = pages.at(p).first; j < pages.at(p).end; ++j) {
            // j counts through the whole table and not per page, so the stripes keep alternating
            // across a page break.
            table.paintRow(painter, j, left, y, j % 2 == 1 ? std::optional<QColor>(stripe) : std::nullopt);
            y += table.rowHeight(j);
        }
        // Painting the table leaves its own font and pen set, so both are set again for the
        // footer.
        painter.setFont(labelFont);
        painter.setPen(Qt::black);
        painter.drawText(QRectF(left, bottom - labelMetrics.height(), width, labelMetrics.height()),
                         Qt::AlignRight | Qt::AlignVCenter,
                         QStringLiteral("Page %1 / %2").arg(p + 1).arg(pages.size()));
    }
    painter.end();
}

QCoro::Task<void> DataExportService::exportSales(SalesReportFilter filter, QString format, QString path,
                                                 QList<SalesReportRecord> records)
{
    const QString period = salesPeriodLabel(filter);
    // Read once, so that every place in the export that shows the time shows the same one.
    const QDateTime now = m_clock();
    if (format == QLatin1String("xlsx")) {
        // Shared and not copied, as the day sheets take the list as a shared pointer too.
        auto held = std::make_shared<const QList<SalesReportRecord>>(std::move(records));
        co_await worker::run(nullptr, [path, held, period, now] { XlsxWriter::write(path, salesWorkbook(held, period, now)); });
    } else if (format == QLatin1String("csv")) {
        // The function holds its data by value and no pointer to this object, so the worker does
        // not depend on the service still being there.
        co_await worker::run(nullptr, [path, records = std::move(records), period, now] {
            const QString text =
                buildSalesCsv(salesTextRows(records), period, SalesFinancialSummary::fromRecords(records), now);
            ReportFileWriter::writeBytesNow(path, text.toUtf8());
        });
    } else if (format == QLatin1String("pdf")) {
        // Fetched before the worker starts, which then has its own copy.
        const ReportPdfFonts pdfFonts = fonts();
        co_await worker::run(nullptr, [path, records = std::move(records), period, now, pdfFonts] {
            ReportFileWriter::writeBytesNow(path, buildSalesPdf(salesTextRows(records), period,
                                                                SalesFinancialSummary::fromRecords(records), pdfFonts,
                                                                now));
        });
    } else {
        // Any format not handled above ends up here with plain rows of text and a title, without
        // the financial summary.
        co_await writeToFile(path, format, salesDetailHeaders(), salesTextRows(records), QStringLiteral("Sales Report"));
    }
}

} // namespace zv
