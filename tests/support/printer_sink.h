#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>

class QTcpServer;
class QTcpSocket;

namespace zv::testing {

// A raw-TCP printer on 127.0.0.1 that keeps the bytes of each connection. It can refuse
// connections (by not listening), drop a connection after N bytes, or stall (accept and
// never read, so the sender's writes back up).
class PrinterSink final : public QObject {
    Q_OBJECT
public:
    enum class Mode { Accept, DropAfterBytes, Stall };

    explicit PrinterSink(QObject *parent = nullptr);
    ~PrinterSink() override;

    bool start(quint16 port = 0);
    void stop();
    quint16 port() const { return m_port; }

    void setMode(Mode mode, qint64 dropAfterBytes = 0);

    // The bytes of each connection, in the order they connected (closed or not).
    QList<QByteArray> jobs() const { return m_jobs; }
    QByteArray allBytes() const;
    int connectionCount() const { return int(m_jobs.size()); }
    // Whether connection `index` (in the order of jobs()) has ended; only then are its bytes final.
    bool isClosed(int index) const { return index >= 0 && index < m_closed.size() && m_closed.at(index); }
    void clear()
    {
        m_jobs.clear();
        m_closed.clear();
    }

    // A port on 127.0.0.1 where nothing listens: connections to it are refused.
    static quint16 refusingPort();

Q_SIGNALS:
    void bytesReceived();
    void connectionClosed();

private:
    void accept();

    QTcpServer *m_server;
    quint16 m_port = 0;
    Mode m_mode = Mode::Accept;
    qint64 m_dropAfter = 0;
    QList<QByteArray> m_jobs;
    QList<bool> m_closed;
};

} // namespace zv::testing
