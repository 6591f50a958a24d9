// Decoding a large photo for a small tile: the time and the peak memory per picture of the
// tile decode, against a full-size decode of the same file in the same run.
#include "shared/widgets/network_image_loader.h"
#include "bench_main.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>

namespace {

// The photo is made by a child run of this program, so that this process never holds the
// full-size bitmap before the tile decode is measured.
QByteArray makePhoto()
{
    QImage image(4000, 3000, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, 4000, 3000);
    g.setColorAt(0, QColor(0x2E, 0x7D, 0x32));
    g.setColorAt(1, QColor(0xFF, 0xB3, 0x00));
    p.fillRect(image.rect(), g);
    QRandomGenerator rng(42);
    for (int i = 0; i < 4000; ++i)
        p.fillRect(int(rng.bounded(4000)), int(rng.bounded(3000)), 40, 40, QColor::fromRgb(rng.generate()));
    p.end();
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "JPEG");
    writer.setQuality(88);
    writer.write(image);
    return out;
}

QByteArray photo()
{
    static const QByteArray bytes = [] {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--make-photo")});
        child.waitForFinished(-1);
        return child.readAllStandardOutput();
    }();
    return bytes;
}

long peakRssKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

double g_tileNs = 0;
double g_fullNs = 0;
long g_tileGrowthKb = 0;

// Registered first: the process's peak memory has not yet seen a full-size bitmap.
void TileDecode(benchmark::State &state)
{
    const QByteArray bytes = photo();
    const QSize request = zv::NetworkImageLoader::decodeSize(80.0, std::nullopt, 1.0);
    const long before = peakRssKb();
    QElapsedTimer timer;
    qint64 total = 0;
    int runs = 0;
    for (auto _ : state) {
        timer.start();
        QImage image = zv::NetworkImageLoader::decode(bytes, request);
        total += timer.nsecsElapsed();
        ++runs;
        benchmark::DoNotOptimize(image.constBits());
        if (image.width() != 80)
            state.SkipWithError("tile not decoded at 80 px");
    }
    g_tileNs = runs ? double(total) / runs : 0;
    g_tileGrowthKb = peakRssKb() - before;
    state.counters["peak_growth_kb"] = double(g_tileGrowthKb);
}
BENCHMARK(TileDecode)->Unit(benchmark::kMillisecond);

void FullDecode(benchmark::State &state)
{
    const QByteArray bytes = photo();
    const long before = peakRssKb();
    QElapsedTimer timer;
    qint64 total = 0;
    int runs = 0;
    for (auto _ : state) {
        timer.start();
        QImage image = QImage::fromData(bytes, "JPEG");
        total += timer.nsecsElapsed();
        ++runs;
        benchmark::DoNotOptimize(image.constBits());
    }
    g_fullNs = runs ? double(total) / runs : 0;
    // For comparison: what the same measure shows for a full-size bitmap.
    state.counters["peak_growth_kb"] = double(peakRssKb() - before);
}
BENCHMARK(FullDecode)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "--make-photo") == 0) {
        const QByteArray bytes = makePhoto();
        return std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) == size_t(bytes.size()) ? 0 : 1;
    }
    if (photo().isEmpty()) {
        std::fprintf(stderr, "could not make the test photo\n");
        return 1;
    }
    zv::bench::runRegistered(argc, argv);
    if (g_fullNs > 0 && g_tileNs > 0) {
        const double ratio = g_tileNs / g_fullNs;
        const bool ok = ratio <= 0.25 && g_tileGrowthKb < 4 * 1024;
        std::printf("tile %.2f ms, full %.2f ms, ratio %.3f (limit 0.25); tile peak growth %ld KB (limit 4096): %s\n",
                    g_tileNs / 1e6, g_fullNs / 1e6, ratio, g_tileGrowthKb, ok ? "ok" : "OVER");
        return ok ? 0 : 1;
    }
    return 0;
}
