// The overview's revenue chart with a year of daily points: a repaint after new points at
// 640x300 and 1300x360 (limits 8 and 12 ms), a pointer move with its tooltip (at most a fifth
// of one full repaint of the same chart) and every frame of the 150 ms swap (within 16 ms).
#include "core/services/translator.h"
#include "feature/analytics/presentation/widgets/revenue_cards.h"
#include "bench_main.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QGraphicsView>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <tuple>

namespace {

// One chart size's figures, written once at the end of runChart and read by main after the
// benchmarks have run. The first two are means over all iterations, the third is a maximum.
struct ChartRun {
    double repaintMs = 0;
    double pointerMs = 0;
    double worstSwapFrameMs = 0;
};
ChartRun g_small, g_large;

// The dates are the same on every call and only the sine shifts with phase, so two phases give
// charts of equal size with different values. The trend adds 2.5 a day: 0 on the first day, 910 on
// the last (i = 364).
zv::RevenuePoints yearOfDays(double phase)
{
    zv::RevenuePoints points;
    const QDate first = QDate(2025, 1, 1);
    for (int i = 0; i < 365; ++i)
        points.append(zv::RevenuePoint{first.addDays(i).toString(Qt::ISODate),
                                       900 + 400 * std::sin(i * 0.31 + phase) + 2.5 * i});
    return points;
}

double renderMs(QWidget *widget, QImage &frame)
{
    QElapsedTimer timer;
    timer.start();
    QPainter painter(&frame);
    widget->render(&painter);
    // Ended before the clock is read, so that the painter's closing work counts too.
    painter.end();
    return double(timer.nsecsElapsed()) / 1e6;
}

void runChart(benchmark::State &state, int width, int height, ChartRun &out)
{
    auto chart = std::make_unique<zv::RevenueLineChart>(yearOfDays(0));
    chart->resize(width, height);
    chart->show();
    // Delivers the show and resize events first, because the frame below takes its size from the
    // view.
    QApplication::processEvents();
    QGraphicsView *view = chart->view();
    if (!view) {
        state.SkipWithError("the chart module could not be loaded");
        return;
    }
    QImage frame(view->size(), QImage::Format_ARGB32_Premultiplied);
    // The result is dropped on purpose: this first render takes the one-time costs out of the
    // timed ones.
    renderMs(view, frame);
    double repaint = 0, pointer = 0, worstSwap = 0;
    int repaints = 0, moves = 0;
    for (auto _ : state) {
        // New points, drawn at once (no swap animation in this part).
        chart->setAnimated(false);
        // Ten phases, 0 to 9, in each of three iterations: the repaint mean rests on 30 samples.
        for (int i = 0; i < 10; ++i) {
            QElapsedTimer timer;
            timer.start();
            chart->setPoints(yearOfDays(i));
            QApplication::processEvents();
            QPainter painter(&frame);
            view->render(&painter);
            painter.end();
            repaint += double(timer.nsecsElapsed()) / 1e6;
            ++repaints;
        }
        // The pointer crossing the plot: only the tooltip moves over the cached plot.
        for (int x = 40; x < width - 20; x += 7) {
            // At a width of 640, x runs from 40 to 614 in steps of 7, which makes 83 timed moves
            // per iteration.
            QElapsedTimer timer;
            timer.start();
            chart->pointAt(QPoint(x, height / 2));
            QApplication::processEvents();
            QPainter painter(&frame);
            view->render(&painter);
            painter.end();
            pointer += double(timer.nsecsElapsed()) / 1e6;
            ++moves;
        }
        // The swap, frame by frame until it has run its course.
        chart->setAnimated(true);
        // Phase 7 differs from the phase 9 left by the loop above, so the values do change and the
        // swap has something to animate.
        chart->setPoints(yearOfDays(7));
        QElapsedTimer swap;
        swap.start();
        // 200 ms outlasts the 150 ms swap. Frames follow each other without a pause, and the
        // slowest of all iterations is kept.
        while (swap.elapsed() < 200) {
            QElapsedTimer timer;
            timer.start();
            QApplication::processEvents();
            QPainter painter(&frame);
            view->render(&painter);
            painter.end();
            worstSwap = std::max(worstSwap, double(timer.nsecsElapsed()) / 1e6);
        }
    }
    // The divisor is at least 1, so an empty count can't divide by zero.
    out.repaintMs = repaint / std::max(repaints, 1);
    out.pointerMs = pointer / std::max(moves, 1);
    out.worstSwapFrameMs = worstSwap;
}

void RevenueChart640(benchmark::State &state)
{
    runChart(state, 640, 300, g_small);
}
BENCHMARK(RevenueChart640)->Unit(benchmark::kMillisecond)->Iterations(3);

void RevenueChart1300(benchmark::State &state)
{
    runChart(state, 1300, 360, g_large);
}
BENCHMARK(RevenueChart1300)->Unit(benchmark::kMillisecond)->Iterations(3);

bool revenueChartWithin(const ChartRun &run, double repaintLimit)
{
    // The pointer limit follows the measured repaint: at 6 ms a repaint, a move may take 1.2 ms.
    return run.repaintMs < repaintLimit && run.pointerMs <= run.repaintMs / 5 && run.worstSwapFrameMs < 16;
}

} // namespace

int main(int argc, char **argv)
{
    // Comes before QApplication, which picks its platform plugin while it is being constructed.
    zv::bench::preferOffscreen();
    QApplication app(argc, argv);
    zv::Translator::instance().load();
    zv::bench::runRegistered(argc, argv);
    const bool ok = revenueChartWithin(g_small, 8) && revenueChartWithin(g_large, 12);
    for (const auto &[name, run, limit] : {std::tuple{"640x300", g_small, 8.0}, std::tuple{"1300x360", g_large, 12.0}})
        std::printf("%s: repaint %.2f ms (limit %.0f), pointer move %.2f ms (limit %.2f), worst swap frame %.2f ms "
                    "(limit 16)\n",
                    name, run.repaintMs, limit, run.pointerMs, run.repaintMs / 5, run.worstSwapFrameMs);
    std::printf("%s\n", ok ? "ok" : "OVER");
    return ok ? 0 : 1;
}
