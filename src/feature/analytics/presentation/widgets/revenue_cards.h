#pragma once

#include "feature/analytics/domain/entities/store_analytics_entities.h"

#include <QWidget>

#include <memory>

class QGraphicsView;
class QLabel;
class QStackedLayout;

namespace zv {

class OverviewFigureText;
class RevenueChartTooltip;
class RevenuePlot;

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
    OverviewFigureText *m_value7;
    QLabel *m_label30;
    OverviewFigureText *m_value30;
    QWidget *m_footnote;
    QLabel *m_footnoteText;
};

// The revenue of the period as a line over a fading fill, with a tooltip that follows the
// pointer. The tooltip is a widget over the view: moving it never repaints the plot, which
// is cached as a device pixmap. The plot comes from the chart module; without it the card
// stays blank and a warning is logged.
class RevenueLineChart final : public QWidget {
    Q_OBJECT
public:
    static constexpr int chartHeight = 260;
    static constexpr int swapAnimationMs = 150;

    explicit RevenueLineChart(RevenuePoints points, QWidget *parent = nullptr);
    ~RevenueLineChart() override;
    void setPoints(RevenuePoints points);
    const RevenuePoints &points() const { return m_points; }

    // The plot's view; nullptr without the chart module.
    QGraphicsView *view() const;
    QWidget *tooltip() const;
    // Shows the tooltip for the point nearest the view position, or hides it.
    void pointAt(const QPoint &viewPos);
    // Where the point at `index` with `value` is drawn in the view.
    QPoint viewPosition(int index, double value) const;
    // Series changes swap in 150 ms, or at once.
    void setAnimated(bool animated);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void plotPoints();

    RevenuePoints m_points;
    QStackedLayout *m_stack;
    std::unique_ptr<RevenuePlot> m_plot;
    RevenueChartTooltip *m_tooltip;
    QLabel *m_emptyText;
};

} // namespace zv
