#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

namespace zv {

// The kind of a unit; the wire name is the value's name.
enum class UnitType { weight, volume, quantity, length, area, pack, custom };

const QList<UnitType> &allUnitTypes();
QString unitTypeWire(UnitType type);
QString unitTypeLabel(UnitType type);
QString unitTypeEmoji(UnitType type);
QColor unitTypeColor(UnitType type);
// The value whose wire name equals the text exactly; anything else reads as quantity.
UnitType unitTypeFromString(const QString &text);

struct Unit {
    QString id;
    QString name;
    std::optional<QString> nameKm;
    QString code;
    QString symbol;
    UnitType unitType = UnitType::quantity;
    int precision = 2;
    std::optional<double> conversionRate;
    std::optional<QString> description;
    bool isActive = true;
    bool isGlobal = false;
    int productCount = 0;

    bool operator==(const Unit &) const = default;
};

} // namespace zv
