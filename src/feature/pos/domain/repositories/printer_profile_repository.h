#pragma once

#include "feature/pos/domain/entities/printer_profile_entity.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace zv {

// The stored printer profiles.
class PrinterProfileRepository {
public:
    virtual ~PrinterProfileRepository() = default;

    // Of the default profiles of `role`, the one created first; none when there is none.
    // A failure of the profile store passes to the caller.
    virtual QCoro::Task<std::optional<PrinterProfileEntity>> getDefaultProfile(PrinterProfile role) = 0;
};

} // namespace zv
