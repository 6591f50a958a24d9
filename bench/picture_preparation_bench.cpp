// A 25 MB phone photo (6000 x 4000, fine grain) prepared for upload on two cores: read at the
// reduced size by the codec's scaled decode, written as a JPEG of quality 85 at most 1920 wide.
// The figure is the worst of seven runs, which must stay inside a second (limit 1000 ms),
// and the interface thread may not stall for more than 16 ms during any of them.

#include "core/utils/picture_preparation.h"
#include "bench_main.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <optional>

#include <time.h>

#ifdef Q_OS_LINUX
#include <sched.h>
#endif

namespace zv {
namespace {

constexpr PictureRules kBenchRules{1920, 85};
constexpr double kWorstLimitMs = 1000;
constexpr qint64 kStallLimitMs = 16;

struct PictureBenchResult {
    qint64 fileBytes = 0;
    double worstMs = 0;
    double worstCpuMs = 0; // the processor time of the worst run, all threads: what the work itself costs
    qint64 longestStallMs = 0;
    int preparedWidth = 0;
    int cores = 0;
    bool ok = false;
};
PictureBenchResult g_pictureResult;

// Two cores, as the smallest machine the console runs on has: the process is held to the
// first two it may use, and the worker pool to two threads.
int holdToTwoCores()
{
#ifdef Q_OS_LINUX
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof(allowed), &allowed) == 0) {
        cpu_set_t two;
        CPU_ZERO(&two);
        int taken = 0;
        for (int cpu = 0; cpu < CPU_SETSIZE && taken < 2; ++cpu)
            if (CPU_ISSET(cpu, &allowed)) {
                CPU_SET(cpu, &two);
                ++taken;
            }
        if (sched_setaffinity(0, sizeof(two), &two) == 0) {
            QThreadPool::globalInstance()->setMaxThreadCount(taken);
            return taken;
        }
    }
#endif
    QThreadPool::globalInstance()->setMaxThreadCount(2);
    return 2;
}

// A photo as heavy as a camera's: every pixel differs from its neighbours.
QString pictureBenchPhoto(const QString &dir)
{
    QImage photo(6000, 4000, QImage::Format_RGB32);
    QRandomGenerator random(97);
    for (int y = 0; y < photo.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(photo.scanLine(y));
        for (int x = 0; x < photo.width(); ++x) {
            const int grain = int(random.bounded(64u));
            line[x] = qRgb((x / 24 + grain) & 255, (y / 16 + grain) & 255, ((x + y) / 40 + grain) & 255);
        }
    }
    const QString path = dir + QStringLiteral("/camera-photo.jpg");
    QImageWriter writer(path, "jpeg");
    writer.setQuality(98);
    writer.write(photo);
    return path;
}

double processCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

struct PictureRun {
    std::optional<PreparedPicture> prepared;
    double ms = 0;
    double cpuMs = 0;
    qint64 longestStallMs = 0;
};

// One preparation as the console runs it: off the interface thread, whose event loop sleeps
// meanwhile, so that the ticks measure what the work takes from it.
PictureRun prepareOnce(const QString &path)
{
    PictureRun out;
    QElapsedTimer sinceTick;
    sinceTick.start();
    qint64 longest = 0;
    QTimer ticker;
    ticker.setInterval(4);
    QObject::connect(&ticker, &QTimer::timeout, [&] { longest = std::max(longest, sinceTick.restart()); });
    ticker.start();
    QElapsedTimer clock;
    clock.start();
    const double cpuStart = processCpuMs();
    bool done = false;
    QEventLoop loop;
    auto run = [&]() -> QCoro::Task<> {
        try {
            out.prepared = co_await preparePictureOffThread(path, kBenchRules);
        } catch (...) {
        }
        done = true;
        loop.quit();
    };
    auto task = run();
    if (!done)
        loop.exec();
    out.ms = clock.nsecsElapsed() / 1e6;
    out.cpuMs = processCpuMs() - cpuStart;
    ticker.stop();
    out.longestStallMs = std::max(longest, sinceTick.elapsed());
    return out;
}

void PrepareA25MegabytePhotoOnTwoCores(benchmark::State &state)
{
    g_pictureResult.cores = holdToTwoCores();
    QTemporaryDir dir;
    const QString path = pictureBenchPhoto(dir.path());
    g_pictureResult.fileBytes = QFile(path).size();
    // Once unmeasured, so that no run pays the process's first use of the codec and the pool.
    if (!prepareOnce(path).prepared) {
        state.SkipWithError("the photo cannot be prepared");
        return;
    }
    for (auto _ : state) {
        double worst = 0;
        double worstCpu = 0;
        qint64 longest = 0;
        bool ok = true;
        int width = 0;
        for (int i = 0; i < 7; ++i) {
            const PictureRun run = prepareOnce(path);
            if (run.ms > worst) {
                worst = run.ms;
                worstCpu = run.cpuMs;
            }
            longest = std::max(longest, run.longestStallMs);
            ok = ok && run.prepared.has_value();
            width = run.prepared ? run.prepared->image.width() : 0;
        }
        g_pictureResult.worstMs = worst;
        g_pictureResult.worstCpuMs = worstCpu;
        g_pictureResult.longestStallMs = longest;
        g_pictureResult.ok = ok;
        g_pictureResult.preparedWidth = width;
        state.SetIterationTime(worst / 1000.0);
    }
}

BENCHMARK(PrepareA25MegabytePhotoOnTwoCores)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace zv

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    zv::bench::runRegistered(argc, argv);
    const auto &r = zv::g_pictureResult;
    std::printf("picture preparation: %s, %.1f MB photo on %d cores, %d px wide, worst of 7 runs %.1f ms (limit %.0f) "
                "using %.1f ms of processor time, longest stall %lld ms (limit %lld)\n",
                r.ok ? "prepared" : "FAILED", double(r.fileBytes) / 1e6, r.cores, r.preparedWidth, r.worstMs,
                zv::kWorstLimitMs, r.worstCpuMs, static_cast<long long>(r.longestStallMs),
                static_cast<long long>(zv::kStallLimitMs));
    const bool pass = r.ok && r.fileBytes >= 23'000'000 && r.preparedWidth == zv::kBenchRules.maxWidth
                      && r.worstMs <= zv::kWorstLimitMs && r.longestStallMs <= zv::kStallLimitMs;
    return pass ? 0 : 1;
}
