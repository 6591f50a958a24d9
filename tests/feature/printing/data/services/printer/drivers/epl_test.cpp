/*
 * Checks the EPL print jobs the driver builds for product labels, receipts and the test page.
 * Label tests split the job into commands and look at the text, barcode and image commands;
 * receipt and test page jobs are compared with recorded files. Exact coordinates matter here,
 * because they show that text alignment, barcode fitting and line spacing work together. Text the
 * printer's own fonts cannot draw takes another route and leaves as an image.
 */
#include "feature/printing/data/services/printer/drivers/epl_driver.h"

#include "feature/printing/data/services/printer/barcode_fit.h"
#include "feature/printing/esc_pos_test_support.h"
#include "feature/printing/label_test_support.h"

#include "support/wait.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace zv {
namespace {

using testing::commandStartingWith;
using testing::commandTexts;
using testing::sampleLabel;
using testing::strings;
using BarcodeType = BarcodeLabelType;

// Label printer settings for EPL, at 203 dpi unless a test asks for another resolution.
PrinterConfig eplPrinter(int dpi = 203)
{
    return testing::labelPrinter(PrinterLanguage::epl, dpi);
}

TEST(EplLabel, TextsUseTheTallestReadableResidentFontInTheirBoxes)
{
    EplDriver driver;
    // 50 x 80 mm at 203 dpi: font 4 (24 dots, 3 mm) in 25-dot lines, placed by each text's alignment.
    const QStringList large = commandTexts(
        driver.labelBytes(sampleLabel(BarcodeType::code128, QStringLiteral("ABC-12345")), eplPrinter()));
    // The coordinates follow from a 368-dot content area starting at 16 and 14 dots a character.
    // The price is right-aligned: 16 + 368 - 5 x 14 = 314. The barcode text is centred: 16 + (368
    // - 126) / 2 = 137. The Code 128 symbol has 134 modules; 2 dots each would leave only 100 dots
    // for quiet zones that need 102, so it is printed at 1 dot and centred at 133.
    EXPECT_EQ(large, strings({"N", "q400", "Q663,24", "A16,234,0,4,1,1,N,\"Jasmine Rice 5k\"",
                              "A314,263,0,4,1,1,N,\"$0.75\"", "A137,380,0,4,1,1,N,\"ABC-12345\"",
                              "B133,296,0,1,1,1,80,N,\"ABC-12345\"", "P1"}));
    // 300 dpi: font 3 (36 dots) in 37-dot lines.
    const QByteArray fine =
        driver.labelBytes(sampleLabel(BarcodeType::code128, QStringLiteral("ABC-12345")), eplPrinter(300));
    EXPECT_TRUE(commandStartingWith(fine, QStringLiteral("A")).contains(QStringLiteral(",0,3,1,1,N,\"Jasmine Rice 5k\"")));
}

TEST(EplLabel, BarcodeTypesAndNoBarsWithoutData)
{
    EplDriver driver;
    struct Row {
        BarcodeType type;
        std::optional<QString> data;
        const char *prefix;
        const char *content;
    };
    // The prefix holds the rotation, always 0 here, and the EPL code for the barcode type. The
    // content must end the command, so nothing may follow the quoted data.
    const QList<Row> rows = {
        {BarcodeType::code128, QStringLiteral("ABC-12345"), ",0,1,", "\"ABC-12345\""},
        {BarcodeType::code39, QStringLiteral("A1"), ",0,3,", "\"A1\""},
        {BarcodeType::ean13, QStringLiteral("5901234123457"), ",0,E30,", "\"5901234123457\""},
        {BarcodeType::upcA, QStringLiteral("042100005264"), ",0,UA0,", "\"042100005264\""},
    };
    for (const Row &row : rows) {
        const QString line =
            commandStartingWith(driver.labelBytes(sampleLabel(row.type, row.data), eplPrinter()), QStringLiteral("B"));
        EXPECT_TRUE(line.contains(QString::fromLatin1(row.prefix))) << line.toStdString();
        EXPECT_TRUE(line.endsWith(QString::fromLatin1(row.content))) << line.toStdString();
    }
    // A label without barcode data must produce no bar command at all, rather than one with empty
    // quotes.
    EXPECT_TRUE(commandStartingWith(driver.labelBytes(sampleLabel(BarcodeType::code128, std::nullopt), eplPrinter()),
                                    QStringLiteral("B"))
                    .isEmpty());
}

TEST(EplLabel, QrCodeCarriesItsScaleAndHighCorrection)
{
    EplDriver driver;
    const QByteArray job = driver.labelBytes(sampleLabel(BarcodeType::qrCode, QStringLiteral("ABC-12345")), eplPrinter());
    // EPL commands are case-sensitive: the lowercase b draws two-dimensional codes, the uppercase
    // B bars.
    const QString qr = commandStartingWith(job, QStringLiteral("b"));
    // The pattern is anchored at both ends, so an additional parameter would fail. Position and
    // scale may vary, but model 2 and correction level H are fixed.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^b\\d+,\\d+,Q,m2,s\\d+,eH,\"ABC-12345\"$")).match(qr).hasMatch())
        << qr.toStdString();
}

TEST(EplLabel, TextThePrinterCannotDrawGoesOutPainted)
{
    EplDriver driver;
    ProductLabelConfig l = sampleLabel(BarcodeType::code128, QStringLiteral("ABC-12345"));
    l.productName = QStringLiteral("\u17A2\u1784\u17D2\u1780\u179A \"Jasmine\"");
    l.priceText = QStringLiteral("\u17DB3,000");
    // Without this the barcode's own text would be sent as an A command, and the check below that
    // no such command remains could not hold.
    l.showBarcodeText = false;
    const QByteArray job = testing::await(driver.buildLabelBytes(l, eplPrinter(), 1));
    // Two GW images across the 368-dot content, 25 rows each, in place of question marks.
    static const QRegularExpression image(QStringLiteral("GW16,\\d+,46,25,"));
    // Reading the job as Latin-1 turns each byte into one character, so the image data cannot
    // upset the search. The width of 46 is in bytes: 368 / 8. One image is the name and the other
    // the price.
    EXPECT_EQ(QString::fromLatin1(job).count(image), 2);
    EXPECT_TRUE(commandStartingWith(job, QStringLiteral("A")).isEmpty());
}

TEST(EplReceipt, MatchesTheRecordedJobAndEndsWithItsLength)
{
    EplDriver driver;
    const QByteArray job = driver.receiptBytes(testing::sampleLabelReceipt(), eplPrinter());
    testing::expectGolden(job, QStringLiteral("epl_receipt_80mm.bin"));
    const QStringList commands = commandTexts(job);
    // The form length comes after the content, right before the print command. Here the last text
    // starts at 337 and the length is 382.
    EXPECT_EQ(commands.mid(commands.size() - 4),
              strings({"LO0,332,639,2", "A10,337,0,2,1,1,N,\"Thank you for your purchase!\"", "Q382,24", "P1"}));
}

TEST(EplReceipt, LongItemNamesAreCut)
{
    EplDriver driver;
    ReceiptData r;
    r.items = {{QString(20, QLatin1Char('a')), 1, 1, 1, std::nullopt}, {QString(21, QLatin1Char('b')), 1, 1, 1, {}}};
    const QByteArray job = driver.receiptBytes(r, eplPrinter());
    // Twenty characters are the most an item name keeps. At 21 the name is cut to 19 and a full
    // stop takes the last place, so the column never grows. The second item sits 34 dots lower, at
    // 124.
    EXPECT_TRUE(job.contains(QByteArray("A10,90,0,2,1,1,N,\"" + QByteArray(20, 'a') + "\"\n")));
    EXPECT_TRUE(job.contains(QByteArray("A10,124,0,2,1,1,N,\"" + QByteArray(19, 'b') + ".\"\n")));
}

TEST(EplTestPage, MatchesTheRecordedJob)
{
    EplDriver driver;
    testing::expectGolden(driver.testPageBytes(eplPrinter()), QStringLiteral("epl_test_page_80mm.bin"));
}

} // namespace
} // namespace zv
