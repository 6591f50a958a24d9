/*
 * Refuses Bluetooth work: connect and sendBytes throw, while the two checks answer false.
 */
#include "feature/printing/data/services/printer/adapters/bluetooth_printer_adapter.h"

#include <QDebug>

namespace zv {

QCoro::Task<bool> BluetoothPrinterAdapter::connect(PrinterConfig config)
{
    Q_UNUSED(config);
    throw PrinterAdapterException(unsupported);
    // Never reached, but it makes the function a coroutine, so the exception goes to whoever
    // awaits the task instead of leaving the call itself.
    co_return false;
}

QCoro::Task<void> BluetoothPrinterAdapter::sendBytes(QByteArray bytes)
{
    Q_UNUSED(bytes);
    throw PrinterAdapterException(unsupported);
    co_return;
}

QCoro::Task<bool> BluetoothPrinterAdapter::checkReadiness(PrinterConfig config)
{
    Q_UNUSED(config);
    qDebug().noquote() << QStringLiteral("[Bluetooth] ") + unsupported;
    co_return false;
}

QCoro::Task<bool> BluetoothPrinterAdapter::checkConnectivity(PrinterConfig config)
{
    Q_UNUSED(config);
    co_return false;
}

} // namespace zv
