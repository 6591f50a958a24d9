#pragma once

#include "feature/printing/data/services/printer/adapters/printer_connection_adapter.h"
#include "feature/printing/domain/entities/printer_config.h"
#include "feature/printing/domain/entities/product_label_config.h"
#include "feature/printing/domain/entities/receipt_data.h"
#include "feature/printing/domain/entities/receipt_template_entity.h"
#include "feature/printing/domain/services/async_lock.h"
#include "feature/printing/domain/services/label_print_service.h"

#include <QCoro/QCoroTask>
#include <QList>

#include <memory>
#include <optional>

namespace zv {

class Preferences;
class PrinterManager;
class PrinterProfileRepository;
struct PrinterProfileEntity;

// The printing facade of one printer role: keeps the role's configuration, decides per job
// which configuration and receipt layout to use, and hands the job to its own manager or,
// for PDF receipts, to the receipt PDF service.
class ThermalPrinterService : public LabelPrintService {
public:
    // `manager` null: a manager of its own; `preferences` null: the shared preferences.
    explicit ThermalPrinterService(std::shared_ptr<PrinterProfileRepository> repository,
                                   PrinterProfile profile = PrinterProfile::receipt,
                                   std::shared_ptr<PrinterManager> manager = {}, Preferences *preferences = nullptr);
    ~ThermalPrinterService() override;
    ThermalPrinterService(const ThermalPrinterService &) = delete;
    ThermalPrinterService &operator=(const ThermalPrinterService &) = delete;

    const PrinterConfig &config() const { return m_config; }
    PrinterProfile profile() const { return m_profile; }
    PrinterManager &manager() const { return *m_manager; }
    bool isConnected() const;

    // Never throws.
    QCoro::Task<void> loadConfig() override;
    // A preferences failure passes to the caller.
    QCoro::Task<void> saveConfig();
    void updateConfig(const PrinterConfig &config);

    QCoro::Task<PrintResult> printReceipt(ReceiptData receipt, std::optional<ReceiptOutputMode> mode = std::nullopt);
    QCoro::Task<PrintResult> shareReceiptPdf(ReceiptData receipt);
    QCoro::Task<PrintResult> printProductLabel(ProductLabelConfig label) override;
    int labelDpi() const override { return m_config.labelDpi; }
    QCoro::Task<PrintResult> printTestPage(PrinterConfig config);
    QCoro::Task<PrintResult> openCashDrawer();
    QCoro::Task<bool> checkConnectivity();
    QCoro::Task<bool> checkConnectivityFor(PrinterConfig config);
    QCoro::Task<QList<UsbPrinterDevice>> listUsbPrinters();

    static QString configKeyFor(PrinterProfile role);
    static inline const QString legacyConfigKey = QStringLiteral("printer_config_v1");
    static PrinterConfig normalizeConfig(PrinterConfig config, PrinterProfile role);
    static bool isConnectionConfigured(const PrinterConfig &config);
    // A stored profile's configuration under the profile's own name.
    static PrinterConfig profileConfig(const PrinterProfileEntity &profile, PrinterProfile role);
    // Where a printer is reached, as a failure names it: "192.168.1.50:9100", "USB /dev/usb/lp0".
    static QString printerAddressText(const PrinterConfig &config);
    // The failure with the printer's name and address in front of its message.
    static PrintResult namingPrinter(PrintResult failure, const PrinterConfig &config);

    struct ReceiptContext {
        PrinterConfig config;
        std::optional<ReceiptTemplateEntity> receiptTemplate;
    };
    QCoro::Task<ReceiptContext> resolveReceiptContext();
    QCoro::Task<PrinterConfig> resolveConnectionConfig();

private:
    Preferences &preferences() const;
    static bool shouldRetryAsQr(const ProductLabelConfig &label, const PrintResult &result);

    std::shared_ptr<PrinterProfileRepository> m_repository;
    PrinterProfile m_profile;
    std::shared_ptr<PrinterManager> m_manager;
    Preferences *m_preferences;
    PrinterConfig m_config;
    // Held by each job from when it is asked for until the manager has queued it, so a job
    // whose profile lookup is slow keeps its place ahead of the ones asked after it.
    AsyncLock m_askOrder;
};

} // namespace zv
