#pragma once

#include "feature/pos/presentation/cubit/pos_shift_report_state.h"
#include "shared/bloc/cubit.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace zv {

class PosRepository;

// Loads the summary of a shift; the previous report stays shown while loading.
class PosShiftReportCubit final : public Cubit<PosShiftReportState> {
    Q_OBJECT
public:
    explicit PosShiftReportCubit(std::shared_ptr<PosRepository> repository, QObject *parent = nullptr);

    QCoro::Task<void> loadShiftSummary(QString shiftId);

private:
    std::shared_ptr<PosRepository> m_repository;
};

} // namespace zv
