#pragma once

#include <QList>
#include <QString>

namespace zv {

struct PosHourlySaleEntity;

// The amount as money with "$" in the conventions of the interface language.
QString posMoneyText(double amount);
enum class CashVarianceTone { balanced, shortage, alarm };

// The variance to the cent with its sign: "+$0.00" from 0 up, "-$0.50" for a shortage.
QString cashVarianceText(double variance);
// A drawer off by a dollar or more either way is an alarm; a smaller shortage is a warning.
CashVarianceTone cashVarianceTone(double variance);
// The top of the hourly chart: the largest revenue and a fifth more, or 10 when none is above 0.
double hourlyChartTop(const QList<PosHourlySaleEntity> &hours);

} // namespace zv
