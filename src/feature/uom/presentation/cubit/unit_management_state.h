#pragma once

#include "feature/uom/domain/entities/unit.h"
#include "shared/bloc/paged_list.h"

#include <QList>
#include <QString>

#include <optional>

namespace zv {

enum class UnitFilter { all, global, custom };

// The unit list is asked whole: search and filters act on the loaded list, never on the service.
struct UnitListQuery {
    bool operator==(const UnitListQuery &) const = default;
};

// Every emission is a new state: `serial` rises with each one, so that listeners see even a
// state whose content did not change.
struct UnitManagementState {
    // Every unit the store may see, in one page.
    PagedList<Unit, UnitListQuery> list;
    // A create, update or delete is on its way.
    bool saving = false;
    std::optional<QString> error;
    std::optional<QString> successMessage;
    QString searchQuery;
    UnitFilter filter = UnitFilter::all;
    std::optional<UnitType> typeFilter;
    quint64 serial = 0;

    const QList<Unit> &units() const { return list.rows; }
    bool loading() const { return saving || list.isBusy(); }
    QList<Unit> filteredUnits() const;
    int globalCount() const;
    int customCount() const;

    bool operator==(const UnitManagementState &) const = default;
};

} // namespace zv
