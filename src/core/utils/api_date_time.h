#pragma once

#include <QDateTime>
#include <QJsonValue>
#include <QString>
#include <QVariant>

#include <optional>

namespace zv {

// A date-time of the REST service as local time. Accepts a QDateTime (same instant), an
// integer of milliseconds since the epoch (within +-8.64e15), or ISO 8601 text (date alone,
// date and time with "T" or a blank, optional fractions, optional "Z" or offset). Text without
// "Z" or an offset is read as UTC, never as local time. Anything else gives none.
std::optional<QDateTime> parseApiDateTime(const QVariant &value);
// The same for a JSON value; only integral numbers count as milliseconds.
std::optional<QDateTime> parseApiDateTime(const QJsonValue &value);

// The instant in UTC as "yyyy-MM-ddTHH:mm:ss.zzzZ". QDateTime keeps milliseconds only, so no
// microsecond digits ever follow.
QString toApiUtcString(const QDateTime &dateTime);

// Local time as "MMM dd, yyyy · HH:mm", the month abbreviated in the default QLocale.
QString toStandardDateTime(const QDateTime &dateTime);

// The local zone's present offset from UTC, "+07:00" in Cambodia.
QString currentTzOffset();

} // namespace zv
