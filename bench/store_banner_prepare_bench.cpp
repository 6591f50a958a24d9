// A 4000 x 3000 phone photo chosen as the store banner: preparing it (read at the reduced
// size, written as a JPEG of quality 85) may take at most half of what a full decode of the
// same file takes in the same run, and the interface thread may not stall for more than 16 ms.

#include "feature/store/data/services/store_image_preparation.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QElapsedTimer>
#include <QImage>
#include <QImageReader>
#include <QLinearGradient>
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

void PrepareAPhonePhotoAsTheBanner(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = storeBannerBenchPhoto(dir.path());
    for (auto _ : state) {
        QElapsedTimer full;
        full.start();
        const QImage whole = QImageReader(path).read();
        g_storeBannerResult.fullDecodeMs = full.nsecsElapsed() / 1e6;
        if (whole.isNull()) {
            state.SkipWithError("the photo cannot be read");
            return;
        }

        QElapsedTimer sinceTick;
        sinceTick.start();
        qint64 longest = 0;
        QTimer ticker;
        ticker.setInterval(4);
        QObject::connect(&ticker, &QTimer::timeout, [&] { longest = std::max(longest, sinceTick.restart()); });
        ticker.start();
        QElapsedTimer clock;
        clock.start();
        std::optional<PreparedStoreImage> prepared;
        bool failed = false;
        // The interface thread sleeps in its event loop, as the console's does, so the ticks
        // measure what the preparation takes from it and not a spinning wait.
        QEventLoop loop;
        auto run = [&]() -> QCoro::Task<> {
            try {
                prepared = co_await prepareStoreImageOffThread(path, kStoreBannerMaxWidth, dir.path());
            } catch (...) {
                failed = true;
            }
            loop.quit();
        };
        auto task = run();
        if (!prepared && !failed)
            loop.exec();
        g_storeBannerResult.prepareMs = clock.nsecsElapsed() / 1e6;
        ticker.stop();
        g_storeBannerResult.longestStallMs = std::max(longest, sinceTick.elapsed());
        g_storeBannerResult.ok = prepared.has_value();
        g_storeBannerResult.preparedWidth = prepared ? QImageReader(prepared->path).size().width() : 0;
        state.SetIterationTime(g_storeBannerResult.prepareMs / 1000.0);
    }
}

BENCHMARK(PrepareAPhonePhotoAsTheBanner)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace zv

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const auto &r = zv::g_storeBannerResult;
    std::printf("store banner: %s, %d px wide, prepared in %.1f ms against a full decode of %.1f ms (limit 0.5x), "
                "longest stall %lld ms (limit 16)\n",
                r.ok ? "prepared" : "FAILED", r.preparedWidth, r.prepareMs, r.fullDecodeMs,
                static_cast<long long>(r.longestStallMs));
    const bool pass = r.ok && r.preparedWidth == zv::kStoreBannerMaxWidth && r.prepareMs <= 0.5 * r.fullDecodeMs
                      && r.longestStallMs <= 16;
    return pass ? 0 : 1;
}
