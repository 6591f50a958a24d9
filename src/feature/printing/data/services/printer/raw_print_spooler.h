#pragma once

#include "feature/printing/data/services/printer/printer_plugin.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

namespace zv {

// The platform's print spooler. Calls block, so callers run them off the interface
// thread. Failures throw std::runtime_error.
class RawPrintSpooler {
public:
    virtual ~RawPrintSpooler() = default;

    virtual QList<DiscoveredPrinter> printers() = 0;
    // One raw job: the bytes reach the printer untouched by any filter.
    virtual void sendRaw(const QString &printer, const QByteArray &bytes, const QString &jobName) = 0;

    // The spooler of the platform this build is for (one source file per platform).
    static std::unique_ptr<RawPrintSpooler> createPlatform();
};

// The plug-in over a spooler: scans poll the spooler's list, jobs run on a worker.
class SpoolerPrinterPlugin final : public PrinterPlugin {
    Q_OBJECT
public:
    explicit SpoolerPrinterPlugin(std::shared_ptr<RawPrintSpooler> spooler, int pollIntervalMs = 500,
                                  QObject *parent = nullptr);
    ~SpoolerPrinterPlugin() override;

    QCoro::Task<void> startScan() override;
    QCoro::Task<void> stopScan() override;
    QCoro::Task<bool> connectPrinter(DiscoveredPrinter printer) override;
    QCoro::Task<void> sendBytes(DiscoveredPrinter printer, QByteArray bytes, bool longData) override;

private:
    QCoro::Task<QList<DiscoveredPrinter>> listPrinters();
    QCoro::Task<void> poll();

    std::shared_ptr<RawPrintSpooler> m_spooler;
    int m_pollIntervalMs;
    bool m_scanning = false;
    bool m_polling = false;
    int m_scanGeneration = 0;
};

} // namespace zv
