/*
 * Carries each print job over its own TCP connection: connect opens and keeps a socket, sendBytes
 * writes the job, waits for it to drain, pauses, and closes. Other calls can run at every
 * co_await, so the socket and its state are looked at again after each one. The m_sending flag
 * marks the socket as in use, which keeps a second send out and stops connect from closing it.
 * Both connect and the readiness probe go through connectSocket, which turns success, failure and
 * time-out into one answer.
 */
#include "feature/printing/data/services/printer/adapters/network_printer_adapter.h"

#include <QCoro/QCoroAbstractSocket>
#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTimer>
#include <QDeadlineTimer>
#include <QDebug>
#include <QPromise>
#include <QTcpSocket>
#include <QTimer>

#include <chrono>
#include <memory>

namespace zv {

namespace {

QString endpoint(const PrinterConfig &config)
{
    return config.ipAddress + u':' + QString::number(config.port);
}

bool validPort(int port)
{
    // Callers check this before narrowing to quint16, where 65536 would turn into 0.
    return port > 0 && port <= 65535;
}

// Connects `socket`, answering as soon as it connects, fails or runs out of time (a
// refused port answers at once rather than at the time-out).
QCoro::Task<bool> connectSocket(QTcpSocket *socket, const QString &host, quint16 port, int timeoutMs)
{
    // Shared with the handlers below, since whichever signal comes first has to settle it.
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    QFuture<bool> answer = promise->future();
    auto settle = [promise](bool ok) {
        // A late signal, such as the time-out after an error, finds the answer already given and
        // is ignored.
        if (promise->future().isFinished())
            return;
        promise->addResult(ok);
        promise->finish();
    };
    // Receiver of all three connections: when it is destroyed at the end of this function, the
    // handlers go too, although the socket may live on.
    QObject context;
    QObject::connect(socket, &QAbstractSocket::connected, &context, [settle] { settle(true); });
    QObject::connect(socket, &QAbstractSocket::errorOccurred, &context, [settle] { settle(false); });
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &context, [settle] { settle(false); });
    // Started before the connection attempt, so the limit also covers looking up the host name.
    timer.start(timeoutMs);
    socket->connectToHost(host, port);
    const bool ok = co_await answer;
    // The connection may have ended between the signal and this point, so the state is checked as
    // well.
    co_return ok && socket->state() == QAbstractSocket::ConnectedState;
}

} // namespace

NetworkPrinterAdapter::NetworkPrinterAdapter(int connectTimeoutMs, int writeTimeoutMs, int closeDelayMs)
    : m_connectTimeoutMs(connectTimeoutMs), m_writeTimeoutMs(writeTimeoutMs), m_closeDelayMs(closeDelayMs)
{
}

NetworkPrinterAdapter::~NetworkPrinterAdapter()
{
    if (m_socket) {
        // This removes the signal handlers and does not close the connection; it must come first,
        // so that abort cannot call the error handler on an adapter being destroyed.
        m_socket->disconnect();
        m_socket->abort();
        delete m_socket.data();
    }
}

bool NetworkPrinterAdapter::connectedTo(const PrinterConfig &config) const
{
    return m_socket && m_connected && m_host == config.ipAddress && m_port == config.port;
}

void NetworkPrinterAdapter::dropSocket(bool abort)
{
    m_connected = false;
    if (!m_socket)
        return;
    QTcpSocket *socket = m_socket.data();
    // The member is cleared and the handlers removed before the socket is closed, so nothing that
    // closing emits can change the adapter's state.
    m_socket.clear();
    socket->disconnect();
    if (abort)
        socket->abort();
    else
        socket->disconnectFromHost();
    // Deletion waits for the event loop, so a caller may still be using the socket or be inside
    // one of its signals.
    socket->deleteLater();
}

QCoro::Task<bool> NetworkPrinterAdapter::connect(PrinterConfig config)
{
    if (connectedTo(config))
        co_return true;
    // A connection to another printer is closed only while no job is using it; during a send, the
    // socket belongs to sendBytes.
    if (m_socket && m_connected && !m_sending) {
        qInfo().noquote() << QStringLiteral("[Net] Closing the connection to ") + m_host + u':'
                                 + QString::number(m_port) + QStringLiteral(" for ") + endpoint(config);
        dropSocket(false);
    }
    qInfo().noquote() << QStringLiteral("[Net] Connecting to ") + endpoint(config);
    if (!validPort(config.port)) {
        qCritical().noquote() << QStringLiteral("[Net] Unexpected error: invalid port ") + QString::number(config.port);
        co_return false;
    }
    // Held locally until the connection succeeds, so a failed attempt never shows up in the
    // members and the socket is freed on return.
    auto socket = std::make_unique<QTcpSocket>();
    const bool ok = co_await connectSocket(socket.get(), config.ipAddress, quint16(config.port), m_connectTimeoutMs);
    if (!ok) {
        qCritical().noquote() << QStringLiteral("[Net] ") + socket->errorString();
        socket->abort();
        co_return false;
    }
    if (m_socket) {
        // Another job connected meanwhile; its connection is the one kept.
        socket->abort();
        co_return m_connected;
    }
    QTcpSocket *held = socket.release();
    m_socket = held;
    m_host = config.ipAddress;
    m_port = config.port;
    m_connected = true;
    // The socket is also the receiver, so this handler cannot outlive it. The comparison ignores
    // errors from a socket the adapter no longer holds.
    QObject::connect(held, &QAbstractSocket::errorOccurred, held, [this, held](QAbstractSocket::SocketError) {
        if (m_socket != held)
            return;
        qCritical().noquote() << QStringLiteral("[Net] Socket error: ") + held->errorString();
        m_connected = false;
        // During a send only the flag is lowered, because sendBytes still reads the socket and
        // does its own cleanup. Otherwise nobody else would release it, so that happens here.
        if (!m_sending) {
            m_socket.clear();
            held->disconnect();
            held->deleteLater();
        }
    });
    qInfo().noquote() << QStringLiteral("[Net] Connected to ") + endpoint(config);
    co_return true;
}

QCoro::Task<void> NetworkPrinterAdapter::sendBytes(QByteArray bytes)
{
    if (!m_socket || !m_connected || m_sending)
        throw PrinterAdapterException(QStringLiteral("Network printer not connected"));
    // Turns null if the socket is deleted during one of the waits below, which is why it is tested
    // after each of them.
    QPointer<QTcpSocket> socket = m_socket;
    m_sending = true;
    // Counted as the kernel takes the bytes: once any left, a retry could print twice.
    auto written = std::make_shared<qint64>(0);
    const auto counter = QObject::connect(socket.data(), &QIODevice::bytesWritten, socket.data(),
                                          [written](qint64 n) { *written += n; });
    // This only fills the socket's buffer; the loop below waits until that buffer is empty, the
    // connection ends or the time is up.
    socket->write(bytes);
    QDeadlineTimer deadline(m_writeTimeoutMs);
    while (socket && socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() > 0
           && !deadline.hasExpired()) {
        // The deadline can pass between the loop test and this line, leaving 0 ms, so at least 1
        // ms is waited.
        const auto left = std::chrono::milliseconds(std::max<qint64>(1, deadline.remainingTime()));
        const std::optional<qint64> step = co_await qCoro(socket.data()).waitForBytesWritten(left);
        // The result is not needed: the loop condition reads the socket's state and remaining
        // bytes afresh.
        Q_UNUSED(step);
    }
    m_sending = false;
    if (!socket) {
        m_socket.clear();
        m_connected = false;
        throw PrinterAdapterException(QStringLiteral("Network printer not connected"));
    }
    QObject::disconnect(counter);
    if (socket->state() != QAbstractSocket::ConnectedState) {
        // The error text is read before dropSocket aborts the socket. If 1024 bytes of a 4096-byte
        // job had left, the exception is not retryable; if none had, it is.
        const QString error = socket->errorString();
        dropSocket(true);
        throw PrinterAdapterException(QStringLiteral("Network write failed: ") + error, *written == 0);
    }
    if (socket->bytesToWrite() > 0) {
        // Aborting discards what is still buffered, so the rest of the job cannot go out after the
        // failure was reported.
        dropSocket(true);
        throw PrinterAdapterException(QStringLiteral("Network write timed out"), *written == 0);
    }
    qDebug().noquote() << QStringLiteral("[Net] Sent ") + QString::number(bytes.size()) + QStringLiteral(" bytes");
    // The printer gets a moment to take the bytes before the socket closes.
    m_sending = true;
    co_await QCoro::sleepFor(std::chrono::milliseconds(m_closeDelayMs));
    m_sending = false;
    // A printer that ends the connection before it is closed here may have dropped what it had
    // not read yet (the kernel took it all the same): the job may be cut, and is not sent again.
    if (!socket || socket->state() != QAbstractSocket::ConnectedState) {
        const QString error = socket ? socket->errorString() : QStringLiteral("the connection was closed");
        // The socket may still exist without being the one held, and only the held one is dropped
        // here.
        if (socket && m_socket == socket)
            dropSocket(true);
        m_socket.clear();
        m_connected = false;
        throw PrinterAdapterException(QStringLiteral("Network write failed: ") + error, false);
    }
    if (m_socket == socket) {
        m_socket->flush();
        // The buffer has already drained, so an orderly close is used here, not an abort.
        dropSocket(false);
    }
    m_connected = false;
    qDebug().noquote() << QStringLiteral("[Net] Disconnected after send");
}

QCoro::Task<bool> NetworkPrinterAdapter::checkReadiness(PrinterConfig config)
{
    if (!validPort(config.port)) {
        qWarning().noquote() << QStringLiteral("[Net] Printer not reachable at ") + endpoint(config)
                                    + QStringLiteral(": invalid port");
        co_return false;
    }
    QTcpSocket probe;
    const bool ok = co_await connectSocket(&probe, config.ipAddress, quint16(config.port), m_connectTimeoutMs);
    // Taken before abort, so the log shows why the attempt failed.
    const QString error = probe.errorString();
    probe.abort();
    if (!ok) {
        qWarning().noquote() << QStringLiteral("[Net] Printer not reachable at ") + endpoint(config) + QStringLiteral(": ")
                                    + error;
        co_return false;
    }
    qInfo().noquote() << QStringLiteral("[Net] Printer reachable at ") + endpoint(config);
    co_return true;
}

QCoro::Task<bool> NetworkPrinterAdapter::checkConnectivity(PrinterConfig config)
{
    if (connectedTo(config))
        co_return true;
    bool ok = false;
    try {
        // On success the connection stays open and the next sendBytes can use it. An exception
        // becomes false, which keeps the interface's promise not to throw.
        ok = co_await connect(config);
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("[Net] Connectivity check failed: ") + QString::fromUtf8(e.what());
    }
    co_return ok;
}

} // namespace zv
