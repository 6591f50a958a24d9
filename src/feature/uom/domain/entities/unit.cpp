/*
 * Keeps what is fixed for each unit type in one table and looks it up in both directions: from the
 * enum to its wire name, label, emoji and colour, and from the wire name back to the enum. Both
 * lookups fall back to quantity.
 */
#include "feature/uom/domain/entities/unit.h"

namespace zv {

namespace {

struct UnitTypeInfo {
    UnitType type;
    const char *wire;
    const char *label;
    const char *emoji;
    QRgb colour;
};

const UnitTypeInfo kUnitTypeInfos[] = {
    {UnitType::weight, "weight", "Weight", "\u2696\uFE0F", 0xFF1565C0},
    {UnitType::volume, "volume", "Volume", "\U0001F9EA", 0xFF00695C},
    {UnitType::quantity, "quantity", "Quantity", "\U0001F522", 0xFF6A1B9A},
    {UnitType::length, "length", "Length", "\U0001F4CF", 0xFFBF360C},
    {UnitType::area, "area", "Area", "\u2B1C", 0xFF4E342E},
    {UnitType::pack, "pack", "Pack", "\U0001F4E6", 0xFFE65100},
    {UnitType::custom, "custom", "Custom", "\u270F\uFE0F", 0xFF37474F},
};

const UnitTypeInfo &unitTypeInfo(UnitType type)
{
    for (const UnitTypeInfo &info : kUnitTypeInfos)
        if (info.type == type)
            return info;
    // Index 2 is the quantity row, so reordering the table would change the fallback.
    return kUnitTypeInfos[2];
}

} // namespace

const QList<UnitType> &allUnitTypes()
{
    // This list is separate from the table, so a new type has to be added to both.
    static const QList<UnitType> types{UnitType::weight, UnitType::volume, UnitType::quantity, UnitType::length,
                                       UnitType::area,   UnitType::pack,   UnitType::custom};
    return types;
}

QString unitTypeWire(UnitType type)
{
    return QString::fromLatin1(unitTypeInfo(type).wire);
}

QString unitTypeLabel(UnitType type)
{
    return QString::fromLatin1(unitTypeInfo(type).label);
}

QString unitTypeEmoji(UnitType type)
{
    // Read as UTF-8, since the emoji lie outside Latin-1.
    return QString::fromUtf8(unitTypeInfo(type).emoji);
}

QColor unitTypeColor(UnitType type)
{
    // The colours are 0xAARRGGBB; fromRgba keeps the alpha byte.
    return QColor::fromRgba(unitTypeInfo(type).colour);
}

UnitType unitTypeFromString(const QString &text)
{
    for (const UnitTypeInfo &info : kUnitTypeInfos)
        if (text == QLatin1String(info.wire))
            return info.type;
    return UnitType::quantity;
}

} // namespace zv
