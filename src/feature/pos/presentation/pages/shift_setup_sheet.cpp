#include "feature/pos/presentation/pages/shift_setup_sheet.h"

#include "core/services/auth_service.h"

namespace zv {

// Stand-in until the sheet lands: only the kept shift.
QCoro::Task<std::optional<PosShiftEntity>> ShiftSetupSheet::show(QWidget *context, QString cashierId)
{
    Q_UNUSED(context);
    const auto &shift = AuthService::shared()->posShift();
    if (shift && shift->status == PosShiftStatus::open && shift->cashierId == cashierId
        && !shift->id.trimmed().isEmpty() && !shift->terminalId.trimmed().isEmpty())
        co_return shift;
    co_return std::nullopt;
}

} // namespace zv
