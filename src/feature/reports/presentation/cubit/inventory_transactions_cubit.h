/*
 * Declares the holder that binds the shared paged life cycle to stock movements: callers use the
 * inherited load, loadMore and exportData, which call back into the two overrides here.
 */
#pragma once

#include "feature/reports/domain/entities/inventory_transaction_record.h"
#include "feature/reports/presentation/cubit/paged_report_cubit.h"

#include <memory>

namespace zv {

// Forward declarations are enough, since the header only holds shared pointers to both classes.
class DataExportService;
class ReportsRepository;

using InventoryTransactionsState = ReportState<InventoryTransactionRecord, InventoryTransactionFilter>;

// The stock-movement tab's holder: pages of 20 movements, further pages appended.
class InventoryTransactionsCubit final
    : public PagedReportCubit<InventoryTransactionRecord, InventoryTransactionFilter> {
public:
    InventoryTransactionsCubit(std::shared_ptr<ReportsRepository> repository, std::shared_ptr<DataExportService> exports,
                               std::unique_ptr<ReportHoldTimer> hold = {});

    using PagedReportCubit::load;
    // Without a filter: the default one, not the state's.
    Job<> load() { return load(InventoryTransactionFilter{}); }

protected:
    // Called once per page, with the page number already set in the filter.
    Job<ReportPage<InventoryTransactionRecord>> fetch(InventoryTransactionFilter filter) override;
    // Gets the rows of the pages loaded so far, in the order shown.
    Job<> writeExport(InventoryTransactionFilter filter, QString format, QString path,
                      QList<InventoryTransactionRecord> records) override;

private:
    std::shared_ptr<ReportsRepository> m_repository;
    std::shared_ptr<DataExportService> m_exports;
};

} // namespace zv
