/*
 * Listens on the loopback address and records what each connection sends, while a mode can make it
 * behave like a faulty printer. accept() gives a new connection one slot at the same index in
 * m_jobs and m_closed, and the socket's handlers write through that index.
 */
#include "support/printer_sink.h"

#include "support/refused_port.h"

#include <QTcpServer>
#include <QTcpSocket>

namespace zv::testing {

PrinterSink::PrinterSink(QObject *parent) : QObject(parent), m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &PrinterSink::accept);
}

PrinterSink::~PrinterSink() = default;

bool PrinterSink::start(quint16 port)
{
    if (!m_server->listen(QHostAddress::LocalHost, port))
        return false;
    m_port = m_server->serverPort();
    return true;
}

void PrinterSink::stop()
{
    m_server->close();
}

void PrinterSink::setMode(Mode mode, qint64 dropAfterBytes)
{
    m_mode = mode;
    m_dropAfter = dropAfterBytes;
}

QByteArray PrinterSink::allBytes() const
{
    QByteArray all;
    for (const QByteArray &job : m_jobs)
        all += job;
    return all;
}

quint16 PrinterSink::refusingPort()
{
    return refusedPort();
}

void PrinterSink::accept()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        const qsizetype index = m_jobs.size();
        m_jobs.append(QByteArray());
        m_closed.append(false);
        socket->setParent(this);
        // Stall is fixed here for the life of the connection; no handler is set, so its end is not
        // recorded in m_closed.
        if (m_mode == Mode::Stall) {
            // Never read: the kernel buffers fill and the sender's writes stop draining.
            socket->setReadBufferSize(1);
            continue;
        }
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, index] {
            QByteArray chunk = socket->readAll();
            if (m_mode == Mode::DropAfterBytes) {
                // With a limit of 10, 6 bytes held and a chunk of 8, room is 4: four bytes are
                // kept and the connection is aborted.
                const qint64 room = m_dropAfter - m_jobs[index].size();
                if (chunk.size() >= room) {
                    m_jobs[index] += chunk.left(std::max<qint64>(room, 0));
                    socket->abort();
                    Q_EMIT bytesReceived();
                    return;
                }
            }
            m_jobs[index] += chunk;
            Q_EMIT bytesReceived();
        });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket, index] {
            if (index < m_closed.size())
                m_closed[index] = true;
            // abort() above can emit this signal from inside the read handler, so the socket must
            // outlive the call.
            socket->deleteLater();
            Q_EMIT connectionClosed();
        });
    }
}

} // namespace zv::testing
