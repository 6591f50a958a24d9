/*
 * Drives a PrinterCubit on top of a ThermalPrinterService whose jobs go to a PrinterSink listening
 * on this machine, while installed printers come from a fake plugin. The fixture appends the
 * cubit's state at each stateChanged signal, so a test can compare the whole run of statuses and
 * not just the last one. Tests clear that record between steps and point the service at the sink
 * or at a refusing port to choose between success and failure. The final test takes the holder
 * away in the middle of a profile lookup and checks that it stays silent.
 */
#include "core/storage/preferences.h"
#include "feature/printing/data/services/printer/fake_printer_plugin.h"
#include "feature/printing/data/services/printer/pos_receipt_pdf_service.h"
#include "feature/printing/data/services/printer/printer_manager.h"
#include "feature/printing/data/services/printer/thermal_printer_service.h"
#include "feature/printing/presentation/cubit/printer_cubit.h"
#include "feature/printing/printer_test_support.h"
#include "support/printer_sink.h"
#include "support/wait.h"

#include <QPromise>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace zv {
namespace {

using testing::await;
using testing::networkConfig;
using testing::PrinterSink;
using testing::waitUntil;

class PrinterCubitTest : public ::testing::Test {
protected:
    // A failed ASSERT in here makes gtest skip the test body, so the bodies may take the service
    // and the cubit as present.
    void SetUp() override
    {
        testing::useLoopbackPrinterAddress();
        // The sink has to be started before its port goes into the service's configuration below.
        ASSERT_TRUE(sink.start());
        PrinterManager::Options options = testing::quickOptions(pauses);
        options.plugin = plugin;
        // The service gets a plain pointer to `prefs`, which is declared above it and so is
        // destroyed after the fixture's own reference to the service.
        service = std::make_shared<ThermalPrinterService>(repository, PrinterProfile::receipt,
                                                          std::make_shared<PrinterManager>(options), &prefs);
        service->updateConfig(networkConfig(sink.port()));
        cubit = std::make_unique<PrinterCubit>(service);
        // Connected after construction and only to this cubit: a cubit that a test makes later in
        // its place adds nothing to `states`.
        QObject::connect(cubit.get(), &PrinterCubit::stateChanged, [this] { states.append(cubit->state()); });
    }
    void TearDown() override
    {
        // The presenters are set through static functions and would otherwise carry over into the
        // next test of the process.
        PosReceiptPdfService::setSharePresenter({});
        PosReceiptPdfService::setPrintPresenter({});
    }

    // Reduces the recorded states to their statuses, in the order they were emitted.
    QList<PrinterJobStatus> statuses() const
    {
        QList<PrinterJobStatus> out;
        for (const PrinterState &s : states)
            out.append(s.status);
        return out;
    }

    QTemporaryDir dir;
    // Stored in the temporary directory above, so each test starts without saved preferences and
    // leaves none behind.
    Preferences prefs{dir.filePath(QStringLiteral("preferences.ini"))};
    std::shared_ptr<testing::FakeProfileRepository> repository = std::make_shared<testing::FakeProfileRepository>();
    std::shared_ptr<FakePrinterPlugin> plugin = std::make_shared<FakePrinterPlugin>();
    testing::RecordedPauses pauses;
    PrinterSink sink;
    std::shared_ptr<ThermalPrinterService> service;
    std::unique_ptr<PrinterCubit> cubit;
    QList<PrinterState> states;
};

using JobStatus = PrinterJobStatus;

TEST_F(PrinterCubitTest, APrintRunsFromPrintingToSuccessOrError)
{
    await(cubit->printReceipt(testing::sampleReceipt()));
    EXPECT_EQ(statuses(), (QList<JobStatus>{JobStatus::printing, JobStatus::success}));
    EXPECT_TRUE(cubit->state().isConnected);
    EXPECT_EQ(cubit->state().lastResult, (PrintResult{true, std::nullopt, 1}));

    states.clear();
    // The 2 given here is the number of attempts that the failed result must report below.
    service->updateConfig(networkConfig(PrinterSink::refusingPort(), 2));
    await(cubit->printReceipt(testing::sampleReceipt()));
    EXPECT_EQ(statuses(), (QList<JobStatus>{JobStatus::printing, JobStatus::error}));
    EXPECT_FALSE(cubit->state().isConnected);
    EXPECT_EQ(cubit->state().errorMessage, QStringLiteral("Printer is offline or not ready on network"));
    EXPECT_EQ(cubit->state().lastResult->attempts, 2);

    // Resetting drops the error text together with the status, so an old message does not stay on
    // an idle printer.
    cubit->resetStatus();
    EXPECT_EQ(cubit->state().status, JobStatus::idle);
    EXPECT_FALSE(cubit->state().errorMessage);
}

TEST_F(PrinterCubitTest, APdfPrintKeepsTheConnectionStateAndADismissedShareIsIdle)
{
    // Each presenter stands in for a dialog: the print is accepted and the share is turned down.
    PosReceiptPdfService::setPrintPresenter([](ReceiptPrintJob) -> QCoro::Task<bool> { co_return true; });
    PosReceiptPdfService::setSharePresenter([](QByteArray, QString) -> QCoro::Task<bool> { co_return false; });
    await(cubit->printReceiptWithMode(testing::sampleReceipt(), ReceiptOutputMode::pdf));
    EXPECT_EQ(statuses(), (QList<JobStatus>{JobStatus::printing, JobStatus::success}));
    // A PDF never goes to the printer, so even its success must not mark the printer as connected.
    EXPECT_FALSE(cubit->state().isConnected);

    states.clear();
    const PrintResult shared = await(cubit->shareReceiptPdf(testing::sampleReceipt()));
    // A dismissed share is no failure: the result is unsuccessful but has no error, and the status
    // returns to idle instead of error.
    EXPECT_EQ(shared, (PrintResult{false, std::nullopt, 1}));
    EXPECT_EQ(statuses(), (QList<JobStatus>{JobStatus::printing, JobStatus::idle}));
    EXPECT_EQ(cubit->state().lastResult, shared);
}

TEST_F(PrinterCubitTest, ConnectionChecksNameThePrinterThatCannotBeReached)
{
    const quint16 refused = PrinterSink::refusingPort();
    // The state's configuration and the service's are set separately, so that both name the
    // refusing port.
    cubit->emit(cubit->state().copyWith({.config = networkConfig(refused)}));
    service->updateConfig(networkConfig(refused));
    // Drops the state that the emit above has just recorded, so the list begins with the check
    // itself.
    states.clear();
    await(cubit->checkConnection());
    // An unreachable printer leaves this check idle with a message, while checkConnectionFor below
    // ends in error.
    EXPECT_EQ(statuses(), (QList<JobStatus>{JobStatus::connecting, JobStatus::idle}));
    EXPECT_EQ(cubit->state().errorMessage, QStringLiteral("Cannot reach printer at 127.0.0.1:") + QString::number(refused));

    states.clear();
    // No device is chosen, which the message must say instead of showing an empty name.
    PrinterConfig usb;
    usb.connectionType = PrinterConnectionType::usb;
    await(cubit->checkConnectionFor(usb));
    EXPECT_EQ(statuses(), (QList<JobStatus>{JobStatus::connecting, JobStatus::error}));
    EXPECT_EQ(cubit->state().errorMessage, QStringLiteral("Cannot open USB printer (device: not set)"));

    PrinterConfig bluetooth;
    bluetooth.connectionType = PrinterConnectionType::bluetooth;
    bluetooth.bluetoothDeviceId = QStringLiteral("00:11");
    // Only the text is built here; no Bluetooth connection is tried.
    EXPECT_EQ(PrinterCubit::connectionErrorMessage(bluetooth),
              QStringLiteral("Cannot connect to Bluetooth printer \"00:11\""));
}

TEST_F(PrinterCubitTest, AReachablePrinterGetsATestPage)
{
    await(cubit->checkConnectionFor(networkConfig(sink.port())));
    // One call covers both steps: the check moves straight on to printing without passing through
    // idle.
    EXPECT_EQ(statuses(), (QList<JobStatus>{JobStatus::connecting, JobStatus::printing, JobStatus::success}));
    EXPECT_TRUE(cubit->state().isConnected);
    // The sink may receive the bytes after the cubit has reported success, hence the wait.
    EXPECT_TRUE(waitUntil([&] { return !sink.allBytes().isEmpty(); }, 15000));
}

TEST_F(PrinterCubitTest, ListsInstalledPrintersAndNeverScansForBluetooth)
{
    plugin->setDiscoveryLists({{DiscoveredPrinter{QStringLiteral("TM-1"), QStringLiteral("Kitchen"), {}, {}}}});
    await(cubit->listUsbPrinters());
    // One state turns scanning on, the second turns it off and brings the devices along.
    ASSERT_EQ(states.size(), 2);
    EXPECT_TRUE(states[0].isScanning);
    EXPECT_FALSE(states[1].isScanning);
    ASSERT_EQ(states[1].usbDevices.size(), 1);
    EXPECT_EQ(states[1].usbDevices[0].name, QStringLiteral("Kitchen"));

    states.clear();
    await(cubit->scanBluetoothPrinters());
    // The refusal is a single state, so scanning is never shown as started.
    ASSERT_EQ(states.size(), 1);
    EXPECT_FALSE(states[0].isScanning);
    EXPECT_EQ(states[0].errorMessage, QStringLiteral("Bluetooth printing is not supported on this platform"));
}

TEST_F(PrinterCubitTest, UpdatingSavesTheNormalisedConfiguration)
{
    PrinterConfig tsc = networkConfig(sink.port());
    tsc.printerLanguage = PrinterLanguage::tsc;
    tsc.name = QStringLiteral("Bar");
    await(cubit->updateConfig(tsc));
    // The receipt service turns the label language tsc back into escPos but keeps the other edits,
    // such as the name.
    EXPECT_EQ(cubit->state().config.printerLanguage, PrinterLanguage::escPos);
    EXPECT_EQ(cubit->state().config.name, QStringLiteral("Bar"));
    // Looks in the stored text itself, quotes included, to show that the change was saved and not
    // just held in the state.
    EXPECT_TRUE(prefs.string(QStringLiteral("printer_config_v1_receipt")).contains(QStringLiteral("\"Bar\"")));
}

TEST_F(PrinterCubitTest, PrintsAfterAPaymentOnlyWhenAutoPrintIsOn)
{
    ReceiptData paid = testing::sampleReceipt(QStringLiteral("R-0007"));
    // A text that can be searched for in the raw bytes the sink receives.
    paid.items.first().name = QStringLiteral("Tea(Large)");

    PrinterConfig off = networkConfig(sink.port());
    off.autoPrintOnPayment = false;
    service->updateConfig(off);
    // With auto print off the answer is empty, no status is emitted and no connection is opened.
    EXPECT_FALSE(await(cubit->printFromPayment(paid)));
    EXPECT_TRUE(states.isEmpty());
    EXPECT_EQ(sink.connectionCount(), 0);

    service->updateConfig(networkConfig(sink.port()));
    const auto result = await(cubit->printFromPayment(paid));
    EXPECT_EQ(result, (PrintResult{true, std::nullopt, 1}));
    ASSERT_TRUE(waitUntil([&] { return sink.allBytes().contains("Tea(Large)"); }, 15000));
}

// The holder goes (closed by its page, or destroyed with it) while the stored profile is
// being looked up; work already asked of the printer goes on, and the holder emits nothing
// when it ends. A payment's receipt is asked for only after the lookup, so it is not printed.
TEST_F(PrinterCubitTest, WorkEndingAfterTheHolderWentTouchesNothing)
{
    PrinterProfileEntity stored;
    stored.id = QStringLiteral("p1");
    stored.name = QStringLiteral("Stored");
    stored.isDefault = true;
    stored.config = networkConfig(sink.port()).copyWith({.name = QStringLiteral("Stored")});
    repository->profiles = {stored};
    // The sink saw a connection and its first one is closed again, so the job is over.
    const auto sent = [this] { return sink.connectionCount() > 0 && sink.isClosed(0); };
    const struct {
        const char *name;
        std::function<void(PrinterCubit &)> start;
        // Tells when the case's work is over; for the payment it holds from the start, as no
        // connection may ever come.
        std::function<bool()> ended;
    } cases[] = {
        {"initialize", [](PrinterCubit &c) { (void)c.initialize(); },
         [this] { return service->config().name == QLatin1String("Stored"); }},
        {"receipt", [](PrinterCubit &c) { (void)c.printReceipt(testing::sampleReceipt()); }, sent},
        {"receipt after a payment", [](PrinterCubit &c) { (void)c.printFromPayment(testing::sampleReceipt()); },
         [this] { return sink.connectionCount() == 0; }},
        {"cash drawer", [](PrinterCubit &c) { (void)c.openCashDrawer(); }, sent},
    };
    for (const auto &c : cases) {
        for (const bool destroy : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (destroy ? ", destroyed" : ", closed"));
            sink.clear();
            // Overwrites what the last round left in the service. As this port refuses, a
            // connection at the sink shows that the job used the stored profile, whose
            // configuration points there.
            service->updateConfig(networkConfig(PrinterSink::refusingPort()));
            cubit = std::make_unique<PrinterCubit>(service);
            QPromise<void> lookup;
            // The future stays unfinished until finish() is called, which keeps the lookup waiting
            // while the holder goes.
            lookup.start();
            repository->lookups = 0;
            repository->holds = {lookup.future()};
            c.start(*cubit);
            // No events are processed between the start and this line, so the work must reach the
            // lookup within the call itself.
            ASSERT_EQ(repository->lookups, 1);
            // Taken after the start, since the work may already have changed the state on its way
            // to the lookup.
            const PrinterState before = cubit->state();
            QSignalSpy changes(cubit.get(), &StateHolder::stateChanged);
            if (destroy)
                cubit.reset();
            else
                cubit->close();
            lookup.finish();
            // Gives an unwanted receipt time to connect; without it the payment case would pass
            // before anything could go wrong.
            testing::spinFor(20);
            ASSERT_TRUE(waitUntil(c.ended, 15000));
            // Lets the rest of the work run after the printer is done, so that a late emit would
            // still be counted.
            testing::spinFor(20);
            EXPECT_EQ(changes.count(), 0);
            if (cubit)
                EXPECT_EQ(cubit->state(), before);
        }
    }
}

} // namespace
} // namespace zv
