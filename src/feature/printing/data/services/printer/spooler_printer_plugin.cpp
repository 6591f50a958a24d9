/*
 * Lists the system's print queues and sends raw bytes to them through a RawPrintSpooler run by
 * worker::run, and keeps the one shared plugin. Scanning is a loop: startScan raises m_scanning,
 * poll lists the queues, emits them and sleeps, and stopScan lowers the flag, which the loop sees
 * on its next check. Connecting opens nothing and only looks the address up in a fresh list.
 */
#include "feature/printing/data/services/printer/raw_print_spooler.h"

#include "core/utils/worker.h"

#include <QCoro/QCoroTimer>
#include <QDebug>
#include <QPointer>

#include <stdexcept>

namespace zv {

namespace {
std::shared_ptr<PrinterPlugin> &sharedSlot()
{
    static std::shared_ptr<PrinterPlugin> plugin;
    return plugin;
}
} // namespace

std::shared_ptr<PrinterPlugin> PrinterPlugin::shared()
{
    // Built on first use, so a plugin given to setShared earlier is kept; after setShared with
    // null the next call builds the platform one.
    if (!sharedSlot())
        sharedSlot() = std::make_shared<SpoolerPrinterPlugin>(RawPrintSpooler::createPlatform());
    return sharedSlot();
}

void PrinterPlugin::setShared(std::shared_ptr<PrinterPlugin> plugin)
{
    sharedSlot() = std::move(plugin);
}

SpoolerPrinterPlugin::SpoolerPrinterPlugin(std::shared_ptr<RawPrintSpooler> spooler, int pollIntervalMs,
                                           QObject *parent)
    : PrinterPlugin(parent), m_spooler(std::move(spooler)), m_pollIntervalMs(pollIntervalMs)
{
}

SpoolerPrinterPlugin::~SpoolerPrinterPlugin() = default;

QCoro::Task<QList<DiscoveredPrinter>> SpoolerPrinterPlugin::listPrinters()
{
    // The job captures the shared pointer instead of this, so the spooler stays alive if the
    // plugin is destroyed while the job runs.
    auto spooler = m_spooler;
    QCoro::Task<QList<DiscoveredPrinter>> job = worker::run(nullptr, [spooler] { return spooler->printers(); });
    QList<DiscoveredPrinter> printers = co_await std::move(job);
    co_return printers;
}

QCoro::Task<void> SpoolerPrinterPlugin::startScan()
{
    m_scanning = true;
    ++m_scanGeneration;
    if (!m_polling)
        poll();
    co_return;
}

QCoro::Task<void> SpoolerPrinterPlugin::poll()
{
    // One poll loop at a time; a scan restarted while it sleeps keeps it going.
    m_polling = true;
    // The plugin can be destroyed during either wait below, so no member may be touched after a
    // co_await before self is checked.
    QPointer<SpoolerPrinterPlugin> self(this);
    while (self && m_scanning) {
        QList<DiscoveredPrinter> printers;
        try {
            printers = co_await listPrinters();
        } catch (const std::exception &e) {
            qDebug().noquote() << QStringLiteral("[USB] Printer list unavailable: ") + QString::fromUtf8(e.what());
        }
        if (!self)
            co_return;
        // A scan stopped during the listing emits nothing; a failed listing emits an empty list.
        if (m_scanning)
            Q_EMIT printersDiscovered(printers);
        co_await QCoro::sleepFor(std::chrono::milliseconds(m_pollIntervalMs));
    }
    if (self)
        m_polling = false;
}

QCoro::Task<void> SpoolerPrinterPlugin::stopScan()
{
    m_scanning = false;
    co_return;
}

QCoro::Task<bool> SpoolerPrinterPlugin::connectPrinter(DiscoveredPrinter printer)
{
    // A spooler queue needs no session: it is "connected" while it is installed.
    const QList<DiscoveredPrinter> printers = co_await listPrinters();
    for (const DiscoveredPrinter &p : printers) {
        if (p.address == printer.address)
            co_return true;
    }
    co_return false;
}

QCoro::Task<void> SpoolerPrinterPlugin::sendBytes(DiscoveredPrinter printer, QByteArray bytes, bool longData)
{
    Q_UNUSED(longData);
    auto spooler = m_spooler;
    QCoro::Task<void> job = worker::run(nullptr, [spooler, printer, bytes] {
        spooler->sendRaw(printer.address, bytes, QStringLiteral("Raw print job"));
    });
    co_await std::move(job);
}

} // namespace zv
