#pragma once

#include "core/enums/status.h"
#include "core/enums/warehouse_enums.h"

#include <QColor>
#include <QString>

#include <optional>

class QLabel;
class QWidget;

namespace zv {

// "warehouse.type." and the type's name, or "warehouse.type.unknown", in capitals.
QString warehouseTypeLabel(std::optional<WarehouseType> type);
// Cold storage blue, distribution orange, retail purple, virtual grey, storage and none teal.
QColor warehouseTypeColor(std::optional<WarehouseType> type);
// "common.status." and the status's name.
QString warehouseStatusLabel(Status status);
// The text of an enum member: its key is `prefix` and the member's name as the code spells it.
QString warehouseEnumText(const char *prefix, const QString &name);
// "warehouse.location_type." and the type's name, in capitals.
QString zoneTypeLabel(LocationType type);
// "$" and the amount with exactly two decimals, no grouping.
QString warehouseMoneyText(double amount);

// What a capacity bar shows: the ratio of used to total kept within 0..1 (0 without a total),
// "used / total unit (per cent%)" and the fill colour (green, orange above 0.7, red above 0.9).
struct CapacityBarView {
    double ratio = 0.0;
    QString text;
    QColor color;
    bool operator==(const CapacityBarView &) const = default;
};
CapacityBarView capacityBarView(double used, double total, std::optional<WarehouseCapacityUnit> unit);

// A small rounded label tinted with `color`.
QLabel *warehouseChip(const QString &text, const QColor &color, QWidget *parent);

} // namespace zv
