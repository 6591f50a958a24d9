/*
 * Reads typed values out of a JSON object and throws when a value has the wrong kind. Each reader
 * asks find for a slot, returns an empty optional if there is none, checks the kind and converts;
 * the required forms add a presence check to the optional ones. Every failure ends in fail. Dates
 * first try a reader for one fixed layout and then Qt's parser, and dateText turns a date back
 * into text.
 */
#include "feature/product/data/models/product_model_json.h"

#include "core/utils/api_date_time.h"

#include <cmath>

namespace zv::product_json {

using json::JsonReadError;

// Never returns, which is why callers convert or dereference right after the check without an
// else.
[[noreturn]] void fail(const Keys &keys, const char *what)
{
    throw JsonReadError(QStringLiteral("field \"%1\" %2").arg(keys.describe(), QLatin1String(what)).toStdString());
}

Slot find(const QJsonObject &o, const Keys &keys)
{
    // Order of the keys is priority, and null moves on to the next: {"image_id": null, "file_id":
    // "a"} gives "a". A first value of the wrong kind is not passed over; the caller then fails on
    // it.
    for (const char *key : keys) {
        const auto it = o.constFind(QLatin1String(key));
        if (it != o.constEnd() && !it->isNull())
            return {it, true};
    }
    return {o.constEnd(), false};
}

std::optional<QString> optText(const QJsonObject &o, const Keys &keys)
{
    const Slot s = find(o, keys);
    if (!s.found)
        return std::nullopt;
    if (!s.value().isString())
        fail(keys, "must be text");
    return s.value().toString();
}

// Only presence and kind are checked, so an empty text is accepted.
QString reqText(const QJsonObject &o, const Keys &keys)
{
    std::optional<QString> v = optText(o, keys);
    if (!v)
        fail(keys, "is required");
    return *std::move(v);
}

std::optional<double> optNumber(const QJsonObject &o, const Keys &keys)
{
    const Slot s = find(o, keys);
    if (!s.found)
        return std::nullopt;
    if (!s.value().isDouble())
        fail(keys, "must be a number");
    return s.value().toDouble();
}

double reqNumber(const QJsonObject &o, const Keys &keys)
{
    const std::optional<double> v = optNumber(o, keys);
    if (!v)
        fail(keys, "is required");
    return *v;
}

std::optional<qint64> optInt(const QJsonObject &o, const Keys &keys)
{
    const std::optional<double> d = optNumber(o, keys);
    if (!d)
        return std::nullopt;
    // The bound lies just below 2^63, about 9.22e18, because converting a larger double to qint64
    // is undefined. The negated form also rejects NaN.
    if (!(std::fabs(*d) < 9.2e18))
        fail(keys, "is out of range");
    return qint64(std::trunc(*d));
}

std::optional<bool> optFlag(const QJsonObject &o, const Keys &keys)
{
    const Slot s = find(o, keys);
    if (!s.found)
        return std::nullopt;
    if (!s.value().isBool())
        fail(keys, "must be a boolean");
    return s.value().toBool();
}

namespace {

// "yyyy-MM-ddTHH:mm:ss[.fff]Z", the service's usual form, read without Qt's general parser.
std::optional<QDateTime> fastUtc(QStringView t)
{
    // Indexes without a bounds check, so it may run only after the length test below.
    const auto digits = [&](qsizetype from, qsizetype count) {
        int n = 0;
        for (qsizetype i = from; i < from + count; ++i) {
            const char16_t c = t[i].unicode();
            if (c < u'0' || c > u'9')
                return -1;
            n = n * 10 + (c - u'0');
        }
        return n;
    };
    // The length comes first, since the other tests index up to position 19. 20 characters fit
    // "2024-01-31T10:20:30Z" and 24 fit the same with ".123" before the Z.
    if ((t.size() != 20 && t.size() != 24) || t[4] != u'-' || t[7] != u'-' || (t[10] != u'T' && t[10] != u' ')
        || t[13] != u':' || t[16] != u':' || t.back() != u'Z' || (t.size() == 24 && t[19] != u'.'))
        return std::nullopt;
    const int ms = t.size() == 24 ? digits(20, 3) : 0;
    const QDate date(digits(0, 4), digits(5, 2), digits(8, 2));
    const QTime time(digits(11, 2), digits(14, 2), digits(17, 2), ms);
    if (ms < 0 || !date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, Qt::UTC);
}

} // namespace

std::optional<QDateTime> optDate(const QJsonObject &o, const Keys &keys)
{
    const Slot s = find(o, keys);
    if (!s.found)
        return std::nullopt;
    if (!s.value().isString())
        fail(keys, "must be a date text");
    QString text = s.value().toString().trimmed();
    if (const std::optional<QDateTime> utc = fastUtc(text))
        return utc;
    if (text.size() > 10 && text.at(10) == u' ')
        text[10] = u'T';
    QDateTime dt = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!dt.isValid())
        fail(keys, "must be an ISO 8601 date");
    // "2024-01-31T10:00:00+07:00" becomes 03:00 UTC. Local times are left as they are.
    if (dt.timeSpec() == Qt::OffsetFromUTC)
        dt = dt.toUTC();
    return dt;
}

std::optional<QStringList> optTexts(const QJsonObject &o, const Keys &keys)
{
    const Slot s = find(o, keys);
    if (!s.found)
        return std::nullopt;
    if (!s.value().isArray())
        fail(keys, "must be a list of texts");
    // Held in a variable so that both loop iterators belong to the same array.
    const QJsonArray array = s.value().toArray();
    QStringList out;
    out.reserve(array.size());
    for (auto it = array.constBegin(); it != array.constEnd(); ++it) {
        if (!it->isString())
            fail(keys, "must hold only texts");
        out << it->toString();
    }
    return out;
}

std::optional<QJsonObject> optRawObject(const QJsonObject &o, const Keys &keys)
{
    const Slot s = find(o, keys);
    if (!s.found)
        return std::nullopt;
    if (!s.value().isObject())
        fail(keys, "must be an object");
    return s.value().toObject();
}

QString dateText(const QDateTime &dt)
{
    // Written without a suffix, so that optDate reads it back as local time.
    if (dt.timeSpec() == Qt::LocalTime)
        return dt.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"));
    return toApiUtcString(dt);
}

} // namespace zv::product_json
