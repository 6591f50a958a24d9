// The selling screen's product grid: laying out 200 cards again at a 1366 px window (the
// limit is half a frame, 8 ms), and scrolling through 1,000 loaded cards with every frame
// painted (each frame within 16 ms).
#include "core/services/translator.h"
#include "core/utils/money.h"
#include "feature/pos/presentation/widgets/product_grid.h"
#include "feature/pos/presentation/widgets/product_masonry_view.h"
#include "bench_main.h"
#include "frame_times.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

double g_relayoutMeanMs = 0;
zv::bench::FrameTimes g_frames;

QList<zv::PosProductEntity> catalogue(int count)
{
    QList<zv::PosProductEntity> products;
    for (int i = 0; i < count; ++i) {
        zv::PosProductEntity p;
        p.id = QStringLiteral("p%1").arg(i);
        // Names of one and of two lines, Latin and Khmer, so the columns differ in height.
        p.name = i % 3 == 0 ? QStringLiteral("Jasmine Rice 5kg · អង្ករផ្កាម្លិះ %1").arg(i) : QStringLiteral("Tea %1").arg(i);
        p.priceCents = zv::money::centsFromDollars(1.0 + i % 7);
        p.stockQty = i % 11;
        if (i % 5 == 0) {
            p.hasVariants = true;
            for (int v = 0; v < 3; ++v)
                p.variants.append(zv::PosVariantEntity{QStringLiteral("v%1").arg(v), QStringLiteral("S"), {}, 100 + 100 * v, 3, {}});
        }
        products.append(p);
    }
    return products;
}

struct Shown {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    zv::ProductGrid *grid = nullptr;

    explicit Shown(int count)
    {
        window->resize(1366, 768);
        grid = new zv::ProductGrid(window.get());
        grid->setGeometry(0, 0, 946, 768); // the product side beside a 420 px cart
        grid->setProducts(catalogue(count));
        window->show();
        QApplication::processEvents();
    }
};

void MasonryRelayout200(benchmark::State &state)
{
    Shown shown(200);
    zv::ProductMasonryView *view = shown.grid->view();
    QElapsedTimer timer;
    qint64 total = 0;
    qint64 runs = 0;
    for (auto _ : state) {
        // Every card's height is worked out again, then the columns and the cards in view.
        timer.start();
        view->list().forgetHeights();
        view->relayout();
        total += timer.nsecsElapsed();
        ++runs;
        benchmark::DoNotOptimize(view->contentHeight());
    }
    g_relayoutMeanMs = double(total) / double(std::max<qint64>(runs, 1)) / 1e6;
}
BENCHMARK(MasonryRelayout200)->Unit(benchmark::kMillisecond);

void ScrollThrough1000(benchmark::State &state)
{
    Shown shown(1000);
    zv::ProductMasonryView *view = shown.grid->view();
    // The list is on screen before scrolling starts: its first frame is painted already.
    zv::bench::paintFrame(view->viewport(), "product grid bench");
    QElapsedTimer timer;
    for (auto _ : state) {
        // 40 px a frame from top to bottom, each frame laid out and painted.
        for (int y = 0; y <= view->verticalScrollBar()->maximum(); y += 40) {
            timer.start();
            view->scrollToY(y);
            zv::bench::paintFrame(view->viewport(), "product grid bench");
            g_frames.add(double(timer.nsecsElapsed()) / 1e6, y);
        }
    }
    state.counters["frames"] = double(g_frames.count());
}
BENCHMARK(ScrollThrough1000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    zv::bench::preferOffscreen();
    QApplication app(argc, argv);
    zv::Translator::instance().load();
    zv::bench::runRegistered(argc, argv);
    g_frames.print("grid scroll");
    const bool ok = g_relayoutMeanMs < 8.0 && g_frames.worst() < 16.0;
    std::printf("relayout of 200 cards at 1366 px: %.2f ms (limit 8); scrolling 1000 cards: worst frame %.2f ms, "
                "99th percentile %.2f ms (limit 16), worst at %d px: %s\n",
                g_relayoutMeanMs, g_frames.worst(), g_frames.percentile(0.99), g_frames.worstAt(), ok ? "ok" : "OVER");
    return ok ? 0 : 1;
}
