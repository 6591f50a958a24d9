#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <cstddef>
#include <optional>

namespace zv {

// One member of a shared enum: its identifier (as the code names it) and its wire name (the
// service's snake_case text).
template <class E> struct EnumName {
    E value;
    const char *identifier;
    const char *wire;
};

// Specialised per enum with `static constexpr auto names = std::to_array<EnumName<E>>({...})`,
// in declaration order. A specialisation may also give `static constexpr const char *type`,
// the enum's own name, for texts that name the type.
template <class E> struct EnumNames;

template <class E> QString toWire(E value)
{
    for (const auto &n : EnumNames<E>::names)
        if (n.value == value)
            return QString::fromLatin1(n.wire);
    return QString();
}

// The member whose wire name equals the text exactly, or none.
template <class E> std::optional<E> fromWire(QStringView wire)
{
    for (const auto &n : EnumNames<E>::names)
        if (wire == QLatin1String(n.wire))
            return n.value;
    return std::nullopt;
}

template <class E> QString identifierOf(E value)
{
    for (const auto &n : EnumNames<E>::names)
        if (n.value == value)
            return QString::fromLatin1(n.identifier);
    return QString();
}

// The member whose identifier equals the text exactly (case-sensitive), or none.
template <class E> std::optional<E> fromIdentifier(QStringView identifier)
{
    for (const auto &n : EnumNames<E>::names)
        if (identifier == QLatin1String(n.identifier))
            return n.value;
    return std::nullopt;
}

template <class E> constexpr std::size_t enumCount()
{
    return EnumNames<E>::names.size();
}

} // namespace zv
