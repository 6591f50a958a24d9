// Panning the map over tiles served on loopback: the worst frame (events handled, tiles
// stored and the view repainted) across 50 tile widths, and the decoded-tile cache after
// 2,000 distinct tiles.
#include "feature/location/presentation/widgets/map_view.h"

#include "support/fake_service.h"
#include "bench_main.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

QByteArray mapBenchTile()
{
    QImage image(256, 256, QImage::Format_RGB32);
    image.fill(QColor(0xF0, 0xEB, 0xDF));
    QPainter p(&image);
    // Scatters 40 squares over the tile. The offsets stay below 240 and a square is 16 wide, so
    // none crosses the 256 edge: square 7 lands at 259 % 240 = 19 and 371 % 240 = 131.
    for (int i = 0; i < 40; ++i)
        p.fillRect((i * 37) % 240, (i * 53) % 240, 16, 16, QColor(0xA8, 0xD1, 0xE0));
    // Painting must be finished before the image is encoded below.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

void BM_MapPanFiftyTileWidths(benchmark::State &state)
{
    zv::testing::FakeService service;
    service.start();
    zv::testing::FakeResponse png;
    png.raw = mapBenchTile();
    png.json = QJsonValue(QJsonValue::Undefined);
    png.contentType = "image/png";
    service.on(QStringLiteral("GET"), QStringLiteral("/tiles/*/*/*"), png);
    double worstMs = 0;
    for (auto _ : state) {
        zv::MapView view(nullptr, service.origin() + QStringLiteral("/tiles/{z}/{x}/{y}.png"));
        view.resize(1366, 768);
        view.setCamera(zv::MapCamera{11.5564, 104.9282, 15, 0});
        view.show();
        QCoreApplication::processEvents();
        const int step = 16;
        // 50 widths of 256 px in steps of 16 make 12,800 / 16 = 800 timed frames.
        for (int moved = 0; moved < 50 * 256; moved += step) {
            QElapsedTimer frame;
            frame.start();
            zv::MapCamera next = view.camera();
            // Asks which coordinate lies 16 px right of the middle and makes it the new centre, so
            // the map shifts by one step whatever the zoom and latitude.
            const auto [lat, lon] = view.toCoordinate(QPointF(view.width() / 2.0 + step, view.height() / 2.0));
            next.latitude = lat;
            next.longitude = lon;
            view.setCamera(next, true);
            // Events run inside the timed span, so the work of tiles that have arrived is charged
            // to this frame and not lost between frames.
            QCoreApplication::processEvents();
            view.repaint();
            worstMs = std::max(worstMs, frame.nsecsElapsed() / 1e6);
        }
    }
    state.counters["worst_frame_ms"] = worstMs;
}
BENCHMARK(BM_MapPanFiftyTileWidths)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_MapTileCacheAfterTwoThousandTiles(benchmark::State &state)
{
    // Decoded once up front. At 4 bytes a pixel a tile takes 256 x 256 x 4 = 262,144 bytes, so
    // 2,000 of them would fill 500 MB if all were kept.
    QImage tile = QImage::fromData(mapBenchTile()).convertToFormat(QImage::Format_RGB32);
    qint64 bytes = 0;
    for (auto _ : state) {
        zv::MapTileCache cache;
        // A block of 50 columns by 40 rows gives 2,000 ids without a repeat: tile 123 is x 25023,
        // y 15002. copy() gives each entry pixels of its own, where a plain QImage copy would
        // share one buffer.
        for (int i = 0; i < 2000; ++i)
            cache.insert(zv::MapTileId{15, 25000 + i % 50, 15000 + i / 50}, tile.copy());
        bytes = cache.bytes();
    }
    state.counters["cache_mb"] = double(bytes) / (1 << 20);
}
BENCHMARK(BM_MapTileCacheAfterTwoThousandTiles)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    // Set before QApplication is built, since the platform plugin is chosen there; it replaces any
    // value from the environment.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    zv::bench::runRegistered(argc, argv);
    return 0;
}
