#pragma once

#include "feature/reports/domain/entities/sales_report_filter.h"
#include "feature/reports/domain/entities/sales_report_record.h"
#include "feature/reports/presentation/cubit/paged_report_cubit.h"

#include <memory>

namespace zv {

class DataExportService;
class ReportsRepository;

using SalesReportState = ReportState<SalesReportRecord, SalesReportFilter>;

// The sales tab's holder: the whole period comes in one answer, so there are no further pages
// and the page fields stay at 1.
class SalesReportCubit final : public PagedReportCubit<SalesReportRecord, SalesReportFilter> {
public:
    SalesReportCubit(std::shared_ptr<ReportsRepository> repository, std::shared_ptr<DataExportService> exports,
                     std::unique_ptr<ReportHoldTimer> hold = {});

protected:
    Job<ReportPage<SalesReportRecord>> fetch(SalesReportFilter filter) override;
    Job<> writeExport(SalesReportFilter filter, QString format, QString path,
                      QList<SalesReportRecord> records) override;
    bool pages() const override { return false; }

private:
    std::shared_ptr<ReportsRepository> m_repository;
    std::shared_ptr<DataExportService> m_exports;
};

} // namespace zv
