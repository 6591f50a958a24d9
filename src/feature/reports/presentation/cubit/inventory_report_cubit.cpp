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

QCoro::Task<ReportPage<InventoryReportRecord>> InventoryReportCubit::fetch(InventoryReportFilter filter)
{
    return m_repository->getInventoryReport(filter);
}

QCoro::Task<void> InventoryReportCubit::writeExport(InventoryReportFilter, QString format, QString path,
                                                    QList<InventoryReportRecord> records)
{
    return m_exports->exportInventory(std::move(format), std::move(path), std::move(records));
}

} // namespace zv
