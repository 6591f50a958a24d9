#include "feature/reports/presentation/cubit/financial_report_cubit.h"

#include "core/errors/error_message.h"
#include "feature/reports/data/services/data_export_service.h"
#include "feature/reports/domain/repositories/reports_repository.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QFuture>
#include <QPromise>

#include <exception>
#include <optional>
#include <utility>

namespace zv {

FinancialReportCubit::FinancialReportCubit(std::shared_ptr<ReportsRepository> repository,
                                           std::shared_ptr<DataExportService> exports,
                                           std::unique_ptr<ReportHoldTimer> hold)
    : Cubit(FinancialReportState{}), m_repository(std::move(repository)), m_exports(std::move(exports)),
      m_hold(hold ? std::move(hold) : std::make_unique<QtReportHoldTimer>())
{
}

Job<> FinancialReportCubit::load(FinancialReportFilter filter)
{
    // A report stays on screen only while its own filter is asked again: another period or
    // channel shows loading, and its failure never leaves the old statement under the new name.
    if (filter == state().filter)
        emit(state().copyWith(FinancialStatus::loading, filter, {}, {}, std::nullopt));
    else
        emit(state().copyWith(FinancialStatus::loading, filter, std::nullopt, std::nullopt, std::nullopt));
    FinancialReport report;
    try {
        report = co_await m_loads.start(m_repository->getFinancialReport(filter));
    } catch (...) {
        emit(state().copyWith(FinancialStatus::error, {}, {}, {}, errorMessage(std::current_exception())));
        co_return;
    }
    // Asked only once the report has come, never beside it.
    std::optional<FinancialComparison> comparison;
    try {
        comparison = co_await m_loads.join(m_repository->getFinancialComparison(filter));
    } catch (...) {
        comparison.reset();
    }
    emit(state().copyWith(FinancialStatus::loaded, {}, report, comparison));
}

Job<> FinancialReportCubit::exportData(QString path, QString format)
{
    if (!state().report)
        co_return;
    m_exportFailure.reset();
    emit(state().copyWith(FinancialStatus::exporting));
    const FinancialReportState busy = state();
    std::optional<QString> failure;
    try {
        // A load begun during the write decides what is shown.
        co_await m_loads.join(
            m_exports->exportFinancial(*busy.report, busy.comparison, format, path, busy.filter.periodLabel()));
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failure = QStringLiteral("unknown failure");
    }
    if (failure) {
        m_exportFailure = failure;
        emit(state().copyWith(FinancialStatus::error, {}, {}, {}, QStringLiteral("Export failed: ") + *failure));
        co_return;
    }
    emit(state().copyWith(FinancialStatus::exported, {}, {}, {}, {}, path));
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    // Holds that a newer load dropped are over: they need no finishing at close.
    m_pendingHolds.removeIf([](const auto &held) { return held->future().isFinished(); });
    m_pendingHolds.append(promise);
    m_hold->start(exportHoldMs, [promise] { promise->finish(); });
    co_await m_loads.join(promise->future());
    m_pendingHolds.removeOne(promise);
    emit(state().copyWith(FinancialStatus::loaded, {}, {}, {}, {}, std::nullopt));
}

void FinancialReportCubit::onClose()
{
    // Waiting exports resume and end there, so that whoever awaits them goes on.
    for (const auto &promise : std::exchange(m_pendingHolds, {}))
        promise->finish();
}

} // namespace zv
