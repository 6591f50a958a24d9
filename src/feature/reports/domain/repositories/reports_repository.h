#pragma once

#include "feature/reports/domain/entities/financial_report.h"
#include "feature/reports/domain/entities/inventory_report.h"
#include "feature/reports/domain/entities/inventory_transaction_record.h"
#include "feature/reports/domain/entities/report_page.h"
#include "feature/reports/domain/entities/sales_report_filter.h"
#include "feature/reports/domain/entities/sales_report_record.h"
#include "feature/reports/domain/entities/shift_report.h"
#include "feature/reports/domain/entities/terminal_report.h"

namespace QCoro {
template <typename T> class Task;
}

namespace zv {

// The one gateway to the report endpoints. Nothing is cached; failures pass through.
class ReportsRepository {
public:
    virtual ~ReportsRepository() = default;
    virtual QCoro::Task<ReportPage<SalesReportRecord>> getSalesReport(SalesReportFilter filter) = 0;
    // The data object read as a report, or the empty report when the answer carries none.
    virtual QCoro::Task<FinancialReport> getFinancialReport(FinancialReportFilter filter) = 0;
    // The same query against the previous period of the same length.
    virtual QCoro::Task<FinancialComparison> getFinancialComparison(FinancialReportFilter filter) = 0;
    // One page of stock lines; without "meta" the page asked for is the only one.
    virtual QCoro::Task<ReportPage<InventoryReportRecord>> getInventoryReport(InventoryReportFilter filter) = 0;
    virtual QCoro::Task<ReportPage<InventoryTransactionRecord>>
    getInventoryTransactionsReport(InventoryTransactionFilter filter) = 0;
    virtual QCoro::Task<ReportPage<ShiftReportRecord>> getShiftReport(ShiftReportFilter filter) = 0;
    // One page of up to 50 terminals; nothing asks for a second.
    virtual QCoro::Task<ReportPage<TerminalReportRecord>> getTerminalReport(TerminalReportFilter filter) = 0;
};

} // namespace zv
