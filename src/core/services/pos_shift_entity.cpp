/*
 * Hashes a shift over the same fields that its equality compares, and decides whether an optional
 * shift can take sales.
 */
#include "core/services/pos_shift_entity.h"

#include "core/utils/value_hash.h"

namespace zv {

size_t qHash(const PosShiftEntity &shift, size_t seed)
{
    return qHashMulti(seed, shift.id, shift.terminalId, shift.cashierId, shift.openingFloat,
                      qHashOptional(shift.closingCash), int(shift.status), shift.openedAt,
                      qHashOptional(shift.closedAt), qHashOptional(shift.notes));
}

bool isUsablePosShift(const std::optional<PosShiftEntity> &shift)
{
    // The presence test comes first because the others dereference the optional.
    return shift && shift->status == PosShiftStatus::open && !shift->id.trimmed().isEmpty()
        && !shift->terminalId.trimmed().isEmpty();
}

} // namespace zv
