/*
 * Gives the paged life cycle its terminal-specific steps, a single repository request and an
 * export of the records it returned.
 */
#include "feature/reports/presentation/cubit/terminal_report_cubit.h"

#include "feature/reports/data/services/data_export_service.h"
#include "feature/reports/domain/repositories/reports_repository.h"

#include <utility>

namespace zv {

TerminalReportCubit::TerminalReportCubit(std::shared_ptr<ReportsRepository> repository,
                                         std::shared_ptr<DataExportService> exports,
                                         std::unique_ptr<ReportHoldTimer> hold)
    : PagedReportCubit(TerminalReportFilter{}, std::move(hold)), m_repository(std::move(repository)),
      m_exports(std::move(exports))
{
}

// The filter arrives through withPage, which resets it to page 1 with a limit of 50 whatever page
// was asked for, keeping only the two dates.
Job<ReportPage<TerminalReportRecord>> TerminalReportCubit::fetch(TerminalReportFilter filter)
{
    co_return co_await m_repository->getTerminalReport(filter);
}

// Parameters are taken by value, so they live in the coroutine while the export is awaited.
Job<> TerminalReportCubit::writeExport(TerminalReportFilter, QString format, QString path,
                                       QList<TerminalReportRecord> records)
{
    co_await m_exports->exportTerminals(std::move(format), std::move(path), std::move(records));
}

} // namespace zv
