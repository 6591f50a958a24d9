#pragma once

#include "feature/printing/data/services/printer/adapters/printer_connection_adapter.h"

#include <QPointer>

class QTcpSocket;

namespace zv {

// Raw TCP to a network printer. Every successful send ends the connection, so the next
// job connects again.
class NetworkPrinterAdapter final : public PrinterConnectionAdapter {
public:
    explicit NetworkPrinterAdapter(int connectTimeoutMs = 5000, int writeTimeoutMs = 10000, int closeDelayMs = 500);
    ~NetworkPrinterAdapter() override;
    NetworkPrinterAdapter(const NetworkPrinterAdapter &) = delete;
    NetworkPrinterAdapter &operator=(const NetworkPrinterAdapter &) = delete;

    // Connected to another address or port, it closes that connection first.
    QCoro::Task<bool> connect(PrinterConfig config) override;
    bool isConnected() const override { return m_connected; }
    // A write that does not drain in time closes the socket; it may be retried only when
    // no byte of it had left. A connection the printer ends before the close delay is over
    // fails the job too, without a retry.
    QCoro::Task<void> sendBytes(QByteArray bytes) override;
    // A separate probe connection; the adapter's own connection is not touched.
    QCoro::Task<bool> checkReadiness(PrinterConfig config) override;
    QCoro::Task<bool> checkConnectivity(PrinterConfig config) override;

private:
    bool connectedTo(const PrinterConfig &config) const;
    void dropSocket(bool abort);

    int m_connectTimeoutMs;
    int m_writeTimeoutMs;
    int m_closeDelayMs;
    QPointer<QTcpSocket> m_socket;
    QString m_host;
    int m_port = 0;
    bool m_connected = false;
    bool m_sending = false;
};

} // namespace zv
