#pragma once

#include "feature/printing/domain/entities/printer_config.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <stdexcept>

namespace zv {

// The one failure a transport reports. `retryable` is false when part of the job may
// already have reached the printer, so that sending it again could print it twice.
class PrinterAdapterException : public std::runtime_error {
public:
    explicit PrinterAdapterException(const QString &message, bool retryable = true)
        : std::runtime_error(QString(QStringLiteral("PrinterAdapterException: ") + message).toStdString()),
          m_message(message), m_retryable(retryable)
    {
    }

    const QString &message() const { return m_message; }
    bool retryable() const { return m_retryable; }

private:
    QString m_message;
    bool m_retryable;
};

// Carries finished command bytes to one printer. Never builds commands, never retries.
class PrinterConnectionAdapter {
public:
    virtual ~PrinterConnectionAdapter() = default;

    // True when a connection to the configured printer is open afterwards.
    virtual QCoro::Task<bool> connect(PrinterConfig config) = 0;
    virtual bool isConnected() const = 0;
    // Throws PrinterAdapterException.
    virtual QCoro::Task<void> sendBytes(QByteArray bytes) = 0;
    // Whether the printer can take a job now.
    virtual QCoro::Task<bool> checkReadiness(PrinterConfig config) = 0;
    // Connected already, or a connect succeeds. Never throws.
    virtual QCoro::Task<bool> checkConnectivity(PrinterConfig config) = 0;
};

// One installed printer offered by the device pickers.
struct UsbPrinterDevice {
    // The value stored in PrinterConfig::usbDevicePath.
    QString devicePath;
    QString name;
    QString manufacturer = QStringLiteral("Unknown");
    int vendorId = 0;
    int productId = 0;

    bool operator==(const UsbPrinterDevice &other) const
    {
        return devicePath == other.devicePath && vendorId == other.vendorId && productId == other.productId;
    }
};

} // namespace zv
