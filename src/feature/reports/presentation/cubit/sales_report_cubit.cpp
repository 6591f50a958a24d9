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

QCoro::Task<ReportPage<SalesReportRecord>> SalesReportCubit::fetch(SalesReportFilter filter)
{
    return m_repository->getSalesReport(std::move(filter));
}

QCoro::Task<void> SalesReportCubit::writeExport(SalesReportFilter filter, QString format, QString path,
                                                QList<SalesReportRecord> records)
{
    return m_exports->exportSales(std::move(filter), std::move(format), std::move(path), std::move(records));
}

} // namespace zv
