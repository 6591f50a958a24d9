/*
 * Creates printer profiles, copies them with changes and carries them to JSON and back, with times
 * counted in microseconds since the epoch. Reading goes key by key through small helpers that
 * throw JsonReadError at the first problem, so a caller gets either a complete profile or an
 * exception. The time parser itself reports bad text by an empty optional, which the helper around
 * it turns into that exception. The id counter is the one changing state that calls share, and it
 * is atomic.
 */
#include "feature/printing/domain/entities/printer_profile_entity.h"

#include "core/utils/json_read.h"

#include <QAtomicInteger>
#include <QRegularExpression>

#include <chrono>

namespace zv {

namespace {

qint64 floorDiv(qint64 a, qint64 b)
{
    // C++ division drops the fraction toward zero, so an inexact quotient of operands with
    // differing signs is one too high: -1500 / 1000 gives -1 and becomes -2.
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

[[noreturn]] void fail(const QString &message)
{
    throw json::JsonReadError(message.toStdString());
}

QString printerProfileEntityRequiredText(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    // A null counts as missing, while an empty text passes.
    if (v.isUndefined() || v.isNull())
        fail(QStringLiteral("missing field \"%1\"").arg(QLatin1String(key)));
    if (!v.isString())
        fail(QStringLiteral("field \"%1\" must be text").arg(QLatin1String(key)));
    return v.toString();
}

QJsonObject requiredObject(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        fail(QStringLiteral("missing field \"%1\"").arg(QLatin1String(key)));
    if (!v.isObject())
        fail(QStringLiteral("field \"%1\" must be an object").arg(QLatin1String(key)));
    return v.toObject();
}

ProfileTime requiredTime(const QJsonObject &o, const char *key)
{
    const QString text = printerProfileEntityRequiredText(o, key);
    std::optional<ProfileTime> t = ProfileTime::parseIso(text);
    if (!t)
        fail(QStringLiteral("field \"%1\" is not a valid date: %2").arg(QLatin1String(key), text));
    return *t;
}

// Ids stay distinct within one microsecond.
QAtomicInteger<qint64> idCounter{0};

} // namespace

// A time with an offset keeps its instant but not the offset, and counts as UTC from then on.
// QDateTime has no microseconds to give, so the count is a multiple of 1000.
ProfileTime::ProfileTime(const QDateTime &time)
    : microsSinceEpoch(time.toMSecsSinceEpoch() * 1000),
      isUtc(time.timeSpec() == Qt::UTC || time.timeSpec() == Qt::OffsetFromUTC)
{
}

ProfileTime ProfileTime::now()
{
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return ProfileTime(std::chrono::duration_cast<std::chrono::microseconds>(since).count(), false);
}

qint64 ProfileTime::msSinceEpoch() const
{
    return floorDiv(microsSinceEpoch, 1000);
}

QDateTime ProfileTime::toDateTime() const
{
    return QDateTime::fromMSecsSinceEpoch(msSinceEpoch(), isUtc ? Qt::UTC : Qt::LocalTime);
}

QString ProfileTime::toIsoString() const
{
    QString out = toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    // Rounding down keeps this remainder within 0 to 999 even before 1970: a count of -1 is
    // millisecond -1 plus 999. The padding is needed because a remainder of 5 must follow the
    // milliseconds as 005.
    const qint64 micros = microsSinceEpoch - msSinceEpoch() * 1000;
    if (micros != 0)
        out += QStringLiteral("%1").arg(micros, 3, 10, QLatin1Char('0'));
    if (isUtc)
        out += QLatin1Char('Z');
    return out;
}

std::optional<ProfileTime> ProfileTime::parseIso(QStringView text)
{
    // Groups 1 to 3 are the date, 4 to 7 the hour, minute, second and fraction, 8 the whole zone
    // suffix, and 9 to 11 the offset's sign, hours and minutes. A suffix is accepted only after a
    // time.
    static const QRegularExpression pattern(QStringLiteral(
        "^([+-]?\\d{4,6})-?(\\d\\d)-?(\\d\\d)"
        "(?:[ T](\\d\\d)(?::?(\\d\\d)(?::?(\\d\\d)(?:[.,](\\d+))?)?)?"
        "( ?[zZ]| ?([-+])(\\d\\d)(?::?(\\d\\d))?)?)?$"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    // Parts left out count as 0, so 2024-05-01T10 means ten o'clock sharp.
    const auto number = [&](int group) { return m.capturedView(group).isEmpty() ? 0 : m.capturedView(group).toInt(); };
    const QDate date(number(1), number(2), number(3));
    if (!date.isValid())
        return std::nullopt;
    const QStringView fraction = m.capturedView(7);
    qint64 fractionMicros = 0;
    // Six digits are taken, padded or cut: .5 gives 500000 and .1234567 gives 123456. QTime then
    // receives 123 as milliseconds, and the remaining 456 is added to the count below.
    for (int i = 0; i < 6; ++i)
        fractionMicros = fractionMicros * 10 + (i < fraction.size() ? fraction[i].digitValue() : 0);
    const QTime time(number(4), number(5), number(6), int(fractionMicros / 1000));
    if (!time.isValid())
        return std::nullopt;
    const bool utc = m.capturedLength(8) > 0;
    // Text with an offset is first read as if it were UTC and corrected afterwards; text without a
    // suffix is read in the system's time zone.
    const qint64 ms = QDateTime(date, time, utc ? Qt::UTC : Qt::LocalTime).toMSecsSinceEpoch();
    qint64 micros = ms * 1000 + fractionMicros % 1000;
    if (m.capturedLength(9) > 0) {
        const int hours = number(10);
        const int minutes = number(11);
        if (hours > 23 || minutes > 59)
            return std::nullopt;
        const qint64 offset = (qint64(hours) * 60 + minutes) * 60 * 1000 * 1000;
        // Clocks at a positive offset run ahead of UTC, so the offset is subtracted: 12:00+02:00
        // loses 7200000000 microseconds and becomes 10:00 UTC.
        micros += m.capturedView(9) == u"-" ? offset : -offset;
    }
    return ProfileTime(micros, utc);
}

PrinterProfileEntity PrinterProfileEntity::create(const PrinterConfig &config, const QString &name)
{
    // One clock reading serves the id and both stamps, so a new profile has createdAt equal to
    // updatedAt.
    const ProfileTime now = ProfileTime::now();
    // The count before the addition is returned, so the first id of a process ends in -0.
    const qint64 n = idCounter.fetchAndAddOrdered(1);
    PrinterProfileEntity out;
    out.id = QString::number(now.microsSinceEpoch) + QLatin1Char('-') + QString::number(n);
    out.name = name;
    out.config = config;
    out.receiptTemplate = ReceiptTemplateEntity::defaults();
    out.isDefault = false;
    out.createdAt = now;
    out.updatedAt = now;
    return out;
}

PrinterProfileEntity PrinterProfileEntity::copyWith(const PrinterProfileChanges &c) const
{
    PrinterProfileEntity out = *this;
    if (c.id)
        out.id = *c.id;
    if (c.name)
        out.name = *c.name;
    if (c.config)
        out.config = *c.config;
    if (c.receiptTemplate)
        out.receiptTemplate = *c.receiptTemplate;
    // Presence is tested, not the value, so passing false does clear the flag.
    if (c.isDefault)
        out.isDefault = *c.isDefault;
    if (c.createdAt)
        out.createdAt = *c.createdAt;
    if (c.updatedAt)
        out.updatedAt = *c.updatedAt;
    return out;
}

printing_json::OrderedObject PrinterProfileEntity::toJson() const
{
    printing_json::OrderedObject o;
    o.add(QStringLiteral("id"), id);
    o.add(QStringLiteral("name"), name);
    o.addObject(QStringLiteral("config"), config.toJson());
    o.addObject(QStringLiteral("template"), receiptTemplate.toJson());
    o.add(QStringLiteral("isDefault"), isDefault);
    o.add(QStringLiteral("createdAt"), createdAt.toIsoString());
    o.add(QStringLiteral("updatedAt"), updatedAt.toIsoString());
    return o;
}

PrinterProfileEntity PrinterProfileEntity::fromJson(const QJsonObject &json)
{
    PrinterProfileEntity out;
    out.id = printerProfileEntityRequiredText(json, "id");
    out.name = printerProfileEntityRequiredText(json, "name");
    out.config = PrinterConfig::fromJson(requiredObject(json, "config"));
    out.receiptTemplate = ReceiptTemplateEntity::fromJson(requiredObject(json, "template"));
    const QJsonValue flag = json.value(QLatin1String("isDefault"));
    // Checked beforehand because toBool(false) would quietly read a text or a number as false.
    if (!flag.isUndefined() && !flag.isNull() && !flag.isBool())
        fail(QStringLiteral("field \"isDefault\" must be a boolean"));
    out.isDefault = flag.toBool(false);
    out.createdAt = requiredTime(json, "createdAt");
    out.updatedAt = requiredTime(json, "updatedAt");
    return out;
}

} // namespace zv
