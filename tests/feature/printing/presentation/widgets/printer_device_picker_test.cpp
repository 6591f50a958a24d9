/*
 * Drives the picker widget through a real cubit, service and manager, with a fake plugin and a
 * fake repository at the edges. SetUp builds that chain, open() shows a picker whose callback
 * appends to a list, and the tests then switch tabs, type or click. They read the outcome from the
 * plugin's scan count, the cubit's state, the widgets and the list of handed-back configurations.
 * Widgets are looked up by object name, so a renamed one makes the lookup return null.
 */
#include "core/storage/preferences.h"
#include "feature/printing/data/services/printer/fake_printer_plugin.h"
#include "feature/printing/data/services/printer/printer_manager.h"
#include "feature/printing/data/services/printer/thermal_printer_service.h"
#include "feature/printing/presentation/cubit/printer_cubit.h"
#include "feature/printing/presentation/widgets/printer_device_picker.h"
#include "feature/printing/printer_test_support.h"
#include "support/wait.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace zv {
namespace {

using testing::await;
using testing::waitUntil;

// Expected word for word, both after switching to the Bluetooth tab and after clicking Scan.
const QString kUnsupported = QStringLiteral("Bluetooth printing is not supported on this platform");

class PrinterDevicePickerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing::useLoopbackPrinterAddress();
        PrinterManager::Options options = testing::quickOptions(pauses);
        options.plugin = plugin;
        auto service = std::make_shared<ThermalPrinterService>(repository, PrinterProfile::receipt,
                                                               std::make_shared<PrinterManager>(options), &prefs);
        printer = std::make_shared<PrinterCubit>(service);
        // The order matters: the tests take row 0 as Kitchen and row 1 as Bar.
        plugin->setDiscoveryLists({{DiscoveredPrinter{QStringLiteral("usb://TM-1"), QStringLiteral("Kitchen"), {}, {}},
                                    DiscoveredPrinter{QStringLiteral("usb://TM-2"), QStringLiteral("Bar"), {}, {}}}});
    }

    void open(const PrinterConfig &config)
    {
        // The callback records the configuration and does not pass it back, so a test can look at
        // the picker both before and after setConfig.
        picker = std::make_unique<PrinterDevicePicker>(config, printer, [this](const PrinterConfig &c) {
            selected.append(c);
        });
        picker->resize(480, 520);
        // The isVisible() checks and the simulated clicks need a shown window: a child is visible
        // only when its ancestors are shown too.
        picker->show();
    }
    template <class T> T *find(const char *name) const { return picker->findChild<T *>(QLatin1String(name)); }
    QTabBar *tabs() const { return find<QTabBar>("pickerTabs"); }
    // Rows being replaced are hidden until their deferred deletion.
    QList<QWidget *> usbRows() const
    {
        // isHidden() looks at the row's own state, so rows count even while another tab is in
        // front.
        QList<QWidget *> rows;
        for (QWidget *row : picker->findChildren<QWidget *>(QStringLiteral("pickerUsbRow")))
            if (!row->isHidden())
                rows << row;
        return rows;
    }
    // A row counts as checked when it contains the check label at all. The list therefore also
    // exposes a missing mark or a second one, not just a wrong one.
    QStringList checkedPaths() const
    {
        QStringList paths;
        for (QWidget *row : usbRows())
            if (row->findChild<QLabel *>(QStringLiteral("pickerUsbCheck")))
                paths << row->property("devicePath").toString();
        return paths;
    }
    // Sets both fields on every call, so nothing typed for an earlier case carries over. The click
    // is delivered before this returns, and callers read the result straight away.
    void connectWith(const QString &ip, const QString &port)
    {
        find<QLineEdit>("pickerIp")->setText(ip);
        find<QLineEdit>("pickerPort")->setText(port);
        QTest::mouseClick(find<QPushButton>("pickerConnect"), Qt::LeftButton);
    }

    QTemporaryDir dir;
    // Takes its path from dir, so it must stay declared after it. The service keeps company with a
    // raw pointer to it, so it must also stay declared before printer, which is then destroyed
    // first.
    Preferences prefs{dir.filePath(QStringLiteral("preferences.ini"))};
    std::shared_ptr<testing::FakeProfileRepository> repository = std::make_shared<testing::FakeProfileRepository>();
    std::shared_ptr<FakePrinterPlugin> plugin = std::make_shared<FakePrinterPlugin>();
    testing::RecordedPauses pauses;
    std::shared_ptr<PrinterCubit> printer;
    std::unique_ptr<PrinterDevicePicker> picker;
    QList<PrinterConfig> selected;
};

// The function only reads text and does not check the port range: "70000" and "-5" come back as
// they are. Hexadecimal needs the 0x prefix, as in 0x2390 = 8192 + 768 + 144 = 9104. Anything that
// is not wholly a number, or that overflows an int like 99999999999, gives 9100.
TEST(PrinterDevicePickerPort, ReadsDecimalSignedAndHexadecimalTextElse9100)
{
    const struct {
        const char *text;
        int port;
    } cases[] = {
        {"0x2390", 9104}, {"abc", 9100},   {" 9101 ", 9101}, {"-5", -5},         {"", 9100},
        {"+80", 80},      {"70000", 70000}, {"0x", 9100},     {"12a", 9100},      {"9 1", 9100},
        {"0X1f", 31},     {"-0x10", -16},  {"99999999999", 9100},
    };
    for (const auto &c : cases)
        EXPECT_EQ(pickerPortFromText(QString::fromUtf8(c.text)), c.port) << c.text;
}

TEST_F(PrinterDevicePickerTest, OpensOnTheConfigurationsTabWithoutASearch)
{
    // Lists the printers before the picker exists, so the rows checked below come from what the
    // cubit already holds. The scan count staying at 1 shows that opening on the USB tab does not
    // start another listing.
    await(printer->listUsbPrinters());
    ASSERT_EQ(plugin->scansStarted(), 1);
    PrinterConfig usb;
    usb.connectionType = PrinterConnectionType::usb;
    usb.usbDevicePath = QStringLiteral("usb://TM-2");
    open(usb);
    EXPECT_EQ(tabs()->currentIndex(), 2);
    EXPECT_EQ(find<QStackedWidget>("pickerPages")->currentIndex(), 2);
    EXPECT_EQ(plugin->scansStarted(), 1);
    ASSERT_EQ(usbRows().size(), 2);
    EXPECT_EQ(usbRows()[0]->findChild<QLabel *>(QStringLiteral("pickerUsbName"))->text(), QStringLiteral("Kitchen"));
    EXPECT_EQ(checkedPaths(), QStringList{QStringLiteral("usb://TM-2")});

    // Destroys the first picker before open() builds the next; otherwise both would exist together
    // until the assignment replaced the old one.
    picker.reset();
    PrinterConfig network;
    open(network);
    EXPECT_EQ(tabs()->currentIndex(), 0);
    EXPECT_EQ(plugin->scansStarted(), 1);
    EXPECT_EQ(find<QLineEdit>("pickerPort")->text(), QStringLiteral("9100"));
    EXPECT_EQ(find<QLineEdit>("pickerIp")->text(), network.ipAddress);
}

TEST_F(PrinterDevicePickerTest, EachSwitchToUsbListsAndEachSwitchToBluetoothScans)
{
    open(PrinterConfig{});
    // Tab 0 is in front here, so isVisible() would be false whatever the label's state; isHidden()
    // still tells whether the picker hid it.
    EXPECT_FALSE(find<QLabel>("pickerUsbEmpty")->isHidden());
    tabs()->setCurrentIndex(2);
    EXPECT_EQ(plugin->scansStarted(), 1);
    // Read before waitUntil lets the listing finish, which is the one moment the busy text and the
    // disabled button can be seen.
    EXPECT_EQ(find<QPushButton>("pickerRefresh")->text(), QStringLiteral("Refreshing\u2026"));
    EXPECT_FALSE(find<QPushButton>("pickerRefresh")->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return !printer->state().isScanning; }));
    EXPECT_EQ(usbRows().size(), 2);
    EXPECT_TRUE(find<QLabel>("pickerUsbEmpty")->isHidden());
    EXPECT_EQ(find<QPushButton>("pickerRefresh")->text(), QStringLiteral("Refresh"));

    // Leaving the USB tab must not scan; coming back must, even though a list is already there.
    tabs()->setCurrentIndex(0);
    EXPECT_EQ(plugin->scansStarted(), 1);
    tabs()->setCurrentIndex(2);
    EXPECT_EQ(plugin->scansStarted(), 2);
    ASSERT_TRUE(waitUntil([&] { return !printer->state().isScanning; }));

    // Resets the status first so that the message checked next is tied to this tab switch and not
    // to something earlier.
    printer->resetStatus();
    tabs()->setCurrentIndex(1);
    EXPECT_EQ(printer->state().errorMessage, kUnsupported);
    EXPECT_TRUE(find<QLabel>("pickerBluetoothEmpty")->isVisible());
    EXPECT_EQ(find<QLabel>("pickerBluetoothEmpty")->text(),
              QStringLiteral("No Bluetooth devices found.\nTap Scan to discover printers."));

    printer->resetStatus();
    QTest::mouseClick(find<QPushButton>("pickerScan"), Qt::LeftButton);
    EXPECT_EQ(printer->state().errorMessage, kUnsupported);
    // Checked without waiting: an unsupported scan has to leave the button usable again by the
    // time the click returns.
    EXPECT_TRUE(find<QPushButton>("pickerScan")->isEnabled());
    EXPECT_EQ(find<QPushButton>("pickerScan")->text(), QStringLiteral("Scan"));
    EXPECT_TRUE(find<QLabel>("pickerBluetoothEmpty")->isVisible());
    EXPECT_TRUE(selected.isEmpty());
}

TEST_F(PrinterDevicePickerTest, ConnectHandsBackTheTrimmedAddressAndTheReadPort)
{
    PrinterConfig start;
    start.connectionType = PrinterConnectionType::usb;
    start.usbDevicePath = QStringLiteral("usb://TM-1");
    start.name = QStringLiteral("Front");
    open(start);
    tabs()->setCurrentIndex(0);
    const struct {
        const char *ip;
        const char *port;
        const char *storedIp;
        int storedPort;
    } cases[] = {
        {" 10.0.0.5 ", "0x2390", "10.0.0.5", 9104},
        {"10.0.0.6", "", "10.0.0.6", 9100},
        {"printer.local", " 9101 ", "printer.local", 9101},
    };
    for (const auto &c : cases) {
        selected.clear();
        connectWith(QString::fromUtf8(c.ip), QString::fromUtf8(c.port));
        ASSERT_EQ(selected.size(), 1) << c.ip;
        // Compares the whole configuration, so the name "Front" and the USB path must survive
        // while connection type, address and port change.
        EXPECT_EQ(selected[0],
                  start.copyWith({.connectionType = PrinterConnectionType::network,
                                  .ipAddress = QString::fromUtf8(c.storedIp),
                                  .port = c.storedPort}))
            << c.ip;
    }
    // The port is valid here, so the address, blank once trimmed, is what stops the hand-back.
    selected.clear();
    connectWith(QStringLiteral("   "), QStringLiteral("9100"));
    EXPECT_TRUE(selected.isEmpty());
    // No socket can use it: refused under the field, kept as typed, nothing handed back.
    for (const char *port : {"-5", "abc", "abc-5", "70000", "99999999999", "12a", "0", "0x10000"}) {
        selected.clear();
        // Connect is stricter than pickerPortFromText: "abc" and "99999999999" read as 9100 there
        // but are refused here, while an empty field was accepted above as 9100. 0x10000 is 65536,
        // one past the highest port.
        connectWith(QStringLiteral("10.0.0.7"), QString::fromLatin1(port));
        EXPECT_TRUE(selected.isEmpty()) << port;
        EXPECT_TRUE(find<QLabel>("pickerPortError")->isVisible()) << port;
        EXPECT_EQ(find<QLineEdit>("pickerPort")->text(), QString::fromLatin1(port));
    }
}

TEST_F(PrinterDevicePickerTest, TappingAUsbPrinterChoosesItAndTheMarkFollowsTheCaller)
{
    await(printer->listUsbPrinters());
    PrinterConfig start;
    start.connectionType = PrinterConnectionType::usb;
    start.usbDevicePath = QStringLiteral("usb://TM-1");
    open(start);
    ASSERT_EQ(usbRows().size(), 2);
    QWidget *bar = usbRows()[1];
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->rect().center());
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected[0].connectionType, PrinterConnectionType::usb);
    EXPECT_EQ(selected[0].usbDevicePath, QStringLiteral("usb://TM-2"));
    // Marked only once the caller passes the chosen configuration back.
    EXPECT_EQ(checkedPaths(), QStringList{QStringLiteral("usb://TM-1")});
    // Plays the caller's part. The rows are then looked up afresh, because the old ones may have
    // been replaced.
    picker->setConfig(selected[0]);
    EXPECT_EQ(checkedPaths(), QStringList{QStringLiteral("usb://TM-2")});
}

} // namespace
} // namespace zv
