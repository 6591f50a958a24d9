#pragma once

#include <QHashFunctions>

#include <memory>
#include <optional>
#include <type_traits>

// Hashes of value records over their fields in declaration order, consistent with a
// defaulted operator==. Private to the product feature.
namespace zv::product_hash {

template <class T> size_t field(const T &value, size_t seed);

template <class T> size_t field(const std::optional<T> &value, size_t seed)
{
    // An empty optional and a present default value hash apart.
    return value ? field(*value, seed ^ 0x9e3779b9u) : ::qHash(0, seed);
}

template <class T> size_t field(const std::shared_ptr<T> &value, size_t seed)
{
    return ::qHash(static_cast<const void *>(value.get()), seed);
}

template <class T> size_t field(const T &value, size_t seed)
{
    if constexpr (std::is_enum_v<T>) {
        return ::qHash(static_cast<int>(value), seed);
    } else {
        using ::qHash;
        return qHash(value, seed);
    }
}

template <class... T> size_t fields(size_t seed, const T &...values)
{
    ((seed ^= field(values, 0) + 0x9e3779b9u + (seed << 6) + (seed >> 2)), ...);
    return seed;
}

} // namespace zv::product_hash
