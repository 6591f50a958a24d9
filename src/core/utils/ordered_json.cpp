#include "core/utils/ordered_json.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace zv::json {

namespace {
// QJsonDocument only writes objects and arrays; a one-element array gives a scalar's text.
QByteArray scalarJson(const QJsonValue &value)
{
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}
} // namespace

OrderedObject::Field *OrderedObject::find(const QString &key)
{
    for (Field &field : m_fields)
        if (field.key == key)
            return &field;
    return nullptr;
}

void OrderedObject::insert(const QString &key, const QJsonValue &value)
{
    const QJsonValue stored = value.isUndefined() ? QJsonValue(QJsonValue::Null) : value;
    if (Field *field = find(key)) {
        field->value = stored;
        field->nested.reset();
        return;
    }
    m_fields.push_back(Field{key, stored, nullptr});
}

void OrderedObject::insert(const QString &key, const OrderedObject &object)
{
    auto nested = std::make_shared<const OrderedObject>(object);
    if (Field *field = find(key)) {
        field->value = object.toObject();
        field->nested = std::move(nested);
        return;
    }
    m_fields.push_back(Field{key, object.toObject(), std::move(nested)});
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
        out += scalarJson(QJsonValue(field.key));
        out += ':';
        out += field.nested ? field.nested->toJson() : scalarJson(field.value);
    }
    out += '}';
    return out;
}

} // namespace zv::json
