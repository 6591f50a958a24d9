#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <utility>

namespace zv {

// A map of text keys to values of any kind that keeps the order keys were first written in
// (QVariantMap sorts them). Editing forms and variant attributes are held in one of these.
class OrderedVariantMap {
public:
    OrderedVariantMap() = default;
    OrderedVariantMap(std::initializer_list<std::pair<QString, QVariant>> entries);

    // Replaces the value in place when the key is there, else appends it.
    void insert(const QString &key, const QVariant &value);
    void remove(const QString &key);
    bool contains(const QString &key) const;
    // An invalid QVariant for a missing key.
    QVariant value(const QString &key) const;
    QStringList keys() const;
    qsizetype size() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    const QList<std::pair<QString, QVariant>> &entries() const { return m_entries; }

    // The same entries in a QVariantMap (order lost).
    QVariantMap toVariantMap() const;
    static OrderedVariantMap fromVariantMap(const QVariantMap &map);

    bool operator==(const OrderedVariantMap &other) const = default;

private:
    QList<std::pair<QString, QVariant>> m_entries;
};

// A hash consistent with QVariant equality for the kinds forms hold: texts, flags, numbers
// (by value), lists and maps (deeply); other kinds hash by their type only.
size_t qHashVariantDeep(const QVariant &value, size_t seed = 0);
size_t qHash(const OrderedVariantMap &map, size_t seed = 0);

// A map read from a value holding an OrderedVariantMap or a QVariantMap; none otherwise.
std::optional<OrderedVariantMap> orderedMapFrom(const QVariant &value);

} // namespace zv

Q_DECLARE_METATYPE(zv::OrderedVariantMap)
