#pragma once

#include "feature/printing/data/services/printer/printer_plugin.h"

#include <QList>
#include <QString>

#include <optional>

namespace zv {

// An in-memory plug-in: scans deliver the scripted lists at once, jobs are kept.
class FakePrinterPlugin final : public PrinterPlugin {
    Q_OBJECT
public:
    struct Job {
        QString address;
        QByteArray bytes;
        bool longData = false;
    };

    using PrinterPlugin::PrinterPlugin;

    // Each scan delivers these lists in order.
    void setDiscoveryLists(QList<QList<DiscoveredPrinter>> lists) { m_lists = std::move(lists); }
    void setConnectAnswer(bool answer) { m_connectAnswer = answer; }
    // A failure thrown by the next sends; none to let them through.
    void setSendError(std::optional<QString> error) { m_sendError = std::move(error); }
    void setStopScanError(std::optional<QString> error) { m_stopError = std::move(error); }

    QList<Job> jobs() const { return m_jobs; }
    QList<QString> connectedAddresses() const { return m_connected; }
    int scansStarted() const { return m_scansStarted; }
    int scansStopped() const { return m_scansStopped; }

    QCoro::Task<void> startScan() override;
    QCoro::Task<void> stopScan() override;
    QCoro::Task<bool> connectPrinter(DiscoveredPrinter printer) override;
    QCoro::Task<void> sendBytes(DiscoveredPrinter printer, QByteArray bytes, bool longData) override;

private:
    QList<QList<DiscoveredPrinter>> m_lists;
    bool m_connectAnswer = true;
    std::optional<QString> m_sendError;
    std::optional<QString> m_stopError;
    QList<Job> m_jobs;
    QList<QString> m_connected;
    int m_scansStarted = 0;
    int m_scansStopped = 0;
};

} // namespace zv
