#pragma once

#include "core/enums/enum_names.h"

#include <QLatin1String>
#include <QString>
#include <QStringView>

#include <optional>

namespace zv {

// The printing model's enumerations travel in JSON under their identifiers, so their
// tables give the same text for identifier and wire; each also names its type for logs.

template <typename E>
QString enumName(E value)
{
    return toWire(value);
}

// "TypeName.value", the text form used in logs.
template <typename E>
QString enumText(E value)
{
    return QString::fromLatin1(EnumNames<E>::type) + QLatin1Char('.') + enumName(value);
}

// The value whose name equals `name` exactly (case-sensitive).
template <typename E>
std::optional<E> enumFromName(QStringView name)
{
    return fromWire<E>(name);
}

} // namespace zv
