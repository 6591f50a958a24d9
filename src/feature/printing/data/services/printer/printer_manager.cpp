/*
 * Builds the command bytes for a print request and sends them over the configured transport. The
 * print calls wrap their driver call in a closure for runJob, which queues the job, builds its
 * bytes, waits for its turn and then calls executeSendWithRetry; openCashDrawer has fixed bytes
 * and goes straight to the queue. Adapters and queues are keyed by connection type, not by
 * printer, so two network printers share one queue. Jobs keep plain references to the queue and
 * the adapter across their waits, so the manager must outlive them.
 */
#include "feature/printing/data/services/printer/printer_manager.h"

#include "feature/printing/data/services/printer/adapters/bluetooth_printer_adapter.h"
#include "feature/printing/data/services/printer/adapters/network_printer_adapter.h"
#include "feature/printing/data/services/printer/adapters/usb_printer_adapter.h"
#include "feature/printing/data/services/printer/drivers/epl_driver.h"
#include "feature/printing/data/services/printer/drivers/esc_pos_driver.h"
#include "feature/printing/data/services/printer/drivers/tsc_driver.h"
#include "feature/printing/data/services/printer/drivers/zpl_driver.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTimer>
#include <QDebug>
#include <QFuture>
#include <QPromise>

#include <chrono>
#include <deque>
#include <stdexcept>

namespace zv {

namespace {

// Thrown by driverFor and caught in runJob as a std::exception, so its text ends up behind the
// prefix, as in "Failed to build label: Unsupported printer language: ...".
class UnsupportedLanguage : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

QString printerManagerErrorText(const std::exception &e)
{
    if (const auto *adapter = dynamic_cast<const PrinterAdapterException *>(&e))
        return adapter->message();
    return QString::fromUtf8(e.what());
}

QCoro::Task<void> sleepPause(int ms)
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(ms));
}

} // namespace

// Tickets in the order the jobs were asked for; the front one may run.
class PrinterManager::JobQueue {
public:
    // The promise carries no value; finishing it is the signal that lets the waiting job go on.
    struct Ticket {
        QPromise<void> turn;
    };

    std::shared_ptr<Ticket> enqueue()
    {
        auto ticket = std::make_shared<Ticket>();
        // QFuture relies on the started state, so start comes before any finish.
        ticket->turn.start();
        m_tickets.push_back(ticket);
        // Alone in the queue means nobody is ahead: the turn is given before the job even waits
        // for it.
        if (m_tickets.size() == 1)
            ticket->turn.finish();
        return ticket;
    }

    // A job can leave from the middle, when its build fails before its turn. With A sending and B
    // and C behind it, B's failure only removes B; C gets the turn when A ends.
    void finish(const std::shared_ptr<Ticket> &ticket)
    {
        // Must be read before the erase, which changes who is at the front.
        const bool wasFront = !m_tickets.empty() && m_tickets.front() == ticket;
        std::erase(m_tickets, ticket);
        if (wasFront && !m_tickets.empty())
            m_tickets.front()->turn.finish();
    }

private:
    std::deque<std::shared_ptr<Ticket>> m_tickets;
};

namespace {

// Gives the turn on whenever the job ends, by any way out of its coroutine.
template <class Queue, class Ticket> struct TurnGuard {
    Queue &queue;
    std::shared_ptr<Ticket> ticket;
    // Runs when the coroutine frame's locals are destroyed, so early returns and exceptions free
    // the place too. The queue must still exist then.
    ~TurnGuard() { queue.finish(ticket); }
};

} // namespace

PrinterManager::PrinterManager() : PrinterManager(Options{}) {}

PrinterManager::PrinterManager(Options options) : m_options(std::move(options))
{
    // executeSendWithRetry calls the pause without a check, and calling an empty std::function
    // throws.
    if (!m_options.pause)
        m_options.pause = sleepPause;
    m_adapters[PrinterConnectionType::network] = std::make_shared<NetworkPrinterAdapter>(
        m_options.connectTimeoutMs, m_options.writeTimeoutMs, m_options.closeDelayMs);
    m_adapters[PrinterConnectionType::bluetooth] = std::make_shared<BluetoothPrinterAdapter>();
    m_adapters[PrinterConnectionType::usb] =
        std::make_shared<UsbPrinterAdapter>(m_options.plugin, m_options.usbDiscoveryMs);
    m_drivers[PrinterLanguage::escPos] = std::make_shared<EscPosDriver>(m_options.pool);
    m_drivers[PrinterLanguage::tsc] = std::make_shared<TscDriver>();
    m_drivers[PrinterLanguage::epl] = std::make_shared<EplDriver>();
    m_drivers[PrinterLanguage::zpl] = std::make_shared<ZplDriver>();
    // queueFor and adapterFor look up with at(), which throws for a missing key, so a new
    // connection type needs an entry here and among the adapters.
    for (PrinterConnectionType type :
         {PrinterConnectionType::network, PrinterConnectionType::usb, PrinterConnectionType::bluetooth})
        m_queues[type] = std::make_unique<JobQueue>();
}

// Defined here because destroying the unique_ptr<JobQueue> entries needs the complete type, which
// the header only declares.
PrinterManager::~PrinterManager() = default;

// A null driver is accepted and makes the language count as unsupported.
void PrinterManager::setDriver(PrinterLanguage language, std::shared_ptr<PrinterLanguageDriver> driver)
{
    m_drivers[language] = std::move(driver);
}

// The adapter must not be null, as adapterFor dereferences it. Replace one only while no job is
// using it: a running send holds a reference, not a share of ownership.
void PrinterManager::setAdapter(PrinterConnectionType type, std::shared_ptr<PrinterConnectionAdapter> adapter)
{
    m_adapters[type] = std::move(adapter);
}

PrinterConnectionAdapter &PrinterManager::adapterFor(const PrinterConfig &config) const
{
    return *m_adapters.at(config.connectionType);
}

PrinterLanguageDriver &PrinterManager::driverFor(const PrinterConfig &config) const
{
    const auto it = m_drivers.find(config.printerLanguage);
    if (it == m_drivers.end() || !it->second)
        throw UnsupportedLanguage("Unsupported printer language: " + enumName(config.printerLanguage).toStdString());
    return *it->second;
}

PrinterManager::JobQueue &PrinterManager::queueFor(const PrinterConfig &config)
{
    return *m_queues.at(config.connectionType);
}

bool PrinterManager::isConnectedFor(const PrinterConfig &config) const
{
    return adapterFor(config).isConnected();
}

QCoro::Task<QList<UsbPrinterDevice>> PrinterManager::listUsbDevices()
{
    QList<UsbPrinterDevice> devices = co_await UsbPrinterAdapter::listDevices(m_options.plugin, m_options.usbListMs);
    co_return devices;
}

// Takes no place in the queue, so it can reach the adapter while a job is sending.
QCoro::Task<bool> PrinterManager::checkConnectivity(PrinterConfig config)
{
    const bool ok = co_await adapterFor(config).checkConnectivity(config);
    co_return ok;
}

QCoro::Task<PrintResult> PrinterManager::printReceipt(ReceiptData receipt, PrinterConfig config,
                                                      std::optional<ReceiptTemplateEntity> receiptTemplate)
{
    // The closure needs its own copy of config because the original is moved into runJob below.
    Build build = [receipt = std::move(receipt), config, receiptTemplate = std::move(receiptTemplate)](
                      PrinterLanguageDriver &driver) {
        return driver.buildReceiptBytes(receipt, config, receiptTemplate);
    };
    PrintResult result = co_await runJob(JobKind::receipt, std::move(config), std::move(build));
    co_return result;
}

QCoro::Task<PrintResult> PrinterManager::printLabel(ProductLabelConfig label, PrinterConfig config)
{
    // Always one copy: several copies are several jobs.
    Build build = [label = std::move(label), config](PrinterLanguageDriver &driver) {
        return driver.buildLabelBytes(label, config, 1);
    };
    PrintResult result = co_await runJob(JobKind::label, std::move(config), std::move(build));
    co_return result;
}

QCoro::Task<PrintResult> PrinterManager::printTestPage(PrinterConfig config)
{
    Build build = [config](PrinterLanguageDriver &driver) { return driver.buildTestPageBytes(config); };
    PrintResult result = co_await runJob(JobKind::testPage, std::move(config), std::move(build));
    co_return result;
}

// Building happens before the turn is awaited, so a queued job can prepare its bytes while another
// one sends. A failed build returns 0 attempts and leaves the queue without touching the
// transport.
QCoro::Task<PrintResult> PrinterManager::runJob(JobKind kind, PrinterConfig config, Build build)
{
    // The place in the queue is taken now, before the first wait.
    JobQueue &queue = queueFor(config);
    TurnGuard<JobQueue, JobQueue::Ticket> guard{queue, queue.enqueue()};
    // These three tables are indexed by JobKind and must keep its order: label is 1 and picks
    // "Failed to build label: ".
    static const char *built[] = {"[Manager] Receipt bytes built: ", "[Manager] Label bytes built: ",
                                  "[Manager] Test page bytes built: "};
    static const char *buildFailed[] = {"[Manager] Failed to build receipt bytes: ",
                                        "[Manager] Failed to build label bytes: ",
                                        "[Manager] Failed to build test page bytes: "};
    static const char *failedMessage[] = {"Failed to build receipt: ", "Failed to build label: ",
                                          "Failed to build test page: "};
    const int k = int(kind);
    QByteArray bytes;
    std::optional<QString> error;
    try {
        PrinterLanguageDriver &driver = driverFor(config);
        bytes = co_await build(driver);
    } catch (const std::exception &e) {
        error = printerManagerErrorText(e);
    } catch (...) {
        error = QStringLiteral("unknown error");
    }
    if (error) {
        qCritical().noquote() << QString::fromLatin1(buildFailed[k]) + *error;
        co_return PrintResult{false, QString::fromLatin1(failedMessage[k]) + *error, 0};
    }
    qDebug().noquote() << QString::fromLatin1(built[k]) + QString::number(bytes.size()) + QStringLiteral(" bytes");
    QFuture<void> turn = guard.ticket->turn.future();
    // For the front job this future is already finished. The guard keeps the turn through all the
    // retries below, until the coroutine ends.
    co_await turn;
    PrintResult result = co_await executeSendWithRetry(std::move(config), std::move(bytes));
    co_return result;
}

QCoro::Task<PrintResult> PrinterManager::openCashDrawer(PrinterConfig config)
{
    // Checked before enqueueing, so a refused request never waits behind other jobs.
    if (config.printerLanguage != PrinterLanguage::escPos)
        co_return PrintResult{false, QStringLiteral("Cash drawer is only supported for ESC/POS printers"), 0};
    JobQueue &queue = queueFor(config);
    TurnGuard<JobQueue, JobQueue::Ticket> guard{queue, queue.enqueue()};
    QFuture<void> turn = guard.ticket->turn.future();
    co_await turn;
    PrintResult result = co_await executeSendWithRetry(std::move(config), EscPosDriver::cmdOpenCashDrawer());
    co_return result;
}

// maxRetries counts all attempts, not the extra ones: 3 means at most three tries with two pauses
// between them, and 0 or less still gives one try. The result carries the number of the attempt
// that settled it.
QCoro::Task<PrintResult> PrinterManager::executeSendWithRetry(PrinterConfig config, QByteArray bytes)
{
    PrinterConnectionAdapter &adapter = adapterFor(config);
    const QString type = enumName(config.connectionType);
    const int attempts = std::max(1, config.maxRetries);
    QString lastError;
    for (int n = 1; n <= attempts; ++n) {
        const bool last = n == attempts;
        // A catch block may not contain co_await, so the handlers only record the failure and the
        // pause comes after them.
        bool threw = false;
        try {
            const bool ready = co_await adapter.checkReadiness(config);
            if (!ready) {
                qWarning().noquote() << QStringLiteral("[Manager] Printer not ready before attempt ") + QString::number(n);
                // Not ready and not connected throw nothing, so on the last attempt they return
                // their own message here; earlier ones fall through to the pause.
                if (last)
                    co_return PrintResult{false, QStringLiteral("Printer is offline or not ready on ") + type, n};
            } else {
                // Asked every time: a transport connected elsewhere follows the configuration,
                // one connected to the configured printer answers at once.
                const bool connected = co_await adapter.connect(config);
                if (!connected) {
                    if (last)
                        co_return PrintResult{false, QStringLiteral("Cannot connect via ") + type, n};
                } else {
                    co_await adapter.sendBytes(bytes);
                    qInfo().noquote() << QStringLiteral("[Manager] Print success (attempt ") + QString::number(n)
                                             + QStringLiteral("), ") + QString::number(bytes.size())
                                             + QStringLiteral(" bytes sent");
                    co_return PrintResult{true, std::nullopt, n};
                }
            }
        } catch (const PrinterAdapterException &e) {
            threw = true;
            lastError = e.message();
            qWarning().noquote() << QStringLiteral("[Manager] Attempt ") + QString::number(n)
                                        + QStringLiteral(" \u2014 adapter error: ") + e.message();
            // Part of the job may have reached the printer: sending it again could print twice.
            if (!e.retryable())
                co_return PrintResult{false, lastError, n};
        } catch (const std::exception &e) {
            threw = true;
            // Other exceptions carry no retryable flag, so they are tried again until the attempts
            // run out.
            lastError = QString::fromUtf8(e.what());
            qWarning().noquote() << QStringLiteral("[Manager] Attempt ") + QString::number(n)
                                        + QStringLiteral(" \u2014 unexpected error: ") + lastError;
        }
        if (last && threw)
            break;
        if (!last && config.retryDelayMs > 0)
            co_await m_options.pause(config.retryDelayMs);
    }
    // Reached only when the last attempt threw, so lastError holds that attempt's message.
    co_return PrintResult{false, lastError, attempts};
}

} // namespace zv
