#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace zv {

// Where the map looks: a point, a zoom between 0 and 19 and a rotation in degrees (clockwise).
struct MapCamera {
    double latitude = 0;
    double longitude = 0;
    double zoom = 0;
    double rotation = 0;
    bool operator==(const MapCamera &) const = default;
};

// One 256-pixel raster tile of the Web Mercator grid.
struct MapTileId {
    int z = 0;
    int x = 0;
    int y = 0;
    quint64 key() const { return (quint64(z) << 58) | (quint64(x) << 29) | quint64(y); }
    bool operator==(const MapTileId &) const = default;
};

namespace mapgeo {
constexpr int tileSize = 256;
constexpr double maxLatitude = 85.05112878;
// The point's position in pixels of the whole world drawn at an integer zoom.
QPointF project(double latitude, double longitude, int zoom);
// The inverse of project(): latitude and longitude.
std::pair<double, double> unproject(QPointF world, int zoom);
MapTileId tileAt(double latitude, double longitude, int zoom);
// "{z}", "{x}" and "{y}" of the template replaced.
QString tileUrl(const QString &urlTemplate, MapTileId tile);
} // namespace mapgeo

// Decoded tiles, least recently used first out once their pixels pass the byte cap.
class MapTileCache {
public:
    explicit MapTileCache(qint64 byteCap = 32ll << 20);
    void insert(MapTileId tile, QImage image);
    // Marks the tile as just used.
    const QImage *find(MapTileId tile);
    bool contains(MapTileId tile) const { return m_entries.contains(tile.key()); }
    qint64 bytes() const { return m_bytes; }
    qint64 byteCap() const { return m_cap; }
    int count() const { return int(m_entries.size()); }

private:
    struct Entry {
        QImage image;
        quint64 used = 0;
    };
    void trim();

    QHash<quint64, Entry> m_entries;
    qint64 m_bytes = 0;
    qint64 m_cap;
    quint64 m_clock = 0;
};

// A slippy map of our own: raster tiles from a "{z}/{x}/{y}.png" address, fetched a few at a
// time and decoded off the interface thread, with grey under the tiles that have not come.
// Drag pans, the wheel and a pinch zoom, a pinch rotates; a short press without a drag is a
// tap. Markers are child widgets kept centred on their points.
class MapView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxZoom = 19;
    static constexpr int maxRequests = 6;
    static inline const QColor background{224, 224, 224};

    // An empty template takes the setting.
    explicit MapView(QWidget *parent = nullptr, const QString &tileTemplate = {});
    ~MapView() override;

    MapCamera camera() const { return m_camera; }
    // Moves the camera; `byGesture` tells listeners whether the user moved it.
    void setCamera(MapCamera camera, bool byGesture = false);
    // A map that is not interactive takes no pointer or keyboard input at all.
    void setInteractive(bool interactive);
    bool isInteractive() const { return m_interactive; }

    // The view takes the marker and keeps its centre on the point.
    void addMarker(QWidget *marker, double latitude, double longitude);
    void moveMarker(QWidget *marker, double latitude, double longitude);

    QPointF toScreen(double latitude, double longitude) const;
    std::pair<double, double> toCoordinate(QPointF screen) const;
    // The tiles the view covers now, nearest to the centre first.
    QList<MapTileId> visibleTiles() const;
    // The tiles the last paint drew.
    QList<MapTileId> drawnTiles() const { return m_drawn; }
    int requestsInFlight() const { return int(m_inFlight.size()); }
    const MapTileCache &cache() const { return m_cache; }
    QString tileTemplate() const { return m_template; }

Q_SIGNALS:
    void cameraChanged(const zv::MapCamera &camera, bool byGesture);
    void tapped(double latitude, double longitude);
    // Once, when the view is first shown.
    void ready();
    // A tile was decoded and stored.
    void tileLoaded(const zv::MapTileId &tile);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    struct Marker {
        QPointer<QWidget> widget;
        double latitude;
        double longitude;
    };
    int tileZoom() const;
    double tileScale() const;
    QPointF centreWorld() const;
    void viewChanged();
    void layoutMarkers();
    void fetchVisible();
    void request(MapTileId tile);
    void onReply(QNetworkReply *reply, MapTileId tile);
    void zoomAround(QPointF screen, double zoom, bool byGesture);

    QString m_template;
    MapCamera m_camera;
    bool m_interactive = true;
    bool m_readySent = false;
    QNetworkAccessManager *m_network;
    MapTileCache m_cache;
    QHash<quint64, QNetworkReply *> m_inFlight;
    QSet<quint64> m_failed;
    QSet<quint64> m_decoding;
    QList<MapTileId> m_drawn;
    QList<Marker> m_markers;
    std::optional<QPointF> m_press;
    QPointF m_last;
    bool m_dragging = false;
};

// Moves a map's camera for the page that owns it; its moves reach the view's listeners as
// moves of the program, not of the user.
class MapController final : public QObject {
    Q_OBJECT
public:
    explicit MapController(QObject *parent = nullptr) : QObject(parent) {}
    void attach(MapView *view) { m_view = view; }
    MapView *view() const { return m_view; }
    bool move(double latitude, double longitude, double zoom);
    bool rotate(double degrees);
    std::optional<MapCamera> camera() const;

private:
    QPointer<MapView> m_view;
};

} // namespace zv
