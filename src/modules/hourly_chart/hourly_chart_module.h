#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QStringList>

class QWidget;

namespace zv {

// What the shift close screen's hourly bar chart draws. The chart is built by a module loaded on
// first use, so that Qt Charts and the OpenGL libraries it brings are not mapped into every
// console that never closes a shift. The module links only Qt: everything it draws comes in here.
struct HourlyChartSpec {
    QStringList labels;
    QList<double> values;
    double top = 0;
    QColor color;
    QFont labelFont;
};

// The module's one entry point: a chart view under `parent`, or nullptr.
using HourlyChartFactory = QWidget *(*)(QWidget *parent, const HourlyChartSpec &spec);
inline constexpr char hourlyChartFactorySymbol[] = "zvHourlyChartView";
inline constexpr char hourlyChartModuleName[] = "zv_hourly_chart";

} // namespace zv
