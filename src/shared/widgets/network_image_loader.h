#pragma once

#include <QCache>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QSize>

#include <functional>
#include <optional>

class QNetworkAccessManager;

namespace zv {

// Fetches pictures and decodes them at the size they are shown, off the interface thread,
// keeping the decoded pictures in a cache bounded by their bytes.
class NetworkImageLoader final : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(const QImage &image, const QString &error)>;

    static NetworkImageLoader &instance();

    // The pixel size to decode at: each given, finite, positive dimension times the ratio,
    // rounded half away from zero; 0 leaves that dimension open.
    static QSize decodeSize(std::optional<qreal> width, std::optional<qreal> height, qreal devicePixelRatio);
    // The size a picture of `original` is decoded at for `request` (0 = open), keeping its
    // aspect ratio: with both given the picture covers the request.
    static QSize scaledSize(QSize original, QSize request);
    // Decodes `bytes` at `request` without ever holding a larger bitmap than the
    // format's reader needs (JPEG decodes straight at a reduced scale).
    static QImage decode(const QByteArray &bytes, QSize request, QString *error = nullptr);

    std::optional<QImage> cached(const QString &url, QSize request) const;
    // Calls `done` on the interface thread unless `context` is gone by then. Only http and
    // https addresses are fetched; any other fails without being read. An address without a
    // scheme ("/media/a.jpg", as the service's answers may carry) is read from the service's
    // origin, and fails unread while no service address was given.
    void load(const QString &url, QSize request, QObject *context, Done done);
    // The absolute address `url` names: itself, or resolved against the service's origin.
    QUrl resolve(const QString &url) const;

    void setNetworkAccessManager(QNetworkAccessManager *manager);
    // The service's address, whose origin relative pictures come from. The composition gives it
    // wherever it knows the service's address, and again when that changes.
    void setServiceAddress(const QUrl &address) { m_service = address; }
    void clearCache() { m_cache.clear(); }

private:
    NetworkImageLoader();
    static QString key(const QString &url, QSize request);
    QNetworkAccessManager *network();

    QPointer<QNetworkAccessManager> m_network;
    QCache<QString, QImage> m_cache;
    QUrl m_service;
};

} // namespace zv
