#pragma once

#include "core/utils/json_read.h"
#include "feature/printing/domain/entities/enum_names.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>

#include <optional>
#include <vector>

// JSON of the printing model: its keys keep their written order, decimals are written
// with a fraction part ("25.0"), and reading is strict about kinds.
namespace zv::printing_json {

// A JSON object that remembers the order in which its keys were added. QJsonObject
// sorts its keys, so the stored text is written from this instead.
class OrderedObject {
public:
    // A text, boolean, integer or null value.
    OrderedObject &add(const QString &key, const QJsonValue &value);
    OrderedObject &addDecimal(const QString &key, double value);
    OrderedObject &addObject(const QString &key, OrderedObject value);
    OrderedObject &addList(const QString &key, std::vector<OrderedObject> objects);

    QStringList keys() const;
    QJsonObject toJsonObject() const;
    // Compact JSON text in key order.
    QByteArray toJsonText() const;
    // The same text laid out two blanks per level, one member or item per line, ": "
    // between key and value, "[]"/"{}" for empty lists; `level` is the object's own depth.
    QByteArray toIndentedJsonText(int level = 0) const;
    // Either form appended to `out`, which saves a copy per object in long files.
    void appendTo(QByteArray &out, int level, bool indented) const;

private:
    enum class Kind { Value, Decimal, Object, List };
    struct Entry {
        QString key;
        Kind kind = Kind::Value;
        QJsonValue value;
        double decimal = 0.0;
        std::vector<OrderedObject> objects;
    };
    std::vector<Entry> m_entries;
};

// A JSON string literal of `text` (quotes included), escaped as QJsonDocument does;
// characters outside ASCII stay as UTF-8.
void appendJsonString(QByteArray &out, QStringView text);

// A whole number: absent or null gives none; a number with a fraction, a number out of
// the range of int, or any other kind throws JsonReadError.
std::optional<int> strictInt(const QJsonObject &o, const char *key);

// An enumeration value by its exact name; anything else (absent, null, not text, an
// unknown name) gives the fallback. Never throws.
template <typename E>
E enumValue(const QJsonObject &o, const char *key, E fallback)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isString())
        return fallback;
    return enumFromName<E>(v.toString()).value_or(fallback);
}

} // namespace zv::printing_json
