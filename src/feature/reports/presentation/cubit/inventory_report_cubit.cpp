/*
 * Joins the shared paged life cycle to the stock report: pages come from the repository, exports
 * go through the export service, and the base class handles state, paging and errors.
 */
#include "feature/reports/presentation/cubit/inventory_report_cubit.h"

#include "feature/reports/data/services/data_export_service.h"
#include "feature/reports/domain/repositories/reports_repository.h"

#include <utility>

namespace zv {

InventoryReportCubit::InventoryReportCubit(std::shared_ptr<ReportsRepository> repository,
                                           std::shared_ptr<DataExportService> exports,
                                           std::unique_ptr<ReportHoldTimer> hold)
    : PagedReportCubit(InventoryReportFilter{}, std::move(hold)), m_repository(std::move(repository)),
      m_exports(std::move(exports))
{
}

Job<ReportPage<InventoryReportRecord>> InventoryReportCubit::fetch(InventoryReportFilter filter)
{
    // The base has already put the wanted page into the filter.
    co_return co_await m_repository->getInventoryReport(filter);
}

// The filter goes unused: what is written are the records loaded so far, without fetching further
// pages.
Job<> InventoryReportCubit::writeExport(InventoryReportFilter, QString format, QString path,
                                        QList<InventoryReportRecord> records)
{
    co_await m_exports->exportInventory(std::move(format), std::move(path), std::move(records));
}

} // namespace zv
