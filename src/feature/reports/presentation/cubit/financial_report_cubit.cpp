#include "feature/reports/presentation/cubit/financial_report_cubit.h"

#include "core/errors/error_message.h"
#include "feature/reports/data/services/data_export_service.h"
#include "feature/reports/domain/repositories/reports_repository.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QFuture>
#include <QPointer>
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

QCoro::Task<void> FinancialReportCubit::load(FinancialReportFilter filter)
{
    const quint64 id = ++m_generation;
    emit(state().copyWith(FinancialStatus::loading, filter, {}, {}, std::nullopt));
    QPointer<StateHolder> alive(this);
    FinancialReport report;
    try {
        report = co_await m_repository->getFinancialReport(filter);
    } catch (...) {
        if (!alive || id != m_generation)
            co_return;
        emit(state().copyWith(FinancialStatus::error, {}, {}, {}, errorMessage(std::current_exception())));
        co_return;
    }
    if (!alive || id != m_generation)
        co_return;
    // Asked only once the report has come, never beside it.
    std::optional<FinancialComparison> comparison;
    try {
        comparison = co_await m_repository->getFinancialComparison(filter);
    } catch (...) {
        comparison.reset();
    }
    if (!alive || id != m_generation)
        co_return;
    emit(state().copyWith(FinancialStatus::loaded, {}, report, comparison));
}

QCoro::Task<void> FinancialReportCubit::exportData(QString path, QString format)
{
    if (!state().report)
        co_return;
    const quint64 id = m_generation;
    emit(state().copyWith(FinancialStatus::exporting));
    const FinancialReportState busy = state();
    QPointer<StateHolder> alive(this);
    std::optional<QString> failure;
    try {
        co_await m_exports->exportFinancial(*busy.report, busy.comparison, format, path, busy.filter.periodLabel());
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failure = QStringLiteral("unknown failure");
    }
    if (!alive || id != m_generation)
        co_return;
    if (failure) {
        emit(state().copyWith(FinancialStatus::error, {}, {}, {}, QStringLiteral("Export failed: ") + *failure));
        co_return;
    }
    emit(state().copyWith(FinancialStatus::exported, {}, {}, {}, {}, path));
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    m_pendingHolds.append(promise);
    m_hold->start(exportHoldMs, [promise] { promise->finish(); });
    co_await promise->future();
    if (!alive)
        co_return;
    m_pendingHolds.removeOne(promise);
    if (isClosed() || id != m_generation)
        co_return;
    emit(state().copyWith(FinancialStatus::loaded, {}, {}, {}, {}, std::nullopt));
}

void FinancialReportCubit::onClose()
{
    // Waiting exports resume, see the holder closed and emit nothing.
    for (const auto &promise : std::exchange(m_pendingHolds, {}))
        promise->finish();
}

} // namespace zv
