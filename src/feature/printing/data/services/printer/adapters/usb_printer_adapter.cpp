/*
 * Prints to installed printers through a plugin that reports devices by signal. connect listens
 * for a fixed time, picks the configured printer from what was reported and asks the plugin to
 * connect; sendBytes then hands the job to that device. The held device and the connected flag
 * together decide whether a job is accepted, and a failed send clears both, so the next connect
 * scans again. listDevices runs the same kind of scan for the pickers without touching any
 * adapter.
 */
#include "feature/printing/data/services/printer/adapters/usb_printer_adapter.h"

#include <QCoro/QCoroTimer>
#include <QDebug>
#include <QSet>

#include <chrono>

namespace zv {

namespace {

// Collects the printers of the discovery stream while it is alive; the subscription ends
// with it.
struct Discovery {
    explicit Discovery(PrinterPlugin *plugin)
    {
        // The handler captures this object's address, so the object must not be copied and has to
        // disconnect before it goes away.
        subscription = QObject::connect(plugin, &PrinterPlugin::printersDiscovered, plugin,
                                        [this](const QList<DiscoveredPrinter> &list) {
                                            for (const DiscoveredPrinter &p : list) {
                                                // The address identifies a printer here: entries
                                                // without one are skipped, and a printer reported
                                                // again in a later list is kept once.
                                                if (p.address.isEmpty() || seen.contains(p.address))
                                                    continue;
                                                seen.insert(p.address);
                                                found.append(p);
                                            }
                                        });
    }
    ~Discovery() { QObject::disconnect(subscription); }
    Discovery(const Discovery &) = delete;
    Discovery &operator=(const Discovery &) = delete;

    QMetaObject::Connection subscription;
    QSet<QString> seen;
    QList<DiscoveredPrinter> found;
};

// Failing to stop is only logged, because the printers found so far are already collected and
// remain usable.
QCoro::Task<void> safeStopScan(PrinterPlugin *plugin)
{
    try {
        co_await plugin->stopScan();
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("[USB] stopScan ignored: ") + QString::fromUtf8(e.what());
    }
}

int decimalOrZero(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    // Only decimal text counts: "1208" gives 1208, while "04b8" gives 0.
    return ok ? value : 0;
}

} // namespace

bool matchesDevicePath(const DiscoveredPrinter &printer, const QString &path)
{
    // A stored path may be the address or a vendor-product pair; a printer with vendor id 1046 and
    // no product id matches "1046-N/A".
    return printer.address == path
           || printer.vendorId + u'-' + printer.productId.value_or(QStringLiteral("N/A")) == path;
}

UsbPrinterAdapter::UsbPrinterAdapter(std::shared_ptr<PrinterPlugin> plugin, int discoveryMs)
    : m_plugin(std::move(plugin)), m_discoveryMs(discoveryMs)
{
}

PrinterPlugin *UsbPrinterAdapter::plugin()
{
    // Without a plugin passed to the constructor, the shared one is fetched at first use and then
    // kept.
    if (!m_plugin)
        m_plugin = PrinterPlugin::shared();
    return m_plugin.get();
}

bool UsbPrinterAdapter::holds(const PrinterConfig &config) const
{
    if (!m_device || !m_connected)
        return false;
    const QString path = config.usbDevicePath.value_or(QString());
    // An empty path names no particular printer, so whichever one is held will do.
    return path.isEmpty() || matchesDevicePath(*m_device, path);
}

QCoro::Task<bool> UsbPrinterAdapter::connect(PrinterConfig config)
{
    if (holds(config))
        co_return true;
    if (m_device) {
        qInfo().noquote() << QStringLiteral("[USB] Letting go of ") + m_device->name + QStringLiteral(" for ")
                                 + config.usbDevicePath.value_or(QString());
        // Forgotten before the scan, so if the new printer is not found, a later job cannot go to
        // the old one.
        m_device.reset();
        m_connected = false;
    }
    qInfo().noquote() << QStringLiteral("[USB] Scanning for printers...");
    PrinterPlugin *p = plugin();
    const QString path = config.usbDevicePath.value_or(QString());
    bool ok = false;
    try {
        // Subscribed before the scan starts, so printers reported right away are not missed.
        Discovery discovery(p);
        co_await p->startScan();
        // The full time is always waited, even when the wanted printer is reported early.
        co_await QCoro::sleepFor(std::chrono::milliseconds(m_discoveryMs));
        co_await safeStopScan(p);
        const QList<DiscoveredPrinter> found = discovery.found;
        if (found.isEmpty()) {
            qWarning().noquote() << QStringLiteral("[USB] No printer found");
            co_return false;
        }
        std::optional<DiscoveredPrinter> chosen;
        for (const DiscoveredPrinter &printer : found) {
            // The first match in order of discovery wins; with no path configured, that is the
            // first printer found.
            if (path.isEmpty() || matchesDevicePath(printer, path)) {
                chosen = printer;
                break;
            }
        }
        if (!chosen) {
            // Printing to some other installed printer would put the job in the wrong place.
            qWarning().noquote() << QStringLiteral("[USB] Configured printer not found: ") + path;
            co_return false;
        }
        // Set before the plugin answers, but m_connected stays false until it does, so a sendBytes
        // in between is still refused.
        m_device = chosen;
        ok = co_await p->connectPrinter(*chosen);
        if (ok) {
            m_connected = true;
            qInfo().noquote() << QStringLiteral("[USB] Connected to ") + chosen->name;
        } else {
            qCritical().noquote() << QStringLiteral("[USB] Failed to connect to ") + chosen->name;
            m_device.reset();
        }
    } catch (const PrinterAdapterException &) {
        // Passed on unchanged; any other standard exception is logged and becomes false below.
        throw;
    } catch (const std::exception &e) {
        qCritical().noquote() << QStringLiteral("[USB] Connection error: ") + QString::fromUtf8(e.what());
        m_connected = false;
        m_device.reset();
        ok = false;
    }
    co_return ok;
}

QCoro::Task<void> UsbPrinterAdapter::sendBytes(QByteArray bytes)
{
    if (!m_device || !m_connected)
        throw PrinterAdapterException(QStringLiteral("USB printer not connected"));
    // A copy, because m_device may be reset by another call while the plugin is sending.
    const DiscoveredPrinter device = *m_device;
    // Read before the bytes are moved away; both the long-data flag and the final log line need
    // it.
    const qsizetype size = bytes.size();
    QString error;
    try {
        co_await plugin()->sendBytes(device, std::move(bytes), size > longDataThreshold);
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    // The string stays null unless the plugin threw, so it also serves as the failure mark.
    if (!error.isNull()) {
        qCritical().noquote() << QStringLiteral("[USB] Failed to send bytes: ") + error;
        m_connected = false;
        m_device.reset();
        throw PrinterAdapterException(QStringLiteral("USB write failed: ") + error);
    }
    qDebug().noquote() << QStringLiteral("[USB] Sent ") + QString::number(size) + QStringLiteral(" bytes");
}

QCoro::Task<bool> UsbPrinterAdapter::checkReadiness(PrinterConfig config)
{
    // For an installed printer, being ready means being connected.
    const bool ready = co_await checkConnectivity(config);
    if (ready)
        qInfo().noquote() << QStringLiteral("[USB] Printer ready");
    else
        qWarning().noquote() << QStringLiteral("[USB] Printer not ready");
    co_return ready;
}

QCoro::Task<bool> UsbPrinterAdapter::checkConnectivity(PrinterConfig config)
{
    // A printer already held answers at once, without a new scan.
    if (holds(config))
        co_return true;
    bool ok = false;
    try {
        ok = co_await connect(config);
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("[USB] Connectivity check failed: ") + QString::fromUtf8(e.what());
    }
    co_return ok;
}

QCoro::Task<QList<UsbPrinterDevice>> UsbPrinterAdapter::listDevices(std::shared_ptr<PrinterPlugin> plugin,
                                                                   int listenMs)
{
    QList<UsbPrinterDevice> devices;
    try {
        if (!plugin)
            plugin = PrinterPlugin::shared();
        // Keeps its own list for this call, so it does not mix with a scan running in connect.
        Discovery discovery(plugin.get());
        co_await plugin->startScan();
        co_await QCoro::sleepFor(std::chrono::milliseconds(listenMs));
        co_await safeStopScan(plugin.get());
        for (const DiscoveredPrinter &p : std::as_const(discovery.found)) {
            UsbPrinterDevice d;
            d.devicePath = p.address;
            d.name = p.name;
            // The product id and manufacturer are not filled in and keep the defaults of
            // UsbPrinterDevice.
            d.vendorId = decimalOrZero(p.vendorId);
            devices.append(d);
        }
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("[USB] Listing printers failed: ") + QString::fromUtf8(e.what());
        // A failure gives the pickers an empty list, never a partial one.
        devices.clear();
    }
    co_return devices;
}

} // namespace zv
