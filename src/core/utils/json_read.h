#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <initializer_list>
#include <optional>
#include <stdexcept>

// Readers for wire models. The tolerant readers never throw: an absent field, a null or a
// value of an unusable kind gives the default. The strict readers throw JsonReadError,
// naming the field, when a value is present but of the wrong kind (and, for the
// required ones, when it is absent).
namespace zv::json {

class JsonReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One key, or alternatives tried in order: the first present, non-null one wins.
class Keys {
public:
    static constexpr int Max = 8;
    Keys(const char *key) : m_keys{key}, m_count(1) {}
    Keys(std::initializer_list<const char *> keys)
    {
        for (const char *k : keys)
            if (m_count < Max)
                m_keys[m_count++] = k;
    }
    const char *const *begin() const { return m_keys; }
    const char *const *end() const { return m_keys + m_count; }
    QString describe() const;

private:
    const char *m_keys[Max] = {};
    int m_count = 0;
};

// The first present, non-null value under the keys, or an undefined value.
QJsonValue pick(const QJsonObject &o, const Keys &keys);

// Text: a string as it is, a number as its shortest text, a boolean as "true"/"false".
QString readString(const QJsonObject &o, const Keys &keys, const QString &fallback = {});
std::optional<QString> readOptString(const QJsonObject &o, const Keys &keys);
// Number: a number, or a text that parses as one (surrounding spaces allowed).
double readDouble(const QJsonObject &o, const Keys &keys, double fallback = 0.0);
std::optional<double> readOptDouble(const QJsonObject &o, const Keys &keys);
// Integer: as readDouble, truncated toward zero.
qint64 readInt(const QJsonObject &o, const Keys &keys, qint64 fallback = 0);
std::optional<qint64> readOptInt(const QJsonObject &o, const Keys &keys);
// Boolean: true/false, the numbers 1/0, the texts "true"/"false"/"1"/"0" (any case).
bool readBool(const QJsonObject &o, const Keys &keys, bool fallback = false);
std::optional<bool> readOptBool(const QJsonObject &o, const Keys &keys);
// Date and time: ISO 8601 text (with or without offset) or milliseconds since the epoch.
std::optional<QDateTime> readDate(const QJsonObject &o, const Keys &keys);
QJsonArray readList(const QJsonObject &o, const Keys &keys);
QJsonObject readObject(const QJsonObject &o, const Keys &keys);
// The record id from "_id" or "id" (text or number); an object id {"$oid": ...} is unwrapped.
QString readId(const QJsonObject &o);

// Strict readers. The Opt forms accept absent or null; the require forms do not.
std::optional<QString> strictString(const QJsonObject &o, const Keys &keys);
std::optional<double> strictDouble(const QJsonObject &o, const Keys &keys);
std::optional<bool> strictBool(const QJsonObject &o, const Keys &keys);
// A JSON integer exactly as qint64 (never through a double), a real truncated toward zero; text,
// or a real outside qint64's range, throws. readInt reads text and goes through a double.
std::optional<qint64> strictInt(const QJsonObject &o, const Keys &keys);
QString requireString(const QJsonObject &o, const Keys &keys);
double requireDouble(const QJsonObject &o, const Keys &keys);
bool requireBool(const QJsonObject &o, const Keys &keys);
qint64 requireInt(const QJsonObject &o, const Keys &keys);
QJsonObject requireObject(const QJsonObject &o, const Keys &keys);

// A number as text: a whole number in qint64's range as its digits ("4100", "10000000000000000"),
// anything else in the shortest form that reads back as the same double ("2.5", "1e+300").
QString numberText(double value);
// Any value as text for the point of sale's readers: a text as it is, a number by numberText,
// a boolean as "true"/"false", a list or an object as compact JSON; null and absent give none.
std::optional<QString> valueText(const QJsonValue &v);

// Lenient ISO 8601 text taken as it is written: a date alone, or a date and time with optional
// fractions and zone. "Z" or an offset gives a UTC value, no zone a local value with those
// wall-clock fields; text that does not parse gives none.
std::optional<QDateTime> parseIsoAsWritten(const QString &text);

// Value-level conversions used by the readers, for arrays of scalars.
std::optional<double> toNumber(const QJsonValue &v);
std::optional<QString> toText(const QJsonValue &v);
std::optional<QDateTime> toDate(const QJsonValue &v);

} // namespace zv::json
