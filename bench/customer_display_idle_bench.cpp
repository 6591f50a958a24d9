// CPU time of the customer display at rest on "Welcome!": the built console started as the
// display window (its own process, over the window host's channel, as the selling window
// starts it), its process CPU time (user and system, every thread) read from /proc/<pid>/stat
// over a window of wall time and given per 30 s. Three cases: shown, hidden by "window_hide",
// and covered by another window (on X11 only; this process shows a window over it).
//
// The figure is real only under an X server: run it as
//   xvfb-run -a -s "-screen 0 1366x768x24" build/ci/bench/customer_display_idle_bench
// Offscreen, nothing reaches a screen and the figure is the painting alone. `--window-s=N`
// sets the window (default 30). The limit is 0.3 s per 30 s shown.
#include "core/window/customer_display_role.h"
#include "core/window/window_host.h"
#include "bench_main.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <unistd.h>

namespace {

std::shared_ptr<zv::WindowController> g_display;
int g_windowSeconds = 30;
double g_shownPer30 = -1;

void idleSpin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// User and system time of the process, in seconds.
double processCpuSeconds(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = file.readAll();
    // Fields after the command name, which is in parentheses and may hold spaces.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(::sysconf(_SC_CLK_TCK));
}

bool call(const QString &method)
{
    bool done = false;
    bool ok = true;
    QEventLoop loop;
    auto run = [&]() -> QCoro::Task<> {
        try {
            co_await g_display->call(method, std::nullopt);
        } catch (const std::exception &) {
            ok = false;
        }
        done = true;
        loop.quit();
    };
    auto task = run();
    if (!done)
        loop.exec();
    return ok;
}

double cpuPer30s()
{
    const qint64 pid = g_display->processId();
    const double before = processCpuSeconds(pid);
    QElapsedTimer wall;
    wall.start();
    idleSpin(g_windowSeconds * 1000);
    const double used = processCpuSeconds(pid) - before;
    return used * 30000.0 / double(wall.elapsed());
}

void report(benchmark::State &state, const char *what, double per30)
{
    state.counters["cpu_s_per_30s"] = per30;
    std::printf("customer display, %s: %.2f s of CPU per 30 s (%.1f %% of a core)\n", what, per30, per30 / 30 * 100);
}

void WelcomeShown(benchmark::State &state)
{
    for (auto _ : state) {
        g_shownPer30 = cpuPer30s();
        report(state, "welcome view shown", g_shownPer30);
    }
}
BENCHMARK(WelcomeShown)->Iterations(1)->Unit(benchmark::kSecond);

void WelcomeCovered(benchmark::State &state)
{
    for (auto _ : state) {
        // A window mapped later lies above the display (no window manager under Xvfb).
        QWidget cover;
        cover.setWindowFlag(Qt::X11BypassWindowManagerHint);
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        cover.setGeometry(screen);
        cover.show();
        idleSpin(1000);
        report(state, "covered by another window", cpuPer30s());
    }
}
BENCHMARK(WelcomeCovered)->Iterations(1)->Unit(benchmark::kSecond);

void WelcomeHidden(benchmark::State &state)
{
    for (auto _ : state) {
        call(QStringLiteral("window_hide"));
        idleSpin(1000);
        report(state, "hidden", cpuPer30s());
        g_display->show();
    }
}
BENCHMARK(WelcomeHidden)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--window-s=", 11) == 0)
            g_windowSeconds = std::max(1, std::atoi(argv[i] + 11));
    // The display reads its stored language; it gets a settings folder of its own.
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toLocal8Bit());
    QApplication app(argc, argv);

    g_display = zv::WindowHost::instance().createWindow(zv::customerDisplayWindowArgs(), QStringLiteral(ZV_CONSOLE_BINARY));
    // Ready once its handler answers; then its entry plays out before the window opens.
    QElapsedTimer wait;
    wait.start();
    while (!call(QStringLiteral("clearCart"))) {
        if (wait.elapsed() > 60000) {
            std::fprintf(stderr, "the customer display did not start\n");
            return 2;
        }
        idleSpin(100);
    }
    idleSpin(2000);

    zv::bench::runRegistered(argc, argv);
    const bool ok = g_shownPer30 >= 0 && g_shownPer30 < 0.3;
    std::printf("welcome view shown: %.2f s per 30 s (limit 0.3 s on %s): %s\n", g_shownPer30,
                qPrintable(QGuiApplication::platformName()), ok ? "ok" : "OVER");
    g_display->close();
    return ok ? 0 : 1;
}
