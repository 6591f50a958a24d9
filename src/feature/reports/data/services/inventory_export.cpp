/*
 * Turns inventory records into an export file. exportInventory is the way in: for "xlsx" a worker
 * writes a sheet whose rows are filled one at a time, and for another format the records become
 * rows of text that go to writeToFile. Both paths use the same headers and match cells to them by
 * position alone, so a column that is added, dropped or moved has to change in the headers, the
 * text rows and the sheet rows together.
 */
#include "feature/reports/data/services/data_export_service.h"

#include "core/utils/worker.h"
#include "feature/reports/domain/entities/inventory_report.h"
#include "feature/reports/domain/entities/sales_financial_summary.h"

#include <QCoro/QCoroTask>

#include <utility>

namespace zv {

QStringList DataExportService::inventoryHeaders()
{
    return {QStringLiteral("Product Name"), QStringLiteral("Code"),      QStringLiteral("SKU"),
            QStringLiteral("Warehouse"),    QStringLiteral("Qty On Hand"), QStringLiteral("Reserved"),
            QStringLiteral("Available"),    QStringLiteral("Unit Cost"), QStringLiteral("Extended Value"),
            QStringLiteral("Low Stock")};
}

QList<QStringList> DataExportService::inventoryTextRows(const QList<InventoryReportRecord> &records)
{
    QList<QStringList> rows;
    rows.reserve(records.size());
    // An absent code or SKU becomes an empty string instead of being left out, as a missing cell
    // would shift the rest of the row under the wrong headers.
    for (const InventoryReportRecord &r : records)
        rows.append({r.productText(), r.hsCode.value_or(QString()), r.variantSku.value_or(QString()), r.warehouseText(),
                     reportQuantityText(r.quantity), reportQuantityText(r.quantityReserved),
                     reportQuantityText(r.quantityAvailable), reportAmountText(r.unitCost),
                     reportAmountText(r.extendedValue), r.isLowStock ? QStringLiteral("Yes") : QStringLiteral("No")});
    return rows;
}

// The row function keeps its own share of the list, so the records live as long as the sheet does.
// The pointer must not be null, since the size is read here at once.
XlsxSheet DataExportService::inventorySheet(std::shared_ptr<const QList<InventoryReportRecord>> records)
{
    // Rows are made as the sheet is written, from the held lines.
    return XlsxSheet{QStringLiteral("Inventory"), inventoryHeaders(), records->size(),
                     [records](qsizetype i, XlsxRow &row) {
                         const InventoryReportRecord &r = records->at(i);
                         // Quantities and amounts go in as they are, not as the formatted text
                         // that inventoryTextRows makes.
                         row = XlsxRow{r.productText(),
                                       r.hsCode.value_or(QString()),
                                       r.variantSku.value_or(QString()),
                                       r.warehouseText(),
                                       r.quantity,
                                       r.quantityReserved,
                                       r.quantityAvailable,
                                       r.unitCost,
                                       r.extendedValue,
                                       r.isLowStock ? QStringLiteral("Yes") : QStringLiteral("No")};
                     }};
}

QCoro::Task<void> DataExportService::exportInventory(QString format, QString path, QList<InventoryReportRecord> records)
{
    if (format == QLatin1String("xlsx")) {
        // Moved into shared storage, so that the worker and the sheet's row function read one list
        // without copying it. The parameter is used up here, which is why this branch returns
        // before the text path.
        auto held = std::make_shared<const QList<InventoryReportRecord>>(std::move(records));
        co_await worker::run(nullptr, [path, held] { XlsxWriter::write(path, {inventorySheet(held)}); });
        co_return;
    }
    co_await writeToFile(path, format, inventoryHeaders(), inventoryTextRows(records), QStringLiteral("Inventory Report"));
}

} // namespace zv
