// The permission picker over a 600-permission catalog (60 resources of 10 actions, a few
// entries without a backend id): opening it until its first paint (within 500 ms), and one
// tick and one select-all, each with the sheet repainted (within a frame, 16 ms).
#include "core/services/translator.h"
#include "feature/permission/domain/repositories/roles_repository.h"
#include "feature/permission/presentation/bloc/permission_catalog_cubit.h"
#include "feature/permission/presentation/widgets/assign_permissions_sheet.h"
#include "bench_main.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QToolButton>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

// Each benchmark drives a real AssignPermissionsSheet over a 600-entry catalog built in memory,
// times it with its own QElapsedTimer and leaves the mean in one of these globals. main runs the
// registered benchmarks first, then holds the means against the limits and turns the verdict into
// the exit code. Opening builds a new sheet for each run; ticking and select-all share one sheet,
// whose selection is cleared between runs.
double g_pickerOpenMeanMs = 0;
double g_pickerTickMeanMs = 0;
double g_pickerSelectAllMeanMs = 0;

// Answers from memory, so the figures hold the sheet's own work and no network time.
class PickerBenchCatalog final : public zv::PermissionCatalogRepository {
public:
    QCoro::Task<QList<zv::PermissionGroup>> getPermissionCatalog() override
    {
        // A copy: the task's promise moves from what it is handed.
        QList<zv::PermissionGroup> groups = m_groups;
        co_return groups;
    }

    PickerBenchCatalog()
    {
        const char *actions[] = {"view", "list", "create", "update", "patch", "delete", "export", "import", "print", "approve"};
        int n = 0;
        for (int r = 0; r < 60; ++r) {
            zv::PermissionGroup group;
            const QString resource = QStringLiteral("resource_%1").arg(r, 2, 10, QLatin1Char('0'));
            for (const char *action : actions) {
                // n counts from 1 across all resources, so it numbers an entry for good: n = 97 is
                // the seventh action of the tenth resource, resource_09.export.
                ++n;
                zv::Permission p;
                p.permission = resource + u'.' + QLatin1String(action);
                // Every 97th entry has no backend id yet.
                p.id = n % 97 == 0 ? p.permission : QStringLiteral("%1").arg(n, 24, 16, QLatin1Char('0'));
                // Odd resources go to one module and even ones to the other, which gives thirty
                // resources each.
                p.module = r % 2 ? QStringLiteral("sales") : QStringLiteral("stock");
                p.resource = resource;
                p.action = QLatin1String(action);
                p.description = QStringLiteral("Lets staff %1 on %2").arg(QLatin1String(action), resource);
                group.permissions.append(p);
            }
            m_groups.append(group);
        }
    }

private:
    QList<zv::PermissionGroup> m_groups;
};

double pickerBenchMs(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

void PickerOpenUntilFirstPaint600(benchmark::State &state)
{
    QWidget window;
    window.resize(1366, 768);
    window.show();
    auto repository = std::make_shared<PickerBenchCatalog>();
    double total = 0;
    int runs = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        // The id handed in is built with the same format as the catalog's, for n = 5, so it
        // matches resource_00.patch. A change to the id format above has to be made here too.
        auto *sheet = new zv::AssignPermissionsSheet(&window, repository, {QStringLiteral("%1").arg(5, 24, 16, QLatin1Char('0'))});
        sheet->open();
        // The events deliver the catalog and the layout that follows from it; repaint then paints
        // at once instead of leaving it to a later event.
        QApplication::processEvents();
        sheet->repaint();
        total += pickerBenchMs(timer);
        ++runs;
        state.PauseTiming();
        // Proves that the timed stretch really ended with the full catalog on screen: 60 resources
        // of 10 actions must give 600 check boxes.
        const bool shown = std::holds_alternative<zv::PermissionCatalogLoaded>(sheet->cubit()->state())
                           && sheet->findChildren<QCheckBox *>(QStringLiteral("permissionCheck")).size() == 600;
        // Deleted before the check is acted on, so that both ways out of the loop free the sheet.
        delete sheet;
        if (!shown) {
            state.SkipWithError("the catalog did not show");
            break;
        }
        QApplication::processEvents();
        state.ResumeTiming();
    }
    g_pickerOpenMeanMs = runs ? total / runs : 0;
}
BENCHMARK(PickerOpenUntilFirstPaint600)->Unit(benchmark::kMillisecond)->Iterations(5);

void PickerTickAndSelectAll600(benchmark::State &state)
{
    QWidget window;
    window.resize(1366, 768);
    window.show();
    auto *sheet = new zv::AssignPermissionsSheet(&window, std::make_shared<PickerBenchCatalog>(), {});
    sheet->open();
    QApplication::processEvents();
    // Looked up once, outside the clock. The pointers are used in all later runs, so the sheet has
    // to keep its check boxes when the state changes.
    const QList<QCheckBox *> checks = sheet->findChildren<QCheckBox *>(QStringLiteral("permissionCheck"));
    auto *toggle = sheet->findChild<QToolButton *>(QStringLiteral("assignPermissionsSelectAll"));
    double tickTotal = 0;
    double allTotal = 0;
    int runs = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        // Walks over the first eight boxes in turn: run 0 clicks box 0, run 7 box 7 and run 8 box
        // 0 again.
        checks[runs % 8]->click();
        sheet->repaint();
        tickTotal += pickerBenchMs(timer);
        timer.restart();
        toggle->click(); // select all
        sheet->repaint();
        allTotal += pickerBenchMs(timer);
        state.PauseTiming();
        // Each run has to start with nothing selected; otherwise the next click could untick a box
        // instead of ticking it.
        sheet->cubit()->clearAll();
        QApplication::processEvents();
        state.ResumeTiming();
        ++runs;
    }
    g_pickerTickMeanMs = runs ? tickTotal / runs : 0;
    g_pickerSelectAllMeanMs = runs ? allTotal / runs : 0;
    delete sheet;
}
BENCHMARK(PickerTickAndSelectAll600)->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace

int main(int argc, char **argv)
{
    // Has to come before QApplication, which picks its platform plugin while it is constructed.
    zv::bench::preferOffscreen();
    QApplication app(argc, argv);
    zv::Translator::instance().load();
    zv::bench::runRegistered(argc, argv);
    const bool ok = g_pickerOpenMeanMs < 500.0 && g_pickerTickMeanMs < 16.0 && g_pickerSelectAllMeanMs < 16.0;
    std::printf("600-permission picker: first paint %.1f ms (limit 500); tick %.2f ms, select-all %.2f ms (limit 16 each): %s\n",
                g_pickerOpenMeanMs, g_pickerTickMeanMs, g_pickerSelectAllMeanMs, ok ? "ok" : "OVER");
    return ok ? 0 : 1;
}
