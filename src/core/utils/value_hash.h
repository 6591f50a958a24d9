#pragma once

#include <QHashFunctions>

#include <optional>

namespace zv {

// qHash of an optional value: an empty optional and a present default value hash apart.
template <class T> size_t qHashOptional(const std::optional<T> &value, size_t seed = 0)
{
    using ::qHash;
    return value ? qHash(*value, seed ^ 0x9e3779b9u) : qHash(0, seed);
}

} // namespace zv
