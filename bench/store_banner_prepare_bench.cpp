// A 4000 x 3000 phone photo chosen as the store banner: preparing it (read at the reduced
// size, written as a JPEG of quality 85) may take at most half of what a full decode of the
// same file takes in the same run (medians of five of each, alternating), and the interface
// thread may not stall for more than 16 ms during any of them.

#include "feature/store/data/services/store_image_preparation.h"
#include "bench_main.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QElapsedTimer>
#include <QImage>
#include <QImageReader>
#include <QLinearGradient>
#include <QList>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace zv {
namespace {

struct StoreBannerBenchResult {
    double fullDecodeMs = 0;
    double prepareMs = 0;
    qint64 longestStallMs = 0;
    int preparedWidth = 0;
    bool ok = false;
};
StoreBannerBenchResult g_storeBannerResult;

QString storeBannerBenchPhoto(const QString &dir)
{
    QImage photo(4000, 3000, QImage::Format_RGB32);
    QPainter painter(&photo);
    QLinearGradient sky(0, 0, 4000, 3000);
    sky.setColorAt(0, QColor(0x1E, 0x88, 0xE5));
    sky.setColorAt(1, QColor(0xF5, 0x7C, 0x00));
    painter.fillRect(photo.rect(), sky);
    // Detail, so that the file is as heavy to decode as a photo.
    for (int y = 0; y < 3000; y += 7)
        for (int x = (y * 13) % 11; x < 4000; x += 11)
            photo.setPixel(x, y, qRgb((x * 7) & 255, (y * 3) & 255, (x + y) & 255));
    painter.end();
    const QString path = dir + QStringLiteral("/phone-photo.jpg");
    photo.save(path, "JPEG", 92);
    return path;
}

// One preparation as the console runs it: off the interface thread, which sleeps in its event
// loop meanwhile, so the ticks measure what the preparation takes from it and not a spinning wait.
struct StoreBannerPrepareRun {
    std::optional<PreparedStoreImage> prepared;
    double ms = 0;
    qint64 longestStallMs = 0;
};

StoreBannerPrepareRun storeBannerPrepareOnce(const QString &path, const QString &dir)
{
    StoreBannerPrepareRun out;
    QElapsedTimer sinceTick;
    sinceTick.start();
    qint64 longest = 0;
    QTimer ticker;
    ticker.setInterval(4);
    QObject::connect(&ticker, &QTimer::timeout, [&] { longest = std::max(longest, sinceTick.restart()); });
    ticker.start();
    QElapsedTimer clock;
    clock.start();
    bool failed = false;
    QEventLoop loop;
    auto run = [&]() -> QCoro::Task<> {
        try {
            out.prepared = co_await prepareStoreImageOffThread(path, kStoreBannerMaxWidth, dir);
        } catch (...) {
            failed = true;
        }
        loop.quit();
    };
    auto task = run();
    if (!out.prepared && !failed)
        loop.exec();
    out.ms = clock.nsecsElapsed() / 1e6;
    ticker.stop();
    out.longestStallMs = std::max(longest, sinceTick.elapsed());
    return out;
}

double storeBannerMedian(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

void PrepareAPhonePhotoAsTheBanner(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = storeBannerBenchPhoto(dir.path());
    // Both ways once unmeasured, so that neither pays the process's first use of the codec,
    // the worker thread and its memory for the other.
    if (QImageReader(path).read().isNull() || !storeBannerPrepareOnce(path, dir.path()).prepared) {
        state.SkipWithError("the photo cannot be read");
        return;
    }
    for (auto _ : state) {
        QList<double> decodes;
        QList<double> prepares;
        qint64 longest = 0;
        bool ok = true;
        int width = 0;
        // Alternating, so that a busy moment of the machine falls on both.
        for (int i = 0; i < 5; ++i) {
            QElapsedTimer full;
            full.start();
            const QImage whole = QImageReader(path).read();
            decodes.append(full.nsecsElapsed() / 1e6);
            ok = ok && !whole.isNull();
            const StoreBannerPrepareRun run = storeBannerPrepareOnce(path, dir.path());
            prepares.append(run.ms);
            longest = std::max(longest, run.longestStallMs);
            ok = ok && run.prepared.has_value();
            width = run.prepared ? QImageReader(run.prepared->path).size().width() : 0;
        }
        g_storeBannerResult.fullDecodeMs = storeBannerMedian(decodes);
        g_storeBannerResult.prepareMs = storeBannerMedian(prepares);
        g_storeBannerResult.longestStallMs = longest;
        g_storeBannerResult.ok = ok;
        g_storeBannerResult.preparedWidth = width;
        state.SetIterationTime(g_storeBannerResult.prepareMs / 1000.0);
    }
}

BENCHMARK(PrepareAPhonePhotoAsTheBanner)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace zv

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    zv::bench::runRegistered(argc, argv);
    const auto &r = zv::g_storeBannerResult;
    std::printf("store banner: %s, %d px wide, prepared in %.1f ms against a full decode of %.1f ms (medians) (limit 0.5x), "
                "longest stall %lld ms (limit 16)\n",
                r.ok ? "prepared" : "FAILED", r.preparedWidth, r.prepareMs, r.fullDecodeMs,
                static_cast<long long>(r.longestStallMs));
    const bool pass = r.ok && r.preparedWidth == zv::kStoreBannerMaxWidth && r.prepareMs <= 0.5 * r.fullDecodeMs
                      && r.longestStallMs <= 16;
    return pass ? 0 : 1;
}
