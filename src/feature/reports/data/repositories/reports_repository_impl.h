/*
 * Declares the ReportsRepository that gets its data over the network, one coroutine per report.
 * The client and the source of the local offset are set once at construction and used by later
 * calls.
 */
#pragma once

#include "feature/reports/domain/repositories/reports_repository.h"

#include <functional>
#include <memory>

namespace zv {

class ApiClient;

class ReportsRepositoryImpl final : public ReportsRepository {
public:
    using TzOffset = std::function<QString()>;

    // `tzOffset` is the local offset the queries send ("+07:00"); the system's by default.
    explicit ReportsRepositoryImpl(std::shared_ptr<ApiClient> client, TzOffset tzOffset = {});

    QCoro::Task<ReportPage<SalesReportRecord>> getSalesReport(SalesReportFilter filter) override;
    QCoro::Task<FinancialReport> getFinancialReport(FinancialReportFilter filter) override;
    QCoro::Task<FinancialComparison> getFinancialComparison(FinancialReportFilter filter) override;
    QCoro::Task<ReportPage<InventoryReportRecord>> getInventoryReport(InventoryReportFilter filter) override;
    QCoro::Task<ReportPage<InventoryTransactionRecord>>
    getInventoryTransactionsReport(InventoryTransactionFilter filter) override;
    QCoro::Task<ReportPage<ShiftReportRecord>> getShiftReport(ShiftReportFilter filter) override;
    QCoro::Task<ReportPage<TerminalReportRecord>> getTerminalReport(TerminalReportFilter filter) override;

private:
    // Shared ownership keeps the client alive as long as this repository lives.
    std::shared_ptr<ApiClient> m_client;
    // Kept as a function, not a text, so it can be read afresh per request; never empty after
    // construction.
    TzOffset m_tzOffset;
};

} // namespace zv
