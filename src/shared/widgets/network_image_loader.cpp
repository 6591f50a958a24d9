/*
 * Fetches pictures over http or https, decodes them on the global thread pool and hands them over
 * on the loader's own thread. load() resolves the address, downloads, decodes at the requested
 * size and stores the result before it calls `done`. It does not look into the cache itself: a
 * caller asks cached() first, with the same url and request, since both make up the key. The cache
 * is filled on the loader's thread without a lock, so cached() belongs on that thread too.
 */
#include "shared/widgets/network_image_loader.h"

#include "core/network/application_network.h"

#include <QBuffer>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRunnable>
#include <QThreadPool>

#include <cmath>

namespace zv {

namespace {
// Counts decoded pixels, not downloaded bytes: a 1000 x 1000 picture at 4 bytes a pixel costs
// 4,000,000, so about 25 of them fit.
constexpr qsizetype kCacheBytes = 96 * 1024 * 1024;

int scaleDimension(std::optional<qreal> value, qreal ratio)
{
    if (!value || !std::isfinite(*value) || *value <= 0)
        return 0;
    // 33 at a ratio of 1.5 is 49.5 and gives 50. A value below half a pixel rounds to 0 and then
    // counts as open.
    return int(std::round(*value * ratio)); // std::round: halves away from zero
}
} // namespace

NetworkImageLoader &NetworkImageLoader::instance()
{
    // Never deleted, so replies and pool tasks that hold `this` do not outlive it while the
    // process exits.
    static NetworkImageLoader *loader = new NetworkImageLoader;
    return *loader;
}

NetworkImageLoader::NetworkImageLoader() : m_cache(kCacheBytes) {}

QSize NetworkImageLoader::decodeSize(std::optional<qreal> width, std::optional<qreal> height, qreal devicePixelRatio)
{
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    return {scaleDimension(width, ratio), scaleDimension(height, ratio)};
}

QSize NetworkImageLoader::scaledSize(QSize original, QSize request)
{
    if (original.isEmpty())
        return {};
    const int w = request.width() > 0 ? request.width() : 0;
    const int h = request.height() > 0 ? request.height() : 0;
    if (!w && !h)
        return original;
    // The side that needs the larger scale leads. For 400 x 300 and a request of 100 x 100, the
    // width needs 0.25 and the height 0.33, so the height leads and the width becomes 133.33,
    // rounded up to 134.
    if (w && h) {
        // Covering both: the other side is rounded up so the picture never falls short.
        if (qreal(w) / original.width() >= qreal(h) / original.height())
            return {w, std::max(1, int(std::ceil(qreal(original.height()) * w / original.width() - 1e-9)))};
        // The 1e-9 keeps a floating-point error on an exact quotient from adding a pixel; the
        // floor of 1 keeps very thin pictures from vanishing.
        return {std::max(1, int(std::ceil(qreal(original.width()) * h / original.height() - 1e-9))), h};
    }
    // With one side open the other is rounded to the nearest pixel: 400 x 300 at width 50 gives
    // 37.5, so 38.
    if (w)
        return {w, std::max(1, int(std::lround(qreal(original.height()) * w / original.width())))};
    return {std::max(1, int(std::lround(qreal(original.width()) * h / original.height()))), h};
}

QImage NetworkImageLoader::decode(const QByteArray &bytes, QSize request, QString *error)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize original = reader.size();
    // Some formats do not tell their size before decoding; such a picture is read at full size.
    if (original.isValid() && (request.width() > 0 || request.height() > 0)) {
        const QSize target = scaledSize(original, request);
        // Never scale up: a small picture stays at its own size.
        if (target.width() < original.width())
            reader.setScaledSize(target);
    }
    QImage image = reader.read();
    if (image.isNull() && error)
        *error = reader.errorString();
    return image;
}

QString NetworkImageLoader::key(const QString &url, QSize request)
{
    // The same picture at two sizes takes two entries; width 200 with an open height ends in
    // "@200x0". The url goes in as the caller gave it, not resolved.
    return url + u'@' + QString::number(request.width()) + u'x' + QString::number(request.height());
}

std::optional<QImage> NetworkImageLoader::cached(const QString &url, QSize request) const
{
    // The cache keeps its object and may evict it later, so the caller gets a QImage of its own,
    // which shares the pixels.
    if (const QImage *image = m_cache.object(key(url, request)))
        return *image;
    return std::nullopt;
}

void NetworkImageLoader::setNetworkAccessManager(QNetworkAccessManager *manager)
{
    m_network = manager;
}

QNetworkAccessManager *NetworkImageLoader::network()
{
    // The QPointer turns null when the given manager is deleted, and requests then go through
    // applicationNetwork().
    return m_network ? m_network.data() : applicationNetwork();
}

QUrl NetworkImageLoader::resolve(const QString &url) const
{
    const QUrl address(url);
    // A relative address without a known service comes back unchanged, still without a scheme, and
    // load() then refuses it.
    if (!address.scheme().isEmpty() || url.trimmed().isEmpty() || !address.isValid() || m_service.isEmpty())
        return address;
    // The service's own path is dropped: with a service under /api/v1, "media/a.jpg" becomes
    // /media/a.jpg on that host. An address such as "//host/a.jpg" keeps its host and takes just
    // the scheme.
    QUrl origin = m_service;
    origin.setPath(QStringLiteral("/"));
    origin.setQuery(QString());
    origin.setFragment(QString());
    // "media/a.jpg" as much as "/media/a.jpg": both name a path under the origin, not the API's.
    return origin.resolved(address.host().isEmpty() && !address.path().startsWith(u'/')
                               ? QUrl(QString(u'/' + url))
                               : address);
}

void NetworkImageLoader::load(const QString &url, QSize request, QObject *context, Done done)
{
    QPointer<QObject> guard(context);
    const QUrl address = resolve(url);
    // Pictures named by the service or its customers come over the web only: a file: address
    // (and with it a path to a network share) is never read.
    const QString scheme = address.scheme().toLower();
    if (scheme != u"http" && scheme != u"https") {
        // Queued, so that `done` does not run inside load() and a refusal arrives as late as any
        // other result.
        QMetaObject::invokeMethod(
            this,
            [guard, done = std::move(done)] {
                if (guard)
                    done({}, QStringLiteral("only http and https pictures are loaded"));
            },
            Qt::QueuedConnection);
        return;
    }
    QNetworkRequest req{address};
    // Redirects are followed, but not from https to http.
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // Milliseconds: a transfer that stalls for 30 seconds is aborted and ends in the error branch
    // below.
    req.setTransferTimeout(30000);
    QNetworkReply *reply = network()->get(req);
    connect(reply, &QNetworkReply::finished, this, [this, reply, url, request, guard, done = std::move(done)] {
        // The deletion waits for the event loop, so the reply can still be read in this handler.
        reply->deleteLater();
        if (reply->error() != QNetworkReply::NoError) {
            if (guard)
                done({}, reply->errorString());
            return;
        }
        // The reply must stay on its own thread, so the bytes are read here and go to the pool by
        // value.
        const QByteArray bytes = reply->readAll();
        // Decoding a photo takes longer than a frame: it runs on the pool and comes back here.
        QThreadPool::globalInstance()->start([this, bytes, url, request, guard, done] {
            QString error;
            QImage image = decode(bytes, request, &error);
            // Back on the loader's thread before the cache or `guard` is touched; the pool task
            // uses neither, it just carries the copies.
            QMetaObject::invokeMethod(
                this,
                [this, image = std::move(image), error, url, request, guard, done] {
                    // Stored even when the context is gone, so the download still serves a later
                    // cached(). QCache owns the new QImage and deletes it at once if it costs more
                    // than the whole limit; `done` gets `image` either way.
                    if (!image.isNull())
                        m_cache.insert(key(url, request), new QImage(image),
                                       std::max<qsizetype>(1, image.sizeInBytes()));
                    if (guard)
                        done(image, image.isNull() ? (error.isEmpty() ? QStringLiteral("decode failed") : error)
                                                   : QString());
                },
                Qt::QueuedConnection);
        });
    });
}

} // namespace zv
