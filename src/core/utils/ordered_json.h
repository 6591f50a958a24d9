#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace zv::json {

// A JSON object that keeps its keys in the order they were inserted. QJsonObject sorts its
// keys, so records whose body layout is fixed build one of these and send toJson().
class OrderedObject {
public:
    // Appends the key, or replaces its value in place when it is already there.
    void insert(const QString &key, const QJsonValue &value);
    void insert(const QString &key, const OrderedObject &object);

    QStringList keys() const;
    bool contains(const QString &key) const;
    QJsonValue value(const QString &key) const;
    qsizetype size() const { return qsizetype(m_fields.size()); }

    // The same content as a QJsonObject (key order lost).
    QJsonObject toObject() const;
    // Compact JSON text with the keys in insertion order, nested ordered objects included.
    QByteArray toJson() const;

private:
    struct Field {
        QString key;
        QJsonValue value;
        std::shared_ptr<const OrderedObject> nested;
    };
    Field *find(const QString &key);
    std::vector<Field> m_fields;
};

} // namespace zv::json
