/*
 * Prints receipts, labels and test pages and opens the cash drawer for one printer role, choosing
 * the configuration for each job. Receipts, labels and the drawer read the repository's default
 * profile anew and fall back to the cached m_config, which loadConfig and updateConfig set. Each
 * first request to print goes to the manager while m_askOrder is held and is awaited after its
 * release, so order is kept without one slow print blocking the next request. PDF receipts leave
 * this path after their configuration is resolved and go to PosReceiptPdfService.
 */
#include "feature/printing/data/services/printer/thermal_printer_service.h"

#include "core/storage/preferences.h"
#include "feature/printing/data/services/printer/pos_receipt_pdf_service.h"
#include "feature/printing/data/services/printer/printer_manager.h"
#include "feature/printing/domain/repositories/printer_profile_repository.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonParseError>

#include <optional>
#include <stdexcept>

namespace zv {

namespace {

QString thermalPrinterServiceWhat(const std::exception &e)
{
    if (const auto *adapter = dynamic_cast<const PrinterAdapterException *>(&e))
        return adapter->message();
    return QString::fromUtf8(e.what());
}

// Throws instead of returning defaults, so loadConfig's catch leaves m_config as it was. Valid
// JSON that is not an object, such as [], is refused too.
PrinterConfig parseConfig(const QString &text)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        throw std::runtime_error("stored printer configuration is not a JSON object");
    return PrinterConfig::fromJson(doc.object());
}

} // namespace

// The configuration starts from the role's defaults, so the service can be used before loadConfig
// has run. The preferences pointer is kept without ownership and must outlive the service.
ThermalPrinterService::ThermalPrinterService(std::shared_ptr<PrinterProfileRepository> repository,
                                             PrinterProfile profile, std::shared_ptr<PrinterManager> manager,
                                             Preferences *preferences)
    : m_repository(std::move(repository)), m_profile(profile),
      m_manager(manager ? std::move(manager) : std::make_shared<PrinterManager>()), m_preferences(preferences),
      m_config(normalizeConfig(PrinterConfig::forRole(profile), profile))
{
}

ThermalPrinterService::~ThermalPrinterService() = default;

Preferences &ThermalPrinterService::preferences() const
{
    return m_preferences ? *m_preferences : Preferences::shared();
}

// Asks about the cached configuration, which can differ from the stored profile the next job will
// resolve to.
bool ThermalPrinterService::isConnected() const
{
    return m_manager->isConnectedFor(m_config);
}

// The role's enum name is part of the stored key, so renaming a role would leave its saved
// settings behind under the old key.
QString ThermalPrinterService::configKeyFor(PrinterProfile role)
{
    return QStringLiteral("printer_config_v1_") + enumName(role);
}

PrinterConfig ThermalPrinterService::normalizeConfig(PrinterConfig config, PrinterProfile role)
{
    if (config.profile != role)
        config = config.copyWith({.profile = role});
    // A receipt printer is always driven in ESC/POS, whatever is stored.
    if (role == PrinterProfile::receipt && config.printerLanguage != PrinterLanguage::escPos)
        config = config.copyWith({.printerLanguage = PrinterLanguage::escPos});
    return config;
}

// Tells only whether the address field of the chosen connection type is filled in, not whether the
// printer answers. A network configuration with an IP address passes whatever its port, and a USB
// path left over in it is ignored.
bool ThermalPrinterService::isConnectionConfigured(const PrinterConfig &config)
{
    switch (config.connectionType) {
    case PrinterConnectionType::network:
        return !config.ipAddress.isEmpty();
    case PrinterConnectionType::usb:
        return config.usbDevicePath && !config.usbDevicePath->isEmpty();
    case PrinterConnectionType::bluetooth:
        return config.bluetoothDeviceId && !config.bluetoothDeviceId->isEmpty();
    }
    return false;
}

// Tries the default profile first, then the preferences, and otherwise keeps m_config unchanged. A
// profile whose connection is not configured counts as missing here, and a failure in the first
// stage still lets the second one run.
QCoro::Task<void> ThermalPrinterService::loadConfig()
{
    const QString key = configKeyFor(m_profile);
    try {
        std::optional<PrinterProfileEntity> stored = co_await m_repository->getDefaultProfile(m_profile);
        if (stored) {
            const PrinterConfig config = profileConfig(*stored, m_profile);
            if (isConnectionConfigured(config)) {
                m_config = config;
                // The profile's configuration is copied to the preferences, so a later start can
                // still use it when the repository cannot be read.
                preferences().setValue(key, QString::fromUtf8(m_config.toJson().toJsonText()));
                qInfo().noquote() << QStringLiteral("[Printer] Config loaded from profile \"") + stored->name
                                         + u'"';
                co_return;
            }
        }
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("[Printer] Stored profile unavailable: ") + thermalPrinterServiceWhat(e);
    }
    try {
        Preferences &prefs = preferences();
        QString text = prefs.string(key);
        // Only the receipt role takes over the legacy key, and its text is used only when the
        // role's own key is empty.
        const bool legacy = m_profile == PrinterProfile::receipt && prefs.contains(legacyConfigKey);
        if (text.isEmpty() && legacy)
            text = prefs.string(legacyConfigKey);
        if (!text.isEmpty()) {
            m_config = normalizeConfig(parseConfig(text), m_profile);
            // The new key is written before the old one is removed, so a failed write does not
            // lose the settings. The old key also goes when its text was not needed, and text that
            // cannot be parsed throws above and leaves both keys alone.
            if (legacy) {
                prefs.setValue(key, QString::fromUtf8(m_config.toJson().toJsonText()));
                prefs.remove(legacyConfigKey);
            }
            qInfo().noquote() << QStringLiteral("[Printer] Config loaded from preferences: ") + m_config.name;
        }
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("[Printer] Failed to load config, using defaults: ") + thermalPrinterServiceWhat(e);
    }
}

// Writes the cached configuration under the key loadConfig reads. On the next load a default
// profile with a configured connection still takes precedence over it.
QCoro::Task<void> ThermalPrinterService::saveConfig()
{
    preferences().setValue(configKeyFor(m_profile), QString::fromUtf8(m_config.toJson().toJsonText()));
    qDebug().noquote() << QStringLiteral("[Printer] ") + enumName(m_profile)
                              + QStringLiteral(" config saved to preferences");
    co_return;
}

// Changes memory only; the caller has to run saveConfig to keep the change. Jobs still prefer a
// stored default profile that has a connection.
void ThermalPrinterService::updateConfig(const PrinterConfig &config)
{
    m_config = normalizeConfig(config, m_profile);
    qInfo().noquote() << QStringLiteral("[Printer] Config updated: ") + m_config.name + QStringLiteral(" @ ")
                             + enumName(m_config.connectionType);
}

// Returns a copy and leaves m_config alone, so a job follows the profile stored at that moment
// without changing the cached settings. A missing, unreadable or unconnected profile gives the
// cached configuration.
QCoro::Task<PrinterConfig> ThermalPrinterService::resolveConnectionConfig()
{
    PrinterConfig resolved = m_config;
    try {
        std::optional<PrinterProfileEntity> stored = co_await m_repository->getDefaultProfile(m_profile);
        if (stored) {
            const PrinterConfig config = profileConfig(*stored, m_profile);
            if (isConnectionConfigured(config))
                resolved = config;
        }
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("[Printer] Stored profile unavailable, using cached config: ") + thermalPrinterServiceWhat(e);
    }
    co_return resolved;
}

// Reads the receipt role's default profile whatever role this service has. There are three
// results: the profile's configuration with its template, the cached configuration with the
// profile's layout choices, or the cached configuration with no template.
QCoro::Task<ThermalPrinterService::ReceiptContext> ThermalPrinterService::resolveReceiptContext()
{
    ReceiptContext context{m_config, std::nullopt};
    try {
        std::optional<PrinterProfileEntity> stored = co_await m_repository->getDefaultProfile(PrinterProfile::receipt);
        if (stored) {
            const PrinterConfig config = profileConfig(*stored, m_profile);
            if (isConnectionConfigured(config)) {
                context = {config, stored->receiptTemplate};
                qDebug().noquote() << QStringLiteral("[Printer] Receipt uses stored profile \"") + stored->name + u'"';
            } else {
                // The profile still decides the paper width, the output mode and the template,
                // while the connection and everything else come from the cached configuration.
                context = {m_config.copyWith({.paperWidth = config.paperWidth,
                                              .receiptOutputMode = config.receiptOutputMode}),
                           stored->receiptTemplate};
                qWarning().noquote()
                    << QStringLiteral("[Printer] Default profile \"") + stored->name
                           + QStringLiteral("\" has no connection configured \u2014 using cached config. Open Printer "
                                            "Settings \u2192 Connection tab to configure the receipt printer.");
            }
        }
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("[Printer] Failed to resolve default profile, using cached config: ")
                                    + thermalPrinterServiceWhat(e);
        context = {m_config, std::nullopt};
    }
    co_return context;
}

// A given mode overrides the configured one for this receipt only. The receipt is moved into the
// manager's task only when the mode is not PDF, so it is still whole for the PDF path below.
QCoro::Task<PrintResult> ThermalPrinterService::printReceipt(ReceiptData receipt, std::optional<ReceiptOutputMode> mode)
{
    qInfo().noquote() << QStringLiteral("[Printer] Starting receipt print: ") + receipt.receiptNumber;
    ReceiptContext context;
    // Lets the task be created while the lock is held and awaited after it is released. A QCoro
    // task starts running when it is called, so creating it is what hands the job over.
    std::optional<QCoro::Task<PrintResult>> queued;
    {
        const AsyncLock::Guard turn = co_await m_askOrder.acquire();
        context = co_await resolveReceiptContext();
        const bool pdf = mode ? *mode == ReceiptOutputMode::pdf
                              : context.config.receiptOutputMode == ReceiptOutputMode::pdf;
        if (!pdf)
            queued.emplace(m_manager->printReceipt(std::move(receipt), context.config, context.receiptTemplate));
    }
    if (queued) {
        PrintResult result = co_await std::move(*queued);
        co_return result;
    }
    // Runs after the lock is released, so an open preview does not hold back other jobs.
    PrintResult result =
        co_await PosReceiptPdfService::previewAndPrint(context.config, std::move(receipt), context.receiptTemplate);
    co_return result;
}

// Takes no turn in m_askOrder, because nothing is handed to the manager's queue.
QCoro::Task<PrintResult> ThermalPrinterService::shareReceiptPdf(ReceiptData receipt)
{
    ReceiptContext context = co_await resolveReceiptContext();
    PrintResult result =
        co_await PosReceiptPdfService::shareReceipt(context.config, std::move(receipt), context.receiptTemplate);
    co_return result;
}

// Recognises the failure by its wording, ignoring case, so both phrases must stay in step with the
// message the label path produces. A Code 128 label with data that fails with "Too small to render
// with quiet zone" is retried; the same failure with showBarcode off, or on a QR label, is not.
bool ThermalPrinterService::shouldRetryAsQr(const ProductLabelConfig &label, const PrintResult &result)
{
    if (!result.message)
        return false;
    const bool linear = label.barcodeType == BarcodeLabelType::code128 || label.barcodeType == BarcodeLabelType::code39;
    const QString message = result.message->toLower();
    return linear && label.showBarcode && label.barcodeData && !label.barcodeData->isEmpty()
           && message.contains(QStringLiteral("too small to render")) && message.contains(QStringLiteral("quiet zone"));
}

PrinterConfig ThermalPrinterService::profileConfig(const PrinterProfileEntity &profile, PrinterProfile role)
{
    // A renamed profile keeps the name it was made with in its configuration; what prints
    // and what a failure says go by the name the user gave it.
    return normalizeConfig(profile.config, role).copyWith({.name = profile.name});
}

PrintResult ThermalPrinterService::namingPrinter(PrintResult failure, const PrinterConfig &config)
{
    // The user may run several printers: say which one failed and where it was looked for.
    const QString what = failure.message.value_or(QStringLiteral("Print failed"));
    // A printer named Bar on "USB /dev/usb/lp0" that fails with "Paper out" gives "Bar (USB
    // /dev/usb/lp0): Paper out". The three texts are filled in by one arg call, so a "%2" inside a
    // printer's name is not replaced by the address.
    failure.message = QStringLiteral("%1 (%2): %3").arg(config.name, printerAddressText(config), what);
    return failure;
}

QString ThermalPrinterService::printerAddressText(const PrinterConfig &config)
{
    switch (config.connectionType) {
    case PrinterConnectionType::network:
        return config.ipAddress + u':' + QString::number(config.port);
    case PrinterConnectionType::usb:
        return QStringLiteral("USB ") + config.usbDevicePath.value_or(QStringLiteral("(no device chosen)"));
    case PrinterConnectionType::bluetooth:
        // The device's name is preferred, then its id, then the placeholder.
        return QStringLiteral("Bluetooth ") +
               config.bluetoothDeviceName.value_or(config.bluetoothDeviceId.value_or(QStringLiteral("(no device chosen)")));
    }
    return {};
}

// Prints the label once and, when a linear barcode did not fit, once more as a QR code. Both tries
// use the configuration resolved at the start, even if the profile changes in between.
QCoro::Task<PrintResult> ThermalPrinterService::printProductLabel(ProductLabelConfig label)
{
    PrinterConfig config;
    std::optional<QCoro::Task<PrintResult>> queued;
    {
        const AsyncLock::Guard turn = co_await m_askOrder.acquire();
        config = co_await resolveConnectionConfig();
        if (!isConnectionConfigured(config))
            qWarning().noquote() << QStringLiteral("[Printer] Label printer has no connection configured; trying anyway");
        // The label is passed without a move because the QR retry below needs it again.
        queued.emplace(m_manager->printLabel(label, config));
    }
    PrintResult first = co_await std::move(*queued);
    if (first.success)
        co_return first;
    if (!shouldRetryAsQr(label, first))
        co_return namingPrinter(first, config);
    qWarning().noquote() << QStringLiteral("[Printer] Retrying label print with QR fallback for ")
                                + enumName(label.barcodeType);
    // The retry is handed over without taking m_askOrder, so it can land behind jobs asked for in
    // the meantime. The text under the code is switched off for it.
    PrintResult second = co_await m_manager->printLabel(
        label.copyWith({.barcodeType = BarcodeLabelType::qrCode, .showBarcodeText = false}), config);
    // Attempts of both tries are added up: three failed ones and one good one report 4.
    if (second.success)
        co_return PrintResult{true, std::nullopt, first.attempts + second.attempts};
    // The first result has a message for certain here, since shouldRetryAsQr returns false without
    // one, so the user gets a reason even when the second failure gives none.
    co_return namingPrinter(second.message ? second : first, config);
}

// Uses the configuration it is given and never looks at the stored profile, so settings can be
// tried before they are saved. It still waits its turn behind jobs that are resolving theirs.
QCoro::Task<PrintResult> ThermalPrinterService::printTestPage(PrinterConfig config)
{
    qInfo().noquote() << QStringLiteral("[Printer] Test page requested for ") + config.name;
    std::optional<QCoro::Task<PrintResult>> queued;
    {
        const AsyncLock::Guard turn = co_await m_askOrder.acquire();
        queued.emplace(m_manager->printTestPage(std::move(config)));
    }
    PrintResult result = co_await std::move(*queued);
    co_return result;
}

QCoro::Task<PrintResult> ThermalPrinterService::openCashDrawer()
{
    qInfo().noquote() << QStringLiteral("[Printer] Cash drawer requested");
    std::optional<QCoro::Task<PrintResult>> queued;
    {
        const AsyncLock::Guard turn = co_await m_askOrder.acquire();
        const PrinterConfig config = co_await resolveConnectionConfig();
        queued.emplace(m_manager->openCashDrawer(config));
    }
    PrintResult result = co_await std::move(*queued);
    co_return result;
}

QCoro::Task<bool> ThermalPrinterService::checkConnectivity()
{
    qDebug().noquote() << QStringLiteral("[Printer] Checking connectivity of the cached config");
    const bool ok = co_await m_manager->checkConnectivity(m_config);
    co_return ok;
}

QCoro::Task<bool> ThermalPrinterService::checkConnectivityFor(PrinterConfig config)
{
    // The connection type has to be logged before the configuration is moved into the manager's
    // call.
    qDebug().noquote() << QStringLiteral("[Printer] Checking connectivity for ") + enumName(config.connectionType)
                              + QStringLiteral("...");
    const bool ok = co_await m_manager->checkConnectivity(std::move(config));
    co_return ok;
}

QCoro::Task<QList<UsbPrinterDevice>> ThermalPrinterService::listUsbPrinters()
{
    QList<UsbPrinterDevice> devices = co_await m_manager->listUsbDevices();
    co_return devices;
}

} // namespace zv
