#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

class QDate;
class QDateTime;

// How the interface writes an amount, a count and a date: one form per language, used by every
// page. Digits are Latin with "," between thousands and "." before decimals in every language,
// as the money fields read them back; month and day names follow the interface language. Places
// whose text form is fixed (exports, printed lines) keep their own.
namespace zv::fmt {

// Whether a positive amount shows its sign: "+$1,333.55" in a list of movements.
enum class Sign { negativeOnly, always };

// "1,284", "-1,284".
QString count(qint64 value);
// A real with at most `places` decimals, trailing zeros dropped: "16.5", "4,100", "0.25".
QString number(double value, int places = 2);
// "16.5%".
QString percent(double value, int places = 1);

// US cents, grouped, the sign before the currency sign: "$1,070.40", "-$3.00", "+$1,333.55".
QString usd(qint64 cents, Sign sign = Sign::negativeOnly);
// Whole dollars, where cents would only be noise (an average over customers): "$1,234".
QString usdWhole(qint64 dollars, Sign sign = Sign::negativeOnly);
// Whole riel: "៛41,000", "-៛500".
QString riel(qint64 riel, Sign sign = Sign::negativeOnly);
// Whole coins: "1,200".
inline QString coins(qint64 value) { return count(value); }

// A run that reads left to right whatever the interface (an amount, a code, a phone number):
// in a right-to-left interface it is held between left-to-right marks, so that its sign and
// currency stay where they are written, after a right-to-left mark, so that a label showing only
// it aligns as the labels around it. The amount and count functions above already do this.
QString ltrRun(const QString &text);

// "07 Dec 2026" (short) and "Monday, 7 December 2026" (long), in the interface language;
// empty for an invalid date.
QString shortDate(const QDate &date);
QString longDate(const QDate &date);
// "December 2026".
QString monthYear(const QDate &date);
// "14:05". A moment is written in its own time zone: the caller converts it (local time, the
// store's zone) first.
QString time(const QDateTime &moment);
// The short date and the time of a moment: "17 Dec 2026, 14:05".
QString shortDateTime(const QDateTime &moment);
// The short date of a moment.
QString shortDate(const QDateTime &moment);

// The same in a given language ("en", "km", "ar"): for tests and for a text shown in another
// language than the interface's.
QString shortDateIn(const QString &language, const QDate &date);
QString longDateIn(const QString &language, const QDate &date);
QString monthYearIn(const QString &language, const QDate &date);

// A date this formatter wrote in `from` (a short or long date, a month and year, a short date and
// time), written again in `to`: "07 Dec 2026" becomes "07 ធ្នូ 2026". None for any other text.
std::optional<QString> dateTextIn(const QString &from, const QString &to, const QString &text);

} // namespace zv::fmt
