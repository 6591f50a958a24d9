/*
 * Writes amounts, counts and dates as display text. Integer amounts are split into an unsigned
 * magnitude and a sign, grouped, signed last and then passed through `ltrRun`. Dates are built by
 * functions that take a language, and the overloads without one ask the Translator on each call,
 * so a language change shows in the next text written. `dateTextIn` works backwards by writing
 * candidate dates and comparing, so it depends on the exact output of the date writers.
 */
#include "core/utils/display_format.h"

#include "core/services/translator.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace zv::fmt {

namespace {

QString interfaceLanguage()
{
    return Translator::instance().language();
}

bool rightToLeft(const QString &language)
{
    return language == u"ar";
}

// The comma a language puts between parts of a date: Khmer writes none, Arabic its own.
QString listSeparator(const QString &language)
{
    if (language == u"km")
        return QStringLiteral(" ");
    if (language == u"ar")
        return QStringLiteral("\u060C ");
    return QStringLiteral(", ");
}

// Any language other than "km" and "ar" falls back to English names.
QLocale namesLocale(const QString &language)
{
    if (language == u"km")
        return QLocale(QLocale::Khmer, QLocale::Cambodia);
    if (language == u"ar")
        return QLocale(QLocale::Arabic, QLocale::UnitedArabEmirates);
    return QLocale(QLocale::English, QLocale::UnitedKingdom);
}

// `magnitudeText` already holds the currency sign, which is why the minus lands before it: "-" and
// "$3.00" give "-$3.00". Zero gets no sign, even with `Sign::always`.
QString signed_(qint64 value, Sign sign, const QString &magnitudeText)
{
    if (value < 0)
        return u'-' + magnitudeText;
    if (sign == Sign::always && value > 0)
        return u'+' + magnitudeText;
    return magnitudeText;
}

quint64 magnitudeOf(qint64 value)
{
    // Through an unsigned magnitude so the smallest 64-bit value does not overflow.
    return value < 0 ? quint64(0) - quint64(value) : quint64(value);
}

QString groupedMagnitude(quint64 magnitude)
{
    QString digits = QString::number(magnitude);
    // Works from the right so that earlier insertions don't move later ones: "1234567" becomes
    // "1234,567", then "1,234,567". Stopping at 0 keeps "123" from becoming ",123".
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, u',');
    return digits;
}

} // namespace

QString count(qint64 value)
{
    return ltrRun(signed_(value, Sign::negativeOnly, groupedMagnitude(magnitudeOf(value))));
}

// Rounds first, then trims, groups and signs: 4100 with two places goes from "4100.00" to "4100"
// to "4,100". NaN and infinity are written as "0".
QString number(double value, int places)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    places = qBound(0, places, 6);
    QString text = QString::number(std::fabs(value), 'f', places);
    // Without this check, "100" written with no decimals would lose its zeros and become "1".
    if (places > 0) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    const qsizetype point = text.indexOf(u'.');
    QString whole = point < 0 ? text : text.left(point);
    for (qsizetype at = whole.size() - 3; at > 0; at -= 3)
        whole.insert(at, u',');
    text = point < 0 ? whole : whole + text.mid(point);
    // Decided on the rounded text, so that -0.001 with two places reads "0" and not "-0".
    const bool negative = value < 0 && text != u"0";
    return negative ? u'-' + text : text;
}

QString percent(double value, int places)
{
    // The percent sign is added before the wrapping, so it stays inside the marks.
    return ltrRun(number(value, places) + u'%');
}

// Integer arithmetic throughout, so no cent is lost to rounding: 107005 gives 1070 and 5, padded
// to "$1,070.05".
QString usd(qint64 cents, Sign sign)
{
    const quint64 magnitude = magnitudeOf(cents);
    const QString text = u'$' + groupedMagnitude(magnitude / 100) + u'.'
                         + QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0'));
    return ltrRun(signed_(cents, sign, text));
}

QString usdWhole(qint64 dollars, Sign sign)
{
    return ltrRun(signed_(dollars, sign, u'$' + groupedMagnitude(magnitudeOf(dollars))));
}

QString riel(qint64 riel, Sign sign)
{
    return ltrRun(signed_(riel, sign, QStringLiteral("\u17DB") + groupedMagnitude(magnitudeOf(riel))));
}

QString ltrRun(const QString &text)
{
    if (!rightToLeft(interfaceLanguage()) || text.isEmpty())
        return text;
    // A right-to-left mark first, so that a label holding only the figure still aligns to the
    // right-to-left side like its neighbours; then the run itself between left-to-right marks.
    return QString(QChar(0x200F)) + QChar(0x200E) + text + QChar(0x200E);
}

QString shortDateIn(const QString &language, const QDate &date)
{
    if (!date.isValid())
        return QString();
    const QString month = namesLocale(language).monthName(date.month(), QLocale::ShortFormat);
    return QStringLiteral("%1").arg(date.day(), 2, 10, QLatin1Char('0')) + u' ' + month + u' ' + QString::number(date.year());
}

QString longDateIn(const QString &language, const QDate &date)
{
    if (!date.isValid())
        return QString();
    const QLocale names = namesLocale(language);
    return names.dayName(date.dayOfWeek(), QLocale::LongFormat) + listSeparator(language) + QString::number(date.day())
           + u' ' + names.monthName(date.month(), QLocale::LongFormat) + u' ' + QString::number(date.year());
}

QString monthYearIn(const QString &language, const QDate &date)
{
    if (!date.isValid())
        return QString();
    // The standalone form is used because some languages write a month differently when no day
    // goes with it.
    return namesLocale(language).standaloneMonthName(date.month(), QLocale::LongFormat) + u' ' + QString::number(date.year());
}

// Finds the date by trial: the year and day are read from the digits, each month is tried, and the
// text must equal what this formatter would write. A wrong weekday or a missing leading zero in a
// short date therefore gives none.
std::optional<QString> dateTextIn(const QString &from, const QString &to, const QString &text)
{
    if (from == to || text.size() < 6 || text.size() > 64)
        return std::nullopt;
    // Exactly four digits in a row, so part of a longer number is not taken for a year.
    static const QRegularExpression year(QStringLiteral(R"((?<!\d)(\d{4})(?!\d))"));
    const QRegularExpressionMatch y = year.match(text);
    if (!y.hasMatch())
        return std::nullopt;
    // A time after the date: "17 Dec 2026, 14:05".
    static const QRegularExpression clock(QStringLiteral(R"(^(.*)(\d{2}):(\d{2})$)"));
    const QString separator = listSeparator(from);
    // The time is split off only where the source language's separator stands before it. "17 Dec
    // 2026, 14:05" leaves "17 Dec 2026" for the recursive call, and the clock digits are carried
    // over unchanged.
    if (const QRegularExpressionMatch c = clock.match(text); c.hasMatch() && c.captured(1).endsWith(separator)) {
        const QString datePart = c.captured(1).chopped(separator.size());
        if (auto date = dateTextIn(from, to, datePart))
            return *date + listSeparator(to) + c.captured(2) + u':' + c.captured(3);
        return std::nullopt;
    }
    static const QRegularExpression dayOfMonth(QStringLiteral(R"((?<!\d)(\d{1,2})(?!\d))"));
    const QRegularExpressionMatch d = dayOfMonth.match(text);
    const int yearValue = y.captured(1).toInt();
    // A month and year has no day number; 1 keeps the candidate date valid in every month.
    const int dayValue = d.hasMatch() ? d.captured(1).toInt() : 1;
    // The month is the one whose name writes the text again exactly.
    for (int month = 1; month <= 12; ++month) {
        const QDate first(yearValue, month, 1);
        if (monthYearIn(from, first) == text)
            return monthYearIn(to, first);
        const QDate date(yearValue, month, dayValue);
        // The day may not exist in the month being tried, such as 31 in April.
        if (!date.isValid())
            continue;
        if (shortDateIn(from, date) == text)
            return shortDateIn(to, date);
        if (longDateIn(from, date) == text)
            return longDateIn(to, date);
    }
    return std::nullopt;
}

QString shortDate(const QDate &date)
{
    return shortDateIn(interfaceLanguage(), date);
}

QString longDate(const QDate &date)
{
    return longDateIn(interfaceLanguage(), date);
}

QString monthYear(const QDate &date)
{
    return monthYearIn(interfaceLanguage(), date);
}

QString time(const QDateTime &moment)
{
    if (!moment.isValid())
        return QString();
    return moment.time().toString(QStringLiteral("HH:mm"));
}

QString shortDate(const QDateTime &moment)
{
    return moment.isValid() ? shortDate(moment.date()) : QString();
}

QString shortDateTime(const QDateTime &moment)
{
    if (!moment.isValid())
        return QString();
    // `dateTextIn` splits at this same separator, so the two must stay in step.
    return shortDate(moment.date()) + listSeparator(interfaceLanguage()) + time(moment);
}

} // namespace zv::fmt
