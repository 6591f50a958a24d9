#pragma once

#include <QLocale>
#include <QString>

namespace zv {

// An overview amount as the one formatter writes money ("$1,070.40", "-$3.00"), in every
// interface language; the locale is no longer read.
QString formatOverviewIncome(double income, const QLocale &locale = QLocale());

// The locale numbers of the overview are written in (`money::amountLocale`).
QLocale overviewNumberLocale(const QLocale &locale);

} // namespace zv
