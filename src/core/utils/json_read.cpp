/*
 * Turns the fields of a JSON object into C++ values. A reader first lets pick choose a value among
 * the alternative keys. The tolerant readers then convert it with toText, toNumber or toDate, or
 * test its type, and an empty optional becomes the fallback. The strict readers accept one JSON
 * type each and throw through wrongKind or missing; the require forms build on them, except
 * requireObject, which does its own checks.
 */
#include "core/utils/json_read.h"

#include <QJsonDocument>
#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>

#include <cmath>

namespace zv::json {

// Joins the alternatives with "|", so an error about the keys "_id" and "id" names the field
// "_id|id".
QString Keys::describe() const
{
    QStringList names;
    for (const char *k : *this)
        names << QString::fromLatin1(k);
    return names.join(u'|');
}

// A null does not stop the search, but a value of the wrong kind does: with keys a and b, {"a":
// null, "b": 5} gives 5, while {"a": [], "b": 5} gives the list and the caller's conversion then
// fails without trying b.
QJsonValue pick(const QJsonObject &o, const Keys &keys)
{
    for (const char *key : keys) {
        const QJsonValue v = o.value(QLatin1String(key));
        if (!v.isUndefined() && !v.isNull())
            return v;
    }
    return QJsonValue(QJsonValue::Undefined);
}

std::optional<double> toNumber(const QJsonValue &v)
{
    if (v.isDouble())
        return v.toDouble();
    if (v.isString()) {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        if (ok && std::isfinite(d))
            return d;
    }
    return std::nullopt;
}

std::optional<QString> toText(const QJsonValue &v)
{
    if (v.isString())
        return v.toString();
    if (v.isDouble()) {
        const double d = v.toDouble();
        // Whole numbers go through qint64 because the 'g' format below would write large ones with
        // an exponent. The limit also keeps infinities away from the cast.
        if (std::floor(d) == d && std::abs(d) < 1e15)
            return QString::number(static_cast<qint64>(d));
        // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 comes out as "0.3".
        // numberText keeps the digits needed to read back the same double.
        return QString::number(d, 'g', 15);
    }
    if (v.isBool())
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return std::nullopt;
}

QString numberText(double value)
{
    // Below 2^63 in magnitude, so the conversion is exact and cannot overflow.
    if (std::isfinite(value) && std::trunc(value) == value && std::fabs(value) < 9.2e18)
        return QString::number(qint64(value));
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// Unlike toText, this also accepts lists and objects, and its numbers are not cut to 15 digits.
std::optional<QString> valueText(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::String:
        return v.toString();
    case QJsonValue::Double:
        return numberText(v.toDouble());
    case QJsonValue::Bool:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return std::nullopt;
}

std::optional<QDateTime> toDate(const QJsonValue &v)
{
    if (v.isString()) {
        const QString s = v.toString().trimmed();
        if (s.isEmpty())
            return std::nullopt;
        // Text with an offset or "Z" keeps that time spec; text without one is taken as local
        // time.
        QDateTime dt = QDateTime::fromString(s, Qt::ISODateWithMs);
        if (!dt.isValid())
            dt = QDateTime::fromString(s, Qt::ISODate);
        if (dt.isValid())
            return dt;
        return std::nullopt;
    }
    // A number is always counted from the epoch in UTC, and a fraction of a millisecond is
    // dropped.
    if (v.isDouble())
        return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(v.toDouble()), Qt::UTC);
    return std::nullopt;
}

// The fallback also replaces a list or an object, but not an empty string, which counts as a
// value.
QString readString(const QJsonObject &o, const Keys &keys, const QString &fallback)
{
    return toText(pick(o, keys)).value_or(fallback);
}

std::optional<QString> readOptString(const QJsonObject &o, const Keys &keys)
{
    return toText(pick(o, keys));
}

double readDouble(const QJsonObject &o, const Keys &keys, double fallback)
{
    return toNumber(pick(o, keys)).value_or(fallback);
}

std::optional<double> readOptDouble(const QJsonObject &o, const Keys &keys)
{
    return toNumber(pick(o, keys));
}

qint64 readInt(const QJsonObject &o, const Keys &keys, qint64 fallback)
{
    return readOptInt(o, keys).value_or(fallback);
}

std::optional<qint64> readOptInt(const QJsonObject &o, const Keys &keys)
{
    const auto d = toNumber(pick(o, keys));
    // The limit is just under 2^53 (9007199254740992), the range in which a double holds whole
    // numbers exactly. Beyond it the result is none rather than a rounded number.
    if (!d || std::abs(*d) > 9.0e15)
        return std::nullopt;
    return static_cast<qint64>(std::trunc(*d));
}

// Other numbers and texts are not taken as true: 2 or "yes" gives none, so readBool returns its
// fallback for them.
std::optional<bool> readOptBool(const QJsonObject &o, const Keys &keys)
{
    const QJsonValue v = pick(o, keys);
    if (v.isBool())
        return v.toBool();
    if (v.isDouble()) {
        if (v.toDouble() == 1.0)
            return true;
        if (v.toDouble() == 0.0)
            return false;
    }
    if (v.isString()) {
        const QString s = v.toString().trimmed().toLower();
        if (s == u"true" || s == u"1")
            return true;
        if (s == u"false" || s == u"0")
            return false;
    }
    return std::nullopt;
}

bool readBool(const QJsonObject &o, const Keys &keys, bool fallback)
{
    return readOptBool(o, keys).value_or(fallback);
}

std::optional<QDateTime> readDate(const QJsonObject &o, const Keys &keys)
{
    return toDate(pick(o, keys));
}

// An absent field and one that is not a list both give an empty list, so the caller cannot tell
// them apart.
QJsonArray readList(const QJsonObject &o, const Keys &keys)
{
    const QJsonValue v = pick(o, keys);
    return v.isArray() ? v.toArray() : QJsonArray();
}

QJsonObject readObject(const QJsonObject &o, const Keys &keys)
{
    const QJsonValue v = pick(o, keys);
    return v.isObject() ? v.toObject() : QJsonObject();
}

// {"_id": {"$oid": "65a"}} gives "65a" and {"id": 42} gives "42". An object without a usable
// "$oid" gives an empty text and does not fall back to "id", because pick has already settled on
// "_id".
QString readId(const QJsonObject &o)
{
    const QJsonValue v = pick(o, {"_id", "id"});
    if (v.isObject())
        return toText(v.toObject().value(QLatin1String("$oid"))).value_or(QString());
    return toText(v).value_or(QString());
}

std::optional<QDateTime> parseIsoAsWritten(const QString &raw)
{
    const QString text = raw.trimmed();
    // Groups 1 to 3 hold the date, 4 to 6 the time, 7 the fraction, 8 the whole zone, 9 the
    // offset's sign, and 10 and 11 its hours and minutes. The zone is nested in the time part, so
    // a date alone cannot carry one. The pattern is compiled once and anchored, so trailing text
    // makes the match fail.
    static const QRegularExpression iso(QRegularExpression::anchoredPattern(QStringLiteral(
        R"(([+-]?\d{4,6})-?(\d\d)-?(\d\d))"                              // date
        R"((?:[Tt ](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?)"       // time
        R"(( ?[zZ]| ?([-+])(\d\d)(?::?(\d\d))?)?)?)")));                   // zone
    const QRegularExpressionMatch m = iso.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    int ms = 0;
    if (const QString fraction = m.captured(7); !fraction.isEmpty()) {
        // The fraction is padded or cut to three digits: "5" means 500 ms, and "1239" becomes 123
        // ms without rounding.
        QString millis = fraction.left(3);
        while (millis.size() < 3)
            millis += u'0';
        ms = millis.toInt();
    }
    // A group that took no part in the match converts to 0, so a date alone becomes midnight and
    // missing minutes or seconds are zero.
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), ms);
    // The pattern checks only digit counts; this rejects values such as month 13 or hour 25.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    if (m.captured(8).isEmpty())
        return QDateTime(date, time, Qt::LocalTime);
    QDateTime utc(date, time, Qt::UTC);
    if (!m.captured(9).isEmpty()) {
        const int offsetMinutes = m.captured(10).toInt() * 60 + m.captured(11).toInt();
        const int sign = m.captured(9) == u"-" ? -1 : 1;
        // The offset is subtracted to reach UTC: 07:30+07:00 has 420 offset minutes, so 25200
        // seconds are taken off and the result is 00:30 UTC. With "Z" the sign group is empty and
        // the fields stay as they are.
        utc = utc.addSecs(-qint64(sign) * offsetMinutes * 60);
    }
    return utc;
}

namespace {
// Being noreturn, this and missing let the callers use the value right after the check without an
// else branch.
[[noreturn]] void wrongKind(const Keys &keys, const char *expected)
{
    throw JsonReadError(QStringLiteral("field \"%1\" must be %2")
                            .arg(keys.describe(), QLatin1String(expected))
                            .toStdString());
}
[[noreturn]] void missing(const Keys &keys)
{
    throw JsonReadError(QStringLiteral("field \"%1\" is required").arg(keys.describe()).toStdString());
}
} // namespace

// pick skips nulls, so a null field counts as absent here and in the other strict readers. Nothing
// is converted: a number in a text field throws.
std::optional<QString> strictString(const QJsonObject &o, const Keys &keys)
{
    const QJsonValue v = pick(o, keys);
    if (v.isUndefined())
        return std::nullopt;
    if (!v.isString())
        wrongKind(keys, "text");
    return v.toString();
}

std::optional<double> strictDouble(const QJsonObject &o, const Keys &keys)
{
    const QJsonValue v = pick(o, keys);
    if (v.isUndefined())
        return std::nullopt;
    if (!v.isDouble())
        wrongKind(keys, "a number");
    return v.toDouble();
}

std::optional<qint64> strictInt(const QJsonObject &o, const Keys &keys)
{
    const QJsonValue v = pick(o, keys);
    if (v.isUndefined())
        return std::nullopt;
    if (!v.isDouble())
        wrongKind(keys, "a number");
    // toInteger gives its fallback for a value that is not a whole qint64: two fallbacks that
    // agree mean the value itself.
    const qint64 whole = v.toInteger(0);
    // For 5 both calls give 5; for 2.5 they give 0 and 1, which differ, so the value goes on to
    // truncation and gives 2.
    if (whole == v.toInteger(1))
        return whole;
    const double truncated = std::trunc(v.toDouble());
    // The lower bound, -2^63, is itself a qint64, but 2^63 is not, hence the strict comparison
    // above. Negating the whole test makes a NaN fail as well.
    if (!(truncated >= -9223372036854775808.0 && truncated < 9223372036854775808.0))
        wrongKind(keys, "an integer within range");
    return static_cast<qint64>(truncated);
}

std::optional<bool> strictBool(const QJsonObject &o, const Keys &keys)
{
    const QJsonValue v = pick(o, keys);
    if (v.isUndefined())
        return std::nullopt;
    if (!v.isBool())
        wrongKind(keys, "a boolean");
    return v.toBool();
}

// A value of the wrong kind has already thrown inside strictString, so an empty optional can only
// mean absent or null. An empty string is accepted.
QString requireString(const QJsonObject &o, const Keys &keys)
{
    auto v = strictString(o, keys);
    if (!v)
        missing(keys);
    return *v;
}

double requireDouble(const QJsonObject &o, const Keys &keys)
{
    auto v = strictDouble(o, keys);
    if (!v)
        missing(keys);
    return *v;
}

bool requireBool(const QJsonObject &o, const Keys &keys)
{
    auto v = strictBool(o, keys);
    if (!v)
        missing(keys);
    return *v;
}

qint64 requireInt(const QJsonObject &o, const Keys &keys)
{
    auto v = strictInt(o, keys);
    if (!v)
        missing(keys);
    return *v;
}

// An empty object passes, since only its presence and kind are checked.
QJsonObject requireObject(const QJsonObject &o, const Keys &keys)
{
    const QJsonValue v = pick(o, keys);
    if (v.isUndefined())
        missing(keys);
    if (!v.isObject())
        wrongKind(keys, "an object");
    return v.toObject();
}

} // namespace zv::json
