/*
 * Relays a network reply's body as signals. New data, the reply's end and a new listener lead to
 * pump(), which leaves the bytes in the reply until chunk() or finished() has a listener, and
 * reports the end once.
 */
#include "core/network/byte_stream.h"

#include "core/errors/app_exception.h"

#include <QMetaMethod>
#include <QNetworkReply>

namespace zv {

ByteStream::ByteStream(QNetworkReply *reply) : m_reply(reply)
{
    reply->setParent(this);
    connect(reply, &QNetworkReply::readyRead, this, &ByteStream::pump);
    connect(reply, &QNetworkReply::finished, this, &ByteStream::pump);
}

void ByteStream::connectNotify(const QMetaMethod &signal)
{
    // What arrived with the headers waits in the reply until someone listens.
    if (signal == QMetaMethod::fromSignal(&ByteStream::chunk)
        || signal == QMetaMethod::fromSignal(&ByteStream::finished))
        QMetaObject::invokeMethod(this, &ByteStream::pump, Qt::QueuedConnection);
}

void ByteStream::pump()
{
    const bool listened = isSignalConnected(QMetaMethod::fromSignal(&ByteStream::chunk))
                          || isSignalConnected(QMetaMethod::fromSignal(&ByteStream::finished));
    if (m_ended || !listened)
        return;
    // Read before the end is checked, so the last bytes go out ahead of finished().
    if (m_reply->bytesAvailable() > 0)
        Q_EMIT chunk(m_reply->readAll());
    if (!m_reply->isFinished())
        return;
    m_ended = true;
    // A cancelled reply ends with finished() alone; other errors send failed() first.
    if (m_reply->error() != QNetworkReply::NoError && m_reply->error() != QNetworkReply::OperationCanceledError)
        Q_EMIT failed(mapTransportFailure(transportFailureFromNetworkError(m_reply->error()))->message());
    Q_EMIT finished();
}

ByteStream::~ByteStream()
{
    // abort() can emit the reply's finished() at once; disconnecting first keeps pump() from
    // running during destruction.
    m_reply->disconnect(this);
    m_reply->abort();
}

void ByteStream::cancel()
{
    m_reply->abort();
}

} // namespace zv
