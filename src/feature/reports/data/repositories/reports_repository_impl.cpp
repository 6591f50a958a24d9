/*
 * Fetches each report through the shared ApiClient and decodes the answer into records. A call
 * turns its filter into query parameters, awaits `getOrdered` with an endpoint and a decoder, then
 * unwraps the response. List reports decode with `reportRecordsOf` and are paged by
 * `reportPageOf`; the financial ones decode a single object with `reportObjectOf`. A wrongly
 * shaped answer throws from the decoder, while absent data becomes an empty result.
 */
#include "feature/reports/data/repositories/reports_repository_impl.h"

#include "core/network/api_client.h"
#include "core/network/list_answer.h"
#include "core/utils/api_date_time.h"
#include "core/utils/json_read.h"
#include "core/utils/store_clock.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>

#include <utility>

namespace zv {

namespace {

// The answer's data must be a list (bare or as {"data": [...]}); a row that cannot be read is
// skipped and logged, so that one bad row never fails the report.
template <class Record> QList<Record> reportRecordsOf(const QJsonValue &data)
{
    const ListAnswer answer = readListAnswer(data);
    if (!answer.recognised)
        throw json::JsonReadError("field \"data\" must be a list");
    return readListRows(answer.rows, &Record::fromJson, "report row");
}

// Joins the decoded rows with the answer's paging. Without paging details the page asked for is
// reported, and the totals keep the defaults of ReportPage.
template <class Record> ReportPage<Record> reportPageOf(ApiResponse<QList<Record>> response, int askedPage)
{
    ReportPage<Record> page;
    // The rows are moved out, which is why the response is taken by value.
    page.records = response.data ? std::move(*response.data) : QList<Record>();
    if (response.meta) {
        page.page = response.meta->page;
        page.totalPages = response.meta->totalPages;
        page.total = response.meta->total;
    } else {
        page.page = askedPage;
    }
    return page;
}

// A data value that is not an object fails the read; no data at all gives the empty record.
template <class Record> Record reportObjectOf(const QJsonValue &data)
{
    if (!data.isObject())
        throw json::JsonReadError("field \"data\" must be an object");
    return Record::fromJson(data.toObject());
}

} // namespace

// An empty `tzOffset` is replaced by the store clock's, so the methods can call the member without
// checking it.
ReportsRepositoryImpl::ReportsRepositoryImpl(std::shared_ptr<ApiClient> client, TzOffset tzOffset)
    : m_client(std::move(client)), m_tzOffset(tzOffset ? std::move(tzOffset) : TzOffset(&StoreClock::tzOffset))
{
}

QCoro::Task<ReportPage<SalesReportRecord>> ReportsRepositoryImpl::getSalesReport(SalesReportFilter filter)
{
    // The offset is asked for on every call, so a change of it reaches the next request.
    auto response = co_await m_client->getOrdered<QList<SalesReportRecord>>(
        QStringLiteral("reports/sales"), filter.toQueryParams(m_tzOffset()), &reportRecordsOf<SalesReportRecord>);
    // `filter` is a by-value parameter and so lives in the coroutine's own frame; its page can
    // still be read after the wait, when the caller's copy may be gone.
    co_return reportPageOf(std::move(response), filter.page);
}

QCoro::Task<FinancialReport> ReportsRepositoryImpl::getFinancialReport(FinancialReportFilter filter)
{
    auto response = co_await m_client->getOrdered<FinancialReport>(
        QStringLiteral("reports/financial"), filter.toQueryParams(m_tzOffset()), &reportObjectOf<FinancialReport>);
    // No data gives a default report, so callers have no separate missing case to handle.
    co_return response.data ? std::move(*response.data) : FinancialReport{};
}

QCoro::Task<FinancialComparison> ReportsRepositoryImpl::getFinancialComparison(FinancialReportFilter filter)
{
    auto response = co_await m_client->getOrdered<FinancialComparison>(QStringLiteral("reports/financial/comparison"),
                                                                       filter.toQueryParams(m_tzOffset()),
                                                                       &reportObjectOf<FinancialComparison>);
    // Falls back to a default comparison just as the report itself does.
    co_return response.data ? std::move(*response.data) : FinancialComparison{};
}

QCoro::Task<ReportPage<InventoryReportRecord>> ReportsRepositoryImpl::getInventoryReport(InventoryReportFilter filter)
{
    // This filter takes no offset, unlike the sales, financial, shift and terminal ones.
    auto response = co_await m_client->getOrdered<QList<InventoryReportRecord>>(
        QStringLiteral("reports/inventory"), filter.toQueryParams(), &reportRecordsOf<InventoryReportRecord>);
    co_return reportPageOf(std::move(response), filter.page);
}

// The movement filter reads the local offset itself.
QCoro::Task<ReportPage<InventoryTransactionRecord>>
ReportsRepositoryImpl::getInventoryTransactionsReport(InventoryTransactionFilter filter)
{
    auto response = co_await m_client->getOrdered<QList<InventoryTransactionRecord>>(
        QStringLiteral("reports/inventory/transactions"), filter.toQueryParams(),
        &reportRecordsOf<InventoryTransactionRecord>);
    co_return reportPageOf(std::move(response), filter.page);
}

QCoro::Task<ReportPage<ShiftReportRecord>> ReportsRepositoryImpl::getShiftReport(ShiftReportFilter filter)
{
    // Paged like the sales report: the asked page is used only when the answer carries no paging.
    auto response = co_await m_client->getOrdered<QList<ShiftReportRecord>>(
        QStringLiteral("reports/shifts"), filter.toQueryParams(m_tzOffset()), &reportRecordsOf<ShiftReportRecord>);
    co_return reportPageOf(std::move(response), filter.page);
}

QCoro::Task<ReportPage<TerminalReportRecord>> ReportsRepositoryImpl::getTerminalReport(TerminalReportFilter filter)
{
    auto response = co_await m_client->getOrdered<QList<TerminalReportRecord>>(
        QStringLiteral("reports/terminals"), filter.toQueryParams(m_tzOffset()), &reportRecordsOf<TerminalReportRecord>);
    co_return reportPageOf(std::move(response), filter.page);
}

} // namespace zv
