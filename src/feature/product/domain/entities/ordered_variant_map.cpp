/*
 * Keeps key and value pairs in a plain list, so that the order of first writing survives, and
 * hashes such maps together with nested values. Lookups scan the list from the front. Entries are
 * added through insert(), which keeps each key unique; the other methods rely on that. qHash() and
 * qHashVariantDeep() call each other to go down into nested maps.
 */
#include "feature/product/domain/entities/ordered_variant_map.h"

#include <QHashFunctions>

#include <algorithm>

namespace zv {

OrderedVariantMap::OrderedVariantMap(std::initializer_list<std::pair<QString, QVariant>> entries)
{
    // Goes through insert(), so a repeated key keeps its first place and takes its last value:
    // a=1, b=2, a=3 gives a=3, b=2.
    for (const auto &[key, value] : entries)
        insert(key, value);
}

void OrderedVariantMap::insert(const QString &key, const QVariant &value)
{
    for (auto &entry : m_entries) {
        if (entry.first == key) {
            entry.second = value;
            return;
        }
    }
    m_entries.append({key, value});
}

// A missing key is ignored. A key removed and inserted again moves to the end.
void OrderedVariantMap::remove(const QString &key)
{
    m_entries.removeIf([&](const auto &entry) { return entry.first == key; });
}

bool OrderedVariantMap::contains(const QString &key) const
{
    return std::any_of(m_entries.cbegin(), m_entries.cend(), [&](const auto &entry) { return entry.first == key; });
}

QVariant OrderedVariantMap::value(const QString &key) const
{
    for (const auto &entry : m_entries) {
        if (entry.first == key)
            return entry.second;
    }
    // A stored invalid value looks the same as a missing key; contains() tells them apart.
    return {};
}

QStringList OrderedVariantMap::keys() const
{
    QStringList keys;
    keys.reserve(m_entries.size());
    for (const auto &entry : m_entries)
        keys.append(entry.first);
    return keys;
}

QVariantMap OrderedVariantMap::toVariantMap() const
{
    QVariantMap map;
    for (const auto &[key, value] : m_entries)
        map.insert(key, value);
    return map;
}

OrderedVariantMap OrderedVariantMap::fromVariantMap(const QVariantMap &map)
{
    OrderedVariantMap ordered;
    // A QVariantMap iterates in key order, so the result starts out sorted by key.
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        ordered.insert(it.key(), it.value());
    return ordered;
}

std::optional<OrderedVariantMap> orderedMapFrom(const QVariant &value)
{
    // Both tests want the exact type, so a value that could merely be converted to a map gives
    // none.
    if (value.metaType() == QMetaType::fromType<OrderedVariantMap>())
        return value.value<OrderedVariantMap>();
    if (value.metaType() == QMetaType::fromType<QVariantMap>())
        return OrderedVariantMap::fromVariantMap(value.toMap());
    return std::nullopt;
}

size_t qHashVariantDeep(const QVariant &value, size_t seed)
{
    if (!value.isValid() || value.isNull())
        return ::qHash(0, seed);
    switch (value.typeId()) {
    case QMetaType::QString:
        return ::qHash(value.toString(), seed);
    case QMetaType::Bool:
        // 1 and 2 keep false apart from the 0 hashed for null.
        return ::qHash(value.toBool() ? 1 : 2, seed);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        // All number kinds go through double so that 5 and 5.0 hash alike. Very large 64-bit
        // integers may collide, which a hash allows.
        return ::qHash(value.toDouble(), seed);
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        size_t h = seed;
        // The running hash seeds the next item, so order matters: from seed 0 the first item gets
        // 0 * 31 + 7 = 7. An empty list returns the seed itself.
        for (const QVariant &item : value.toList())
            h = qHashVariantDeep(item, h * 31u + 7u);
        return h;
    }
    default:
        break;
    }
    // A QVariantMap is first turned into an ordered map, so it hashes like an OrderedVariantMap
    // with the same entries in key order.
    if (const auto map = orderedMapFrom(value))
        return qHash(*map, seed);
    return ::qHash(value.typeId(), seed);
}

size_t qHash(const OrderedVariantMap &map, size_t seed)
{
    size_t h = seed;
    // The key's hash seeds the value's hash, which ties the two together. Entry order counts here
    // just as it does in operator==.
    for (const auto &[key, value] : map.entries())
        h = qHashVariantDeep(value, ::qHash(key, h * 31u + 3u));
    return h;
}

} // namespace zv
