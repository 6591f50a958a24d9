/*
 * Replays scripted scan results and records connections and sent jobs in memory, unless a scripted
 * refusal or error comes first.
 */
#include "feature/printing/data/services/printer/fake_printer_plugin.h"

#include <stdexcept>

namespace zv {

QCoro::Task<void> FakePrinterPlugin::startScan()
{
    ++m_scansStarted;
    for (const QList<DiscoveredPrinter> &list : std::as_const(m_lists))
        Q_EMIT printersDiscovered(list);
    co_return;
}

QCoro::Task<void> FakePrinterPlugin::stopScan()
{
    // Counted before the throw, so a failed stop still shows in the count.
    ++m_scansStopped;
    if (m_stopError)
        throw std::runtime_error(m_stopError->toStdString());
    co_return;
}

QCoro::Task<bool> FakePrinterPlugin::connectPrinter(DiscoveredPrinter printer)
{
    if (m_connectAnswer)
        m_connected.append(printer.address);
    co_return m_connectAnswer;
}

QCoro::Task<void> FakePrinterPlugin::sendBytes(DiscoveredPrinter printer, QByteArray bytes, bool longData)
{
    // Checked before the append, so a failed send leaves no job behind.
    if (m_sendError)
        throw std::runtime_error(m_sendError->toStdString());
    m_jobs.append(Job{printer.address, std::move(bytes), longData});
    co_return;
}

} // namespace zv
