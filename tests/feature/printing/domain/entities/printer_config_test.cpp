/*
 * Pins down how PrinterConfig is read from JSON, written back, copied, compared and hashed, with
 * short checks of PrintResult and PaperWidth at the end. JSON text passes through
 * printerConfigParse into PrinterConfig::fromJson, and toJson gives the way back; a configuration
 * that is written and read again must equal the one it started from. Key order is checked on the
 * list from keys() and on the raw text. The tests share no state, so they can run in any order.
 */
#include "feature/printing/domain/entities/printer_config.h"

#include "feature/printing/esc_pos_test_support.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace zv {
namespace {

// Malformed text gives a null document whose object() is empty, so a typo in a test literal would
// read as an all-defaults configuration rather than report a parse error.
QJsonObject printerConfigParse(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

TEST(PrinterConfigJson, AnEmptyObjectReadsAsTheDefaultReceiptConfiguration)
{
    const PrinterConfig c = PrinterConfig::fromJson(QJsonObject());
    EXPECT_EQ(c, PrinterConfig::forRole(PrinterProfile::receipt));
    // The literals from here on repeat what the comparison above covers, because a default changed
    // in both fromJson and forRole would still compare equal there.
    EXPECT_EQ(c.name, QStringLiteral("Default Printer"));
    EXPECT_EQ(c.profile, PrinterProfile::receipt);
    EXPECT_EQ(c.paperWidth, PaperWidth::mm80);
    EXPECT_EQ(c.connectionType, PrinterConnectionType::network);
    EXPECT_EQ(c.printerLanguage, PrinterLanguage::escPos);
    EXPECT_EQ(c.labelDpi, 300);
    EXPECT_EQ(c.ipAddress, PrinterConfig::defaultIpAddress());
    EXPECT_EQ(c.port, 9100);
    // Each optional converts to true when it holds a value, even an empty text, so this single
    // check proves that all five device values are unset.
    EXPECT_FALSE(c.bluetoothDeviceId || c.bluetoothDeviceName || c.bluetoothServiceUuid ||
                 c.bluetoothCharacteristicUuid || c.usbDevicePath);
    EXPECT_EQ(c.fallbackCharset, QStringLiteral("UTF-8"));
    EXPECT_TRUE(c.autoPrintOnPayment);
    EXPECT_FALSE(c.invertLabelBitmap);
    EXPECT_EQ(c.maxRetries, 3);
    EXPECT_EQ(c.retryDelayMs, 2000);
    EXPECT_EQ(c.receiptOutputMode, ReceiptOutputMode::thermalCommand);
}

TEST(PrinterConfigJson, EnumerationNamesMustMatchExactlyOrFallBack)
{
    struct Case {
        const char *json;
        PaperWidth paper;
        PrinterProfile profile;
    };
    // Matching is case-sensitive, so "MM58" gives mm80 and not mm58. A number, flag or null in
    // place of a name also falls back instead of throwing, unlike the other fields tested below.
    const Case cases[] = {
        {R"({"paperWidth":"mm58","profile":"label"})", PaperWidth::mm58, PrinterProfile::label},
        {R"({"paperWidth":"MM58","profile":"Label"})", PaperWidth::mm80, PrinterProfile::receipt},
        {R"({"paperWidth":"mm100"})", PaperWidth::mm80, PrinterProfile::receipt},
        {R"({"paperWidth":58,"profile":true})", PaperWidth::mm80, PrinterProfile::receipt},
        {R"({"paperWidth":null,"profile":null})", PaperWidth::mm80, PrinterProfile::receipt},
    };
    for (const Case &c : cases) {
        const PrinterConfig config = PrinterConfig::fromJson(printerConfigParse(c.json));
        EXPECT_EQ(config.paperWidth, c.paper) << c.json;
        EXPECT_EQ(config.profile, c.profile) << c.json;
    }
}

TEST(PrinterConfigJson, AValueOfTheWrongKindFailsTheWholeRead)
{
    // Numbers are not converted from text, and 9100.5 is refused because a port must be whole. One
    // bad value throws, so no partly filled configuration comes back.
    for (const char *json : {R"({"port":"9100"})", R"({"port":9100.5})", R"({"name":5})",
                             R"({"autoPrintOnPayment":"true"})", R"({"maxRetries":true})",
                             R"({"usbDevicePath":12})", R"({"fallbackCharset":[]})"}) {
        EXPECT_THROW(PrinterConfig::fromJson(printerConfigParse(json)), json::JsonReadError) << json;
    }
}

TEST(PrinterConfigJson, NullGivesTheDefaultAndAnEmptyNameStaysEmpty)
{
    // A null counts as an absent key, while "" counts as a given value and replaces the default
    // name.
    const PrinterConfig c = PrinterConfig::fromJson(printerConfigParse(R"({"port":null,"name":"","ipAddress":null})"));
    EXPECT_EQ(c.port, 9100);
    EXPECT_EQ(c.name, QString());
    EXPECT_EQ(c.ipAddress, PrinterConfig::defaultIpAddress());
}

TEST(PrinterConfigJson, WritesThirteenKeysInOrderWithoutDeviceValues)
{
    const PrinterConfig c;
    const QStringList expected{
        QStringLiteral("name"),          QStringLiteral("profile"),           QStringLiteral("paperWidth"),
        QStringLiteral("connectionType"), QStringLiteral("printerLanguage"),  QStringLiteral("labelDpi"),
        QStringLiteral("ipAddress"),     QStringLiteral("port"),              QStringLiteral("autoPrintOnPayment"),
        QStringLiteral("invertLabelBitmap"), QStringLiteral("maxRetries"),    QStringLiteral("retryDelayMs"),
        QStringLiteral("receiptOutputMode"),
    };
    // The order is checked on keys() because a QJsonObject sorts its keys by name and would lose
    // it; the conversion on the next line therefore proves only the values.
    EXPECT_EQ(c.toJson().keys(), expected);
    EXPECT_EQ(PrinterConfig::fromJson(c.toJson().toJsonObject()), c);

    const QByteArray text = c.toJson().toJsonText();
    EXPECT_TRUE(text.startsWith(R"({"name":"Default Printer","profile":"receipt","paperWidth":"mm80",)"))
        << text.constData();
    EXPECT_TRUE(text.endsWith(R"("maxRetries":3,"retryDelayMs":2000,"receiptOutputMode":"thermalCommand"})"))
        << text.constData();
    EXPECT_EQ(PrinterConfig::fromJson(QJsonDocument::fromJson(text).object()), c);
}

TEST(PrinterConfigJson, DeviceValuesAreWrittenAfterThePortOnlyWhenSet)
{
    PrinterConfig c;
    c.usbDevicePath = QStringLiteral("EPSON_TM");
    c.bluetoothDeviceName = QStringLiteral("BT-58");
    const QStringList keys = c.toJson().keys();
    // Thirteen fixed keys plus two device values make 15. The port sits at index 7, so the device
    // values take 8 and 9, with Bluetooth before USB although they were set the other way round
    // here.
    ASSERT_EQ(keys.size(), 15);
    EXPECT_EQ(keys.at(7), QStringLiteral("port"));
    EXPECT_EQ(keys.at(8), QStringLiteral("bluetoothDeviceName"));
    EXPECT_EQ(keys.at(9), QStringLiteral("usbDevicePath"));
    EXPECT_EQ(PrinterConfig::fromJson(c.toJson().toJsonObject()), c);
}

TEST(PrinterConfigJson, AnotherCodePageIsWrittenLastAndReadBack)
{
    const PrinterConfig c = PrinterConfig::fromJson(printerConfigParse(R"({"fallbackCharset":"CP437"})"));
    EXPECT_EQ(c.fallbackCharset, QStringLiteral("CP437"));
    const QStringList keys = c.toJson().keys();
    EXPECT_EQ(keys.last(), QStringLiteral("fallbackCharset"));
    // The charset key comes after the usual last key. It is left out while the value is the
    // default UTF-8, as the check on a default configuration below shows.
    EXPECT_EQ(keys.at(keys.size() - 2), QStringLiteral("receiptOutputMode"));
    EXPECT_EQ(PrinterConfig::fromJson(c.toJson().toJsonObject()), c);
    EXPECT_FALSE(PrinterConfig().toJson().keys().contains(QStringLiteral("fallbackCharset")));
    EXPECT_EQ(PrinterConfig().copyWith({.fallbackCharset = QStringLiteral("TIS-620")}).fallbackCharset,
              QStringLiteral("TIS-620"));
}

TEST(PrinterConfigCopy, TellsALeftOutArgumentFromOneGivenAsNone)
{
    PrinterConfig c;
    c.usbDevicePath = QStringLiteral("usb-1");
    c.bluetoothDeviceId = QStringLiteral("AA:BB");
    c.bluetoothServiceUuid = QStringLiteral("svc");

    EXPECT_EQ(c.copyWith(), c);

    // An optional device value has three cases in copyWith: left out keeps it, std::nullopt clears
    // it, and a text replaces it.
    const PrinterConfig cleared = c.copyWith({.usbDevicePath = std::nullopt});
    EXPECT_FALSE(cleared.usbDevicePath);
    EXPECT_EQ(cleared.bluetoothDeviceId, c.bluetoothDeviceId);
    EXPECT_EQ(cleared.bluetoothServiceUuid, c.bluetoothServiceUuid);

    // The address is not optional in the configuration, so std::nullopt here means "keep", while
    // an empty text is a real replacement.
    EXPECT_EQ(c.copyWith({.ipAddress = std::nullopt}).ipAddress, c.ipAddress);
    EXPECT_EQ(c.copyWith({.ipAddress = QString()}).ipAddress, QString());
    EXPECT_EQ(c.copyWith({.usbDevicePath = QStringLiteral("usb-2")}).usbDevicePath, QStringLiteral("usb-2"));
    // Going to 9200 and 5 and back to the defaults 9100 and 3 must restore equality, which shows
    // that the other fields, device values included, survive both copies.
    EXPECT_EQ(c.copyWith({.port = 9200, .maxRetries = 5}).copyWith({.port = 9100, .maxRetries = 3}), c);
}

TEST(PrinterConfigEquality, EqualConfigurationsHashAlikeAndEveryFieldCounts)
{
    PrinterConfig a;
    PrinterConfig b;
    // Only equal configurations need equal hashes; unequal ones may collide, so the cases below
    // compare the values and not their hashes.
    EXPECT_EQ(qHash(a), qHash(b));
    b.fallbackCharset = QStringLiteral("CP437");
    EXPECT_NE(a, b);
    // Resetting b leaves the Bluetooth value as the only difference in the next comparison.
    b = a;
    b.bluetoothCharacteristicUuid = QStringLiteral("x");
    EXPECT_NE(a, b);
}

TEST(PrintResult, ResultsAreEqualOnlyWithTheSameAttempts)
{
    const PrintResult a{false, QStringLiteral("Printer offline"), 3};
    const PrintResult b{false, QStringLiteral("Printer offline"), 3};
    // Differs from the other two only in the last value, 2 against 3, so that value alone must
    // break equality.
    const PrintResult c{false, QStringLiteral("Printer offline"), 2};
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

TEST(PaperWidth, CarriesItsDotsAndColumnsAndTextForm)
{
    // Both widths come to 12 dots per column: 384 / 12 = 32 and 576 / 12 = 48. A change to one
    // number of a pair breaks that ratio.
    EXPECT_EQ(paperDots(PaperWidth::mm58), 384);
    EXPECT_EQ(paperCharsPerLine(PaperWidth::mm58), 32);
    EXPECT_EQ(paperDots(PaperWidth::mm80), 576);
    EXPECT_EQ(paperCharsPerLine(PaperWidth::mm80), 48);
    EXPECT_EQ(enumText(PaperWidth::mm80), QStringLiteral("PaperWidth.mm80"));
}

} // namespace
} // namespace zv
