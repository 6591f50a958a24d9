#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

class QLocale;

// Money is counted in whole US cents (riel in whole riel). Doubles appear only at the edges:
// a price read from JSON, a number written to a request, a rate. Every amount of one sale is
// rounded once, here, so what is shown, printed, sent and stored is one number.
namespace zv::money {

using Cents = qint64;

// A real rounded to the nearest whole number, halves away from zero. The value is first
// brought to eight decimals so that 2.225 * 100 (222.49999999999997 in binary) counts as the
// half it was typed as (fewer decimals for large values). A value that is not finite or outside qint64 gives 0.
qint64 roundHalfUp(double value);

// Dollars read from outside (JSON, a field) as whole cents.
Cents centsFromDollars(double dollars);
// The dollar value of whole cents, for a JSON number or a text with two places.
double dollarsFromCents(Cents cents);

// The dollars of whole cents with two places and no grouping: "14.03", "-0.50".
QString decimalText(Cents cents);

// A whole number with "," between thousands, Latin digits in every interface language so that
// a field reads back what it wrote: "1,234", "-1,234".
QString groupedWhole(qint64 value);
// Dollars of whole cents as shown: "$1,234.50"; a negative amount "-$6.00".
QString usdText(Cents cents);

// The locale amounts and counts are written in for an interface locale: that locale with its
// grouping, but English for the C locale and for Khmer, whose separators ("$1.284,75") would
// read as another amount beside the till's and the receipts' "$1,284.75".
QLocale amountLocale(const QLocale &interfaceLocale);

// The part of an amount a percentage takes, rounded once: 10 % of 225 cents is 23 cents.
Cents percentOf(Cents amount, double percent);

// Whole riel for an amount of cents at a rate of riel per dollar, rounded once.
qint64 rielFromCents(Cents cents, double usdToKhrRate);
// Whole cents for an amount of riel; 0 when the rate is not above 0.
Cents centsFromRiel(qint64 riel, double usdToKhrRate);

// How an amount is typed: in dollars to the cent, or in whole riel at a rate of riel per
// dollar. The riel step is the multiple riel are shown rounded to (0 or less: none).
struct Entry {
    bool riel = false;
    double usdToKhrRate = 0.0;
    qint64 rielStep = 0;

    bool rateUsable() const;
    bool operator==(const Entry &) const = default;
};

// Why a typed amount could not be read.
enum class EntryError {
    unreadable,  // not a number
    rielDecimal, // a decimal point in a riel amount
    noRate,      // riel without a usable rate
    tooLarge,    // beyond what cents can hold
};

// A typed amount, read once: none when the text is empty after trimming.
struct EntryRead {
    std::optional<Cents> cents;
    std::optional<EntryError> error;

    bool empty() const { return !cents && !error; }
    bool operator==(const EntryRead &) const = default;
};

// A typed number with its blanks dropped and "," read only between groups of three digits
// ("1,250.5" gives "1250.5"): empty for a blank text, none for a text that is no plain decimal
// number (so a decimal comma never turns 1,5 into 15). A leading sign is kept.
std::optional<QString> typedNumberText(const QString &text);
// The value of typedNumberText; none for a blank or unreadable text. For amounts that are not
// money, such as a stock count.
std::optional<double> readTypedNumber(const QString &text);

// Reads a typed amount as whole cents. Blanks anywhere are dropped and "," is read only between
// groups of three digits ("1,250.5", "41,000"); any other comma makes the text unreadable, so a
// decimal comma never turns 1,5 into 15. A leading sign is read, for the caller to refuse.
// Dollars are rounded once to the cent (half away from zero); riel must be whole and are
// converted at the rate, rounded once.
EntryRead readEntry(const QString &text, const Entry &entry);

// Whole riel rounded to the nearest multiple of the step, halves away from zero.
qint64 rielStepped(qint64 riel, qint64 step);

// Cents as a field writes them back: "12.50" in dollars; in riel the cents at the rate rounded
// to the step ("41000"), empty without a usable rate. With `grouped`, thousands are separated
// by "," ("1,234.50", "41,000").
QString entryText(Cents cents, const Entry &entry, bool grouped = false);

// Whole cents of a real from outside (JSON, a stored draft) as cents, or none when it is not a
// finite number cents can hold.
std::optional<Cents> centsFromDollarsChecked(double dollars);

} // namespace zv::money
