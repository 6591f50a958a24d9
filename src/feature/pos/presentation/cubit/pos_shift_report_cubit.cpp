/*
 * Fetches the report of one shift and publishes loading, then loaded or error. The loading and
 * error states start from a copy of the current state, so a report read earlier survives both;
 * success replaces the whole state. A failed request ends here as a log line and a message in the
 * state.
 */
#include "feature/pos/presentation/cubit/pos_shift_report_cubit.h"

#include "core/errors/error_message.h"
#include "feature/pos/domain/repositories/pos_repository.h"

#include <QDebug>

namespace zv {

PosShiftReportCubit::PosShiftReportCubit(std::shared_ptr<PosRepository> repository, QObject *parent)
    : Cubit(PosShiftReportState{}, parent), m_repository(std::move(repository))
{
}

Job<> PosShiftReportCubit::loadShiftSummary(QString shiftId)
{
    PosShiftReportState loading = state();
    loading.status = PosShiftReportStatus::loading;
    loading.errorMessage = std::nullopt;
    emit(loading);
    try {
        PosZReportEntity report = co_await m_repository->getShiftSummary(shiftId);
        emit(PosShiftReportState{PosShiftReportStatus::loaded, std::move(report), std::nullopt});
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("[PosShiftReportCubit] loadShiftSummary error: ") + QString::fromUtf8(e.what());
        // Taken from the state after the await, not from the loading copy, so it builds on
        // whatever was emitted meanwhile.
        PosShiftReportState failed = state();
        failed.status = PosShiftReportStatus::error;
        failed.errorMessage = errorMessage(e);
        emit(failed);
    }
}

} // namespace zv
