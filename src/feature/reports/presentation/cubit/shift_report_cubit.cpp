/*
 * Gives the paged life cycle its shift-specific steps: one repository call per page and one export
 * call for the loaded shifts.
 */
#include "feature/reports/presentation/cubit/shift_report_cubit.h"

#include "feature/reports/data/services/data_export_service.h"
#include "feature/reports/domain/repositories/reports_repository.h"

#include <utility>

namespace zv {

// The default filter only fills the initial state; nothing is requested until a load is called.
ShiftReportCubit::ShiftReportCubit(std::shared_ptr<ReportsRepository> repository,
                                   std::shared_ptr<DataExportService> exports, std::unique_ptr<ReportHoldTimer> hold)
    : PagedReportCubit(ShiftReportFilter{}, std::move(hold)), m_repository(std::move(repository)),
      m_exports(std::move(exports))
{
}

Job<ReportPage<ShiftReportRecord>> ShiftReportCubit::fetch(ShiftReportFilter filter)
{
    co_return co_await m_repository->getShiftReport(filter);
}

// The records already reflect the filter, so it is not passed on.
Job<> ShiftReportCubit::writeExport(ShiftReportFilter, QString format, QString path,
                                    QList<ShiftReportRecord> records)
{
    co_await m_exports->exportShifts(std::move(format), std::move(path), std::move(records));
}

} // namespace zv
