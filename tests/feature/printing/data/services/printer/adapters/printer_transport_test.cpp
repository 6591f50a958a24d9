/*
 * Tests the three ways of getting a print job to a printer: network, USB and Bluetooth. The
 * network cases talk over a real local socket to a sink that can accept, stall or drop a job, and
 * the USB cases use a fake plugin with scripted discovery lists and errors. In each the order is
 * connect, then sendBytes, and the two differ in what follows: a network send ends the connection,
 * while a USB send keeps the device until it fails. Failures surface as PrinterAdapterException,
 * whose retryable flag guards against printing a receipt twice.
 */
#include "feature/printing/data/services/printer/adapters/bluetooth_printer_adapter.h"
#include "feature/printing/data/services/printer/adapters/network_printer_adapter.h"
#include "feature/printing/data/services/printer/adapters/usb_printer_adapter.h"
#include "feature/printing/data/services/printer/drivers/esc_pos_driver.h"
#include "feature/printing/data/services/printer/fake_printer_plugin.h"
#include "feature/printing/printer_test_support.h"
#include "support/printer_sink.h"
#include "support/wait.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace zv {
namespace {

using testing::await;
using testing::networkConfig;
using testing::PrinterSink;
using testing::waitUntil;

// Each test gets its own listening sink. If it cannot start, the assertion in SetUp keeps the test
// body from running.
class NetworkTransport : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(sink.start()); }
    PrinterSink sink;
};

TEST_F(NetworkTransport, SendsTheBytesAsTheyAreAndClosesTheSocketAfterTheDelay)
{
    const PrinterConfig config = networkConfig(sink.port());
    const QByteArray bytes = EscPosDriver().receiptBytes(testing::sampleReceipt(), config, std::nullopt);
    // The last number is the delay before the socket is closed and the one before it is the write
    // timeout, both in milliseconds.
    NetworkPrinterAdapter adapter(5000, 10000, 300);
    int closed = 0;
    QObject::connect(&sink, &PrinterSink::connectionClosed, [&closed] { ++closed; });
    ASSERT_TRUE(await(adapter.connect(config)));
    EXPECT_TRUE(adapter.isConnected());

    QElapsedTimer clock;
    clock.start();
    await(adapter.sendBytes(bytes));
    // Never sooner than the delay (less the 5 % a coarse timer may fire early).
    EXPECT_GE(clock.elapsed(), 284);
    EXPECT_FALSE(adapter.isConnected());
    // The send has finished on this side, but the sink reads and sees the close in its own time,
    // so both are awaited before the jobs are compared.
    ASSERT_TRUE(waitUntil([&] { return sink.allBytes().size() == bytes.size() && closed == 1; }, 15000));
    EXPECT_EQ(sink.jobs(), QList<QByteArray>{bytes});

    // Every send ends the connection: the next one needs a connect.
    EXPECT_THROW(await(adapter.sendBytes(bytes)), PrinterAdapterException);
}

TEST_F(NetworkTransport, AReadinessProbeNeverTouchesTheConnection)
{
    const PrinterConfig config = networkConfig(sink.port());
    NetworkPrinterAdapter adapter;
    EXPECT_TRUE(await(adapter.checkReadiness(config)));
    EXPECT_FALSE(adapter.isConnected());

    // Unlike the readiness probe, a connectivity check leaves the connection open when it
    // succeeds.
    EXPECT_TRUE(await(adapter.checkConnectivity(config)));
    EXPECT_TRUE(adapter.isConnected());
    // Probing a port that refuses must answer no without dropping the connection already held to
    // the sink.
    EXPECT_FALSE(await(adapter.checkReadiness(networkConfig(PrinterSink::refusingPort()))));
    EXPECT_TRUE(adapter.isConnected());
    EXPECT_FALSE(await(NetworkPrinterAdapter().connect(networkConfig(PrinterSink::refusingPort()))));
}

TEST_F(NetworkTransport, ConnectFollowsTheConfiguredPort)
{
    PrinterSink second;
    ASSERT_TRUE(second.start());
    NetworkPrinterAdapter adapter(5000, 10000, 0);
    ASSERT_TRUE(await(adapter.connect(networkConfig(sink.port()))));
    // The adapter is still connected to the first sink here. Reusing that connection because one
    // is open would send the job to the wrong printer, so a changed port has to force a new one.
    ASSERT_TRUE(await(adapter.connect(networkConfig(second.port()))));
    await(adapter.sendBytes(QByteArrayLiteral("job")));
    ASSERT_TRUE(waitUntil([&] { return second.allBytes() == "job"; }, 15000));
    EXPECT_TRUE(sink.allBytes().isEmpty());
}

TEST_F(NetworkTransport, AStalledWriteTimesOutClosesTheSocketAndIsNotRetryable)
{
    sink.setMode(PrinterSink::Mode::Stall);
    // The write timeout is cut to 300 ms so that the stall is noticed quickly.
    NetworkPrinterAdapter adapter(5000, 300, 0);
    ASSERT_TRUE(await(adapter.connect(networkConfig(sink.port()))));
    // Far more than the kernel's socket buffers take.
    const QByteArray job(64 * 1024 * 1024, 'x');
    try {
        await(adapter.sendBytes(job));
        FAIL() << "the stalled write did not time out";
    } catch (const PrinterAdapterException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Network write timed out"));
        // Part of the job has already left, so sending it again could print that part twice.
        EXPECT_FALSE(e.retryable());
    }
    EXPECT_FALSE(adapter.isConnected());
}

TEST_F(NetworkTransport, AConnectionLostAfterTheFirstBytesLeftIsNotRetryable)
{
    // The sink cuts the connection after 64 bytes. The write timeout is a long 30 seconds, so that
    // the reset ends the write and not the clock.
    sink.setMode(PrinterSink::Mode::DropAfterBytes, 64);
    NetworkPrinterAdapter adapter(5000, 30000, 0);
    ASSERT_TRUE(await(adapter.connect(networkConfig(sink.port()))));
    // More than the socket buffers take, so the reset meets the write still going.
    const QByteArray job(64 * 1024 * 1024, 'x');
    try {
        await(adapter.sendBytes(job));
        FAIL() << "the reset connection was reported as sent";
    } catch (const PrinterAdapterException &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Network write failed")));
        // A retry would print the receipt a second time.
        EXPECT_FALSE(e.retryable());
    }
    EXPECT_FALSE(adapter.isConnected());
    // One job at the sink shows that the adapter did not quietly connect and send again.
    EXPECT_EQ(sink.jobs().size(), 1);
}

TEST_F(NetworkTransport, AJobThePrinterCutsAfterTheKernelTookItIsAFailureAndNotRetryable)
{
    sink.setMode(PrinterSink::Mode::DropAfterBytes, 64);
    // The write itself succeeds here, so the cut can come to light only while the adapter waits
    // out the 300 ms before closing. This is why that wait must watch for errors.
    NetworkPrinterAdapter adapter(5000, 10000, 300);
    ASSERT_TRUE(await(adapter.connect(networkConfig(sink.port()))));
    // A receipt's size: the socket buffers take all of it before the printer drops the rest.
    const QByteArray job = EscPosDriver().receiptBytes(testing::sampleReceipt(), networkConfig(sink.port()), std::nullopt);
    // A job of 64 bytes or fewer would arrive whole before the cut, and the test would prove
    // nothing.
    ASSERT_GT(job.size(), 64);
    try {
        await(adapter.sendBytes(job));
        FAIL() << "the cut job was reported as sent";
    } catch (const PrinterAdapterException &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Network write failed"))) << e.message().toStdString();
        EXPECT_FALSE(e.retryable());
    }
    EXPECT_FALSE(adapter.isConnected());
    EXPECT_EQ(sink.allBytes().size(), 64);
}

DiscoveredPrinter printer(const QString &address, const QString &vendor = {})
{
    return DiscoveredPrinter{address, QStringLiteral("Printer ") + address, vendor, std::nullopt};
}

class UsbTransport : public ::testing::Test {
protected:
    // Must stay declared before the adapter, which is built from it; members are initialised in
    // the order of their declaration.
    std::shared_ptr<FakePrinterPlugin> plugin = std::make_shared<FakePrinterPlugin>();
    UsbPrinterAdapter adapter{plugin, 0};

    // std::nullopt means that no particular printer is configured, which differs from a path that
    // matches none.
    static PrinterConfig usb(std::optional<QString> path)
    {
        PrinterConfig c;
        c.connectionType = PrinterConnectionType::usb;
        c.usbDevicePath = std::move(path);
        return c;
    }
};

TEST_F(UsbTransport, ListsEachInstalledPrinterOnceAndNeverOneWithoutAddress)
{
    // Three discovery lists in a row, the middle one empty, so later lists have to add to what was
    // found before. TM-1 comes three times and keeps the vendor 1208 of its first entry, the entry
    // without address is dropped, and the vendor "n/a" is not a number and becomes 0.
    plugin->setDiscoveryLists({{printer(QStringLiteral("TM-1"), QStringLiteral("1208")), printer(QStringLiteral("TM-1")),
                                printer(QString())},
                               {},
                               {printer(QStringLiteral("XP-80"), QStringLiteral("n/a")), printer(QStringLiteral("TM-1"))}});
    // Stopping the scan fails, yet the list must still be returned; the last check shows that the
    // stop was tried once.
    plugin->setStopScanError(QStringLiteral("already stopped"));
    const QList<UsbPrinterDevice> devices = await(UsbPrinterAdapter::listDevices(plugin, 0));
    ASSERT_EQ(devices.size(), 2);
    EXPECT_EQ(devices[0].devicePath, QStringLiteral("TM-1"));
    EXPECT_EQ(devices[0].vendorId, 1208);
    EXPECT_EQ(devices[0].manufacturer, QStringLiteral("Unknown"));
    EXPECT_EQ(devices[1].devicePath, QStringLiteral("XP-80"));
    EXPECT_EQ(devices[1].vendorId, 0);
    EXPECT_EQ(plugin->scansStopped(), 1);
}

TEST_F(UsbTransport, ChoosesTheConfiguredPrinterAndFailsWhenItIsAbsent)
{
    plugin->setDiscoveryLists({{printer(QString()), printer(QStringLiteral("TM-1"), QStringLiteral("1208")),
                                printer(QStringLiteral("XP-80"), QStringLiteral("4070"))}});
    // A configured printer that is absent is a failure. Falling back to another one would print on
    // the wrong device, so the plugin must not have been asked to connect at all.
    EXPECT_FALSE(await(adapter.connect(usb(QStringLiteral("missing")))));
    EXPECT_FALSE(adapter.isConnected());
    EXPECT_TRUE(plugin->connectedAddresses().isEmpty());
    EXPECT_THROW(await(adapter.sendBytes(QByteArrayLiteral("x"))), PrinterAdapterException);
    EXPECT_TRUE(plugin->jobs().isEmpty());

    // This path is no printer's address. It picks XP-80 through its vendor number 4070, so a path
    // can name a device by vendor as well as by address.
    ASSERT_TRUE(await(adapter.connect(usb(QStringLiteral("4070-N/A")))));
    EXPECT_EQ(plugin->connectedAddresses(), QList<QString>{QStringLiteral("XP-80")});
    // Another configured device: the held one is let go.
    ASSERT_TRUE(await(adapter.connect(usb(QStringLiteral("TM-1")))));
    // No device path: whatever is held, else the first printer found.
    ASSERT_TRUE(await(adapter.connect(usb(std::nullopt))));
    EXPECT_EQ(plugin->connectedAddresses(), (QList<QString>{QStringLiteral("XP-80"), QStringLiteral("TM-1")}));
}

TEST_F(UsbTransport, MoreThan512BytesIsALongJob)
{
    plugin->setDiscoveryLists({{printer(QStringLiteral("TM-1"))}});
    // For USB the readiness check leaves the printer connected, so the sends below need no connect
    // of their own. The second send also shows that the device is kept after the first.
    ASSERT_TRUE(await(adapter.checkReadiness(usb(std::nullopt))));
    for (const auto &[size, longData] : {std::pair{512, false}, std::pair{513, true}}) {
        await(adapter.sendBytes(QByteArray(size, 'a')));
        ASSERT_FALSE(plugin->jobs().isEmpty());
        EXPECT_EQ(plugin->jobs().last().bytes.size(), size);
        EXPECT_EQ(plugin->jobs().last().longData, longData) << size;
    }
}

TEST_F(UsbTransport, AFailedSendDropsTheDevice)
{
    plugin->setDiscoveryLists({{printer(QStringLiteral("TM-1"))}});
    ASSERT_TRUE(await(adapter.connect(usb(std::nullopt))));
    plugin->setSendError(QStringLiteral("paper jam"));
    try {
        await(adapter.sendBytes(QByteArrayLiteral("x")));
        FAIL() << "the send did not fail";
    } catch (const PrinterAdapterException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("USB write failed: paper jam"));
    }
    EXPECT_FALSE(adapter.isConnected());
    // With nothing left to discover, the check could succeed only through the old device, so its
    // failure confirms that the device was really let go.
    plugin->setDiscoveryLists({});
    EXPECT_FALSE(await(adapter.checkConnectivity(usb(std::nullopt))));
}

// Connecting and sending throw, while the two checks answer false, so a caller may ask about
// readiness without catching anything.
TEST(BluetoothTransport, RefusesEveryOperation)
{
    BluetoothPrinterAdapter adapter;
    EXPECT_THROW(await(adapter.connect(PrinterConfig())), PrinterAdapterException);
    EXPECT_THROW(await(adapter.sendBytes(QByteArrayLiteral("x"))), PrinterAdapterException);
    EXPECT_FALSE(await(adapter.checkReadiness(PrinterConfig())));
    EXPECT_FALSE(await(adapter.checkConnectivity(PrinterConfig())));
    EXPECT_FALSE(adapter.isConnected());
}

} // namespace
} // namespace zv
