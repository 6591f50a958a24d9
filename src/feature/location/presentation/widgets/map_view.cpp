/*
 * Draws a slippy map from square image tiles and turns mouse, wheel and trackpad input into camera
 * changes or taps. Camera changes from gestures and from the controller go through setCamera,
 * which normalises the camera, lays out the markers, asks for tiles, schedules a repaint and then
 * tells listeners. A tile moves from network request to decoding on a pool thread to a
 * size-bounded cache, and each finished step calls fetchVisible again to fill the free request
 * slots. Painting uses only what the cache holds, so tiles that have not arrived leave the
 * background showing. World coordinates are pixels at the whole tile zoom; the fractional zoom and
 * the rotation are applied on top.
 */
#include "feature/location/presentation/widgets/map_view.h"

#include "core/services/app_settings.h"

#include <QFutureWatcher>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPainter>
#include <QTransform>
#include <QWheelEvent>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zv {

namespace {

// Manhattan distance in widget pixels that a press must travel before it pans; a shorter movement
// still ends as a tap.
constexpr int kMapDragThreshold = 4;

// Side length of the square world in pixels; it doubles with each zoom level.
double mapWorldSize(int zoom)
{
    return mapgeo::tileSize * std::ldexp(1.0, zoom);
}

// Brings a longitude into [-180, 180): 190 becomes -170, and 180 itself becomes -180. fmod keeps
// the sign of its input, so negative remainders need the extra turn.
double mapWrapLongitude(double longitude)
{
    double out = std::fmod(longitude + 180.0, 360.0);
    if (out < 0)
        out += 360.0;
    return out - 180.0;
}

// Normal form of a camera: zoom and latitude are held at their limits, while longitude and
// rotation wrap round. A rotation of -10 becomes 350, so equal views compare equal in setCamera.
MapCamera mapClamped(MapCamera c)
{
    c.zoom = std::clamp(c.zoom, 0.0, double(MapView::maxZoom));
    c.latitude = std::clamp(c.latitude, -mapgeo::maxLatitude, mapgeo::maxLatitude);
    c.longitude = mapWrapLongitude(c.longitude);
    c.rotation = std::fmod(c.rotation, 360.0);
    if (c.rotation < 0)
        c.rotation += 360.0;
    return c;
}

// Runs on a pool thread: the interface thread only stores the result.
QImage mapDecodeTile(const QByteArray &bytes)
{
    // Undecodable bytes give a null image, which onReply records as a failed tile.
    QImage image;
    if (!image.loadFromData(bytes))
        return {};
    // These are the formats the raster painter draws fastest; converting here keeps that cost out
    // of paintEvent.
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
}

} // namespace

namespace mapgeo {

// Web Mercator: x grows eastwards from longitude -180 and y grows southwards from the top, so
// latitude 0, longitude 0 lands at half the size on both axes. Latitude is clamped because the
// formula runs to infinity at the poles. Longitude is not wrapped, so x can lie outside the world.
QPointF project(double latitude, double longitude, int zoom)
{
    const double size = mapWorldSize(zoom);
    const double lat = std::clamp(latitude, -maxLatitude, maxLatitude) * std::numbers::pi / 180.0;
    const double x = (longitude + 180.0) / 360.0 * size;
    const double y = (1.0 - std::log(std::tan(lat) + 1.0 / std::cos(lat)) / std::numbers::pi) / 2.0 * size;
    return {x, y};
}

// Inverse of project at the same zoom. An x beyond the world's edge gives a longitude beyond 180
// degrees, which callers wrap themselves or leave to setCamera.
std::pair<double, double> unproject(QPointF world, int zoom)
{
    const double size = mapWorldSize(zoom);
    const double longitude = world.x() / size * 360.0 - 180.0;
    const double n = std::numbers::pi - 2.0 * std::numbers::pi * world.y() / size;
    const double latitude = 180.0 / std::numbers::pi * std::atan(std::sinh(n));
    return {latitude, longitude};
}

MapTileId tileAt(double latitude, double longitude, int zoom)
{
    const QPointF p = project(latitude, longitude, zoom);
    return {zoom, int(std::floor(p.x() / tileSize)), int(std::floor(p.y() / tileSize))};
}

QString tileUrl(const QString &urlTemplate, MapTileId tile)
{
    QString out = urlTemplate;
    out.replace(QStringLiteral("{z}"), QString::number(tile.z));
    out.replace(QStringLiteral("{x}"), QString::number(tile.x));
    out.replace(QStringLiteral("{y}"), QString::number(tile.y));
    return out;
}

} // namespace mapgeo

MapTileCache::MapTileCache(qint64 byteCap) : m_cap(byteCap) {}

// Keeps m_bytes equal to the summed size of the stored images: a tile that is already present has
// its old size taken off before the new one is counted.
void MapTileCache::insert(MapTileId tile, QImage image)
{
    const quint64 key = tile.key();
    if (auto it = m_entries.find(key); it != m_entries.end()) {
        m_bytes -= it->image.sizeInBytes();
        m_entries.erase(it);
    }
    // The size is read before the image is moved into the entry.
    m_bytes += image.sizeInBytes();
    m_entries.insert(key, Entry{std::move(image), ++m_clock});
    trim();
}

// A hit counts as a use and renews the entry's place in the eviction order. The pointer refers to
// the cache's own image, so it must not be kept across an insert, which may evict or replace it.
const QImage *MapTileCache::find(MapTileId tile)
{
    auto it = m_entries.find(tile.key());
    if (it == m_entries.end())
        return nullptr;
    it->used = ++m_clock;
    return &it->image;
}

// Evicts the least recently used entries until the total fits the cap. The last entry always
// stays, so a single image larger than the cap is still kept and drawn.
void MapTileCache::trim()
{
    while (m_bytes > m_cap && m_entries.size() > 1) {
        auto oldest = m_entries.begin();
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
            if (it->used < oldest->used)
                oldest = it;
        m_bytes -= oldest->image.sizeInBytes();
        m_entries.erase(oldest);
    }
}

MapView::MapView(QWidget *parent, const QString &tileTemplate)
    : QWidget(parent),
      m_template(tileTemplate.trimmed().isEmpty() ? AppSettings::current().mapTileUrl : tileTemplate.trimmed()),
      m_network(new QNetworkAccessManager(this))
{
    setObjectName(QStringLiteral("mapView"));
    // Qt skips clearing the widget first, which works because paintEvent fills the whole rectangle
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_AcceptTouchEvents);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(false);
    setMinimumSize(64, 64);
}

MapView::~MapView()
{
    for (QNetworkReply *reply : std::as_const(m_inFlight)) {
        // Aborting a reply emits finished at once; disconnecting first keeps onReply from running
        // on a view that is being destroyed.
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

void MapView::setCamera(MapCamera camera, bool byGesture)
{
    // Normalising before the comparison means a camera that differs only by a full turn or by an
    // out-of-range zoom causes no relayout and no signal. This also ends the loop when a listener
    // sets the same camera back.
    camera = mapClamped(camera);
    if (camera == m_camera)
        return;
    m_camera = camera;
    viewChanged();
    Q_EMIT cameraChanged(m_camera, byGesture);
}

void MapView::setInteractive(bool interactive)
{
    m_interactive = interactive;
    setFocusPolicy(interactive ? Qt::StrongFocus : Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents, !interactive);
}

void MapView::addMarker(QWidget *marker, double latitude, double longitude)
{
    marker->setParent(this);
    m_markers.append(Marker{marker, latitude, longitude});
    // setParent hides a widget, so the marker has to be shown again.
    marker->show();
    layoutMarkers();
}

void MapView::moveMarker(QWidget *marker, double latitude, double longitude)
{
    for (Marker &m : m_markers)
        if (m.widget == marker) {
            m.latitude = latitude;
            m.longitude = longitude;
        }
    layoutMarkers();
}

// Whole zoom level whose tiles are used. The small addend keeps a zoom that rounding left a hair
// under 15 from dropping to the tiles of level 14.
int MapView::tileZoom() const
{
    return std::clamp(int(std::floor(m_camera.zoom + 1e-9)), 0, maxZoom);
}

// Enlargement of the tiles for the fractional part of the zoom, from 1 up to just under 2: zoom
// 15.5 draws level 15 tiles at about 1.41.
double MapView::tileScale() const
{
    return std::exp2(m_camera.zoom - tileZoom());
}

QPointF MapView::centreWorld() const
{
    return mapgeo::project(m_camera.latitude, m_camera.longitude, tileZoom());
}

QPointF MapView::toScreen(double latitude, double longitude) const
{
    const int z = tileZoom();
    QPointF d = mapgeo::project(latitude, longitude, z) - centreWorld();
    // The nearer copy of a world that wraps sideways.
    const double size = mapWorldSize(z);
    // With the centre at longitude 179 and a point at -179, the raw offset is almost a whole world
    // to the left; adding one world makes it 2 degrees to the right.
    if (d.x() > size / 2)
        d.rx() -= size;
    else if (d.x() < -size / 2)
        d.rx() += size;
    QTransform t;
    t.rotate(m_camera.rotation);
    t.scale(tileScale(), tileScale());
    return QPointF(width() / 2.0, height() / 2.0) + t.map(d);
}

// Inverse of toScreen: the offset from the widget's centre is turned back and scaled down to world
// pixels, then added to the centre. The result is clamped and wrapped, so it is a valid coordinate
// even for a point above or below the world.
std::pair<double, double> MapView::toCoordinate(QPointF screen) const
{
    QTransform t;
    t.rotate(-m_camera.rotation);
    const QPointF d = t.map(screen - QPointF(width() / 2.0, height() / 2.0)) / tileScale();
    auto [lat, lon] = mapgeo::unproject(centreWorld() + d, tileZoom());
    return {std::clamp(lat, -mapgeo::maxLatitude, mapgeo::maxLatitude), mapWrapLongitude(lon)};
}

// Tiles touching the upright box around the rotated viewport, nearest to the centre first. With a
// rotation the box is larger than the view, so some listed tiles may lie outside it.
QList<MapTileId> MapView::visibleTiles() const
{
    const int z = tileZoom();
    const int count = 1 << z;
    QTransform t;
    t.rotate(-m_camera.rotation);
    const double s = tileScale();
    const QPointF c(width() / 2.0, height() / 2.0);
    const QPointF centre = centreWorld();
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    for (const QPointF corner : {QPointF(0, 0), QPointF(width(), 0), QPointF(0, height()), QPointF(width(), height())}) {
        const QPointF w = centre + t.map(corner - c) / s;
        minX = std::min(minX, w.x());
        maxX = std::max(maxX, w.x());
        minY = std::min(minY, w.y());
        maxY = std::max(maxY, w.y());
    }
    const int x0 = int(std::floor(minX / mapgeo::tileSize));
    // Taking one off the ceiling leaves out a tile that the view only touches: a right edge
    // exactly three tiles along gives column 2 as the last.
    const int x1 = int(std::ceil(maxX / mapgeo::tileSize)) - 1;
    const int y0 = std::max(0, int(std::floor(minY / mapgeo::tileSize)));
    const int y1 = std::min(count - 1, int(std::ceil(maxY / mapgeo::tileSize)) - 1);
    struct Near {
        double distance;
        MapTileId tile;
    };
    QList<Near> out;
    QSet<quint64> seen;
    // Columns may run past either side of the world, but no more than one world's width is listed,
    // so each tile appears once.
    for (int x = x0; x <= x1 && x - x0 < count; ++x)
        for (int y = y0; y <= y1; ++y) {
            // The double modulo also handles negative columns: with 4 columns, -1 becomes 3.
            const MapTileId tile{z, ((x % count) + count) % count, y};
            if (seen.contains(tile.key()))
                continue;
            seen.insert(tile.key());
            // Measured with the unwrapped column, so a tile across the date line sorts by its real
            // distance on screen.
            const QPointF mid((x + 0.5) * mapgeo::tileSize, (y + 0.5) * mapgeo::tileSize);
            const QPointF d = mid - centre;
            out.append(Near{d.x() * d.x() + d.y() * d.y(), tile});
        }
    std::sort(out.begin(), out.end(), [](const Near &a, const Near &b) { return a.distance < b.distance; });
    QList<MapTileId> tiles;
    tiles.reserve(out.size());
    for (const Near &n : out)
        tiles.append(n.tile);
    return tiles;
}

void MapView::viewChanged()
{
    layoutMarkers();
    fetchVisible();
    update();
}

void MapView::layoutMarkers()
{
    for (const Marker &m : std::as_const(m_markers)) {
        if (!m.widget)
            continue;
        const QPointF p = toScreen(m.latitude, m.longitude);
        const QSize size = m.widget->size();
        // The middle of the widget, not a corner or its tip, sits on the coordinate.
        m.widget->move(int(std::lround(p.x() - size.width() / 2.0)), int(std::lround(p.y() - size.height() / 2.0)));
    }
}

// Brings the running requests in line with the current view: drops those no longer visible, then
// starts missing ones. It is called after each view change and each finished tile, so it must be
// cheap to repeat.
void MapView::fetchVisible()
{
    // A hidden view downloads nothing; showEvent runs this again through viewChanged.
    if (!isVisible() || width() <= 0 || height() <= 0)
        return;
    const QList<MapTileId> visible = visibleTiles();
    QSet<quint64> wanted;
    for (const MapTileId &tile : visible)
        wanted.insert(tile.key());
    // Tiles that left the view before their answer are not wanted any more.
    for (auto it = m_inFlight.begin(); it != m_inFlight.end();) {
        if (wanted.contains(it.key())) {
            ++it;
            continue;
        }
        QNetworkReply *reply = it.value();
        it = m_inFlight.erase(it);
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    for (const MapTileId &tile : visible) {
        // The list is ordered from the centre outwards, so the limited slots go to the middle of
        // the view first. The remaining tiles get their turn when onReply calls back here.
        if (m_inFlight.size() >= maxRequests)
            break;
        const quint64 key = tile.key();
        // A tile that is cached, loading, being decoded or known to have failed is not asked for
        // again. One evicted from the cache is in none of these sets and is fetched anew.
        if (m_cache.contains(tile) || m_inFlight.contains(key) || m_failed.contains(key) || m_decoding.contains(key))
            continue;
        request(tile);
    }
}

void MapView::request(MapTileId tile)
{
    QNetworkRequest request(QUrl(mapgeo::tileUrl(m_template, tile)));
    request.setRawHeader("User-Agent", "zv_store_app/1.0");
    // In milliseconds; a stalled transfer ends with an error, so it gives its slot back through
    // onReply.
    request.setTransferTimeout(15000);
    QNetworkReply *reply = m_network->get(request);
    m_inFlight.insert(tile.key(), reply);
    connect(reply, &QNetworkReply::finished, this, [this, reply, tile] { onReply(reply, tile); });
}

void MapView::onReply(QNetworkReply *reply, MapTileId tile)
{
    reply->deleteLater();
    // Only the reply registered for this tile may change the state.
    if (m_inFlight.value(tile.key()) != reply)
        return;
    m_inFlight.remove(tile.key());
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status != 200) {
        // A missing tile stays grey; a bounded memory of them keeps it from being asked again.
        if (m_failed.size() > 4096)
            m_failed.clear();
        m_failed.insert(tile.key());
        fetchVisible();
        return;
    }
    const QByteArray bytes = reply->readAll();
    // Between leaving m_inFlight and entering the cache the tile is known only here; without this
    // mark fetchVisible would download it a second time.
    m_decoding.insert(tile.key());
    auto *watcher = new QFutureWatcher<QImage>(this);
    connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher, tile] {
        watcher->deleteLater();
        m_decoding.remove(tile.key());
        QImage image = watcher->result();
        if (image.isNull()) {
            m_failed.insert(tile.key());
        } else {
            m_cache.insert(tile, std::move(image));
            Q_EMIT tileLoaded(tile);
            update();
        }
        fetchVisible();
    });
    // Set after the connection is made, so the finished signal cannot be missed. The pool thread
    // works on its own copy of the bytes and touches no member of the view.
    watcher->setFuture(QtConcurrent::run(mapDecodeTile, bytes));
    // The request slot is already free, so the next download starts while this tile is being
    // decoded.
    fetchVisible();
}

bool MapView::event(QEvent *event)
{
    if (event->type() == QEvent::NativeGesture && m_interactive) {
        auto *gesture = static_cast<QNativeGestureEvent *>(event);
        MapCamera next = m_camera;
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            // The gesture value is a relative size change: 0.1 means 1.1 times larger, or about
            // 0.14 zoom levels. The floor of 0.01 keeps the logarithm finite for values of -1 and
            // below.
            zoomAround(gesture->position(), m_camera.zoom + std::log2(std::max(0.01, 1.0 + gesture->value())), true);
            return true;
        }
        if (gesture->gestureType() == Qt::RotateNativeGesture) {
            next.rotation += gesture->value();
            setCamera(next, true);
            return true;
        }
    }
    return QWidget::event(event);
}

void MapView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), background);
    const int z = tileZoom();
    const double s = tileScale();
    // With no scaling and no rotation, tiles map one to one to pixels and need no smoothing.
    const bool exact = std::abs(s - 1.0) < 1e-9 && std::abs(m_camera.rotation) < 1e-9;
    painter.setRenderHint(QPainter::SmoothPixmapTransform, !exact);
    painter.translate(width() / 2.0, height() / 2.0);
    painter.rotate(m_camera.rotation);
    painter.scale(s, s);
    const QPointF centre = centreWorld();
    m_drawn.clear();
    const double size = mapWorldSize(z);
    for (const MapTileId &tile : visibleTiles()) {
        const QImage *image = m_cache.find(tile);
        if (!image)
            continue;
        // The tile's place relative to the centre, on the nearer copy of the world.
        double dx = tile.x * double(mapgeo::tileSize) - centre.x();
        // dx is the tile's left edge, so the left limit reaches one tile further; otherwise a tile
        // straddling that limit would jump to the other side.
        if (dx > size / 2)
            dx -= size;
        else if (dx < -size / 2 - mapgeo::tileSize)
            dx += size;
        const double dy = tile.y * double(mapgeo::tileSize) - centre.y();
        const QRectF target(dx, dy, mapgeo::tileSize, mapgeo::tileSize);
        // Whole-pixel positions keep unscaled tiles sharp. Scaled or rotated tiles are instead
        // grown by half a unit on each side, so neighbours overlap and no seams show between them.
        if (exact)
            painter.drawImage(QPointF(std::round(dx), std::round(dy)), *image);
        else
            painter.drawImage(target.adjusted(-0.5, -0.5, 0.5, 0.5), *image);
        m_drawn.append(tile);
    }
}

void MapView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    viewChanged();
}

void MapView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    viewChanged();
    // Sent on the first show only; hiding and showing the view again does not repeat it.
    if (!m_readySent) {
        m_readySent = true;
        Q_EMIT ready();
    }
}

void MapView::mousePressEvent(QMouseEvent *event)
{
    if (!m_interactive || event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_press = event->position();
    m_last = event->position();
    m_dragging = false;
    event->accept();
}

void MapView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_press || !(event->buttons() & Qt::LeftButton))
        return;
    const QPointF pos = event->position();
    // m_last is left alone below the threshold, so the first pan step covers the whole distance
    // since the press and the map catches up with the pointer.
    if (!m_dragging && (pos - *m_press).manhattanLength() < kMapDragThreshold)
        return;
    m_dragging = true;
    const QPointF delta = pos - m_last;
    m_last = pos;
    QTransform t;
    t.rotate(-m_camera.rotation);
    // Dragging the map to the right moves its centre to the left, hence the minus; the delta is
    // first turned back into the unrotated world.
    const QPointF world = centreWorld() - t.map(delta) / tileScale();
    const auto [lat, lon] = mapgeo::unproject(world, tileZoom());
    MapCamera next = m_camera;
    next.latitude = lat;
    next.longitude = lon;
    setCamera(next, true);
    event->accept();
}

void MapView::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_press || event->button() != Qt::LeftButton)
        return;
    const bool tap = !m_dragging;
    // The press is cleared before the signal goes out, so a slot of tapped finds the view with no
    // press pending.
    m_press.reset();
    m_dragging = false;
    if (tap) {
        const auto [lat, lon] = toCoordinate(event->position());
        Q_EMIT tapped(lat, lon);
    }
    event->accept();
}

void MapView::wheelEvent(QWheelEvent *event)
{
    if (!m_interactive)
        return;
    // An ordinary wheel notch reports 120, so each notch changes the zoom by half a level.
    const double steps = event->angleDelta().y() / 120.0;
    if (steps != 0)
        zoomAround(event->position(), m_camera.zoom + steps * 0.5, true);
    event->accept();
}

// Tries the new zoom on m_camera, measures how far the anchored point moved, and shifts the centre
// by that much. Zooming in one level with the pointer 100 pixels right of the centre puts the
// point at 200, so the centre moves 100 screen pixels to the right.
void MapView::zoomAround(QPointF screen, double zoom, bool byGesture)
{
    // The point under the pointer stays under it.
    const auto [lat, lon] = toCoordinate(screen);
    MapCamera next = m_camera;
    next.zoom = std::clamp(zoom, 0.0, double(maxZoom));
    const MapCamera before = m_camera;
    m_camera = mapClamped(next);
    const QPointF drift = toScreen(lat, lon) - screen;
    QTransform t;
    t.rotate(-m_camera.rotation);
    const auto [clat, clon] = mapgeo::unproject(centreWorld() + t.map(drift) / tileScale(), tileZoom());
    // The old camera must be back before setCamera compares; otherwise a zoom about the exact
    // centre could look like no change and skip the relayout and the signal.
    m_camera = before;
    next.latitude = clat;
    next.longitude = clon;
    setCamera(next, byGesture);
}

// Keeps the current rotation and reports the change as not made by a gesture. Returns false
// without a view; true means the camera was handed over, even if clamping altered it or nothing
// changed.
bool MapController::move(double latitude, double longitude, double zoom)
{
    if (!m_view)
        return false;
    MapCamera next = m_view->camera();
    next.latitude = latitude;
    next.longitude = longitude;
    next.zoom = zoom;
    m_view->setCamera(next, false);
    return true;
}

bool MapController::rotate(double degrees)
{
    if (!m_view)
        return false;
    MapCamera next = m_view->camera();
    // Sets the absolute angle rather than adding to the current one.
    next.rotation = degrees;
    m_view->setCamera(next, false);
    return true;
}

std::optional<MapCamera> MapController::camera() const
{
    if (!m_view)
        return std::nullopt;
    return m_view->camera();
}

} // namespace zv
