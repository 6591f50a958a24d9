#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace zv::json {

// A real as JSON text that keeps a fraction when the value is whole ("25.0", "0.5"); a value
// JSON cannot carry (NaN, infinity) is written as null.
QByteArray decimalJson(double value);
// The same number as text for a person: "7.0", "2.5", "0.1"; empty for NaN or infinity.
QString decimalText(double value);

// A JSON object that keeps its keys in the order they were inserted. QJsonObject sorts its
// keys, so records whose body layout is fixed build one of these and send toJson().
class OrderedObject {
public:
    // Appends the key, or replaces its value in place when it is already there.
    void insert(const QString &key, const QJsonValue &value);
    void insert(const QString &key, const OrderedObject &object);
    // A number the service reads as a real: the text keeps its fraction (decimalJson).
    void insertDecimal(const QString &key, double value);
    // An array of ordered objects, each keeping its own key order.
    void insert(const QString &key, const std::vector<OrderedObject> &objects);

    QStringList keys() const;
    bool contains(const QString &key) const;
    QJsonValue value(const QString &key) const;
    qsizetype size() const { return qsizetype(m_fields.size()); }

    // The same content as a QJsonObject (key order lost).
    QJsonObject toObject() const;
    // Compact JSON text with the keys in insertion order, nested ordered objects included.
    QByteArray toJson() const;

private:
    enum class Kind { Value, Decimal, Object, List };
    struct Field {
        QString key;
        QJsonValue value;
        Kind kind = Kind::Value;
        std::shared_ptr<const OrderedObject> nested;
        std::shared_ptr<const std::vector<OrderedObject>> list;
    };
    void put(Field field);
    Field *find(const QString &key);
    std::vector<Field> m_fields;
};

} // namespace zv::json
