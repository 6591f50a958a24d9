// One edit in the receipt template designer, to the preview's painted frame: the edit is
// recorded as a history step, the sketch of the default thirty-element template is laid out
// again and the sheet repaints. The limit is half a frame (8 ms mean).
#include "core/theme/app_theme.h"
#include "feature/printing/presentation/widgets/receipt_preview_view.h"
#include "feature/printing/presentation/widgets/receipt_template_editing.h"
#include "bench_main.h"

#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>

namespace {

zv::ReceiptTemplateEditing *g_editing = nullptr;
zv::ReceiptPreviewView *g_view = nullptr;
double g_receiptTemplatePreviewBenchWorstMs = 0;
double g_receiptTemplatePreviewBenchTotalMs = 0;
int g_receiptTemplatePreviewBenchRuns = 0;

double editAndPaint(int step)
{
    QElapsedTimer timer;
    timer.start();
    const int index = step % g_editing->count();
    const zv::ReceiptTemplateElement &current = g_editing->at(index);
    g_editing->replace(index, current.copyWith({.bold = !current.bold}));
    g_view->setContent(g_editing->elements(), g_editing->showLogo(), g_editing->logoHeightMm());
    g_view->repaint();
    return double(timer.nsecsElapsed()) / 1e6;
}

void PreviewRepaintAfterOneEdit(benchmark::State &state)
{
    int step = 0;
    for (auto _ : state) {
        const double ms = editAndPaint(step++);
        g_receiptTemplatePreviewBenchWorstMs = std::max(g_receiptTemplatePreviewBenchWorstMs, ms);
        g_receiptTemplatePreviewBenchTotalMs += ms;
        ++g_receiptTemplatePreviewBenchRuns;
        state.SetIterationTime(ms / 1000.0);
    }
}
BENCHMARK(PreviewRepaintAfterOneEdit)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    zv::AppTheme::apply(app, zv::AppTheme::light());

    zv::ReceiptTemplateEditing editing(zv::ReceiptTemplateEntity::defaults());
    zv::ReceiptPreviewView view;
    view.setContent(editing.elements(), editing.showLogo(), editing.logoHeightMm());
    view.show();
    g_editing = &editing;
    g_view = &view;
    // The first frame loads the fonts; the benchmark times edits after it.
    editAndPaint(0);

    zv::bench::runRegistered(argc, argv);
    if (g_receiptTemplatePreviewBenchRuns > 0) {
        const double mean = g_receiptTemplatePreviewBenchTotalMs / g_receiptTemplatePreviewBenchRuns;
        const bool ok = mean < 8.0;
        std::printf("Preview repaint of the default template after one edit: mean %.2f ms, worst %.2f ms "
                    "(limit 8 ms mean): %s\n",
                    mean, g_receiptTemplatePreviewBenchWorstMs, ok ? "ok" : "OVER");
        return ok ? 0 : 1;
    }
    return 0;
}
