#pragma once

#include <QCoro/QCoroFwd>

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <optional>

class QNetworkAccessManager;
class QNetworkReply;


namespace zv {

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// How a video tile reaches its video: URL resolution against the video endpoint, the
// bearer header, and the signed-address lookup.
namespace video_source {

constexpr int maxRedirects = 5;
constexpr int lookupTimeoutMs = 20000;

// "Bearer <token>" from a token that may already carry the prefix; none for a blank token.
std::optional<QByteArray> authHeader(const std::optional<QString> &token);
// Whether `address` is on the scheme, host and port of the video base; a base without a
// host matches nothing, so the token never leaves the service it belongs to.
bool sameOrigin(const QUrl &address, const QUrl &base);
// "Authorization" for `address` when it shares the base's origin, else nothing.
HttpHeaders httpHeaders(const QUrl &address, const std::optional<QString> &token, const QString &videoApiBaseUrl);
// The endpoint address of a service path ("store/…" or "images/videos/file/…").
std::optional<QUrl> resolveNetworkUri(const QString &path, const QString &videoApiBaseUrl);
// The signed address in a lookup answer, when it holds an http(s) one.
std::optional<QUrl> signedUrlFromBody(const QByteArray &body);
// Whether a typed video link is one the player can be given: an http(s) address or a service
// path ("store/…", "images/videos/file/…"). A blank link is none.
bool isPlayableReference(const QString &url);
// The last path segment of the local file, else of the trimmed URL.
QString labelText(const std::optional<QString> &localFile, const std::optional<QString> &url);
// Minutes and seconds, two digits each; an hour or more prefixes the hours.
QString formatDuration(qint64 ms);
// Drops the first "Exception: " from a failure text.
QString failureText(QString text);

// GETs `address`, following at most five redirects by hand; "Authorization" goes only to
// hops on the video base's origin. The reply is finished (or failed) when handed back.
QCoro::Task<QNetworkReply *> getFollowingRedirects(QNetworkAccessManager &network, QUrl address,
                                                   std::optional<QString> token, QString videoApiBaseUrl,
                                                   HttpHeaders extra, int timeoutMs);
// The signed address from the endpoint, or none on any failure.
QCoro::Task<std::optional<QUrl>> tryResolveJsonUrl(QNetworkAccessManager &network, QUrl endpoint,
                                                   std::optional<QString> token, QString videoApiBaseUrl);
// The address the player opens for `url`, or none when it cannot be played.
QCoro::Task<std::optional<QUrl>> resolvePlayableUri(QNetworkAccessManager &network, QString url,
                                                    std::optional<QString> token, QString videoApiBaseUrl);

} // namespace video_source
} // namespace zv
