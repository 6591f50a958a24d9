/*
 * Turns requests from screens into calls on one shared ThermalPrinterService and publishes the
 * outcome as PrinterState. A print, test page or share normally goes through runJob, which emits
 * printing, awaits the service and passes the result to settle, where status, result, error text
 * and connection flag change together. Opening the cash drawer stays outside that path and leaves
 * the state alone. Coroutines that call the service hold their own copy of the shared pointer, so
 * the service outlives each wait whatever becomes of the cubit.
 */
#include "feature/printing/presentation/cubit/printer_cubit.h"

#include "core/errors/error_message.h"
#include "feature/printing/data/services/printer/adapters/bluetooth_printer_adapter.h"
#include "feature/printing/data/services/printer/printer_manager.h"
#include "feature/printing/data/services/printer/thermal_printer_service.h"

#include <QCoro/QCoroTask>
#include <QDebug>

#include <functional>

namespace zv {

namespace {

// Completes a log line: the prefix "Print failed after " with 3 attempts and the message "offline"
// gives "Print failed after 3 attempt(s): offline". A result without a message ends at the colon.
QString attemptsLine(const char *prefix, const PrintResult &result)
{
    return QString::fromLatin1(prefix) + QString::number(result.attempts) + QStringLiteral(" attempt(s): ")
           + result.message.value_or(QString());
}

} // namespace

// The base class is initialised before m_service, so service->config() is read while the parameter
// still owns the service; the move comes after.
PrinterCubit::PrinterCubit(std::shared_ptr<ThermalPrinterService> service, QObject *parent)
    : Cubit(PrinterState{.config = service->config()}, parent), m_service(std::move(service))
{
}

QString PrinterCubit::connectionErrorMessage(const PrinterConfig &config)
{
    switch (config.connectionType) {
    case PrinterConnectionType::network:
        return QStringLiteral("Cannot reach printer at ") + config.ipAddress + u':' + QString::number(config.port);
    case PrinterConnectionType::usb:
        return QStringLiteral("Cannot open USB printer (device: ")
               + config.usbDevicePath.value_or(QStringLiteral("not set")) + u')';
    case PrinterConnectionType::bluetooth: {
        // The device name wins over the id, and "unknown" stays when neither is set. Only presence
        // is tested, so a name that is set but empty still wins.
        QString who = QStringLiteral("unknown");
        if (config.bluetoothDeviceName)
            who = *config.bluetoothDeviceName;
        else if (config.bluetoothDeviceId)
            who = *config.bluetoothDeviceId;
        return QStringLiteral("Cannot connect to Bluetooth printer \"") + who + u'"';
    }
    }
    return {};
}

Job<> PrinterCubit::initialize()
{
    auto service = m_service;
    co_await service->loadConfig();
    // Read after loadConfig has finished; the state has held the configuration from construction
    // until now.
    emit(state().copyWith({.config = service->config()}));
    qInfo().noquote() << QStringLiteral("[PrinterCubit] Initialized with config: ") + service->config().name;
}

Job<std::optional<PrintResult>> PrinterCubit::printFromPayment(ReceiptData receipt)
{
    auto service = m_service;
    // The auto-print flag comes from a freshly resolved context, not from state().config, which
    // changes only through initialize and updateConfig.
    const ThermalPrinterService::ReceiptContext context = co_await service->resolveReceiptContext();
    if (!context.config.autoPrintOnPayment) {
        qInfo().noquote() << QStringLiteral("[PrinterCubit] Auto-print is off; receipt ") + receipt.receiptNumber
                                 + QStringLiteral(" not printed");
        co_return std::nullopt;
    }
    co_await printReceipt(std::move(receipt));
    // printReceipt returns no value, so the result is taken from the state, where settle stored it
    // before printReceipt completed.
    co_return state().lastResult;
}

Job<> PrinterCubit::printReceipt(ReceiptData receipt)
{
    qInfo().noquote() << QStringLiteral("[PrinterCubit] Print receipt: ") + receipt.receiptNumber;
    auto service = m_service;
    // The receipt moves into the closure and from there into the service, which is why the lambda
    // is mutable. That works because runJob calls the function once; a second call would pass a
    // moved-from receipt.
    co_await runJob(
        [service, receipt = std::move(receipt)]() mutable { return service->printReceipt(std::move(receipt)); },
        JobReach::printer, "[PrinterCubit] Print failed after ");
}

Job<> PrinterCubit::printReceiptWithMode(ReceiptData receipt, ReceiptOutputMode mode)
{
    qInfo().noquote() << QStringLiteral("[PrinterCubit] Print receipt ") + receipt.receiptNumber + QStringLiteral(" via ")
                             + enumName(mode);
    auto service = m_service;
    // Only thermalCommand counts as reaching the printer. The result of any other mode says
    // nothing about the connection, so settle leaves isConnected out of the change.
    co_await runJob(
        [service, receipt = std::move(receipt), mode]() mutable { return service->printReceipt(std::move(receipt), mode); },
        mode == ReceiptOutputMode::thermalCommand ? JobReach::printer : JobReach::noPrinter,
        "[PrinterCubit] Print failed after ");
}

Job<PrintResult> PrinterCubit::shareReceiptPdf(ReceiptData receipt)
{
    qInfo().noquote() << QStringLiteral("[PrinterCubit] Share receipt PDF: ") + receipt.receiptNumber;
    auto service = m_service;
    // The caller needs the returned result to tell a dismissed share from a finished one without
    // watching the state, since a failed share settles to idle rather than error.
    const PrintResult result = co_await runJob(
        [service, receipt = std::move(receipt)]() mutable { return service->shareReceiptPdf(std::move(receipt)); },
        JobReach::share, "[PrinterCubit] Share failed after ");
    co_return result;
}

Job<PrintResult> PrinterCubit::openCashDrawer()
{
    qInfo().noquote() << QStringLiteral("[PrinterCubit] Open cash drawer");
    auto service = m_service;
    // Bypasses runJob, so neither status nor lastResult changes; a failure reaches the log and the
    // caller only.
    const PrintResult result = co_await service->openCashDrawer();
    if (!result.success)
        qWarning().noquote() << attemptsLine("[PrinterCubit] Cash drawer open failed after ", result);
    co_return result;
}

Job<> PrinterCubit::updateConfig(PrinterConfig config)
{
    auto service = m_service;
    // saveConfig takes no argument, so the service must be given the new configuration first.
    service->updateConfig(config);
    co_await service->saveConfig();
    // What was known about the connection belonged to the previous settings, so the flag drops
    // until a check or a job sets it again.
    emit(state().copyWith({.isConnected = false, .config = service->config()}));
    qInfo().noquote() << QStringLiteral("[PrinterCubit] Config updated: ") + service->config().name;
}

Job<> PrinterCubit::checkConnection()
{
    emit(state().copyWith({.status = PrinterJobStatus::connecting}));
    auto service = m_service;
    const bool ok = co_await service->checkConnectivity();
    // Both outcomes end in idle; a failure shows only in isConnected and the message, unlike
    // checkConnectionFor, which ends in error. The message is built from the configuration in the
    // state after the wait.
    emit(state().copyWith({.status = PrinterJobStatus::idle,
                           .isConnected = ok,
                           .errorMessage = ok ? std::optional<QString>() : connectionErrorMessage(state().config)}));
}

Job<> PrinterCubit::checkConnectionFor(PrinterConfig config)
{
    emit(state().copyWith({.status = PrinterJobStatus::connecting}));
    auto service = m_service;
    // The configuration under test goes only to the service calls and the error text; it is not
    // written to the state.
    const bool ok = co_await service->checkConnectivityFor(config);
    if (!ok) {
        emit(state().copyWith({.status = PrinterJobStatus::error,
                               .isConnected = false,
                               .errorMessage = connectionErrorMessage(config)}));
        co_return;
    }
    // Reports the printer as reachable before the page is sent. settle later overwrites
    // isConnected with whether the page really printed.
    emit(state().copyWith({.status = PrinterJobStatus::printing, .isConnected = true, .errorMessage = std::nullopt}));
    co_await runJob([service, config]() { return service->printTestPage(config); }, JobReach::testedPrinter,
                    "[PrinterCubit] Test page failed after ");
}

Job<> PrinterCubit::printTestPage(PrinterConfig config)
{
    qInfo().noquote() << QStringLiteral("[PrinterCubit] Print test page: ") + config.name;
    // Ports 1 to 65535 pass; 0 or 70000 stops here. USB and Bluetooth configurations skip the
    // test, as their port is not used to reach them.
    if (config.connectionType == PrinterConnectionType::network && (config.port < 1 || config.port > 65535)) {
        // A port no socket can use names the address as typed rather than failing as offline
        // after every retry.
        emit(state().copyWith({.status = PrinterJobStatus::printing, .errorMessage = std::nullopt}));
        // With nothing to await, settle is called directly, after the same printing state a real
        // job emits. The zero is the attempt count, so the log reads "failed after 0 attempt(s)".
        settle(PrintResult{false, connectionErrorMessage(config), 0}, JobReach::testedPrinter,
               "[PrinterCubit] Test page failed after ");
        co_return;
    }
    auto service = m_service;
    co_await runJob(
        [service, config = std::move(config)]() mutable { return service->printTestPage(std::move(config)); },
        JobReach::testedPrinter, "[PrinterCubit] Test page failed after ");
}

// Takes a function rather than a started task, so the printing state is out before any of the work
// begins. settle runs only after a normal return, so the service has to report failures as a
// PrintResult instead of throwing.
Job<PrintResult> PrinterCubit::runJob(std::function<QCoro::Task<PrintResult>()> start, JobReach reach,
                                      const char *failureLine)
{
    emit(state().copyWith({.status = PrinterJobStatus::printing, .errorMessage = std::nullopt}));
    const PrintResult result = co_await start();
    settle(result, reach, failureLine);
    co_return result;
}

void PrinterCubit::settle(const PrintResult &result, JobReach reach, const char *failureLine)
{
    PrinterStateChanges c;
    // A dismissed share is no failure worth an error state.
    c.status = result.success ? PrinterJobStatus::success
                              : (reach == JobReach::share ? PrinterJobStatus::idle : PrinterJobStatus::error);
    // Stored for failures as well; printFromPayment reads it back from the state.
    c.lastResult = result;
    c.errorMessage = result.success ? std::optional<QString>() : result.message;
    switch (reach) {
    case JobReach::printer:
        // The transport may already have closed after a sent job.
        c.isConnected = result.success || m_service->isConnected();
        break;
    case JobReach::testedPrinter:
        // m_service->isConnected() is not consulted here: the tested configuration came from the
        // caller and need not be the service's own.
        c.isConnected = result.success;
        break;
    // isConnected stays unset in the change for these two, so the earlier value stands.
    case JobReach::noPrinter:
    case JobReach::share:
        break;
    }
    // One emit carries all the changes, so no listener sees a new status beside the previous
    // result.
    emit(state().copyWith(c));
    if (!result.success && reach != JobReach::share)
        qWarning().noquote() << attemptsLine(failureLine, result);
}

void PrinterCubit::resetStatus()
{
    // lastResult and isConnected are kept; only the status and the message are reset.
    emit(state().copyWith({.status = PrinterJobStatus::idle, .errorMessage = std::nullopt}));
}

Job<> PrinterCubit::listUsbPrinters()
{
    // Progress shows in isScanning alone; the job status is left as it was.
    emit(state().copyWith({.errorMessage = std::nullopt, .isScanning = true}));
    auto service = m_service;
    QList<UsbPrinterDevice> devices;
    std::optional<QString> failure;
    try {
        devices = co_await service->listUsbPrinters();
    } catch (const std::exception &e) {
        qCritical().noquote() << QStringLiteral("[PrinterCubit] USB list failed: ") + QString::fromUtf8(e.what());
        // The text is taken here because the exception no longer exists after the catch block.
        failure = errorMessage(e);
    }
    if (failure) {
        emit(state().copyWith({.errorMessage = failure, .isScanning = false}));
        co_return;
    }
    qInfo().noquote() << QStringLiteral("[PrinterCubit] USB list complete \u2014 ") + QString::number(devices.size())
                             + QStringLiteral(" devices found");
    emit(state().copyWith({.usbDevices = devices, .isScanning = false}));
}

Job<> PrinterCubit::scanBluetoothPrinters()
{
    // No scan takes place: the adapter's "unsupported" text and an emptied device list are
    // published in a single emit.
    PrinterState next = state().copyWith({.errorMessage = BluetoothPrinterAdapter::unsupported, .isScanning = false});
    next.bluetoothDevices.clear();
    emit(next);
    // Nothing is awaited here, so this statement is what makes the function a coroutine and gives
    // it a Job to return.
    co_return;
}

} // namespace zv
