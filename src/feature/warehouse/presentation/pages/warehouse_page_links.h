#pragma once

#include "core/utils/job.h"
#include "shared/bloc/permission_cubit.h"
#include "feature/warehouse/data/models/warehouse_model.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace zv {

// What the warehouse pages reach beyond themselves. The stock pages live in a feature that
// builds on this one, so the console hands their builders in.
struct WarehousePageLinks {
    // Changes are offered only with ("warehouse", "manage"), the transfer with
    // ("inventory", "transfer"); without a holder nothing is offered.
    QPointer<PermissionCubit> permissions;
    // The stock dashboard of one warehouse, tab 0 (stock) or 1 (history) first.
    std::function<QWidget *(const QString &warehouseId, int initialTabIndex)> stockDashboard;
    // The transfer page with the warehouse as its source.
    std::function<QWidget *(const QString &warehouseId)> stockTransfer;
    // Opens the form over `context` (a new warehouse without one); true once it saved.
    // None: the form pushed on the navigator holding `context`.
    std::function<Job<bool>(QWidget *context, std::optional<Warehouse> warehouse)> openForm;
    // Opens the detail of one warehouse. None: the detail pushed on the navigator.
    std::function<Job<>(QWidget *context, QString warehouseId)> openDetail;
};

} // namespace zv
