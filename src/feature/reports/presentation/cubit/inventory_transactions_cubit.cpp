/*
 * Supplies the paged life cycle with its two stock-movement steps, asking the repository for a
 * page and handing loaded records to the export service; the base class decides when either runs.
 */
#include "feature/reports/presentation/cubit/inventory_transactions_cubit.h"

#include "feature/reports/data/services/data_export_service.h"
#include "feature/reports/domain/repositories/reports_repository.h"

#include <utility>

namespace zv {

// An empty `hold` is fine: the base then makes a Qt timer.
InventoryTransactionsCubit::InventoryTransactionsCubit(std::shared_ptr<ReportsRepository> repository,
                                                       std::shared_ptr<DataExportService> exports,
                                                       std::unique_ptr<ReportHoldTimer> hold)
    : PagedReportCubit(InventoryTransactionFilter{}, std::move(hold)), m_repository(std::move(repository)),
      m_exports(std::move(exports))
{
}

Job<ReportPage<InventoryTransactionRecord>> InventoryTransactionsCubit::fetch(InventoryTransactionFilter filter)
{
    co_return co_await m_repository->getInventoryTransactionsReport(filter);
}

// A throw from the service passes through to exportData, which turns it into the error status and
// the export failure text.
Job<> InventoryTransactionsCubit::writeExport(InventoryTransactionFilter, QString format, QString path,
                                              QList<InventoryTransactionRecord> records)
{
    co_await m_exports->exportTransactions(std::move(format), std::move(path), std::move(records));
}

} // namespace zv
