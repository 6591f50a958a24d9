#pragma once

#include "feature/analytics/domain/entities/store_analytics_entities.h"

#include <QWidget>

class QLabel;
class QStackedLayout;

QT_BEGIN_NAMESPACE
class QAreaSeries;
class QCategoryAxis;
class QChart;
class QChartView;
class QLineSeries;
QT_END_NAMESPACE

namespace zv {

class RevenueChartTooltip;

// The expected revenue of the next 7 and 30 days and how much history it rests on.
class RevenueForecastCard final : public QWidget {
    Q_OBJECT
public:
    explicit RevenueForecastCard(RevenueForecastPtr forecast, QWidget *parent = nullptr);
    void setForecast(RevenueForecastPtr forecast);

private:
    void render();

    RevenueForecastPtr m_forecast;
    QLabel *m_title;
    QLabel *m_pill;
    QLabel *m_label7;
    QLabel *m_value7;
    QLabel *m_label30;
    QLabel *m_value30;
    QWidget *m_footnote;
    QLabel *m_footnoteText;
};

// The revenue of the period as a line over a fading fill, with a tooltip that follows the
// pointer. The tooltip is a widget over the view: moving it never repaints the plot, which
// is cached as a device pixmap.
class RevenueLineChart final : public QWidget {
    Q_OBJECT
public:
    static constexpr int chartHeight = 260;
    static constexpr int swapAnimationMs = 150;

    explicit RevenueLineChart(RevenuePoints points, QWidget *parent = nullptr);
    void setPoints(RevenuePoints points);
    const RevenuePoints &points() const { return m_points; }

    QChartView *view() const { return m_view; }
    QWidget *tooltip() const;
    // Shows the tooltip for the point nearest the view position, or hides it.
    void pointAt(const QPoint &viewPos);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuildAxes();

    RevenuePoints m_points;
    QStackedLayout *m_stack;
    QChart *m_chart;
    QChartView *m_view;
    QLineSeries *m_line;
    QLineSeries *m_fillEdge;
    QAreaSeries *m_fill;
    QCategoryAxis *m_xAxis;
    QCategoryAxis *m_yAxis;
    RevenueChartTooltip *m_tooltip;
    QLabel *m_emptyText;
};

} // namespace zv
