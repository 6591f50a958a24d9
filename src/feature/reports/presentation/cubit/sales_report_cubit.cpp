/*
 * Feeds the paged life cycle with the sales report, which arrives whole in one answer, and sends
 * its records to the export service.
 */
#include "feature/reports/presentation/cubit/sales_report_cubit.h"

#include "feature/reports/data/services/data_export_service.h"
#include "feature/reports/domain/repositories/reports_repository.h"

#include <utility>

namespace zv {

SalesReportCubit::SalesReportCubit(std::shared_ptr<ReportsRepository> repository,
                                   std::shared_ptr<DataExportService> exports, std::unique_ptr<ReportHoldTimer> hold)
    : PagedReportCubit(SalesReportFilter{}, std::move(hold)), m_repository(std::move(repository)),
      m_exports(std::move(exports))
{
}

Job<ReportPage<SalesReportRecord>> SalesReportCubit::fetch(SalesReportFilter filter)
{
    co_return co_await m_repository->getSalesReport(std::move(filter));
}

// Here the filter is passed on with the records. It is the one held in the state when the export
// began, so both belong to the same answer even if a new load starts meanwhile.
Job<> SalesReportCubit::writeExport(SalesReportFilter filter, QString format, QString path,
                                    QList<SalesReportRecord> records)
{
    co_await m_exports->exportSales(std::move(filter), std::move(format), std::move(path), std::move(records));
}

} // namespace zv
