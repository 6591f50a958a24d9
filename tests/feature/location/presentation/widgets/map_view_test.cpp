/*
 * Runs a real MapView widget against a local fake tile server, after checking the projection
 * arithmetic and the tile cache on their own. Each widget test aims the camera, shows the view and
 * spins the event loop until the tiles in sight have been answered, then looks at pixels, at the
 * cache or at the requests the server recorded. The fixture's handler reads its settings when a
 * request arrives, so a test can change how tiles are answered while the view is running.
 */
#include "feature/location/presentation/widgets/map_view.h"

#include "core/services/app_settings.h"
#include "support/fake_service.h"
#include "support/media_fakes.h"
#include "support/wait.h"

#include <QTest>

#include <gtest/gtest.h>

namespace zv {
namespace {

using testing::FakeRequest;
using testing::FakeResponse;
using testing::waitUntil;

// Reads the tile back out of a path such as /tiles/15/25934/15324.png. The leading slash makes
// part 0 empty and part 1 "tiles", so zoom, x and y are parts 2 to 4, and the four characters of
// ".png" are cut from y before it is parsed.
MapTileId mapTestTileOf(const FakeRequest &r)
{
    const QStringList parts = r.path.split(u'/');
    QString y = parts.value(4);
    y.chop(4);
    return {parts.value(2).toInt(), parts.value(3).toInt(), y.toInt()};
}

struct MapViewTest : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(service.start());
        tile = testing::encodedImage(QSize(256, 256), "PNG", QColor(30, 120, 200));
        // Captures the fixture rather than copies of its values, so missing and delayMs take
        // effect even when a test sets them after SetUp.
        service.onHandler(QStringLiteral("GET"), QStringLiteral("/tiles/*/*/*"), [this](const FakeRequest &r) {
            if (missing && mapTestTileOf(r) == *missing)
                return FakeResponse::failure(404, QStringLiteral("no tile"));
            FakeResponse answer;
            answer.raw = tile;
            answer.json = QJsonValue(QJsonValue::Undefined);
            answer.contentType = "image/png";
            answer.delayMs = delayMs;
            return answer;
        });
    }
    QString tileTemplate() const { return service.origin() + QStringLiteral("/tiles/{z}/{x}/{y}.png"); }
    QList<MapTileId> requestedTiles() const
    {
        QList<MapTileId> out;
        for (const FakeRequest &r : service.requestsTo(QStringLiteral("GET"), QStringLiteral("/tiles/*/*/*")))
            out.append(mapTestTileOf(r));
        return out;
    }
    // Every visible tile has answered (stored, or refused).
    bool settled(const MapView &view) const
    {
        if (view.requestsInFlight() != 0)
            return false;
        // An idle network is not enough, since a visible tile may not have been asked for yet. The
        // refused tile is excused because it will not enter the cache, and without that exception
        // the wait could not end.
        for (const MapTileId &t : view.visibleTiles())
            if (!view.cache().contains(t) && !(missing && t == *missing))
                return false;
        return true;
    }

    testing::FakeService service;
    QByteArray tile;
    // The one tile the server refuses with a 404; empty means every tile is served.
    std::optional<MapTileId> missing;
    int delayMs = 0;
};

TEST(MapGeometryTest, ProjectsWebMercatorTilesAndBack)
{
    EXPECT_EQ(mapgeo::tileAt(11.5564, 104.9282, 15), (MapTileId{15, 25934, 15324}));
    // At zoom 1 the world is two tiles wide and latitude 0, longitude 0 lies exactly on the corner
    // where all four meet. A point on an edge belongs to the tile to its right and below, hence
    // 1/1.
    EXPECT_EQ(mapgeo::tileAt(0, 0, 1), (MapTileId{1, 1, 1}));
    const auto [lat, lon] = mapgeo::unproject(mapgeo::project(13.4125, 103.867, 12), 12);
    EXPECT_NEAR(lat, 13.4125, 1e-9);
    EXPECT_NEAR(lon, 103.867, 1e-9);
    EXPECT_EQ(mapgeo::tileUrl(QStringLiteral("http://h/t/{z}/{x}/{y}.png?key=k"), {3, 4, 5}), QStringLiteral("http://h/t/3/4/5.png?key=k"));
}

TEST(MapTileCacheTest, KeepsTheMostRecentlyUsedUnderItsByteCap)
{
    // Room for exactly ten tiles: 256 * 256 pixels at 4 bytes are 262,144 bytes each, 2,621,440 in
    // all. After 2000 inserts the cache must still hold ten, with the last one among them.
    MapTileCache cache(10 * 256 * 256 * 4);
    QImage image(256, 256, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::red);
    for (int i = 0; i < 2000; ++i) {
        // QImage shares its pixels between copies, so copy() gives each entry a buffer of its own,
        // as separately decoded tiles would have.
        cache.insert({15, i, 0}, image.copy());
        if (i == 5)
            ASSERT_TRUE(cache.find({15, 0, 0}));
        if (i > 5 && i < 12)
            cache.find({15, 0, 0});
    }
    EXPECT_LE(cache.bytes(), cache.byteCap());
    EXPECT_EQ(cache.count(), 10);
    EXPECT_TRUE(cache.contains({15, 1999, 0}));
    EXPECT_FALSE(cache.contains({15, 1, 0}));
    EXPECT_LT(MapTileCache().byteCap(), 64ll << 20);
}

TEST_F(MapViewTest, AMissingTileStaysGreyAndTheOthersAreDrawn)
{
    MapView view(nullptr, tileTemplate());
    view.resize(512, 512);
    // The centre of tile 15/25934/15324, so that the view holds whole tiles around it.
    const auto [lat, lon] = mapgeo::unproject(QPointF((25934 + 0.5) * 256, (15324 + 0.5) * 256), 15);
    // With the camera on the tile's centre, a 512 pixel view shows that tile from pixel 128 to 384
    // both ways. Pixel (256, 256) therefore falls in the refused tile and (20, 20) in its upper
    // left neighbour, 25933/15323.
    view.setCamera(MapCamera{lat, lon, 15, 0});
    missing = MapTileId{15, 25934, 15324};
    view.show();
    ASSERT_TRUE(waitUntil([&] { return settled(view); }));
    view.repaint();
    const QImage shot = view.grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(256, 256)), QColor(224, 224, 224));
    EXPECT_EQ(QColor(shot.pixel(20, 20)), QColor(30, 120, 200));
    for (const FakeRequest &r : service.requestsTo(QStringLiteral("GET"), QStringLiteral("/tiles/*/*/*")))
        EXPECT_EQ(r.header("User-Agent"), QByteArray("zv_store_app/1.0"));
}

TEST_F(MapViewTest, ADragOfOneTileWidthAsksOnlyTheNewColumn)
{
    MapView view(nullptr, tileTemplate());
    view.resize(600, 400);
    view.setCamera(MapCamera{11.5564, 104.9282, 15, 0});
    // Stays empty until the signal fires, so the comparison with true below also fails if the drag
    // emitted nothing.
    std::optional<bool> gesture;
    QObject::connect(&view, &MapView::cameraChanged, [&](const MapCamera &, bool byGesture) { gesture = byGesture; });
    view.show();
    ASSERT_TRUE(waitUntil([&] { return settled(view); }));
    QSet<int> columnsBefore;
    for (const MapTileId &t : view.visibleTiles())
        columnsBefore.insert(t.x);
    // Forgets the initial load, so that what is recorded from here on comes from the drag.
    service.clearRequests();

    QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(400, 200));
    // Moves in steps of 10 from 390 to 150, and the separate move after the loop ends on 144. The
    // whole drag is 400 - 144 = 256 pixels, one tile width, with no vertical change that could
    // bring in a new row.
    for (int x = 390; x >= 144; x -= 10)
        QTest::mouseMove(&view, QPoint(x, 200));
    QTest::mouseMove(&view, QPoint(144, 200));
    QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(144, 200));
    EXPECT_EQ(gesture, true);
    ASSERT_TRUE(waitUntil([&] { return settled(view); }));

    const QList<MapTileId> asked = requestedTiles();
    // Without this check the loop below would pass on an empty list.
    ASSERT_FALSE(asked.isEmpty());
    // Dragging left uncovers the map's right side. The 600 pixel view spans tile x 25933.63 to
    // 25935.97 before the drag and 25934.63 to 25936.97 after it, so 25936 is the one column not
    // yet loaded.
    const int newColumn = *std::max_element(columnsBefore.begin(), columnsBefore.end()) + 1;
    for (const MapTileId &t : asked)
        EXPECT_EQ(t.x, newColumn) << t.y;
}

TEST_F(MapViewTest, TilesThatLeftTheViewBeforeTheirAnswerAreNotDrawn)
{
    delayMs = 1500;
    MapView view(nullptr, tileTemplate());
    view.resize(400, 300);
    view.setCamera(MapCamera{11.5564, 104.9282, 15, 0});
    view.show();
    ASSERT_TRUE(waitUntil([&] { return view.requestsInFlight() > 0; }));
    const QList<MapTileId> first = view.visibleTiles();
    // Tiles at the second place are answered at once, while the answers to the first ones are
    // still being held for 1500 ms.
    delayMs = 0;
    view.setCamera(MapCamera{13.4125, 103.867, 15, 0}, true);
    ASSERT_TRUE(waitUntil([&] { return settled(view); }));
    testing::spinFor(1800); // the first answers would have come by now
    view.repaint();
    // Proves that tiles were painted at all, so that the absence of the first ones below means
    // something.
    ASSERT_FALSE(view.drawnTiles().isEmpty());
    for (const MapTileId &t : first) {
        EXPECT_FALSE(view.drawnTiles().contains(t));
        EXPECT_FALSE(view.cache().contains(t));
    }
}

TEST_F(MapViewTest, ANonInteractiveMapTakesNoInputAndTheControllerMovesAreNotGestures)
{
    MapView view(nullptr, tileTemplate());
    view.resize(300, 180);
    view.setInteractive(false);
    view.setCamera(MapCamera{11.5564, 104.9282, 15, 0});
    view.show();
    int taps = 0;
    std::optional<bool> gesture;
    QObject::connect(&view, &MapView::tapped, [&] { ++taps; });
    // Connected after setCamera, so the initial positioning is not recorded and the value checked
    // below comes from what follows.
    QObject::connect(&view, &MapView::cameraChanged, [&](const MapCamera &, bool byGesture) { gesture = byGesture; });
    EXPECT_TRUE(view.testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(view.focusPolicy(), Qt::NoFocus);
    MapController controller;
    controller.attach(&view);
    ASSERT_TRUE(controller.move(13.36, 103.86, 12));
    // An empty optional does not equal false, so this asserts both that the signal was emitted and
    // that it was not marked as a gesture.
    EXPECT_EQ(gesture, false);
    EXPECT_DOUBLE_EQ(view.camera().zoom, 12);
    EXPECT_EQ(taps, 0);
}

} // namespace
} // namespace zv
