#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QPoint>
#include <QPointF>
#include <QString>

#include <utility>

class QGraphicsView;
class QWidget;

namespace zv {

// The revenue chart's plot is drawn by a module loaded on first use, so that Qt Charts and the
// OpenGL libraries it brings are mapped only into a console that shows the chart. The module
// links only Qt: the line, its axes and their labels come in here, worked out by the caller.
struct RevenuePlotStyle {
    QColor line;
    QColor labels;
    QColor grid;
    QFont labelFont;
    int swapAnimationMs = 0;
};

// An axis from 0 to `max` with its labels at their values (labels must differ).
struct RevenuePlotAxis {
    double max = 1;
    QList<std::pair<QString, double>> labels;
};

// Where a view position falls: the index of the nearest point, the value at the pointer's height,
// whether it lies over the plot (10 px either side included) and the nearest point's x in the view.
struct RevenuePlotHit {
    bool overPlot = false;
    int index = 0;
    double value = 0;
    int pointViewX = 0;
};

class RevenuePlot {
public:
    virtual ~RevenuePlot() = default;
    virtual QGraphicsView *view() const = 0;
    virtual void setSeries(const QList<QPointF> &points, const RevenuePlotAxis &x, const RevenuePlotAxis &y) = 0;
    virtual RevenuePlotHit hit(const QPoint &viewPos) const = 0;
    // The view position of a value on the plot.
    virtual QPoint viewPosition(const QPointF &value) const = 0;
    virtual void setAnimated(bool animated) = 0;
};

// The module's one entry point: a plot whose view is a child of `parent`, or nullptr.
using RevenuePlotFactory = RevenuePlot *(*)(QWidget *parent, const RevenuePlotStyle &style);
inline constexpr char revenuePlotFactorySymbol[] = "zvRevenuePlot";
inline constexpr char revenuePlotModuleName[] = "zv_revenue_chart";

} // namespace zv
