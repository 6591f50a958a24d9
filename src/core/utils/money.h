#pragma once

#include <QString>
#include <QtGlobal>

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

// The part of an amount a percentage takes, rounded once: 10 % of 225 cents is 23 cents.
Cents percentOf(Cents amount, double percent);

// Whole riel for an amount of cents at a rate of riel per dollar, rounded once.
qint64 rielFromCents(Cents cents, double usdToKhrRate);
// Whole cents for an amount of riel; 0 when the rate is not above 0.
Cents centsFromRiel(qint64 riel, double usdToKhrRate);

} // namespace zv::money
