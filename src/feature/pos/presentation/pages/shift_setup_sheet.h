#pragma once

#include "core/services/pos_shift_entity.h"
#include "core/utils/job.h"
#include "core/utils/money.h"

#include <QString>

#include <optional>

class QWidget;

namespace zv {

// The terminal and shift sheet a cashier passes before selling.
class ShiftSetupSheet {
public:
    // The open shift of `cashierId` kept by the session, at once; otherwise the sheet's opened
    // or resumed shift, or nothing when it is dismissed. The sheet stands over `context` and
    // ends with it.
    static Job<std::optional<PosShiftEntity>> show(QWidget *context, QString cashierId);

    // Above this opening float ($10,000) the cashier is asked to confirm it.
    static constexpr money::Cents largeFloatCents = 1'000'000;
};

} // namespace zv
