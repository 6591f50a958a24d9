#pragma once

#include "feature/printing/data/services/printer/adapters/printer_connection_adapter.h"
#include "feature/printing/data/services/printer/printer_language_driver.h"

#include <QByteArray>
#include <QCoro/QCoroTask>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class QThreadPool;

namespace zv {

class PrinterPlugin;

// Turns one print request into command bytes and delivers them through the transport of
// the configuration's connection type, with one retry loop for every kind of job. Never
// throws: every outcome is a PrintResult.
//
// Each transport has one first-in, first-out queue: a job takes its place when it is
// asked for and runs to its end (readiness, connect, send, retries) before the next one
// starts, so a drawer pulse and a receipt never interleave on one connection.
class PrinterManager {
public:
    // The pause between attempts; tests pass one that only records.
    using Pause = std::function<QCoro::Task<void>(int ms)>;

    struct Options {
        // Null: the process-wide printer plug-in.
        std::shared_ptr<PrinterPlugin> plugin{};
        QThreadPool *pool = nullptr;
        int connectTimeoutMs = 5000;
        int writeTimeoutMs = 10000;
        int closeDelayMs = 500;
        int usbDiscoveryMs = 2000;
        int usbListMs = 3000;
        Pause pause{};
    };

    PrinterManager();
    explicit PrinterManager(Options options);
    ~PrinterManager();
    PrinterManager(const PrinterManager &) = delete;
    PrinterManager &operator=(const PrinterManager &) = delete;

    QCoro::Task<PrintResult> printReceipt(ReceiptData receipt, PrinterConfig config,
                                          std::optional<ReceiptTemplateEntity> receiptTemplate);
    QCoro::Task<PrintResult> printLabel(ProductLabelConfig label, PrinterConfig config);
    QCoro::Task<PrintResult> printTestPage(PrinterConfig config);
    QCoro::Task<PrintResult> openCashDrawer(PrinterConfig config);
    QCoro::Task<bool> checkConnectivity(PrinterConfig config);
    bool isConnectedFor(const PrinterConfig &config) const;
    // The installed printers, through this manager's plug-in.
    QCoro::Task<QList<UsbPrinterDevice>> listUsbDevices();

    // The label languages' drivers are wired in here; a language without one fails its
    // builds with "Unsupported printer language: ...".
    void setDriver(PrinterLanguage language, std::shared_ptr<PrinterLanguageDriver> driver);
    void setAdapter(PrinterConnectionType type, std::shared_ptr<PrinterConnectionAdapter> adapter);

private:
    class JobQueue;
    enum class JobKind { receipt, label, testPage };
    using Build = std::function<QCoro::Task<QByteArray>(PrinterLanguageDriver &)>;

    QCoro::Task<PrintResult> runJob(JobKind kind, PrinterConfig config, Build build);
    QCoro::Task<PrintResult> executeSendWithRetry(PrinterConfig config, QByteArray bytes);
    PrinterConnectionAdapter &adapterFor(const PrinterConfig &config) const;
    PrinterLanguageDriver &driverFor(const PrinterConfig &config) const;
    JobQueue &queueFor(const PrinterConfig &config);

    Options m_options;
    std::map<PrinterConnectionType, std::shared_ptr<PrinterConnectionAdapter>> m_adapters;
    std::map<PrinterLanguage, std::shared_ptr<PrinterLanguageDriver>> m_drivers;
    std::map<PrinterConnectionType, std::unique_ptr<JobQueue>> m_queues;
};

} // namespace zv
