// The hourly bar chart of the shift close screen, in a module of its own (see hourly_chart_module.h).
#include "modules/hourly_chart/hourly_chart_module.h"

#include <QGuiApplication>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QValueAxis>

#include <QFrame>
#include <QMargins>
#include <QPainter>

// Bars at each reported hour; only the hours are labelled, without grid or frame.
extern "C" Q_DECL_EXPORT QWidget *zvHourlyChartView(QWidget *parent, const zv::HourlyChartSpec &spec)
{
    auto *set = new QBarSet(QString());
    set->setColor(spec.color);
    set->setBorderColor(spec.color);
    for (const double value : spec.values)
        *set << value;
    auto *series = new QBarSeries;
    series->append(set);
    series->setBarWidth(0.4);

    auto *chart = new QChart;
    chart->addSeries(series);
    chart->legend()->hide();
    chart->setBackgroundVisible(false);
    chart->setPlotAreaBackgroundVisible(false);
    chart->setMargins(QMargins(0, 0, 0, 0));
    chart->setBackgroundRoundness(0);
    chart->setAnimationOptions(QChart::SeriesAnimations);
    chart->setAnimationDuration(150);

    auto *xAxis = new QBarCategoryAxis;
    xAxis->append(spec.labels);
    xAxis->setGridLineVisible(false);
    xAxis->setLineVisible(false);
    xAxis->setLabelsFont(spec.labelFont);
    auto *yAxis = new QValueAxis;
    yAxis->setRange(0, spec.top);
    yAxis->setObjectName(QStringLiteral("shiftCloseChartValueAxis"));
    yAxis->setGridLineVisible(false);
    yAxis->setLineVisible(false);
    yAxis->setLabelsVisible(false);
    // A right-to-left interface reads the hours from right to left.
    const bool rightToLeft = QGuiApplication::layoutDirection() == Qt::RightToLeft;
    xAxis->setReverse(rightToLeft);
    chart->addAxis(xAxis, Qt::AlignBottom);
    chart->addAxis(yAxis, rightToLeft ? Qt::AlignRight : Qt::AlignLeft);
    series->attachAxis(xAxis);
    series->attachAxis(yAxis);

    auto *view = new QChartView(chart, parent);
    view->setRenderHint(QPainter::Antialiasing);
    view->setFrameShape(QFrame::NoFrame);
    view->setStyleSheet(QStringLiteral("background: transparent;"));
    return view;
}
