#pragma once

#include "feature/printing/data/services/printer/adapters/printer_connection_adapter.h"
#include "feature/printing/data/services/printer/printer_plugin.h"

#include <QList>

#include <memory>
#include <optional>

namespace zv {

// Printers installed on this machine, reached through the printer plug-in.
class UsbPrinterAdapter final : public PrinterConnectionAdapter {
public:
    // `plugin` null: the process-wide one, taken on first use. `discoveryMs` is how long a
    // connect listens to the discovery stream.
    explicit UsbPrinterAdapter(std::shared_ptr<PrinterPlugin> plugin = {}, int discoveryMs = 2000);

    // Held to another device than the configured one, it lets that one go first. A set
    // device path that discovery does not find fails; only without a path is the first
    // printer taken.
    QCoro::Task<bool> connect(PrinterConfig config) override;
    bool isConnected() const override { return m_connected; }
    QCoro::Task<void> sendBytes(QByteArray bytes) override;
    QCoro::Task<bool> checkReadiness(PrinterConfig config) override;
    QCoro::Task<bool> checkConnectivity(PrinterConfig config) override;

    // The installed printers found within `listenMs`. Never throws.
    static QCoro::Task<QList<UsbPrinterDevice>> listDevices(std::shared_ptr<PrinterPlugin> plugin = {},
                                                           int listenMs = 3000);

    // More than this many bytes is a long job for the plug-in.
    static constexpr int longDataThreshold = 512;

private:
    PrinterPlugin *plugin();
    bool holds(const PrinterConfig &config) const;

    std::shared_ptr<PrinterPlugin> m_plugin;
    int m_discoveryMs;
    std::optional<DiscoveredPrinter> m_device;
    bool m_connected = false;
};

// Whether `printer` is the one a configured device path names: its address, or its vendor
// and product ids joined by "-" ("N/A" for an absent product id).
bool matchesDevicePath(const DiscoveredPrinter &printer, const QString &path);

} // namespace zv
