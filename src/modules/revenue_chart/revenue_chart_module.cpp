// The revenue chart's plot, in a module of its own (see revenue_chart_module.h).
#include "modules/revenue_chart/revenue_chart_module.h"

#include <QtCharts/QAreaSeries>
#include <QGuiApplication>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>

#include <QEasingCurve>
#include <QFrame>
#include <QLinearGradient>
#include <QMargins>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace {

// Draws the revenue as a line over a fading area. The same points go into two series: m_line
// strokes them and m_fillEdge is the upper edge of the area. The x values are point indexes, which
// hit() relies on when it rounds.
class RevenueChartsPlot final : public zv::RevenuePlot {
public:
    RevenueChartsPlot(QWidget *parent, const zv::RevenuePlotStyle &style)
    {
        m_chart = new QChart;
        m_chart->legend()->hide();
        m_chart->setBackgroundVisible(false);
        m_chart->setPlotAreaBackgroundVisible(false);
        m_chart->setMargins(QMargins(0, 4, 4, 0));
        m_chart->setBackgroundRoundness(0);
        m_chart->setAnimationDuration(style.swapAnimationMs);
        m_chart->setAnimationEasingCurve(QEasingCurve(QEasingCurve::Linear));
        setAnimated(true);
        // The plot is kept as a device pixmap: a tooltip moving over it does not redraw it.
        m_chart->setCacheMode(QGraphicsItem::DeviceCoordinateCache);

        // The fill has no outline: an area's own pen strokes the whole polygon, costing more
        // than the separate line on top of it.
        m_fillEdge = new QLineSeries;
        auto *fill = new QAreaSeries(m_fillEdge);
        // An area series does not take ownership of its edge, so the edge is made its child and
        // goes with it.
        m_fillEdge->setParent(fill);
        fill->setPen(Qt::NoPen);
        QLinearGradient fade(QPointF(0, 0), QPointF(0, 1));
        // The gradient's 0 to 1 spans the height of the filled shape, so it follows new data and
        // sizes without being set again.
        fade.setCoordinateMode(QGradient::ObjectBoundingMode);
        QColor top = style.line;
        top.setAlphaF(0.28);
        QColor bottom = style.line;
        bottom.setAlphaF(0.02);
        fade.setColorAt(0, top);
        fade.setColorAt(1, bottom);
        fill->setBrush(fade);
        m_line = new QLineSeries;
        m_line->setPen(QPen(style.line, 2));
        m_line->setPointsVisible(false);
        // Added before the line, so that the line is drawn over it.
        m_chart->addSeries(fill);
        m_chart->addSeries(m_line);

        m_xAxis = new QCategoryAxis;
        m_xAxis->setGridLineVisible(false);
        m_yAxis = new QCategoryAxis;
        m_yAxis->setGridLinePen(QPen(style.grid, 1));
        for (QCategoryAxis *axis : {m_xAxis, m_yAxis}) {
            // Puts a label at its value instead of in the middle of its category: with labels at
            // 50 and 100, the second would otherwise stand at 75.
            axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
            axis->setLineVisible(false);
            axis->setLabelsFont(style.labelFont);
            axis->setLabelsColor(style.labels);
        }
        // A right-to-left interface reads time from right to left, amounts on the right.
        const bool rightToLeft = QGuiApplication::layoutDirection() == Qt::RightToLeft;
        m_xAxis->setReverse(rightToLeft);
        // An axis must belong to the chart before a series can be attached to it.
        m_chart->addAxis(m_xAxis, Qt::AlignBottom);
        m_chart->addAxis(m_yAxis, rightToLeft ? Qt::AlignRight : Qt::AlignLeft);
        for (QAbstractSeries *series : {static_cast<QAbstractSeries *>(fill), static_cast<QAbstractSeries *>(m_line)}) {
            series->attachAxis(m_xAxis);
            series->attachAxis(m_yAxis);
        }

        // The view belongs to `parent` and takes the chart with it. This object keeps plain
        // pointers, so its methods must not be called once the view is gone.
        m_view = new QChartView(m_chart, parent);
        m_view->setRenderHint(QPainter::Antialiasing);
        m_view->setFrameShape(QFrame::NoFrame);
        m_view->setBackgroundBrush(Qt::white);
    }

    QGraphicsView *view() const override { return m_view; }

    void setSeries(const QList<QPointF> &points, const zv::RevenuePlotAxis &x, const zv::RevenuePlotAxis &y) override
    {
        m_fillEdge->replace(points);
        m_line->replace(points);
        fillAxis(m_yAxis, y);
        fillAxis(m_xAxis, x);
    }

    zv::RevenuePlotHit hit(const QPoint &viewPos) const override
    {
        zv::RevenuePlotHit out;
        // Goes from view to scene to chart to axis values; viewPosition() takes the same way back.
        const QPointF chartPos = m_chart->mapFromScene(m_view->mapToScene(viewPos));
        const QPointF value = m_chart->mapToValue(chartPos, m_line);
        // 2.4 gives point 2 and 2.6 gives point 3. The index is not held within the series: -0.7
        // gives -1, so a caller must check it before using it.
        out.index = int(std::lround(value.x()));
        out.value = value.y();
        out.pointViewX = viewPosition(QPointF(out.index, 0)).x();
        out.overPlot = m_chart->plotArea().adjusted(-10, 0, 10, 0).contains(chartPos);
        return out;
    }

    QPoint viewPosition(const QPointF &value) const override
    {
        return m_view->mapFromScene(m_chart->mapToScene(m_chart->mapToPosition(value, m_line)));
    }

    void setAnimated(bool animated) override
    {
        m_chart->setAnimationOptions(animated ? QChart::SeriesAnimations : QChart::NoAnimation);
    }

private:
    static void fillAxis(QCategoryAxis *axis, const zv::RevenuePlotAxis &spec)
    {
        // Old categories stay until removed, and append() ignores a text the axis already has, so
        // they go first.
        for (const QString &label : axis->categoriesLabels())
            axis->remove(label);
        axis->setMin(0);
        axis->setMax(spec.max);
        axis->setStartValue(0);
        // QCategoryAxis takes a category only if its value lies above the one before, so the
        // labels must come in rising order, such as 0, 50, 100.
        for (const auto &[label, at] : spec.labels)
            axis->append(label, at);
    }

    QChart *m_chart;
    QChartView *m_view;
    QLineSeries *m_line;
    QLineSeries *m_fillEdge;
    QCategoryAxis *m_xAxis;
    QCategoryAxis *m_yAxis;
};

} // namespace

extern "C" Q_DECL_EXPORT zv::RevenuePlot *zvRevenuePlot(QWidget *parent, const zv::RevenuePlotStyle &style)
{
    // The caller owns the plot object and must delete it; `parent` owns only the view.
    return new RevenueChartsPlot(parent, style);
}
