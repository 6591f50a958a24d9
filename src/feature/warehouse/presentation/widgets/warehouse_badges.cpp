/*
 * Turns warehouse enums, money amounts and capacity figures into the text and colours that
 * warehouse widgets show. The enum labels build a translation key through warehouseEnumText, and
 * the labels shown in capitals are raised after translation, so the key keeps its case. No
 * function keeps state between calls.
 */
#include "feature/warehouse/presentation/widgets/warehouse_badges.h"

#include "core/services/translator.h"
#include "shared/widgets/plain_label.h"
#include "core/utils/display_format.h"
#include "core/utils/money.h"

#include <QLabel>

#include <algorithm>

namespace zv {

QString warehouseTypeLabel(std::optional<WarehouseType> type)
{
    const QString name = type ? identifierOf(*type) : QStringLiteral("unknown");
    return warehouseEnumText("warehouse.type.", name).toUpper();
}

QColor warehouseTypeColor(std::optional<WarehouseType> type)
{
    if (!type)
        return QColor(0x00, 0x89, 0x7B);
    switch (*type) {
    case WarehouseType::coldStorage:
        return QColor(0x1E, 0x88, 0xE5);
    case WarehouseType::distribution:
        return QColor(0xFB, 0x8C, 0x00);
    case WarehouseType::retail:
        return QColor(0x8E, 0x24, 0xAA);
    case WarehouseType::virtual_:
        return QColor(0x75, 0x75, 0x75);
    case WarehouseType::storage:
        break;
    }
    return QColor(0x00, 0x89, 0x7B);
}

QString warehouseStatusLabel(Status status)
{
    return warehouseEnumText("common.status.", identifierOf(status));
}

QString warehouseEnumText(const char *prefix, const QString &name)
{
    // Nothing is put between the two parts, so `prefix` must bring its own closing dot, as
    // "common.status." does.
    const QString key = QLatin1String(prefix) + name;
    return t(key);
}

QString zoneTypeLabel(LocationType type)
{
    return warehouseEnumText("warehouse.location_type.", identifierOf(type)).toUpper();
}

QString warehouseMoneyText(double amount)
{
    return fmt::usd(money::centsFromDollars(amount));
}

CapacityBarView capacityBarView(double used, double total, std::optional<WarehouseCapacityUnit> unit)
{
    CapacityBarView view;
    // The clamp touches the ratio but not the amounts in the text: 120 used of 100 without a unit
    // gives ratio 1 and "120.0 / 100.0 m³ (100%)". A total of zero or less skips the division.
    view.ratio = total > 0 ? std::clamp(used / total, 0.0, 1.0) : 0.0;
    const QString unitText = unit ? identifierOf(*unit) : QStringLiteral("m³");
    view.text = QString::number(used, 'f', 1) + QStringLiteral(" / ") + QString::number(total, 'f', 1) + u' ' + unitText
                + QStringLiteral(" (") + QString::number(view.ratio * 100, 'f', 0) + QStringLiteral("%)");
    // Both limits are strict and test the unrounded ratio: exactly 0.9 is still orange, while
    // 0.904 is red although the text says 90%.
    if (view.ratio > 0.9)
        view.color = QColor(0xE5, 0x39, 0x35);
    else if (view.ratio > 0.7)
        view.color = QColor(0xFB, 0x8C, 0x00);
    else
        view.color = QColor(0x43, 0xA0, 0x47);
    return view;
}

QLabel *warehouseChip(const QString &text, const QColor &color, QWidget *parent)
{
    auto *chip = plainLabel(text, parent);
    // The alpha goes on a copy, so the text keeps the full colour and the background alone is
    // faint.
    QColor tint = color;
    tint.setAlphaF(0.14);
    chip->setStyleSheet(QStringLiteral("QLabel { color: %1; background: rgba(%2,%3,%4,%5); border-radius: 6px; padding: 1px 8px;"
                                       " font-size: 11px; font-weight: 600; }")
                            .arg(color.name())
                            .arg(tint.red())
                            .arg(tint.green())
                            .arg(tint.blue())
                            .arg(tint.alpha()));
    return chip;
}

} // namespace zv
