#pragma once

#include <QList>
#include <QString>

namespace zv {

struct PosHourlySaleEntity;

// The amount as money with "$" in the conventions of the interface language.
QString posMoneyText(double amount);
// "+" and the money text from 0 up; a shortfall shows its size without a sign.
QString cashVarianceText(double variance);
// A drawer off by a dollar or more is flagged.
bool cashVarianceIsAlarm(double variance);
// The top of the hourly chart: the largest revenue and a fifth more, or 10 when none is above 0.
double hourlyChartTop(const QList<PosHourlySaleEntity> &hours);

} // namespace zv
