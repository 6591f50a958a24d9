/*
 * Exports terminal report records as a single-sheet workbook or through the generic text route.
 * Both routes share one list of column titles and must fill their rows in that order. Text rows
 * are all built up front, while the workbook sheet only carries a function that produces a row
 * when the writer asks for its index.
 */
#include "feature/reports/data/services/data_export_service.h"

#include "core/utils/worker.h"
#include "feature/reports/domain/entities/sales_financial_summary.h"
#include "feature/reports/domain/entities/terminal_report.h"

#include <QCoro/QCoroTask>

#include <utility>

namespace zv {

QStringList DataExportService::terminalHeaders()
{
    return {QStringLiteral("Terminal"), QStringLiteral("Code"), QStringLiteral("Status"),    QStringLiteral("Sales"),
            QStringLiteral("Revenue"),  QStringLiteral("Avg Sale"), QStringLiteral("Cash"),  QStringLiteral("Card"),
            QStringLiteral("QR"),       QStringLiteral("Discounts"), QStringLiteral("Tax"), QStringLiteral("Shifts")};
}

QList<QStringList> DataExportService::terminalTextRows(const QList<TerminalReportRecord> &records)
{
    QList<QStringList> rows;
    rows.reserve(records.size());
    // A missing code or status becomes an empty string, so a row keeps twelve values and the
    // counts and amounts stay under their titles.
    for (const TerminalReportRecord &r : records)
        rows.append({r.terminalText(), r.terminalCode.value_or(QString()), r.status.value_or(QString()),
                     QString::number(r.salesCount), reportAmountText(r.totalRevenue), reportAmountText(r.averageSale),
                     reportAmountText(r.cashSales), reportAmountText(r.cardSales), reportAmountText(r.qrSales),
                     reportAmountText(r.totalDiscounts), reportAmountText(r.totalTax), QString::number(r.shiftsCount)});
    return rows;
}

XlsxSheet DataExportService::terminalSheet(std::shared_ptr<const QList<TerminalReportRecord>> records)
{
    // The lambda captures the shared pointer by value, so the records outlive this call for as
    // long as the sheet or a copy of it exists. The row count has to equal the list size, because
    // the writer asks for indexes 0 up to rowCount - 1.
    return XlsxSheet{QStringLiteral("Terminals"), terminalHeaders(), records->size(),
                     [records](qsizetype i, XlsxRow &row) {
                         const TerminalReportRecord &r = records->at(i);
                         row = XlsxRow{r.terminalText(),
                                       r.terminalCode.value_or(QString()),
                                       r.status.value_or(QString()),
                                       r.salesCount,
                                       r.totalRevenue,
                                       r.averageSale,
                                       r.cashSales,
                                       r.cardSales,
                                       r.qrSales,
                                       r.totalDiscounts,
                                       r.totalTax,
                                       r.shiftsCount};
                     }};
}

QCoro::Task<void> DataExportService::exportTerminals(QString format, QString path, QList<TerminalReportRecord> records)
{
    if (format == QLatin1String("xlsx")) {
        // The records change hands without a copy and the worker's lambda shares ownership of
        // them. The co_return that follows keeps the emptied list away from the text route.
        auto held = std::make_shared<const QList<TerminalReportRecord>>(std::move(records));
        co_await worker::run(nullptr, [path, held] { XlsxWriter::write(path, {terminalSheet(held)}); });
        co_return;
    }
    co_await writeToFile(path, format, terminalHeaders(), terminalTextRows(records), QStringLiteral("Terminal Report"));
}

} // namespace zv
