#pragma once

#include "feature/reports/domain/entities/inventory_report.h"
#include "feature/reports/presentation/cubit/paged_report_cubit.h"

#include <memory>

namespace zv {

class DataExportService;
class ReportsRepository;

using InventoryReportState = ReportState<InventoryReportRecord, InventoryReportFilter>;

// The inventory tab's holder: pages of 20 stock lines, further pages appended.
class InventoryReportCubit final : public PagedReportCubit<InventoryReportRecord, InventoryReportFilter> {
public:
    InventoryReportCubit(std::shared_ptr<ReportsRepository> repository, std::shared_ptr<DataExportService> exports,
                         std::unique_ptr<ReportHoldTimer> hold = {});

    using PagedReportCubit::load;
    // Without a filter: the default one, not the state's.
    Job<> load() { return load(InventoryReportFilter{}); }

protected:
    Job<ReportPage<InventoryReportRecord>> fetch(InventoryReportFilter filter) override;
    Job<> writeExport(InventoryReportFilter filter, QString format, QString path,
                      QList<InventoryReportRecord> records) override;

private:
    std::shared_ptr<ReportsRepository> m_repository;
    std::shared_ptr<DataExportService> m_exports;
};

} // namespace zv
