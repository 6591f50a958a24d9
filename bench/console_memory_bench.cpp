// Resident memory of the console at rest on the selling screen: the console's own start-up in
// this process, against the stand-in service started as a child (its demo catalogue of 40
// products), driven like a cashier: onboarding, the demo account's sign-in, the point-of-sale
// entry, a counter's shift, then idle. Memory is read from /proc/self/smaps_rollup: the figure is
// private memory (anonymous pages plus file pages the process wrote to), which is what a shop's
// machine runs out of; the resident set is printed beside it. The limit is 70 MB of private memory. The program links nothing that the
// console does not (no test or benchmark library), so that its figure is the console's.
//
// Run it under a real X server for the figure a cashier sees (xvfb-run -s "-screen 0 1366x768x24"),
// or offscreen; `--idle-s=N` sets the rest before the reading (default 10). To see where it goes:
// ZV_BENCH_SMAPS lists the mappings, ZV_BENCH_TRIM the heap in use and free, and
// ZV_BENCH_EXIT_AT_REST ends the process at the reading, so that a heap profiler (heaptrack)
// reports what is held at rest as not freed.
#include "app/console_startup.h"
#include "core/theme/app_theme.h"
#include "console_drive.h"

#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>

namespace {

int g_idleSeconds = 10;
double g_limitMb = 70.0;
QProcess *g_standIn = nullptr;

using namespace zv::bench;

MemoryReading restingSellingScreen()
{
    spin(g_idleSeconds * 1000);
    if (qEnvironmentVariableIsSet("ZV_BENCH_SMAPS"))
        std::system(QStringLiteral("awk '/^[0-9a-f]+-[0-9a-f]+ /{name=$6} /^Rss:/{rss[name]+=$2} END{for(n in rss) if (rss[n]>40) print rss[n], n}' /proc/%1/smaps | sort -rn | head -150").arg(QCoreApplication::applicationPid()).toLocal8Bit().constData());
    if (qEnvironmentVariableIsSet("ZV_BENCH_TRIM")) {
        const MemoryReading before = readMemory();
        const struct mallinfo2 heap = mallinfo2();
        malloc_trim(0);
        std::printf("trim: %.1f -> %.1f MB; heap in use %.1f MB, free in the arenas %.1f MB\n", before.rssMb,
                    readMemory().rssMb, double(heap.uordblks) / 1048576.0, double(heap.fordblks) / 1048576.0);
    }
    const MemoryReading m = readMemory();
    std::printf("console at rest on the selling screen, %d products in the grid: private %.1f MB; resident %.1f MB "
                "(anonymous %.1f, file-backed %.1f)\n",
                shownProducts(), m.privateMb, m.rssMb, m.anonMb, m.fileMb);
    std::fflush(stdout);
    // For a heap profiler: what is still allocated now shows as not freed (the start-up trace
    // of scripts/startup-order.sh is written on this exit too).
    if (qEnvironmentVariableIsSet("ZV_BENCH_EXIT_AT_REST")) {
        g_standIn->kill();
        g_standIn->waitForFinished(5000);
        std::quick_exit(0);
    }
    return m;
}

} // namespace

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--idle-s=", 9) == 0)
            g_idleSeconds = std::atoi(argv[i] + 9);
        else if (std::strncmp(argv[i], "--limit-mb=", 11) == 0)
            g_limitMb = std::atof(argv[i] + 11);
    }
    QTemporaryDir home;
    useNewHome(home.path());

    QApplication app(argc, argv);
    QProcess standIn;
    g_standIn = &standIn;
    prepareConsole(app, standIn);
    int code = 0;
    {
        zv::ConsoleRoot root;
        auto starting = zv::startConsole(root);
        driveToSellingScreen();

        const MemoryReading m = restingSellingScreen();
        const bool ok = m.privateMb < g_limitMb;
        std::printf("private %.1f MB (limit %.0f MB), resident %.1f MB: %s\n", m.privateMb, g_limitMb, m.rssMb,
                    ok ? "ok" : "OVER");
        if (qEnvironmentVariableIsSet("ZV_BENCH_MALLOC_INFO"))
            malloc_info(0, stdout);
        code = ok ? 0 : 1;
        zv::shutDownConsole(root);
    }
    standIn.kill();
    standIn.waitForFinished(5000);
    return code;
}
