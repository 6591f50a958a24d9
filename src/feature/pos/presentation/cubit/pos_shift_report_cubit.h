#pragma once

#include "feature/pos/presentation/cubit/pos_shift_report_state.h"
#include "core/utils/job.h"
#include "shared/bloc/cubit.h"

#include <memory>

namespace zv {

class PosRepository;

// Loads the summary of a shift; the previous report stays shown while loading.
class PosShiftReportCubit final : public Cubit<PosShiftReportState> {
    Q_OBJECT
public:
    explicit PosShiftReportCubit(std::shared_ptr<PosRepository> repository, QObject *parent = nullptr);

    Job<> loadShiftSummary(QString shiftId);

private:
    std::shared_ptr<PosRepository> m_repository;
};

} // namespace zv
