#pragma once

#include "feature/pos/domain/entities/pos_entities.h"

#include <QString>

#include <optional>

namespace zv {

enum class PosShiftReportStatus { initial, loading, loaded, error };

// The Z report of one shift for the close-shift screen.
struct PosShiftReportState {
    PosShiftReportStatus status = PosShiftReportStatus::initial;
    std::optional<PosZReportEntity> report{};
    std::optional<QString> errorMessage{};

    bool operator==(const PosShiftReportState &) const = default;
};

} // namespace zv
