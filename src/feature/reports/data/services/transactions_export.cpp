/*
 * Exports inventory transactions as a day-grouped workbook or through the generic text route.
 * Column titles come from one shared list, and both row builders must stay in step with it. The
 * workbook route gives the records shared ownership and builds its sheets inside the worker's
 * lambda; the text route formats its rows before calling writeToFile().
 */
#include "feature/reports/data/services/data_export_service.h"

#include "core/utils/worker.h"
#include "feature/reports/domain/entities/inventory_report.h"
#include "feature/reports/domain/entities/inventory_transaction_record.h"
#include "feature/reports/domain/entities/sales_financial_summary.h"

#include <QCoro/QCoroTask>

#include <utility>

namespace zv {

QStringList DataExportService::transactionHeaders()
{
    return {QStringLiteral("Transaction ID"), QStringLiteral("Date"),      QStringLiteral("Product"),
            QStringLiteral("SKU"),            QStringLiteral("Type"),      QStringLiteral("Quantity"),
            QStringLiteral("Unit Cost"),      QStringLiteral("Total Cost"), QStringLiteral("Reference")};
}

QList<QStringList> DataExportService::transactionTextRows(const QList<InventoryTransactionRecord> &records)
{
    QList<QStringList> rows;
    rows.reserve(records.size());
    // An absent unit cost is left blank instead of being shown as zero, while the total still
    // comes from totalCostOf().
    for (const InventoryTransactionRecord &r : records)
        rows.append({r.transactionId, r.date, r.productText(), r.variantSku.value_or(QString()), r.transactionType,
                     reportWholeNumber(r.quantity), r.unitCost ? reportAmountText(*r.unitCost) : QString(),
                     reportAmountText(r.totalCostOf()), r.referenceId.value_or(QString())});
    return rows;
}

QList<XlsxSheet> DataExportService::transactionSheets(std::shared_ptr<const QList<InventoryTransactionRecord>> records)
{
    return dayGroupedSheets<InventoryTransactionRecord>(
        records, [](const InventoryTransactionRecord &r) { return dayKey(r.date); },
        {QStringLiteral("Day"), QStringLiteral("Movements"), QStringLiteral("Net Quantity"), QStringLiteral("Total Cost")},
        [](const QString &day, const QList<const InventoryTransactionRecord *> &dayRecords) {
            // Quantities are summed with their sign: 10 and -4 give a net quantity of 6, though
            // the movement count is 2.
            double quantity = 0, cost = 0;
            for (const InventoryTransactionRecord *r : dayRecords) {
                quantity += r->quantity;
                cost += r->totalCostOf();
            }
            return XlsxRow{day, qint64(dayRecords.size()), quantity, cost};
        },
        transactionHeaders(), [](const InventoryTransactionRecord &r, XlsxRow &row) {
            // Both arms of the unit cost choice are spelled as XlsxCell because a conditional
            // needs one common type. The default XlsxCell is the empty alternative, for which the
            // writer emits no cell at all, whereas a missing SKU or reference still becomes a cell
            // with empty text.
            row = XlsxRow{r.transactionId,
                          shortDate(r.date),
                          r.productText(),
                          r.variantSku.value_or(QString()),
                          r.transactionType,
                          r.quantity,
                          r.unitCost ? XlsxCell(*r.unitCost) : XlsxCell(),
                          r.totalCostOf(),
                          r.referenceId.value_or(QString())};
        });
}

QCoro::Task<void> DataExportService::exportTransactions(QString format, QString path,
                                                        QList<InventoryTransactionRecord> records)
{
    if (format == QLatin1String("xlsx")) {
        // From here on records is empty, so only held may be used in this branch.
        auto held = std::make_shared<const QList<InventoryTransactionRecord>>(std::move(records));
        co_await worker::run(nullptr, [path, held] { XlsxWriter::write(path, transactionSheets(held)); });
        co_return;
    }
    co_await writeToFile(path, format, transactionHeaders(), transactionTextRows(records),
                         QStringLiteral("Inventory Transactions"));
}

} // namespace zv
