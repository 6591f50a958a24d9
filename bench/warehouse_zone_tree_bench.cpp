// The warehouse detail's zone tree with 2,000 zones five levels deep (zones, aisles, bays,
// shelves, bins): grouping, building and laying it out at the page's width, within 50 ms.
#include "core/services/translator.h"
#include "feature/warehouse/presentation/widgets/warehouse_zone_tree.h"
#include "bench_main.h"

#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

// Mean over the rounds, set when the benchmark ends and compared with the limit in main.
double g_zoneTreeMeanMs = 0;

// 2 zones x 4 aisles x 5 bays x 5 shelves x 9 bins = 2,000 zones with their 282 parents
// cut to exactly 2,000, listed children first so that nothing is found by order.
QList<zv::WarehouseLocation> zoneTreeBenchZones()
{
    QList<zv::WarehouseLocation> zones;
    // Adds one location in front of the list. The parent is named by its id only, and a zone at
    // the top passes none.
    const auto add = [&](const QString &id, const QString &name, std::optional<QString> parent, zv::LocationType type) {
        zv::WarehouseLocation z;
        z.id = id;
        z.warehouseId = QStringLiteral("wh-main");
        z.name = name;
        z.code = id.toUpper();
        z.type = type;
        z.parentId = std::move(parent);
        // Each location goes in front of those added before it, so children come before their
        // parents and z0, added first, ends up last.
        zones.prepend(z);
    };
    // Uncut, the loops would give 2 + 8 + 40 + 200 + 1,800 = 2,050 locations. Every level tests
    // the size, so all of them stop at 2,000: the last one added is the bay z1-a3-b4, which gets
    // no shelves.
    for (int a = 0; a < 2 && zones.size() < 2000; ++a) {
        const QString zone = QStringLiteral("z%1").arg(a);
        add(zone, QStringLiteral("Zone %1 · តំបន់ %1").arg(a), std::nullopt, zv::LocationType::zone);
        for (int b = 0; b < 4 && zones.size() < 2000; ++b) {
            // Ids grow along the path, as in z0-a1-b2-s3-4 for a bin, so they are unique and each
            // begins with the id of its parent.
            const QString aisle = zone + QStringLiteral("-a%1").arg(b);
            add(aisle, QStringLiteral("Aisle %1").arg(b), zone, zv::LocationType::aisle);
            for (int c = 0; c < 5 && zones.size() < 2000; ++c) {
                const QString bay = aisle + QStringLiteral("-b%1").arg(c);
                add(bay, QStringLiteral("Bay %1").arg(c), aisle, zv::LocationType::bay);
                for (int d = 0; d < 5 && zones.size() < 2000; ++d) {
                    const QString shelf = bay + QStringLiteral("-s%1").arg(d);
                    add(shelf, QStringLiteral("Shelf %1").arg(d), bay, zv::LocationType::shelf);
                    for (int e = 0; e < 9 && zones.size() < 2000; ++e)
                        add(shelf + QStringLiteral("-%1").arg(e), QStringLiteral("Bin %1").arg(e), shelf, zv::LocationType::bin);
                }
            }
        }
    }
    return zones;
}

// Times the building of the tree from a ready list and its layout at a fixed width; the list is
// made once, before the rounds.
void ZoneTreeBuildAndLayout2000(benchmark::State &state)
{
    const QList<zv::WarehouseLocation> zones = zoneTreeBenchZones();
    QWidget window;
    window.resize(1366, 768);
    window.show();
    QApplication::processEvents();
    double total = 0;
    int runs = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        auto tree = std::make_unique<zv::WarehouseZoneTree>(zones, zv::ZoneTreeActions{}, nullptr, &window);
        // The height follows from the width, so it is worked out first and the tree is then given
        // its full size, as it would have inside a scrolling page.
        tree->resize(1334, tree->heightForWidth(1334));
        benchmark::DoNotOptimize(tree->nodes().size());
        total += double(timer.nsecsElapsed()) / 1e6;
        ++runs;
        state.PauseTiming();
        // Checks the input as well as the result: nodes lost in the grouping would make the tree
        // smaller and the time too good.
        if (zones.size() != 2000 || tree->nodes().size() != 2000)
            state.SkipWithError("expected 2,000 shown zones");
        // Deleted while the clock is paused and the window still lives, so neither the deletion
        // nor a leftover tree weighs on the next round.
        tree.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    g_zoneTreeMeanMs = runs ? total / runs : 0;
}
// Twenty rounds, so that a single slow one weighs little in the mean that is held to the limit.
BENCHMARK(ZoneTreeBuildAndLayout2000)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char **argv)
{
    zv::bench::preferOffscreen();
    QApplication app(argc, argv);
    zv::Translator::instance().load();
    zv::bench::runRegistered(argc, argv);
    // The program returns 0 only when the mean is below 50 ms, so a script can tell from the exit
    // code whether the limit was kept.
    const bool ok = g_zoneTreeMeanMs < 50.0;
    std::printf("2,000 zones five levels deep built and laid out: %.2f ms (limit 50): %s\n", g_zoneTreeMeanMs,
                ok ? "ok" : "OVER");
    return ok ? 0 : 1;
}
