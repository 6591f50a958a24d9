/*
 * Turns a video reference into an address a player can open, and builds the headers and display
 * texts that go with it. A web address is taken as it is, while a path under "store/" or the file
 * prefix is placed under the video API's base address. With a token, such a file address is first
 * asked for a signed URL, read from its JSON answer; when that yields nothing, the address itself
 * is used. Redirects are followed by hand so that the token is judged anew for each hop.
 */
#include "shared/widgets/video_source.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QUrlQuery>

namespace zv::video_source {

namespace {

const QString kFilePrefix = QStringLiteral("images/videos/file/");

bool isWeb(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == u"http" || scheme == u"https";
}

std::optional<QUrl> parseReference(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

QString firstText(const QJsonObject &o, const QString &key)
{
    const QJsonValue v = o.value(key);
    return v.isString() ? v.toString() : QString();
}

// "signed_url", or "signedUrl" only when "signed_url" is absent.
QString eitherText(const QJsonObject &o, const QString &snake, const QString &camel)
{
    // A present snake key wins even when its value is no string: {"signed_url": null, "signedUrl":
    // "x"} gives an empty text, not "x".
    if (o.contains(snake))
        return firstText(o, snake);
    return firstText(o, camel);
}

QString stripOneSlash(QString path)
{
    // Just one slash goes: "/store/a" becomes "store/a", but "//store/a" keeps a slash and matches
    // no known prefix.
    if (path.startsWith(u'/'))
        path.remove(0, 1);
    return path;
}

} // namespace

// A missing or blank token gives no header; " abc " becomes "Bearer abc", and a token that already
// starts with "Bearer " is not prefixed again.
std::optional<QByteArray> authHeader(const std::optional<QString> &token)
{
    if (!token)
        return std::nullopt;
    const QString t = token->trimmed();
    if (t.isEmpty())
        return std::nullopt;
    if (t.startsWith(QStringLiteral("Bearer ")))
        return t.toUtf8();
    return QByteArray("Bearer ") + t.toUtf8();
}

bool sameOrigin(const QUrl &address, const QUrl &base)
{
    if (!base.isValid() || base.host().isEmpty())
        return false;
    // An absent port counts as the scheme's default, so an https address without a port equals one
    // with port 443.
    const auto defaultPort = [](const QUrl &u) { return u.port(u.scheme().toLower() == u"https" ? 443 : 80); };
    return address.scheme().compare(base.scheme(), Qt::CaseInsensitive) == 0
           && address.host().compare(base.host(), Qt::CaseInsensitive) == 0 && defaultPort(address) == defaultPort(base);
}

HttpHeaders httpHeaders(const QUrl &address, const std::optional<QString> &token, const QString &videoApiBaseUrl)
{
    const std::optional<QByteArray> value = authHeader(token);
    // The token goes only to the origin of the video API; any other address gets an empty list.
    if (!value || !sameOrigin(address, QUrl(videoApiBaseUrl)))
        return {};
    return {{QByteArray("Authorization"), *value}};
}

std::optional<QUrl> resolveNetworkUri(const QString &rawPath, const QString &videoApiBaseUrl)
{
    const QString trimmed = rawPath.trimmed();
    const std::optional<QUrl> parsed = parseReference(trimmed);
    if (!parsed)
        return std::nullopt;
    if (isWeb(*parsed))
        return parsed;
    const QUrl base(videoApiBaseUrl, QUrl::StrictMode);
    if (!base.isValid() || base.scheme().isEmpty())
        return std::nullopt;
    const QString path = stripOneSlash(trimmed);
    if (path.startsWith(QStringLiteral("store/"))) {
        QUrl out = base;
        QString basePath = base.path();
        if (!basePath.endsWith(u'/'))
            basePath += u'/';
        // With a base path of "/api", "store/a.mp4" becomes "/api/images/videos/file/store/a.mp4".
        // setPath takes decoded text, so a "?" in the reference is part of the file name here and
        // starts no query.
        out.setPath(basePath + kFilePrefix + path);
        QUrlQuery query(base);
        query.removeAllQueryItems(QStringLiteral("expires_in"));
        query.addQueryItem(QStringLiteral("expires_in"), QStringLiteral("600"));
        out.setQuery(query);
        return out;
    }
    if (path.startsWith(kFilePrefix)) {
        const QUrl relative(path);
        // Ordinary URL resolution: a base path of "/api/" stays in front, while the last segment
        // of "/api" is replaced.
        QUrl out = base.resolved(QUrl(relative.path()));
        QUrlQuery query(base);
        const QUrlQuery own(relative);
        // The base's items come first, then the reference's own. expires_in is taken out of both
        // so that it appears once, with the reference's value or else 600: base "k=1" and own
        // "expires_in=60&x=2" give "k=1&x=2&expires_in=60".
        for (const auto &[k, v] : own.queryItems(QUrl::FullyEncoded))
            if (k != u"expires_in")
                query.addQueryItem(k, v);
        query.removeAllQueryItems(QStringLiteral("expires_in"));
        const QString expires = own.hasQueryItem(QStringLiteral("expires_in"))
                                    ? own.queryItemValue(QStringLiteral("expires_in"), QUrl::FullyEncoded)
                                    : QStringLiteral("600");
        query.addQueryItem(QStringLiteral("expires_in"), expires);
        out.setQuery(query);
        return out;
    }
    return std::nullopt;
}

std::optional<QUrl> signedUrlFromBody(const QByteArray &rawBody)
{
    const QByteArray body = rawBody.trimmed();
    if (body.isEmpty())
        return std::nullopt;
    // Wrapped in an array, a bare JSON string parses with the same rules as an object.
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson("[" + body + "]", &error);
    // The added brackets would also let a list such as 1,2 through, so exactly one value is
    // required.
    if (error.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1)
        return std::nullopt;
    const QJsonValue value = doc.array().first();
    QString candidate;
    if (value.isString()) {
        candidate = value.toString();
    } else if (value.isObject()) {
        const QJsonObject o = value.toObject();
        const QJsonValue data = o.value(QStringLiteral("data"));
        const QJsonObject d = data.toObject();
        // The first non-empty text in this order wins, and later ones are not tried if it proves
        // unusable. With "url" empty and data.signed_url filled, the latter is taken.
        for (const QString &c :
             {firstText(o, QStringLiteral("url")), data.isString() ? data.toString() : QString(),
              data.isObject() ? firstText(d, QStringLiteral("url")) : QString(),
              data.isObject() ? eitherText(d, QStringLiteral("signed_url"), QStringLiteral("signedUrl")) : QString(),
              data.isObject() ? eitherText(d, QStringLiteral("file_url"), QStringLiteral("fileUrl")) : QString(),
              eitherText(o, QStringLiteral("signed_url"), QStringLiteral("signedUrl")),
              eitherText(o, QStringLiteral("file_url"), QStringLiteral("fileUrl"))}) {
            if (!c.isEmpty()) {
                candidate = c;
                break;
            }
        }
    } else {
        return std::nullopt;
    }
    candidate = candidate.trimmed();
    if (candidate.isEmpty())
        return std::nullopt;
    const QUrl url(candidate, QUrl::StrictMode);
    // Only an absolute web address passes; a relative path in the answer counts as no result.
    if (!url.isValid() || !isWeb(url) || url.host().isEmpty())
        return std::nullopt;
    return url;
}

QString labelText(const std::optional<QString> &localFile, const std::optional<QString> &url)
{
    QString source;
    if (localFile && !localFile->isEmpty())
        source = *localFile;
    else if (url)
        source = url->trimmed();
    if (source.isEmpty())
        return {};
    // Without a slash lastIndexOf gives -1, so the whole text is kept. A query string stays in the
    // label.
    return source.mid(source.lastIndexOf(u'/') + 1);
}

QString formatDuration(qint64 ms)
{
    // Fractions of a second are dropped and a negative length becomes zero: 3725000 ms is 3725 s,
    // shown as "1:02:05", and 65999 ms is shown as "01:05".
    const qint64 total = std::max<qint64>(0, ms / 1000);
    const qint64 hours = total / 3600;
    const QString mmss = QStringLiteral("%1:%2")
                             .arg((total / 60) % 60, 2, 10, QLatin1Char('0'))
                             .arg(total % 60, 2, 10, QLatin1Char('0'));
    return hours > 0 ? QString::number(hours) + u':' + mmss : mmss;
}

QString failureText(QString text)
{
    const qsizetype at = text.indexOf(QStringLiteral("Exception: "));
    if (at >= 0)
        text.remove(at, 11);
    return text;
}

// All arguments but `network` are taken by value, since the coroutine can outlive the caller's
// temporaries; `network` must live until it ends. The caller has to delete the returned reply, and
// gets null when a redirect leads to no valid web address.
QCoro::Task<QNetworkReply *> getFollowingRedirects(QNetworkAccessManager &network, QUrl address,
                                                   std::optional<QString> token, QString videoApiBaseUrl,
                                                   HttpHeaders extra, int timeoutMs)
{
    for (int hop = 0;; ++hop) {
        QNetworkRequest request(address);
        // Each hop gets its headers from its own address, so the token is left out once a redirect
        // leaves the API's origin; `extra` is sent on every hop.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        // The limit applies to each request, not to the whole chain of redirects.
        request.setTransferTimeout(timeoutMs);
        for (const auto &[name, value] : httpHeaders(address, token, videoApiBaseUrl) + extra)
            request.setRawHeader(name, value);
        QNetworkReply *reply = network.get(request);
        // Waiting for a signal that was already emitted would never resume.
        if (!reply->isFinished())
            co_await qCoro(reply, &QNetworkReply::finished);
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const bool redirect = status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
        // At the limit the redirect reply itself is returned, not null.
        if (!redirect || hop >= maxRedirects)
            co_return reply;
        const QUrl next = address.resolved(QUrl(QString::fromUtf8(reply->rawHeader("Location"))));
        reply->deleteLater();
        if (!next.isValid() || !isWeb(next))
            co_return nullptr;
        address = next;
    }
}

QCoro::Task<std::optional<QUrl>> tryResolveJsonUrl(QNetworkAccessManager &network, QUrl endpoint,
                                                   std::optional<QString> token, QString videoApiBaseUrl)
{
    try {
        HttpHeaders accept;
        accept.append({QByteArray("Accept"), QByteArray("application/json, text/plain, */*")});
        QNetworkReply *reply =
            co_await getFollowingRedirects(network, endpoint, token, videoApiBaseUrl, std::move(accept), lookupTimeoutMs);
        if (!reply)
            co_return std::nullopt;
        // Deletion waits for the event loop, and nothing below suspends, so the body can still be
        // read.
        reply->deleteLater();
        // Every status is read: only a transport failure (or time-out) stops here.
        const bool transportFailed = reply->error() != QNetworkReply::NoError
                                     && !reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
        if (transportFailed)
            co_return std::nullopt;
        co_return signedUrlFromBody(reply->readAll());
    } catch (...) {
        co_return std::nullopt;
    }
}

// Applies the rules of resolvePlayableUri to the text alone, so true does not promise an address:
// an invalid base still gives none. "/store/a.mp4" passes, a bare "a.mp4" does not.
bool isPlayableReference(const QString &url)
{
    const QString trimmed = url.trimmed();
    const std::optional<QUrl> parsed = trimmed.isEmpty() ? std::nullopt : parseReference(trimmed);
    if (!parsed)
        return false;
    if (isWeb(*parsed))
        return true;
    if (!parsed->scheme().isEmpty())
        return false;
    const QString path = stripOneSlash(trimmed);
    return path.startsWith(QStringLiteral("store/")) || path.startsWith(kFilePrefix);
}

QCoro::Task<std::optional<QUrl>> resolvePlayableUri(QNetworkAccessManager &network, QString url,
                                                    std::optional<QString> token, QString videoApiBaseUrl)
{
    const QString trimmed = url.trimmed();
    const std::optional<QUrl> parsed = parseReference(trimmed);
    if (!parsed)
        co_return std::nullopt;
    const bool hasAuth = authHeader(token).has_value();
    if (isWeb(*parsed)) {
        // Only file addresses are exchanged for a signed one; any other web address is returned
        // without a request.
        if (hasAuth && parsed->path().contains(u'/' + kFilePrefix)) {
            const std::optional<QUrl> signedUrl = co_await tryResolveJsonUrl(network, *parsed, token, videoApiBaseUrl);
            if (signedUrl)
                co_return signedUrl;
        }
        co_return parsed;
    }
    if (!parsed->scheme().isEmpty())
        co_return std::nullopt;
    const QString path = stripOneSlash(trimmed);
    if (!path.startsWith(QStringLiteral("store/")) && !path.startsWith(kFilePrefix))
        co_return std::nullopt;
    const std::optional<QUrl> endpoint = resolveNetworkUri(path, videoApiBaseUrl);
    if (!endpoint)
        co_return std::nullopt;
    // Without a token no lookup is made, and the endpoint is handed out as it is.
    if (!hasAuth)
        co_return endpoint;
    const std::optional<QUrl> signedUrl = co_await tryResolveJsonUrl(network, *endpoint, token, videoApiBaseUrl);
    if (signedUrl)
        co_return signedUrl;
    co_return endpoint;
}

} // namespace zv::video_source
