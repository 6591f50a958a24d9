/*
 * Holds one snapshot of a printer connection, its running job and the USB devices found, as values
 * that compare field by field. copyWith builds the next snapshot from the present one and the
 * changes set; the rest is carried over.
 */
#pragma once

#include "feature/printing/data/services/printer/adapters/printer_connection_adapter.h"
#include "feature/printing/domain/entities/clearable_arg.h"
#include "feature/printing/domain/entities/printer_config.h"

#include <QList>
#include <QString>

#include <optional>

namespace zv {

// Kept apart from isConnected: a job can end in success or error without the connection flag
// changing.
enum class PrinterJobStatus { idle, connecting, printing, success, error };

// A Bluetooth printer; nothing on this platform finds one.
struct BluetoothPrinterDevice {
    QString id;
    QString name;

    bool operator==(const BluetoothPrinterDevice &) const = default;
};

// Arguments of PrinterState::copyWith. Only errorMessage can be cleared (std::nullopt).
struct PrinterStateChanges {
    std::optional<PrinterJobStatus> status{};
    std::optional<bool> isConnected{};
    std::optional<PrinterConfig> config{};
    std::optional<PrintResult> lastResult{};
    ClearableArg<QString> errorMessage{};
    std::optional<QList<UsbPrinterDevice>> usbDevices{};
    std::optional<bool> isScanning{};
};

struct PrinterState {
    PrinterJobStatus status = PrinterJobStatus::idle;
    bool isConnected = false;
    PrinterConfig config{};
    std::optional<PrintResult> lastResult{};
    std::optional<QString> errorMessage{};
    // Always empty on this platform.
    QList<BluetoothPrinterDevice> bluetoothDevices{};
    QList<UsbPrinterDevice> usbDevices{};
    bool isScanning = false;

    bool operator==(const PrinterState &) const = default;

    PrinterState copyWith(const PrinterStateChanges &c) const
    {
        // The full copy also carries bluetoothDevices, for which the changes have no field.
        PrinterState out = *this;
        out.status = c.status.value_or(status);
        out.isConnected = c.isConnected.value_or(isConnected);
        out.config = c.config.value_or(config);
        // Both sides are optional here, so the assignment must be skipped when no result is given,
        // or it would wipe the last one.
        if (c.lastResult)
            out.lastResult = c.lastResult;
        c.errorMessage.applyTo(out.errorMessage);
        out.usbDevices = c.usbDevices.value_or(usbDevices);
        out.isScanning = c.isScanning.value_or(isScanning);
        return out;
    }
};

} // namespace zv
