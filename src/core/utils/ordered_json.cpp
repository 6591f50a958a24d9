/*
 * Builds JSON text with the keys in insertion order by walking a vector of fields and joining the
 * pieces itself; QJsonDocument is used only for single values. Each field holds a plain
 * QJsonValue, which serves lookups and the conversion to QJsonObject, and a kind that decides how
 * its text is written. Nested ordered objects and lists also keep a shared constant copy, since
 * their QJsonValue has lost the order. Every insert goes through one replace-or-append step, which
 * keeps keys unique, and a key is found by a linear scan.
 */
#include "core/utils/ordered_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QtNumeric>

#include <algorithm>
#include <cmath>

namespace zv::json {

namespace {
// QJsonDocument only writes objects and arrays; a one-element array gives a scalar's text.
QByteArray scalarJson(const QJsonValue &value)
{
    // A plain QJsonObject stored as a value is still written with sorted keys; only a nested
    // OrderedObject keeps its order.
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // Cuts off the brackets of the one-element array: ["a"] leaves "a" with its quotes and
    // escapes.
    return wrapped.mid(1, wrapped.size() - 2);
}

QJsonValue decimalValue(double value)
{
    return std::isfinite(value) ? QJsonValue(value) : QJsonValue(QJsonValue::Null);
}
} // namespace

QByteArray decimalJson(double value)
{
    if (!std::isfinite(value))
        return QByteArrayLiteral("null");
    // Whole values below 1e15 get one decimal, so 25 gives "25.0". Other values use the shortest
    // text that reads back as the same double, so 0.1 stays "0.1".
    if (value == std::trunc(value) && std::fabs(value) < 1e15)
        return QByteArray::number(value, 'f', 1);
    return QString::number(value, 'g', QLocale::FloatingPointShortest).toLatin1();
}

QString decimalText(double value)
{
    if (!std::isfinite(value))
        return {};
    return QString::fromLatin1(decimalJson(value));
}

OrderedObject::Field *OrderedObject::find(const QString &key)
{
    for (Field &field : m_fields)
        if (field.key == key)
            return &field;
    return nullptr;
}

void OrderedObject::put(Field field)
{
    // The whole field is replaced, kind and nested pointers included, so no copy from an earlier
    // insert survives. The pointer from find is used before the vector can grow.
    if (Field *existing = find(field.key)) {
        *existing = std::move(field);
        return;
    }
    m_fields.push_back(std::move(field));
}

void OrderedObject::insert(const QString &key, const QJsonValue &value)
{
    // Undefined is stored as null because QJsonObject::insert removes a key given an undefined
    // value, and toObject would then lack a key that toJson writes.
    put(Field{key, value.isUndefined() ? QJsonValue(QJsonValue::Null) : value, Kind::Value, nullptr, nullptr});
}

void OrderedObject::insert(const QString &key, const OrderedObject &object)
{
    // The object is copied here, so later changes to the caller's object do not reach this one.
    // Copies of the parent can share the nested object because it is constant.
    put(Field{key, object.toObject(), Kind::Object, std::make_shared<const OrderedObject>(object), nullptr});
}

void OrderedObject::insertDecimal(const QString &key, double value)
{
    put(Field{key, decimalValue(value), Kind::Decimal, nullptr, nullptr});
}

void OrderedObject::insert(const QString &key, const std::vector<OrderedObject> &objects)
{
    QJsonArray array;
    for (const OrderedObject &o : objects)
        array.append(o.toObject());
    put(Field{key, array, Kind::List, nullptr, std::make_shared<const std::vector<OrderedObject>>(objects)});
}

QStringList OrderedObject::keys() const
{
    QStringList out;
    out.reserve(size());
    for (const Field &field : m_fields)
        out << field.key;
    return out;
}

bool OrderedObject::contains(const QString &key) const
{
    return std::any_of(m_fields.begin(), m_fields.end(), [&](const Field &f) { return f.key == key; });
}

QJsonValue OrderedObject::value(const QString &key) const
{
    for (const Field &field : m_fields)
        if (field.key == key)
            return field.value;
    // Undefined marks a missing key and stays distinct from a stored null.
    return QJsonValue(QJsonValue::Undefined);
}

QJsonObject OrderedObject::toObject() const
{
    QJsonObject out;
    for (const Field &field : m_fields)
        out.insert(field.key, field.value);
    return out;
}

QByteArray OrderedObject::toJson() const
{
    QByteArray out("{");
    bool first = true;
    for (const Field &field : m_fields) {
        if (!first)
            out += ',';
        first = false;
        // The key goes through the same writer as values, so quotes and backslashes in it are
        // escaped.
        out += scalarJson(QJsonValue(field.key));
        out += ':';
        switch (field.kind) {
        case Kind::Value:
            out += scalarJson(field.value);
            break;
        case Kind::Decimal:
            // insertDecimal stores NaN and infinity as null; turning that null back into NaN makes
            // decimalJson write "null" instead of "0.0".
            out += decimalJson(field.value.isDouble() ? field.value.toDouble() : qQNaN());
            break;
        case Kind::Object:
            out += field.nested->toJson();
            break;
        case Kind::List:
            out += '[';
            for (std::size_t i = 0; i < field.list->size(); ++i) {
                if (i > 0)
                    out += ',';
                out += (*field.list)[i].toJson();
            }
            out += ']';
            break;
        }
    }
    out += '}';
    return out;
}

} // namespace zv::json
