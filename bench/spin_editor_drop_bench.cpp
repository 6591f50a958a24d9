// The spin game editor over a wheel of 40 items: one drop of a dragged card until the list,
// its chance chips and the weight bar are repainted, within a frame (16 ms). The reorder
// request is held back, so only the console's own work is timed.
#include "core/services/translator.h"
#include "feature/spin/domain/repositories/spin_admin_repository.h"
#include "feature/spin/presentation/cubit/spin_game_editor_cubit.h"
#include "feature/spin/presentation/pages/spin_game_editor_page.h"
#include "bench_main.h"

#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <coroutine>
#include <cstdio>
#include <memory>

namespace {

// Set once when the drop benchmark ends, then held against the limit in main.
double g_spinDropMeanMs = 0;

// Never resumes: the reorder's answer stays away for the whole run.
struct SpinBenchNever {
    bool await_ready() const { return false; }
    // Returning void leaves the coroutine suspended, and the handle isn't kept, so nothing can
    // resume it.
    void await_suspend(std::coroutine_handle<>) const {}
    void await_resume() const {}
};

// Serves one wheel from memory. Apart from the reorder, each call completes without suspending,
// and edits return the game unchanged.
class SpinBenchRepository final : public zv::SpinAdminRepository {
public:
    SpinBenchRepository()
    {
        const char *colours[] = {"#FFD54F", "#FFB300", "#FF7043", "#EC407A", "#BA68C8",
                                 "#7E57C2", "#42A5F5", "#26C6DA", "#66BB6A", "#ECEFF1"};
        m_game.id = QStringLiteral("g1");
        m_game.name = QStringLiteral("Lucky Wheel");
        for (int i = 0; i < 40; ++i) {
            // Item 9, for example, is worth 50 coins, has weight 1 + 9 % 7 = 3, takes the last
            // colour and is disabled because 9 % 9 is 0. Five of the 40 items are disabled, so the
            // list shows both states.
            zv::SpinItemData item = zv::SpinItemData::empty(i);
            item.id = QStringLiteral("i%1").arg(i);
            item.labelEn = QStringLiteral("%1 coins").arg((i + 1) * 5);
            item.labelKm = QStringLiteral("កាក់ %1").arg((i + 1) * 5);
            item.value = (i + 1) * 5;
            item.weight = 1 + i % 7;
            item.isEnabled = i % 9 != 0;
            item.color = QString::fromLatin1(colours[i % 10]);
            m_game.items.append(item);
        }
    }
    QCoro::Task<QList<zv::SpinGameSummary>> listGames() override { co_return {}; }
    QCoro::Task<zv::SpinGameDetail> createGame(zv::json::OrderedObject) override { co_return copy(); }
    QCoro::Task<zv::SpinGameDetail> getGame(QString) override { co_return copy(); }
    QCoro::Task<zv::SpinGameDetail> updateGame(QString, zv::json::OrderedObject) override { co_return copy(); }
    QCoro::Task<> deleteGame(QString) override { co_return; }
    QCoro::Task<zv::SpinGameDetail> activateGame(QString, bool) override { co_return copy(); }
    QCoro::Task<zv::SpinItemData> addItem(QString, zv::json::OrderedObject) override { co_return {}; }
    QCoro::Task<zv::SpinItemData> updateItem(QString, zv::json::OrderedObject) override { co_return {}; }
    QCoro::Task<> deleteItem(QString) override { co_return; }
    QCoro::Task<zv::SpinGameDetail> reorderItems(QString, QStringList) override
    {
        // Execution stops here; the return below gives the coroutine its result type but isn't
        // reached.
        co_await SpinBenchNever{};
        co_return copy();
    }
    QCoro::Task<zv::SpinStats> getStats(std::optional<QString>) override
    {
        // The benchmark waits for these stats before its first drop, so this call has to answer.
        co_return zv::SpinStats{800, 16000, -1200, 40, {{QStringLiteral("coins"), 500}, {QStringLiteral("nothing"), 300}}};
    }
    QCoro::Task<zv::SpinUploadedImage> uploadItemImage(QString) override { co_return {}; }

private:
    // Returns by value, so whatever a caller does to its game leaves the stored one as built.
    zv::SpinGameDetail copy() const { return m_game; }
    zv::SpinGameDetail m_game;
};

void SpinEditorDrop40(benchmark::State &state)
{
    auto page = std::make_unique<zv::SpinGameEditorPage>(std::make_shared<SpinBenchRepository>(), QStringLiteral("g1"));
    page->resize(1366, 768);
    page->show();
    // Stats in the state mark the end of loading; one more round of events then handles what that
    // change queued.
    while (!page->cubit().state().stats)
        QApplication::processEvents();
    QApplication::processEvents();
    zv::SpinItemsList *list = page->itemsList();
    double total = 0;
    int runs = 0;
    for (auto _ : state) {
        // Even runs drag the first card to 10 pixels below the list, odd runs drag the last card
        // back to the top. The same card travels down and up, so the order is restored after every
        // two drops and the work stays alike.
        const int from = runs % 2 ? 39 : 0;
        const int y = runs % 2 ? 0 : list->height() + 10;
        // A copy of the id, taken before the drop changes which item sits at this index.
        const QString moved = *page->cubit().state().game->items.at(from).id;
        QElapsedTimer timer;
        timer.start();
        // Called directly with the card's index and the drop height, so no mouse events are
        // simulated or timed.
        list->dragFinished(from, y);
        // repaint() paints at once, where update() would leave the painting to a later event,
        // outside the measurement.
        page->repaint();
        total += double(timer.nsecsElapsed()) / 1e6;
        ++runs;
        state.PauseTiming();
        const auto &items = page->cubit().state().game->items;
        // runs has already been raised, so the test is the mirror of the one for from: after the
        // first drop it is 1 and the card must be at 39.
        if (*items.at(runs % 2 ? 39 : 0).id != moved) {
            state.SkipWithError("the drop did not move the card");
            break;
        }
        // Events left by this drop are handled here, so they don't count towards the next one.
        QApplication::processEvents();
        state.ResumeTiming();
    }
    // Guards the mean against a division by zero when no drop was made.
    g_spinDropMeanMs = runs ? total / runs : 0;
}
BENCHMARK(SpinEditorDrop40)->Unit(benchmark::kMillisecond)->Iterations(40);

} // namespace

int main(int argc, char **argv)
{
    zv::bench::preferOffscreen();
    QApplication app(argc, argv);
    zv::Translator::instance().load();
    zv::bench::runRegistered(argc, argv);
    const bool ok = g_spinDropMeanMs < 16.0;
    std::printf("40-item spin editor: a drop until repainted %.2f ms (limit 16): %s\n", g_spinDropMeanMs, ok ? "ok" : "OVER");
    return ok ? 0 : 1;
}
