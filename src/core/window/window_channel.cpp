/*
 * Carries method calls over a local socket as lines of compact JSON. Outgoing calls are encoded
 * and written at once; incoming bytes collect in a buffer, from which each finished line is cut,
 * decoded and emitted as a signal. Both ends use the same class, and nothing here knows which
 * methods exist or whether they are answered.
 */
#include "core/window/window_channel.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>

namespace zv {

WindowChannel::WindowChannel(QLocalSocket *socket, QObject *parent) : QObject(parent), m_socket(socket)
{
    // The channel owns the socket from here on and deletes it with itself.
    socket->setParent(this);
    connect(socket, &QLocalSocket::readyRead, this, &WindowChannel::readFrames);
    connect(socket, &QLocalSocket::disconnected, this, &WindowChannel::disconnected);
    // Bytes that came in before the connect above raise no further signal. The read is queued so
    // that the creator can first connect to methodCalled.
    if (socket->bytesAvailable() > 0)
        QMetaObject::invokeMethod(this, &WindowChannel::readFrames, Qt::QueuedConnection);
}

WindowChannel::~WindowChannel() = default;

bool WindowChannel::isOpen() const
{
    return m_socket && m_socket->state() == QLocalSocket::ConnectedState;
}

QByteArray WindowChannel::encode(const QString &method, const QString &argument)
{
    const QJsonObject frame{{QStringLiteral("method"), method}, {QStringLiteral("argument"), argument}};
    // Compact JSON escapes line breaks within strings, so the byte added here is the only one of
    // its kind in the frame and marks its end.
    return QJsonDocument(frame).toJson(QJsonDocument::Compact) + '\n';
}

bool WindowChannel::decode(const QByteArray &line, QString *method, QString *argument)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    const QJsonObject o = doc.object();
    // A frame needs a method name that is a non-empty string; a missing argument, or one that is
    // not a string, is read as empty.
    if (!o.value(QStringLiteral("method")).isString())
        return false;
    *method = o.value(QStringLiteral("method")).toString();
    *argument = o.value(QStringLiteral("argument")).toString();
    return !method->isEmpty();
}

void WindowChannel::send(const QString &method, const QString &argument)
{
    // Nothing is kept for later here; a sender that may run before the connection must queue for
    // itself, as WindowController does.
    if (!isOpen()) {
        qWarning().noquote() << "[WindowChannel] dropped" << method << "- channel closed";
        return;
    }
    m_socket->write(encode(method, argument));
    m_socket->flush();
}

void WindowChannel::close()
{
    if (m_socket)
        m_socket->disconnectFromServer();
}

void WindowChannel::readFrames()
{
    if (!m_socket)
        return;
    m_buffer += m_socket->readAll();
    qsizetype newline;
    while ((newline = m_buffer.indexOf('\n')) >= 0) {
        const QByteArray line = m_buffer.left(newline);
        // Cut out before the signal is emitted, so a slot that causes another read does not meet
        // the same line again.
        m_buffer.remove(0, newline + 1);
        QString method, argument;
        if (decode(line, &method, &argument))
            Q_EMIT methodCalled(method, argument);
        else
            qWarning() << "[WindowChannel] dropped a frame that is not a method call";
    }
    // Only an unfinished line is left at this point, so the limit keeps the buffer from growing
    // when no line end arrives.
    if (m_buffer.size() > kMaxFrame) {
        qWarning() << "[WindowChannel] frame too long; closing the channel";
        m_buffer.clear();
        close();
    }
}

} // namespace zv
