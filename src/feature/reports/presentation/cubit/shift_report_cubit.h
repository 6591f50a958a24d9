#pragma once

#include "feature/reports/domain/entities/shift_report.h"
#include "feature/reports/presentation/cubit/paged_report_cubit.h"

#include <memory>

namespace zv {

class DataExportService;
class ReportsRepository;

// The reports page's shift list; the point of sale's Z report has a holder of its own.
using ShiftReportState = ReportState<ShiftReportRecord, ShiftReportFilter>;

// The shifts tab's holder: pages of 20 shifts, further pages appended.
class ShiftReportCubit final : public PagedReportCubit<ShiftReportRecord, ShiftReportFilter> {
public:
    ShiftReportCubit(std::shared_ptr<ReportsRepository> repository, std::shared_ptr<DataExportService> exports,
                     std::unique_ptr<ReportHoldTimer> hold = {});

    using PagedReportCubit::load;
    // Without a filter: the default one (closed shifts, all dates), not the state's.
    Job<> load() { return load(ShiftReportFilter{}); }

protected:
    Job<ReportPage<ShiftReportRecord>> fetch(ShiftReportFilter filter) override;
    Job<> writeExport(ShiftReportFilter filter, QString format, QString path,
                      QList<ShiftReportRecord> records) override;

private:
    std::shared_ptr<ReportsRepository> m_repository;
    std::shared_ptr<DataExportService> m_exports;
};

} // namespace zv
