/*
 * Drives the printer status card through real clicks and key presses and checks what it shows,
 * what it stores and where a print then goes. The fixture points the label service at a local sink
 * that plays the printer, builds a cubit on that service and lets each test create the card over
 * both. A save travels from the form through the cubit and service into the preferences, then a
 * connection test reports back through the cubit's state. Much of this runs on the event loop, so
 * tests wait for a state before they read the widgets.
 */
#include "feature/product/presentation/widgets/label/label_printer_status_card.h"

#include "core/services/translator.h"
#include "feature/product/presentation/widgets/label/label_printer_fixture_test.h"
#include "support/printer_sink.h"
#include "support/refused_port.h"
#include "support/screenshot.h"
#include "support/wait.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColor>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace zv {
namespace {

using testing::await;
using testing::PrinterSink;
using testing::waitUntil;

class LabelPrinterStatusCardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The sink has to listen before its port can be read. A fatal failure here makes gtest
        // skip the test body, so no test runs without a cubit.
        ASSERT_TRUE(sink.start());
        PrinterConfig config = rig.service->config();
        config.ipAddress = QStringLiteral("127.0.0.1");
        config.port = sink.port();
        rig.service->updateConfig(config);
        // Built after the service has its address, so the cubit never sees the configuration from
        // before the sink.
        cubit = std::make_unique<PrinterCubit>(rig.service);
    }

    LabelPrinterStatusCard *makeCard(int width = 480)
    {
        // The callback drops the returned task on purpose: a QCoro task starts at once and runs on
        // without its handle. The card is shown because isVisible() is false for children of a
        // hidden window.
        card = std::make_unique<LabelPrinterStatusCard>(
            cubit.get(), [this] { (void)cubit->checkConnection(); }, rig.profiles);
        card->resize(width, 420);
        card->show();
        return card.get();
    }
    // Returns null when no child has that name; text(), click() and typeInto() use the result
    // unchecked, so call them only while the widget exists.
    template <class W> W *find(const char *name) const { return card->findChild<W *>(QLatin1String(name)); }
    QString text(const char *name) const { return find<QLabel>(name)->text(); }
    void click(const char *name) const { QTest::mouseClick(find<QAbstractButton>(name), Qt::LeftButton); }
    // Key clicks pass through the field's own input handling, which setText() would bypass. An
    // empty value sends no keys, leaving the field cleared.
    void typeInto(const char *name, const QString &value) const
    {
        QLineEdit *field = find<QLineEdit>(name);
        field->clear();
        QTest::keyClicks(field, value);
    }
    bool saveEnabled() const { return find<QPushButton>("labelPrinterSave")->isEnabled(); }
    // Missing or unreadable JSON gives an empty object, whose port reads as 0, so a save that
    // never happened cannot pass for 9100.
    QJsonObject storedConfig() const
    {
        return QJsonDocument::fromJson(
                   rig.prefs.string(ThermalPrinterService::configKeyFor(PrinterProfile::label)).toUtf8())
            .object();
    }
    // Waits for both the closed form and the idle status, because a closed form alone does not
    // show that the connection test has ended. The assertion returns from this helper, not from
    // the calling test.
    void saveAndWaitForTest()
    {
        click("labelPrinterSave");
        ASSERT_TRUE(waitUntil([&] { return !card->isEditing() && cubit->state().status == PrinterJobStatus::idle; }));
    }

    // Destruction runs upwards from the last member: the card goes before the cubit it points to,
    // and the rig with the preferences goes last.
    testing::LabelPrinterRig rig;
    PrinterSink sink;
    std::unique_ptr<PrinterCubit> cubit;
    std::unique_ptr<LabelPrinterStatusCard> card;
};

TEST(LabelPrinterPortText, NoNumberAndNoPortBothStoreTheStandardPort)
{
    // Blanks around a number are trimmed, so " 9101 " gives 9101. The upper limit 65535 is kept,
    // while 0 and 99999 lie outside the port range and fall back to 9100.
    const QList<std::pair<QString, int>> cases = {
        {QString(), 9100},           {QStringLiteral("   "), 9100},  {QStringLiteral("abc"), 9100},
        {QStringLiteral("0"), 9100}, {QStringLiteral("99999"), 9100}, {QStringLiteral("65535"), 65535},
        {QStringLiteral(" 9101 "), 9101},
    };
    for (const auto &[text, port] : cases)
        EXPECT_EQ(labelPrinterPortFromText(text), port) << text.toStdString();
}

TEST_F(LabelPrinterStatusCardTest, AnAddressOfBlanksCannotBeSavedAndAnEmptyPortIsStoredAsTheStandardPort)
{
    makeCard();
    click("labelPrinterConfigure");
    ASSERT_TRUE(card->isEditing());
    testing::saveScreenshot(card.get(), QStringLiteral("label_printer_card_network"));
    typeInto("labelPrinterAddress", QString());
    EXPECT_FALSE(saveEnabled());
    // Three blanks are not an empty string, so this passes only if the form trims the address
    // before judging it.
    find<QLineEdit>("labelPrinterAddress")->setText(QStringLiteral("   "));
    EXPECT_FALSE(saveEnabled());
    typeInto("labelPrinterAddress", QStringLiteral("127.0.0.1"));
    EXPECT_TRUE(saveEnabled());

    // Whether something answers on 9100 here does not matter: the helper waits for idle, and the
    // check reads the stored number.
    typeInto("labelPrinterPort", QString());
    saveAndWaitForTest();
    EXPECT_EQ(storedConfig().value(QStringLiteral("port")).toInt(), 9100);

    // A port that cannot be one is refused under the field, never stored as 9100 in silence.
    click("labelPrinterConfigure");
    // One value is out of range and the other is no number. The field must show both exactly as
    // typed, so the refusal comes from Save and not from keys being swallowed.
    for (const char *typed : {"70000", "abc-5"}) {
        typeInto("labelPrinterPort", QString::fromLatin1(typed));
        EXPECT_EQ(find<QLineEdit>("labelPrinterPort")->text(), QString::fromLatin1(typed));
        click("labelPrinterSave");
        // There is no event to wait for when a save is refused, so the loop runs briefly to give a
        // wrongly accepted one time to close the form.
        testing::spinFor(30);
        EXPECT_TRUE(card->isEditing()) << typed;
        auto *message = card->findChild<QLabel *>(QStringLiteral("labelPrinterPortMessage"));
        ASSERT_NE(message, nullptr);
        EXPECT_TRUE(message->isVisible()) << typed;
    }
    typeInto("labelPrinterPort", QStringLiteral("9101"));
    saveAndWaitForTest();
    EXPECT_EQ(storedConfig().value(QStringLiteral("port")).toInt(), 9101);
    EXPECT_TRUE(text("labelPrinterSubtitle").endsWith(QStringLiteral("127.0.0.1:9101")));
}

TEST_F(LabelPrinterStatusCardTest, SavingTestsThePrinterAndShowsWhetherItAnswered)
{
    makeCard();
    // The connecting status is passed through on the way back to idle, so it is recorded from the
    // signal; reading the state after the wait would miss it.
    QList<PrinterJobStatus> statuses;
    QObject::connect(cubit.get(), &PrinterCubit::stateChanged, [&] { statuses.append(cubit->state().status); });
    click("labelPrinterConfigure");
    typeInto("labelPrinterPort", QString::number(sink.port()));
    saveAndWaitForTest();
    EXPECT_TRUE(statuses.contains(PrinterJobStatus::connecting));
    EXPECT_EQ(text("labelPrinterChip"), QStringLiteral("✓ ") + t("product.label.printer_status.connected"));
    // The integer holds red 46, green 125 and blue 50; QColor ignores the alpha byte here and
    // makes the colour opaque.
    EXPECT_EQ(find<QLabel>("labelPrinterChip")->property("chipColour").value<QColor>(), QColor(0x2E7D32));
    EXPECT_FALSE(find<QLabel>("labelPrinterError")->isVisible());
    testing::saveScreenshot(card.get(), QStringLiteral("label_printer_card_viewing"));

    // The helper also requires the form to close, so a printer that does not answer must not keep
    // the settings from being saved.
    const quint16 refused = testing::refusedPort();
    click("labelPrinterConfigure");
    typeInto("labelPrinterPort", QString::number(refused));
    saveAndWaitForTest();
    EXPECT_EQ(text("labelPrinterChip"), QStringLiteral("✕ ") + t("product.label.printer_status.not_connected"));
    const QString message = QStringLiteral("Cannot reach printer at 127.0.0.1:") + QString::number(refused);
    EXPECT_TRUE(find<QLabel>("labelPrinterError")->isVisible());
    EXPECT_EQ(text("labelPrinterError"), message);

    // The message stays out of the open form.
    click("labelPrinterConfigure");
    EXPECT_FALSE(find<QLabel>("labelPrinterError")->isVisible());
}

TEST_F(LabelPrinterStatusCardTest, UsbListsOnlyWhenNoPrinterIsKnownAndSavingTakesThePickedPrintersName)
{
    rig.plugin->setDiscoveryLists({{DiscoveredPrinter{QStringLiteral("label_a"), QStringLiteral("Label Printer A"), {}, {}}}});
    makeCard();
    click("labelPrinterConfigure");
    click("labelPrinterType_usb");
    // The device list is also empty before a scan, so both conditions are needed to know that the
    // scan has finished and found something.
    ASSERT_TRUE(waitUntil([&] { return !cubit->state().isScanning && !cubit->state().usbDevices.isEmpty(); }));
    EXPECT_EQ(rig.plugin->scansStarted(), 1);
    EXPECT_FALSE(saveEnabled());

    // Leaving USB and coming back must reuse the known list. The short spin gives an unwanted
    // second scan time to raise the count above 1.
    click("labelPrinterType_network");
    click("labelPrinterType_usb");
    testing::spinFor(50);
    EXPECT_EQ(rig.plugin->scansStarted(), 1);

    auto *tile = find<QPushButton>("labelPrinterUsbDevice");
    ASSERT_NE(tile, nullptr);
    EXPECT_TRUE(tile->text().contains(QStringLiteral("Unknown · ID label_a")));
    QTest::mouseClick(tile, Qt::LeftButton);
    EXPECT_TRUE(saveEnabled());
    testing::saveScreenshot(card.get(), QStringLiteral("label_printer_card_usb"));
    click("labelPrinterSave");
    ASSERT_TRUE(waitUntil([&] { return !card->isEditing(); }));
    EXPECT_EQ(text("labelPrinterName"), QStringLiteral("Label Printer A"));
    EXPECT_TRUE(text("labelPrinterSubtitle").endsWith(QStringLiteral("label_a")));
}

TEST_F(LabelPrinterStatusCardTest, BluetoothShowsTheEmptyHintAndCannotBeSaved)
{
    makeCard();
    click("labelPrinterConfigure");
    click("labelPrinterType_bluetooth");
    // Choosing Bluetooth ends in an error message in the cubit's state. While the form is open the
    // hint stands in for it, and the error label stays hidden.
    ASSERT_TRUE(waitUntil([&] { return cubit->state().errorMessage.has_value(); }));
    auto *hint = find<QLabel>("labelPrinterEmptyHint");
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->text(), t("product.label.printer_config.no_printers"));
    EXPECT_FALSE(saveEnabled());
    EXPECT_FALSE(find<QLabel>("labelPrinterError")->isVisible());
    testing::saveScreenshot(card.get(), QStringLiteral("label_printer_card_bluetooth"));

    // The same button closes an open form, after which the error label carries the message.
    click("labelPrinterConfigure");
    EXPECT_EQ(find<QLabel>("labelPrinterError")->text(),
              QStringLiteral("Bluetooth printing is not supported on this platform"));
}

TEST_F(LabelPrinterStatusCardTest, DoneDropsTheEditsAndAnOpenFormIgnoresNewConfigurations)
{
    makeCard();
    click("labelPrinterConfigure");
    typeInto("labelPrinterAddress", QStringLiteral("10.0.0.9"));
    PrinterConfig arriving = cubit->state().config;
    arriving.ipAddress = QStringLiteral("10.1.1.1");
    await(cubit->updateConfig(arriving));
    EXPECT_EQ(find<QLineEdit>("labelPrinterAddress")->text(), QStringLiteral("10.0.0.9"));

    click("labelPrinterConfigure");
    EXPECT_FALSE(card->isEditing());
    click("labelPrinterConfigure");
    EXPECT_EQ(find<QLineEdit>("labelPrinterAddress")->text(), QStringLiteral("10.1.1.1"));
}

TEST_F(LabelPrinterStatusCardTest, BelowThreeHundredSixtyTheChipAndButtonGoUnderTheHeader)
{
    // Events are processed first so that a pending layout pass is done before positions are read.
    // Both are mapped to the card because a widget's own position is relative to its parent.
    const auto trailingBelowName = [&] {
        QWidget *trailing = find<QWidget>("labelPrinterTrailing");
        QApplication::processEvents();
        return trailing->mapTo(card.get(), QPoint(0, 0)).y()
               > find<QLabel>("labelPrinterLanguage")->mapTo(card.get(), QPoint(0, 0)).y();
    };
    // The switch lies strictly below 360: at 360 the parts stay side by side, at 359 they stack.
    makeCard(360);
    EXPECT_FALSE(trailingBelowName());
    card->resize(359, 420);
    EXPECT_TRUE(trailingBelowName());
    testing::saveScreenshot(card.get(), QStringLiteral("label_printer_card_340"));
}

TEST_F(LabelPrinterStatusCardTest, TheDefaultLabelProfileFollowsTheSavedPrinterSoThePrintGoesThere)
{
    // The stored default profile starts out on a second sink, so a print that followed the old
    // profile would show up there as a connection.
    PrinterSink first;
    ASSERT_TRUE(first.start());
    PrinterConfig profileConfig = cubit->state().config;
    profileConfig.profile = PrinterProfile::label;
    profileConfig.port = first.port();
    PrinterProfileEntity profile = PrinterProfileEntity::create(profileConfig, QStringLiteral("Default Label Printer"));
    profile.isDefault = true;
    rig.profiles->profiles = {profile};

    makeCard();
    click("labelPrinterConfigure");
    typeInto("labelPrinterPort", QString::number(sink.port()));
    saveAndWaitForTest();
    ASSERT_EQ(rig.profiles->profiles.size(), 1);
    EXPECT_EQ(rig.profiles->profiles[0].config.port, sink.port());

    ProductLabelConfig label;
    label.barcodeData = QStringLiteral("SKU-001");
    label.priceText = QStringLiteral("$1");
    label.productName = QStringLiteral("Tea");
    // Clears what the save's connection test left behind, so the wait below is met by the label's
    // own bytes.
    sink.clear();
    const PrintResult result = await(rig.service->printProductLabel(label));
    EXPECT_TRUE(result.success);
    EXPECT_TRUE(waitUntil([&] { return sink.connectionCount() > 0 && !sink.allBytes().isEmpty(); }));
    EXPECT_EQ(first.connectionCount(), 0);
}

} // namespace
} // namespace zv
