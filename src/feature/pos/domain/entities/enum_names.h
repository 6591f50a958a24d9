#pragma once

#include <QLatin1String>
#include <QString>
#include <QStringView>

#include <array>
#include <cstddef>
#include <optional>

namespace zv {

// The names of an enumeration's values in declaration order, with the type's own name.
// Each enumeration of the printing model specialises this; its values travel in JSON as
// these exact names.
template <typename E>
struct EnumNames;

template <typename E>
QString enumName(E value)
{
    const auto &names = EnumNames<E>::values;
    const auto index = static_cast<std::size_t>(value);
    return index < names.size() ? QString::fromLatin1(names[index]) : QString();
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
    const auto &names = EnumNames<E>::values;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (name == QLatin1String(names[i]))
            return static_cast<E>(i);
    }
    return std::nullopt;
}

template <typename E>
constexpr std::size_t enumCount()
{
    return EnumNames<E>::values.size();
}

} // namespace zv
