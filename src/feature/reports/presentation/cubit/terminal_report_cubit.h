#pragma once

#include "feature/reports/domain/entities/terminal_report.h"
#include "feature/reports/presentation/cubit/paged_report_cubit.h"

#include <memory>

namespace zv {

class DataExportService;
class ReportsRepository;

// The page fields stay at 1: the terminals come in one answer.
using TerminalReportState = ReportState<TerminalReportRecord, TerminalReportFilter>;

// The terminals tab's holder: one request of up to 50 terminals, never a further page.
class TerminalReportCubit final : public PagedReportCubit<TerminalReportRecord, TerminalReportFilter> {
public:
    TerminalReportCubit(std::shared_ptr<ReportsRepository> repository, std::shared_ptr<DataExportService> exports,
                        std::unique_ptr<ReportHoldTimer> hold = {});

    using PagedReportCubit::load;
    // Without a filter: all dates, not the state's range.
    Job<> load() { return load(TerminalReportFilter{}); }

protected:
    Job<ReportPage<TerminalReportRecord>> fetch(TerminalReportFilter filter) override;
    Job<> writeExport(TerminalReportFilter filter, QString format, QString path,
                      QList<TerminalReportRecord> records) override;
    bool pages() const override { return false; }

private:
    std::shared_ptr<ReportsRepository> m_repository;
    std::shared_ptr<DataExportService> m_exports;
};

} // namespace zv
