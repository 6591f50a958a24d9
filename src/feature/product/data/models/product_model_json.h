/*
 * Gives the product's records one common way to be read, written, printed and turned into
 * entities. A record's fromJson pulls fields through the readers, and optRecord and optRecords
 * call the fromJson of nested types. ModelWriter gathers the output fields in one ordered object,
 * and TextForm builds the readable form by picking a show overload for each type. entityOf and
 * entitiesOf carry optionals and lists over to the domain types. Throughout, an absent value stays
 * distinct from an empty one.
 */
#pragma once

#include "core/utils/json_read.h"
#include "core/utils/ordered_json.h"
#include "feature/product/data/models/product_model.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <optional>
#include <vector>

// The strict field readers and the writers that the product's wire records share. Private to
// the product's models.
namespace zv::product_json {

using json::Keys;

// The attribute has to stand on this first declaration, and the templates below rely on it too.
[[noreturn]] void fail(const Keys &keys, const char *what);

// The first present, non-null value under the keys. Values are read through the object's
// iterators: a QJsonValue copy of each field would cost an allocation per text.
struct Slot {
    // Points into the object given to find, so the slot is valid only while that object lives
    // unchanged.
    QJsonObject::const_iterator it;
    bool found = false;
    // Call only when found is true; otherwise the iterator is the end and must not be
    // dereferenced.
    QJsonValueConstRef value() const { return it.value(); }
};

Slot find(const QJsonObject &o, const Keys &keys);
// The opt readers return an empty optional for a missing or null value only. A value of the wrong
// kind throws, so "5" is not taken for the number 5.
std::optional<QString> optText(const QJsonObject &o, const Keys &keys);
QString reqText(const QJsonObject &o, const Keys &keys);
std::optional<double> optNumber(const QJsonObject &o, const Keys &keys);
double reqNumber(const QJsonObject &o, const Keys &keys);
// Reads through double, so whole numbers beyond 2^53 may lose their last digits before the cut.
std::optional<qint64> optInt(const QJsonObject &o, const Keys &keys);
std::optional<bool> optFlag(const QJsonObject &o, const Keys &keys);

// Text with "Z" or an offset is a UTC time; text without one is the machine's local time.
// Qt's ISO reader keeps that distinction, and unlike a conversion through local time it does
// not consult the zone database for every date of a page of products.
std::optional<QDateTime> optDate(const QJsonObject &o, const Keys &keys);
// A null inside the list is not skipped: it is no text and fails the whole read.
std::optional<QStringList> optTexts(const QJsonObject &o, const Keys &keys);
std::optional<QJsonObject> optRawObject(const QJsonObject &o, const Keys &keys);

// T needs a static fromJson. An exception from it passes through unchanged, so the message names
// the inner field without the outer key.
template <class T> std::optional<T> optRecord(const QJsonObject &o, const Keys &keys)
{
    const Slot s = find(o, keys);
    if (!s.found)
        return std::nullopt;
    if (!s.value().isObject())
        fail(keys, "must be an object");
    return T::fromJson(s.value().toObject());
}

// All or nothing: one bad element throws and the elements already read are dropped. An empty array
// gives an engaged empty list.
template <class T> std::optional<QList<T>> optRecords(const QJsonObject &o, const Keys &keys)
{
    const Slot s = find(o, keys);
    if (!s.found)
        return std::nullopt;
    if (!s.value().isArray())
        fail(keys, "must be a list of objects");
    const QJsonArray array = s.value().toArray();
    QList<T> out;
    out.reserve(array.size());
    for (auto it = array.constBegin(); it != array.constEnd(); ++it) {
        if (!it->isObject())
            fail(keys, "must hold only objects");
        out.append(T::fromJson(it->toObject()));
    }
    return out;
}

QString dateText(const QDateTime &dt);

// Every field is written, null for one without a value.
class ModelWriter {
public:
    // Fields come out in the order of the calls, so a toJson has to make them in declaration
    // order.
    void text(const char *key, const QString &v) { m_out.insert(QLatin1String(key), v); }
    void text(const char *key, const std::optional<QString> &v)
    {
        // A default-constructed QJsonValue is null, which keeps the key in the output.
        m_out.insert(QLatin1String(key), v ? QJsonValue(*v) : QJsonValue());
    }
    void number(const char *key, double v) { m_out.insertDecimal(QLatin1String(key), v); }
    void number(const char *key, const std::optional<double> &v)
    {
        // A branch rather than a conditional expression, because a number goes through
        // insertDecimal and null through insert.
        if (v)
            m_out.insertDecimal(QLatin1String(key), *v);
        else
            m_out.insert(QLatin1String(key), QJsonValue());
    }
    void integer(const char *key, const std::optional<qint64> &v)
    {
        m_out.insert(QLatin1String(key), v ? QJsonValue(*v) : QJsonValue());
    }
    void flag(const char *key, bool v) { m_out.insert(QLatin1String(key), v); }
    void flag(const char *key, const std::optional<bool> &v)
    {
        m_out.insert(QLatin1String(key), v ? QJsonValue(*v) : QJsonValue());
    }
    void date(const char *key, const std::optional<QDateTime> &v)
    {
        m_out.insert(QLatin1String(key), v ? QJsonValue(dateText(*v)) : QJsonValue());
    }
    void texts(const char *key, const std::optional<QStringList> &v)
    {
        m_out.insert(QLatin1String(key), v ? QJsonValue(QJsonArray::fromStringList(*v)) : QJsonValue());
    }
    void raw(const char *key, const std::optional<QJsonObject> &v)
    {
        m_out.insert(QLatin1String(key), v ? QJsonValue(*v) : QJsonValue());
    }
    void value(const char *key, const QJsonValue &v) { m_out.insert(QLatin1String(key), v); }
    template <class T> void record(const char *key, const std::optional<T> &v)
    {
        // The nested object is handed over as an OrderedObject; going through QJsonObject would
        // sort its keys.
        if (v)
            m_out.insert(QLatin1String(key), v->toJson());
        else
            m_out.insert(QLatin1String(key), QJsonValue());
    }
    template <class T> void records(const char *key, const QList<T> &v)
    {
        std::vector<json::OrderedObject> objects;
        objects.reserve(std::size_t(v.size()));
        for (const T &element : v)
            objects.push_back(element.toJson());
        m_out.insert(QLatin1String(key), objects);
    }
    template <class T> void records(const char *key, const std::optional<QList<T>> &v)
    {
        // Dereferencing selects the plain list overload above, so an engaged empty list is written
        // as [] and only a missing one as null.
        if (v)
            records(key, *v);
        else
            m_out.insert(QLatin1String(key), QJsonValue());
    }
    // A reference to the writer's own object: copy or move it out before the writer is destroyed.
    json::OrderedObject &out() { return m_out; }

private:
    json::OrderedObject m_out;
};

// "Name(field: value, ...)", null for a field without a value.
class TextForm {
public:
    explicit TextForm(const char *type) : m_text(QLatin1String(type) + u'(') {}
    template <class T> void add(const char *name, const T &value)
    {
        if (!m_first)
            m_text += QStringLiteral(", ");
        m_first = false;
        m_text += QLatin1String(name) + QStringLiteral(": ") + show(value);
    }
    // Leaves m_text as it is, so the closing bracket is not stored.
    QString done() { return m_text + u')'; }

private:
    // Texts are neither quoted nor escaped, so the result is for reading and cannot be parsed
    // back.
    static QString show(const QString &v) { return v; }
    // Prints the fewest digits that read back as the same double, so 0.1 gives "0.1".
    static QString show(double v) { return QString::number(v, 'g', QLocale::FloatingPointShortest); }
    static QString show(qint64 v) { return QString::number(v); }
    static QString show(bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); }
    static QString show(const QDateTime &v) { return dateText(v); }
    static QString show(ProductStatus v) { return identifierOf(v); }
    static QString show(EcommerceStatus v) { return identifierOf(v); }
    static QString show(const QJsonObject &v)
    {
        return QString::fromUtf8(QJsonDocument(v).toJson(QJsonDocument::Compact));
    }
    static QString show(const QStringList &v) { return u'[' + v.join(QStringLiteral(", ")) + u']'; }
    // The fallback for records. A type without an overload of its own, such as int, also lands
    // here and fails to compile for want of toString.
    template <class T> static QString show(const T &record) { return record.toString(); }
    template <class T> static QString show(const QList<T> &list)
    {
        QStringList parts;
        for (const T &element : list)
            parts << show(element);
        return u'[' + parts.join(QStringLiteral(", ")) + u']';
    }
    // Unwraps and picks the overload again for the inner type, so an optional list of records
    // needs no case of its own.
    template <class T> static QString show(const std::optional<T> &v)
    {
        return v ? show(*v) : QStringLiteral("null");
    }

    QString m_text;
    bool m_first = true;
};

// The entity type is deduced from toEntity, so a new record needs no entry here.
template <class T> auto entityOf(const std::optional<T> &model) -> std::optional<decltype(model->toEntity())>
{
    if (!model)
        return std::nullopt;
    return model->toEntity();
}

template <class T> auto entitiesOf(const QList<T> &models) -> QList<decltype(models.first().toEntity())>
{
    // The call to first() stands inside decltype and is never run, so an empty list is fine.
    QList<decltype(models.first().toEntity())> out;
    out.reserve(models.size());
    for (const T &model : models)
        out.append(model.toEntity());
    return out;
}

// Has to follow the list overload: its return type names entitiesOf, and argument-dependent lookup
// does not search this namespace for the records in zv.
template <class T>
auto entitiesOf(const std::optional<QList<T>> &models) -> std::optional<decltype(entitiesOf(*models))>
{
    if (!models)
        return std::nullopt;
    return entitiesOf(*models);
}

} // namespace zv::product_json
