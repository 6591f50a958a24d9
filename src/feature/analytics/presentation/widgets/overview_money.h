#pragma once

#include <QLocale>
#include <QString>

namespace zv {

// "$" and the amount with grouped thousands and two decimals, as every overview card and the
// home card write money. A locale without group separators (the C locale) formats as English.
QString formatOverviewIncome(double income, const QLocale &locale = QLocale());

// The locale numbers of the overview are written in (`money::amountLocale`).
QLocale overviewNumberLocale(const QLocale &locale);

} // namespace zv
