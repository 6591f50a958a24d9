// The variant editor with 100 variants (5 sizes x 5 colours x 4 materials): generating them and
// building the rows (within a frame, 16 ms: the first screen of rows at once, then each turn
// of the event loop that builds further rows), and one keystroke in a row's price field with
// the list handed to the owner (within 4 ms).
#include "core/services/translator.h"
#include "feature/product/presentation/widgets/variant_section.h"
#include "bench_main.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// Mean time of the call that generates the variants, up to its return; the later turns of the
// event loop are counted apart, in the three values below.
double g_variantBuildMeanMs = 0;
// The worst single turn is what is held to the limit, since one long turn delays a frame even when
// the mean is low.
double g_variantRestWorstMs = 0;
double g_variantRestTotalMs = 0;
int g_variantRestTurns = 0;
double g_variantKeystrokeMeanMs = 0;

// 5 x 5 x 4 values make the 100 variants that the check below expects; change a list and that
// number must change too. The choice is built on the first call and then reused.
const zv::VariantAxisChoice &variantBenchAxes()
{
    static const zv::VariantAxisChoice choice{
        {{QStringLiteral("Size"), {QStringLiteral("XS"), QStringLiteral("S"), QStringLiteral("M"), QStringLiteral("L"), QStringLiteral("XL")}},
         {QStringLiteral("Color"), {QStringLiteral("Red"), QStringLiteral("Blue"), QStringLiteral("Black"), QStringLiteral("White"), QStringLiteral("ក្រហម")}},
         {QStringLiteral("Material"), {QStringLiteral("Cotton"), QStringLiteral("Linen"), QStringLiteral("Silk"), QStringLiteral("Wool")}}},
        12.5,
        5};
    return choice;
}

// The section has both a parent window and a unique_ptr. The pointer must let go of it first,
// while the window still lives; the callers ensure this by declaring the window before the
// section.
std::unique_ptr<zv::VariantManagementSection> variantBenchSection(QWidget *window)
{
    zv::VariantSectionDeps deps;
    auto section = std::make_unique<zv::VariantManagementSection>(QList<zv::VariantEditModel>{}, QString(), std::nullopt,
                                                                 std::move(deps), window);
    // Stands for the owner that receives the list after a change. Using its size keeps the
    // compiler from dropping the read.
    section->setOnChanged([](const QList<zv::VariantEditModel> &list) { benchmark::DoNotOptimize(list.size()); });
    return section;
}

// Times two things apart: the generating call itself, and each later turn of the event loop until
// all the rows are built.
void VariantGenerateAndBuild100(benchmark::State &state)
{
    QWidget window;
    window.resize(1366, 768);
    window.show();
    double total = 0;
    int runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto section = variantBenchSection(&window);
        // Runs the events left by creating the section, so that they don't count towards the first
        // measured step.
        QApplication::processEvents();
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        // A QCoro task starts running when it is called, so the work up to its first suspension
        // happens inside this call. The task is kept in a variable while the further rows are
        // built.
        auto task = section->generateVariants(variantBenchAxes());
        benchmark::DoNotOptimize(task.isDone());
        total += double(timer.nsecsElapsed()) / 1e6;
        ++runs;
        // The further rows, a turn of the event loop at a time.
        for (int turn = 0; turn < 1000 && !section->allRowsBuilt(); ++turn) {
            // Restarted for each turn. The loop ends after 1,000 turns at the latest, so rows that
            // never finish lead to the error below and not to an endless wait.
            timer.start();
            QApplication::processEvents();
            const double turnMs = double(timer.nsecsElapsed()) / 1e6;
            g_variantRestWorstMs = std::max(g_variantRestWorstMs, turnMs);
            g_variantRestTotalMs += turnMs;
            ++g_variantRestTurns;
        }
        state.PauseTiming();
        // Guards the figures: a build that made fewer rows would otherwise pass as a fast one.
        if (section->variants().size() != 100 || !section->allRowsBuilt())
            state.SkipWithError("expected 100 variants and their rows");
        // The old section is deleted and its events run while the clock is paused, so the next
        // round starts with only its own section in the window.
        section.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    g_variantBuildMeanMs = runs ? total / runs : 0;
}
BENCHMARK(VariantGenerateAndBuild100)->Unit(benchmark::kMillisecond)->Iterations(10);

// Times the change of one price in a list of 100 variants, including whatever the section does in
// answer before the signal returns.
void VariantPriceKeystroke100(benchmark::State &state)
{
    QWidget window;
    window.resize(1366, 768);
    auto section = variantBenchSection(&window);
    auto task = section->generateVariants(variantBenchAxes());
    window.show();
    QApplication::processEvents();
    // The 51st variant, from the middle of the list. The field is found by the variant's local id,
    // not by its position.
    QLineEdit *field = section->priceField(section->variants()[50].localId);
    double total = 0;
    int runs = 0;
    for (auto _ : state) {
        // Gives 12.10, 12.11 and so on to 12.99, then 12.10 again. Each text differs from the one
        // before, because setting an equal text would change nothing and measure too little.
        const QString text = QStringLiteral("12.%1").arg(runs % 90 + 10);
        QElapsedTimer timer;
        timer.start();
        field->setText(text);
        // setText does not send textEdited, which Qt keeps for edits by the user, so it is sent by
        // hand to reach the handlers of a real keystroke.
        Q_EMIT field->textEdited(text);
        total += double(timer.nsecsElapsed()) / 1e6;
        ++runs;
    }
    g_variantKeystrokeMeanMs = runs ? total / runs : 0;
}
BENCHMARK(VariantPriceKeystroke100)->Unit(benchmark::kMillisecond)->Iterations(200);

} // namespace

int main(int argc, char **argv)
{
    zv::bench::preferOffscreen();
    QApplication app(argc, argv);
    zv::Translator::instance().load();
    zv::bench::runRegistered(argc, argv);
    // The build and the keystroke are judged by their means, the further rows by their worst turn;
    // the mean turn is only printed.
    const bool ok = g_variantBuildMeanMs < 16.0 && g_variantRestWorstMs < 16.0 && g_variantKeystrokeMeanMs < 4.0;
    std::printf("100 variants generated and built: %.2f ms, further rows' worst turn %.2f ms (mean %.2f) (limit 16); "
                "one price keystroke: %.3f ms (limit 4): %s\n",
                g_variantBuildMeanMs, g_variantRestWorstMs,
                g_variantRestTurns ? g_variantRestTotalMs / g_variantRestTurns : 0.0, g_variantKeystrokeMeanMs,
                ok ? "ok" : "OVER");
    return ok ? 0 : 1;
}
