// The administrators' category tree: assembling and laying out the tree after a load of
// 1,000 categories over four levels, every node expanded (the limit is 50 ms a rebuild).
#include "feature/category/presentation/widgets/platform_category_tree.h"
#include "bench_main.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLayout>
#include <QVariantAnimation>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// Builds the whole category tree widget from 1,000 generated categories, opens every node it
// finds, jumps the reveal animations to their end and forces the layout, all inside one timed
// stretch. The mean over the runs lands in this global, which main compares with the limit after
// the benchmarks have run. Deleting the tree stays outside the clock.
double g_rebuildMeanMs = 0;

// 10 roots, 50 below them, 200 below those and 740 leaves.
QList<zv::CategoryModel> platformBenchCategories()
{
    QList<zv::CategoryModel> out;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Odd levels get a name that mixes Latin and Khmer, so the layout has to shape both scripts.
    auto add = [&](const QString &id, const std::optional<QString> &parent, int level, int sort) {
        zv::CategoryModel c;
        c.id = id;
        c.name = level % 2 ? QStringLiteral("Category %1 · ប្រភេទ").arg(id) : QStringLiteral("Category %1").arg(id);
        c.parentCategoryId = parent;
        c.level = level;
        c.sortOrder = sort;
        c.productCount = sort * 3;
        c.isFeatured = sort % 7 == 0;
        c.createdAt = now;
        out.append(c);
    };
    // The sort order falls as the index rises (r0 has 10, r9 has 1), so the roots arrive in the
    // reverse of their sort order.
    for (int r = 0; r < 10; ++r)
        add(QStringLiteral("r%1").arg(r), std::nullopt, 0, 10 - r);
    // The remainder spreads children evenly over their parents: a23 goes below r3, and every root
    // gets five.
    for (int i = 0; i < 50; ++i)
        add(QStringLiteral("a%1").arg(i), QStringLiteral("r%1").arg(i % 10), 1, i);
    for (int i = 0; i < 200; ++i)
        add(QStringLiteral("b%1").arg(i), QStringLiteral("a%1").arg(i % 50), 2, i);
    // 740 leaves over 200 parents do not divide evenly: b0 to b139 get four each and b140 to b199
    // get three.
    for (int i = 0; i < 740; ++i)
        add(QStringLiteral("c%1").arg(i), QStringLiteral("b%1").arg(i % 200), 3, i);
    return out;
}

void TreeRebuild1000(benchmark::State &state)
{
    const QList<zv::CategoryModel> categories = platformBenchCategories();
    QWidget window;
    window.resize(1366, 768);
    window.show();
    // One untimed build first: fonts and icon pictures are cached by then, as on a page in use.
    delete new zv::PlatformCategoryTreeView(categories, [](const zv::CategoryModel &) {}, [](const zv::CategoryModel &) {},
                                            &window);
    QElapsedTimer timer;
    qint64 total = 0;
    qint64 runs = 0;
    for (auto _ : state) {
        timer.start();
        auto *tree = new zv::PlatformCategoryTreeView(categories, [](const zv::CategoryModel &) {},
                                                      [](const zv::CategoryModel &) {}, &window);
        // The list is complete before the first toggle, so it covers the nodes that exist at that
        // point.
        for (zv::PlatformCategoryTreeNode *node : tree->findChildren<zv::PlatformCategoryTreeNode *>())
            if (node->hasChildren())
                node->toggle();
        // Without this the layout would measure branches at the start of their reveal, not at full
        // height.
        for (QVariantAnimation *reveal : tree->findChildren<QVariantAnimation *>())
            reveal->setCurrentTime(reveal->duration());
        tree->setGeometry(0, 0, 1106, tree->sizeHint().height());
        tree->show();
        // Runs the layout now; otherwise it would wait for an event that falls outside the clock.
        tree->layout()->activate();
        total += timer.nsecsElapsed();
        ++runs;
        state.PauseTiming();
        delete tree;
        state.ResumeTiming();
    }
    // The sum is in nanoseconds: 200,000,000 over 5 runs gives 40 ms. The lower bound of 1 keeps
    // the division defined when no run took place.
    g_rebuildMeanMs = double(total) / double(std::max<qint64>(runs, 1)) / 1e6;
}
BENCHMARK(TreeRebuild1000)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    zv::bench::preferOffscreen();
    QApplication app(argc, argv);
    zv::bench::runRegistered(argc, argv);
    const bool ok = g_rebuildMeanMs < 50.0;
    std::printf("tree of 1000 categories, all expanded, assembled and laid out: %.2f ms (limit 50): %s\n", g_rebuildMeanMs,
                ok ? "ok" : "OVER");
    return ok ? 0 : 1;
}
