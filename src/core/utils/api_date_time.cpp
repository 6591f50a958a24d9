/*
 * Turns date-times of the REST service into local QDateTime values and writes instants back as
 * text. The JSON overload converts to a QVariant and hands over to the variant overload, which
 * chooses a path by the stored type: date-time, integer or text. Each path that succeeds ends in
 * local time, and input that doesn't fit gives no value.
 */
#include "core/utils/api_date_time.h"
#include "core/utils/display_format.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>

#include <cstdlib>

namespace zv {

namespace {
// 100 million days of 86,400,000 ms on either side of the epoch.
constexpr qint64 maxEpochMs = 8'640'000'000'000'000LL;

std::optional<QDateTime> parseText(const QString &raw)
{
    const QString text = raw.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // The separators are optional, so "20261207" also matches: the year first takes six digits,
    // then gives back two for the month and day to fit. A zone is accepted only after a time.
    static const QRegularExpression iso(QRegularExpression::anchoredPattern(QStringLiteral(
        R"(([+-]?\d{4,6})-?(\d\d)-?(\d\d))"                           // date
        R"((?:[T ](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?)"      // time
        R"(( ?[zZ]| ?([-+])(\d\d)(?::?(\d\d))?)?)?)")));                // zone
    const QRegularExpressionMatch m = iso.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    int ms = 0;
    if (const QString fraction = m.captured(7); !fraction.isEmpty()) {
        // Milliseconds only; finer digits are dropped.
        QString millis = fraction.left(3);
        // Pads on the right because the digits are a fraction: ".5" becomes "500", not 5 ms.
        while (millis.size() < 3)
            millis += u'0';
        ms = millis.toInt();
    }
    // Groups that did not take part read as 0, so a date alone means midnight.
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), ms);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    QDateTime utc(date, time, Qt::UTC);
    if (!m.captured(9).isEmpty()) {
        const int offsetMinutes = m.captured(10).toInt() * 60 + m.captured(11).toInt();
        const int sign = m.captured(9) == u"-" ? -1 : 1;
        // Local time runs ahead of UTC under a positive offset, so it is subtracted: "14:05+07:00"
        // gives 420 minutes and 07:05 UTC.
        utc = utc.addSecs(-qint64(sign) * offsetMinutes * 60);
    }
    return utc.toLocalTime();
}

std::optional<QDateTime> fromEpochMs(qint64 ms)
{
    if (ms > maxEpochMs || ms < -maxEpochMs)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toLocalTime();
}
} // namespace

std::optional<QDateTime> parseApiDateTime(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        if (!dt.isValid())
            return std::nullopt;
        return dt.toLocalTime();
    }
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return fromEpochMs(value.toLongLong());
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong u = value.toULongLong();
        // Compared while still unsigned; after the cast, a huge value could turn negative and pass
        // as an instant before 1970.
        if (u > qulonglong(maxEpochMs))
            return std::nullopt;
        return fromEpochMs(qint64(u));
    }
    case QMetaType::QString:
        return parseText(value.toString());
    default:
        return std::nullopt;
    }
}

std::optional<QDateTime> parseApiDateTime(const QJsonValue &value)
{
    // QJsonValue::toVariant() gives LongLong for integral numbers and Double otherwise.
    return parseApiDateTime(value.toVariant());
}

QString toApiUtcString(const QDateTime &dateTime)
{
    return dateTime.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"));
}

QString toStandardDateTime(const QDateTime &dateTime)
{
    return fmt::shortDateTime(dateTime.toLocalTime());
}

QString currentTzOffset()
{
    const int offset = QDateTime::currentDateTime().offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    return QStringLiteral("%1%2:%3")
        .arg(offset < 0 ? QStringLiteral("-") : QStringLiteral("+"))
        .arg(minutes / 60, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

} // namespace zv
