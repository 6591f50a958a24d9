/*
 * Turns a network reply into a device that can be read in sequence. request() sends the GET and
 * collects the body in m_buffer, and readData() hands it out from the front. A redirect changes
 * m_url and calls request() again, so the finishing signals come only after the last reply.
 * m_finished separates a buffer that is empty for the moment from the end of the stream.
 */
#include "shared/widgets/bearer_stream_device.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace zv {

namespace {
// A missing port counts as 443 for https and 80 otherwise, so https with no port equals https with
// port 443. The scheme must match too: a hop from https to http on the same host counts as
// different.
bool sameHostPort(const QUrl &a, const QUrl &b)
{
    const auto port = [](const QUrl &u) { return u.port(u.scheme().toLower() == u"https" ? 443 : 80); };
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 && a.host().compare(b.host(), Qt::CaseInsensitive) == 0
           && port(a) == port(b);
}
} // namespace

BearerStreamDevice::BearerStreamDevice(QNetworkAccessManager *network, QUrl url, HttpHeaders headers, QObject *parent)
    : QIODevice(parent), m_network(network), m_url(url), m_origin(std::move(url)), m_headers(std::move(headers))
{
    setOpenMode(QIODevice::ReadOnly);
    request();
}

BearerStreamDevice::~BearerStreamDevice()
{
    if (m_reply)
        m_reply->abort();
}

void BearerStreamDevice::request()
{
    if (!m_network) {
        m_failure = QStringLiteral("no network");
        m_finished = true;
        Q_EMIT failed(m_failure);
        return;
    }
    QNetworkRequest req(m_url);
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Compared with the first address, not the previous hop, so a chain that returns to the origin
    // carries the headers again.
    if (sameHostPort(m_url, m_origin))
        for (const auto &[name, value] : m_headers)
            req.setRawHeader(name, value);
    QNetworkReply *reply = m_network->get(req);
    m_reply = reply;
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // The body of a redirect is not part of the stream and must stay out of the buffer.
        if (status >= 300 && status < 400)
            return;
        m_buffer += reply->readAll();
        Q_EMIT readyRead();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Location may be relative, so it is resolved against the current address. A redirect past
        // the limit, or to a scheme other than http and https, falls through and ends as a failure
        // such as "HTTP 302".
        if ((status == 301 || status == 302 || status == 303 || status == 307 || status == 308)
            && m_hops < video_source::maxRedirects) {
            const QUrl next = m_url.resolved(QUrl(QString::fromUtf8(reply->rawHeader("Location"))));
            if (next.isValid() && (next.scheme() == u"http" || next.scheme() == u"https")) {
                ++m_hops;
                m_url = next;
                request();
                return;
            }
        }
        m_buffer += reply->readAll();
        m_finished = true;
        if (reply->error() != QNetworkReply::NoError || status >= 300) {
            m_failure = reply->error() != QNetworkReply::NoError ? reply->errorString()
                                                                 : QStringLiteral("HTTP %1").arg(status);
            Q_EMIT failed(m_failure);
        }
        Q_EMIT readyRead();
        Q_EMIT finished();
        Q_EMIT readChannelFinished();
    });
}

qint64 BearerStreamDevice::bytesAvailable() const
{
    return m_buffer.size() + QIODevice::bytesAvailable();
}

bool BearerStreamDevice::atEnd() const
{
    return m_finished && m_buffer.isEmpty() && QIODevice::bytesAvailable() == 0;
}

qint64 BearerStreamDevice::readData(char *data, qint64 maxSize)
{
    // Zero means that nothing has arrived yet, -1 that nothing more will come.
    if (m_buffer.isEmpty())
        return m_finished ? -1 : 0;
    const qint64 n = std::min<qint64>(maxSize, m_buffer.size());
    memcpy(data, m_buffer.constData(), size_t(n));
    m_buffer.remove(0, n);
    return n;
}

void BearerStreamDevice::close()
{
    if (m_reply)
        m_reply->abort();
    QIODevice::close();
}

} // namespace zv
