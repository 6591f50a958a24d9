#pragma once

#include "support/fake_service.h"

#include <QByteArray>
#include <QColor>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QSize>
#include <QTcpServer>

namespace zv::testing {

// A picture encoded in `format` ("PNG", "JPEG"), a plain colour with a darker corner so
// scaling shows.
QByteArray encodedImage(QSize size, const char *format = "PNG", QColor color = QColor(0x42, 0x85, 0xF4));

// A short motion-JPEG AVI clip, small enough to serve from a test.
QByteArray tinyMjpegAvi(int frames = 6, QSize size = QSize(64, 48), int fps = 6);

// A short MP4 clip (photo-JPEG samples in an ISO media file), three seconds by default.
QByteArray tinyMjpegMp4(int frames = 12, QSize size = QSize(64, 48), int fps = 4);

// Routes outside "/api/v1/" on a FakeService, for pictures, videos and place search.
void serveImage(FakeService &service, const QString &path, const QByteArray &bytes,
                const QByteArray &contentType = "image/png");
void serveVideoFile(FakeService &service, const QString &path, const QByteArray &bytes);
// The signed-address lookup of the video endpoint: `answer` is sent as JSON.
void serveVideoLookup(FakeService &service, const QString &path, const QJsonValue &answer);
void servePlaceSearch(FakeService &service, const QJsonArray &results);
void serveReverseGeocode(FakeService &service, const QJsonValue &result);
// A result object of the place-search service.
QJsonObject placeResult(double lat, double lon, const QString &name, const QJsonObject &address = {});

// A loopback HTTP server whose every answer is a redirect to `location`; it keeps the
// request heads it received (header names in lower case).
class RedirectServer final : public QTcpServer {
public:
    explicit RedirectServer(QByteArray location, QObject *parent = nullptr);
    bool start();
    QString origin() const;
    struct Head {
        QByteArray requestLine;
        QHash<QByteArray, QByteArray> headers;
    };
    QList<Head> heads() const { return m_heads; }

private:
    QByteArray m_location;
    QList<Head> m_heads;
};

} // namespace zv::testing
