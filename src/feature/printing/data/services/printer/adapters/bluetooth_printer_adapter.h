/*
 * Fills the Bluetooth place in the adapter interface with a transport that never has a connection,
 * so callers can treat it like the others.
 */
#pragma once

#include "feature/printing/data/services/printer/adapters/printer_connection_adapter.h"

namespace zv {

// Bluetooth printers are not reachable on this platform: every operation refuses.
class BluetoothPrinterAdapter final : public PrinterConnectionAdapter {
public:
    QCoro::Task<bool> connect(PrinterConfig config) override;
    bool isConnected() const override { return false; }
    QCoro::Task<void> sendBytes(QByteArray bytes) override;
    QCoro::Task<bool> checkReadiness(PrinterConfig config) override;
    QCoro::Task<bool> checkConnectivity(PrinterConfig config) override;

    // Shared by the thrown errors and the readiness log line.
    static inline const QString unsupported = QStringLiteral("Bluetooth printing is not supported on this platform");
};

} // namespace zv
