#pragma once

#include "feature/uom/domain/entities/unit.h"

#include <QList>
#include <QString>

#include <optional>

namespace zv {

enum class UnitFilter { all, global, custom };

// Every emission is a new state: `serial` rises with each one, so that listeners see even a
// state whose content did not change.
struct UnitManagementState {
    QList<Unit> units;
    bool loading = false;
    std::optional<QString> error;
    std::optional<QString> successMessage;
    QString searchQuery;
    UnitFilter filter = UnitFilter::all;
    std::optional<UnitType> typeFilter;
    quint64 serial = 0;

    QList<Unit> filteredUnits() const;
    int globalCount() const;
    int customCount() const;

    bool operator==(const UnitManagementState &) const = default;
};

} // namespace zv
