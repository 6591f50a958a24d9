#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace zv {

// A printer installed on this machine, as the plug-in reports it.
struct DiscoveredPrinter {
    // The spooler's name for the printer (its queue); what a configuration stores.
    QString address;
    QString name;
    QString vendorId;
    std::optional<QString> productId;

    bool operator==(const DiscoveredPrinter &) const = default;
};

// The printers installed on the machine: discovery, connecting to one and raw jobs.
// While a scan runs, `printersDiscovered` delivers the current list again and again.
// Failures are thrown as std::exception.
class PrinterPlugin : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QCoro::Task<void> startScan() = 0;
    virtual QCoro::Task<void> stopScan() = 0;
    virtual QCoro::Task<bool> connectPrinter(DiscoveredPrinter printer) = 0;
    // `longData` tells the spooler the job is larger than one small write.
    virtual QCoro::Task<void> sendBytes(DiscoveredPrinter printer, QByteArray bytes, bool longData) = 0;

    // The process-wide plug-in over the platform's spooler, created on first use.
    static std::shared_ptr<PrinterPlugin> shared();
    static void setShared(std::shared_ptr<PrinterPlugin> plugin);

Q_SIGNALS:
    void printersDiscovered(const QList<zv::DiscoveredPrinter> &printers);
};

} // namespace zv
