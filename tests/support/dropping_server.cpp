/*
 * Accepts loopback connections, gathers each request until headers and body are complete, logs it,
 * writes the scripted bytes if there are any, and closes. Each connection has its own buffer,
 * while scripts and log are shared by all. start() must succeed before baseUrl() holds a usable
 * port.
 */
#include "support/dropping_server.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

namespace zv::testing {

DroppingServer::DroppingServer(QObject *parent) : QObject(parent), m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, [this] { accept(); });
}

DroppingServer::~DroppingServer() = default;

bool DroppingServer::start()
{
    return m_server->listen(QHostAddress::LocalHost, 0);
}

QString DroppingServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1/api/v1/").arg(m_server->serverPort());
}

void DroppingServer::accept()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
            buffer->append(socket->readAll());
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            qsizetype length = 0;
            const QList<QByteArray> lines = buffer->left(end).split('\n');
            for (const QByteArray &line : lines)
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(int(qstrlen("content-length:"))).trimmed().toLongLong();
            // The 4 is the blank line's CRLF CRLF: headers ending at 60 with a Content-Length of
            // 10 make a whole request at 74 bytes. Without that header the body counts as empty.
            if (buffer->size() < end + 4 + length)
                return; // the body is still on its way
            const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
            // The target stays as sent, so a script's key needs the full path and any query.
            const QString arrival = QString::fromLatin1(requestLine.value(0) + ' ' + requestLine.value(1));
            m_arrivals.append(arrival);
            buffer->clear();
            if (const QByteArray bytes = m_answers.value(arrival); !bytes.isEmpty())
                socket->write(bytes);
            // Closes once the bytes written above have gone out.
            socket->disconnectFromHost();
        });
    }
}

} // namespace zv::testing
