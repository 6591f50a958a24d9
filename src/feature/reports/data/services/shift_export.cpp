/*
 * Turns shift report records into a file, either as a workbook or through the generic text route.
 * The text route formats each record as strings and passes them to writeToFile(); the workbook
 * route groups the same records by day and hands the sheets to XlsxWriter. Both take their column
 * titles from one header list, so the two row builders have to follow its order.
 */
#include "feature/reports/data/services/data_export_service.h"

#include "core/utils/worker.h"
#include "feature/reports/domain/entities/sales_financial_summary.h"
#include "feature/reports/domain/entities/shift_report.h"

#include <QCoro/QCoroTask>

#include <utility>

namespace zv {

QStringList DataExportService::shiftHeaders()
{
    return {QStringLiteral("Shift ID"),     QStringLiteral("Terminal"),      QStringLiteral("Cashier"),
            QStringLiteral("Status"),       QStringLiteral("Opened"),        QStringLiteral("Closed"),
            QStringLiteral("Opening Float"), QStringLiteral("Closing Cash"), QStringLiteral("Expected Cash"),
            QStringLiteral("Variance"),     QStringLiteral("Sales"),         QStringLiteral("Revenue"),
            QStringLiteral("Cash"),         QStringLiteral("Card"),          QStringLiteral("QR"),
            QStringLiteral("Discounts"),    QStringLiteral("Tax")};
}

QList<QStringList> DataExportService::shiftTextRows(const QList<ShiftReportRecord> &records)
{
    QList<QStringList> rows;
    rows.reserve(records.size());
    // The seventeen values follow shiftHeaders() position by position. A shift without closedAt
    // gets an empty string, which keeps the later columns from moving left.
    for (const ShiftReportRecord &r : records)
        rows.append({r.shiftId, r.terminalText(), r.cashierText(), r.status, r.openedAt, r.closedAt.value_or(QString()),
                     reportAmountText(r.openingFloat), reportAmountText(r.closingCash), reportAmountText(r.expectedCash),
                     reportAmountText(r.cashVariance), QString::number(r.salesCount), reportAmountText(r.totalRevenue),
                     reportAmountText(r.cashSales), reportAmountText(r.cardSales), reportAmountText(r.qrSales),
                     reportAmountText(r.totalDiscounts), reportAmountText(r.totalTax)});
    return rows;
}

QList<XlsxSheet> DataExportService::shiftSheets(std::shared_ptr<const QList<ShiftReportRecord>> records)
{
    return dayGroupedSheets<ShiftReportRecord>(
        records, [](const ShiftReportRecord &r) { return dayKey(r.lastTime()); },
        {QStringLiteral("Day"), QStringLiteral("Shifts"), QStringLiteral("Revenue"), QStringLiteral("Cash"),
         QStringLiteral("Card"), QStringLiteral("QR"), QStringLiteral("Variance")},
        [](const QString &day, const QList<const ShiftReportRecord *> &dayShifts) {
            // Variances are added with their sign, so shifts at 5 and -3 give the day a variance
            // of 2.
            double revenue = 0, cash = 0, card = 0, qr = 0, variance = 0;
            for (const ShiftReportRecord *r : dayShifts) {
                revenue += r->totalRevenue;
                cash += r->cashSales;
                card += r->cardSales;
                qr += r->qrSales;
                variance += r->cashVariance;
            }
            // The order matches the seven summary titles above. The cast stores the count as an
            // integer cell, which is written as 3 where a double would read 3.0.
            return XlsxRow{day, qint64(dayShifts.size()), revenue, cash, card, qr, variance};
        },
        shiftHeaders(), [](const ShiftReportRecord &r, XlsxRow &row) {
            // Amounts stay raw here instead of going through reportAmountText(), so they can be
            // calculated with in the spreadsheet.
            row = XlsxRow{r.shiftId,
                          r.terminalText(),
                          r.cashierText(),
                          r.status,
                          shortDate(r.openedAt),
                          r.closedAt ? shortDate(*r.closedAt) : QString(),
                          r.openingFloat,
                          r.closingCash,
                          r.expectedCash,
                          r.cashVariance,
                          r.salesCount,
                          r.totalRevenue,
                          r.cashSales,
                          r.cardSales,
                          r.qrSales,
                          r.totalDiscounts,
                          r.totalTax};
        });
}

QCoro::Task<void> DataExportService::exportShifts(QString format, QString path, QList<ShiftReportRecord> records)
{
    if (format == QLatin1String("xlsx")) {
        // Moving the list avoids a copy, and the shared pointer captured by the lambda keeps it
        // alive for the worker. Since records is emptied here, this branch must return before the
        // text route below reads it.
        auto held = std::make_shared<const QList<ShiftReportRecord>>(std::move(records));
        co_await worker::run(nullptr, [path, held] { XlsxWriter::write(path, shiftSheets(held)); });
        co_return;
    }
    co_await writeToFile(path, format, shiftHeaders(), shiftTextRows(records), QStringLiteral("Shift Report"));
}

} // namespace zv
