#pragma once

#include "feature/analytics/domain/entities/store_analytics_entities.h"

#include <QList>
#include <QLocale>
#include <QString>

#include <optional>

namespace zv {

// What the revenue chart and the forecast card show, apart from drawing.

// The top of the value axis: 10 for a largest value of 0, else 1.25 times the largest.
double revenueAxisTop(const RevenuePoints &points);
// The inner grid lines, at each quarter of the top.
QList<double> revenueGridLines(double top);
// A value axis label: none at the axis ends; "$2.5k" from 1000 on; else "$938".
QString revenueValueLabel(double value, double axisMin, double axisMax);
// The bottom labels at most five: every step-th index (step max(1, ceil(n / 5))).
int revenueDateLabelStep(int count);
// A bottom label at a position: the point's day of month ("dd") when its label is a date,
// else empty; empty off the points and between steps.
QString revenueDateLabel(const RevenuePoints &points, double position);
// The tooltip: the point's label as sent, then its amount; past the end the first line is empty.
QString revenueTooltipText(const RevenuePoints &points, int index, double value, const QLocale &locale = QLocale());

// The forecast card's "estimate" pill: for 1 to 6 days with sales.
bool forecastShowsEstimate(const RevenueForecast &forecast);
// The footnote, only when the forecast rests on some days.
std::optional<QString> forecastBasisText(const RevenueForecast &forecast);

} // namespace zv
