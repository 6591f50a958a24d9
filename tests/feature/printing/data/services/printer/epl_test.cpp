/*
 * Checks the EPL driver's jobs for labels, receipts and the test page by reading the commands it
 * returns, without a printer. Label tests look at single commands or at the whole list, and cover
 * the layout per stock, the barcode types, the limit on QR cells and the replacement of characters
 * outside Latin-1. The receipt and the test page are compared with recorded jobs. Positions are
 * dots, at 203 dpi except in the QR test.
 */
#include "feature/printing/data/services/printer/drivers/epl_driver.h"

#include "feature/printing/data/services/printer/barcode_fit.h"
#include "feature/printing/esc_pos_test_support.h"
#include "feature/printing/label_test_support.h"

#include "support/wait.h"

#include <gtest/gtest.h>

namespace zv {
namespace {

using testing::commandStartingWith;
using testing::commandTexts;
using testing::sampleLabel;
using testing::strings;
using BarcodeType = BarcodeLabelType;

PrinterConfig eplPrinter(int dpi = 203)
{
    return testing::labelPrinter(PrinterLanguage::epl, dpi);
}

TEST(EplLabel, SmallStocksCapTheMarginAndKeepThePriceBelow)
{
    EplDriver driver;
    // 32 x 25 mm: 256 x 197 dots, the 2 mm margin printed as 0.5 mm (4 dots); compact fonts.
    const QStringList small =
        commandTexts(driver.labelBytes(sampleLabel(BarcodeType::code128, QStringLiteral("ABC-12345"), LabelSize::size32x25),
                                       eplPrinter()));
    // The name is set in font 2 here, while the larger stock below uses font 3.
    EXPECT_EQ(small.mid(0, 4), strings({"N", "q256", "Q224,24", "A4,4,0,2,1,1,N,\"Jasmine Rice 5k\""}));
    // 248 dots of content are under 38 mm: the price has a line of its own at the bottom.
    EXPECT_TRUE(small.at(small.size() - 2).startsWith(QStringLiteral("A4,")))
        << small.join(QLatin1Char('|')).toStdString();
    // The price is the last command before P1, and starts at the left margin instead of being
    // right-aligned.
    EXPECT_TRUE(small.at(small.size() - 2).endsWith(QStringLiteral(",0,3,1,1,N,\"$0.75\"")));
    EXPECT_EQ(small.constLast(), QStringLiteral("P1"));

    // 50 x 80 mm keeps 2 mm (16 dots) and puts the price on the name's line, right-aligned.
    const QStringList large = commandTexts(
        driver.labelBytes(sampleLabel(BarcodeType::code128, QStringLiteral("ABC-12345")), eplPrinter()));
    // The price ends at the right margin: five characters of 15 dots from 309 reach 384, which is
    // 400 - 16. The bars are 134 dots wide and centred, so they start at 133. The form length 663
    // is the 639 dots of 80 mm plus the 24 of the gap.
    EXPECT_EQ(large, strings({"N", "q400", "Q663,24", "A16,16,0,3,1,1,N,\"Jasmine Rice 5k\"",
                              "A309,16,0,4,1,1,N,\"$0.75\"", "B133,61,0,1,1,2,552,B,\"ABC-12345\"", "P1"}));
}

TEST(EplLabel, BarcodeTypesAndTheDefaultData)
{
    EplDriver driver;
    struct Row {
        BarcodeType type;
        // Without a value the driver encodes eight zeros, as the last row expects.
        std::optional<QString> data;
        const char *prefix;
        const char *content;
    };
    const QList<Row> rows = {
        {BarcodeType::code128, QStringLiteral("ABC-12345"), ",0,1,", "\"ABC-12345\""},
        {BarcodeType::code39, QStringLiteral("A1"), ",0,3,", "\"A1\""},
        {BarcodeType::ean13, QStringLiteral("5901234123457"), ",0,E30,", "\"5901234123457\""},
        {BarcodeType::upcA, QStringLiteral("042100005264"), ",0,UA0,", "\"042100005264\""},
        {BarcodeType::code128, std::nullopt, ",0,1,", "\"00000000\""},
    };
    for (const Row &row : rows) {
        // The match depends on case: a capital B is a bar code, a small b the QR symbol of the
        // next test.
        const QString line =
            commandStartingWith(driver.labelBytes(sampleLabel(row.type, row.data), eplPrinter()), QStringLiteral("B"));
        EXPECT_TRUE(line.contains(QString::fromLatin1(row.prefix))) << line.toStdString();
        EXPECT_TRUE(line.endsWith(QString::fromLatin1(row.content))) << line.toStdString();
    }
}

TEST(EplLabel, QrCellAboveNineIsSentAsNineAtTheFitsPosition)
{
    EplDriver driver;
    // 600 dpi gives a 12-dot module.
    const QByteArray job =
        driver.labelBytes(sampleLabel(BarcodeType::qrCode, QStringLiteral("ABC-12345")), eplPrinter(600));
    // The cell is sent as 9, but the position comes from the 12-dot module: the symbol counts as
    // 21 x 12 = 252 dots, and (1181 - 252) / 2 gives 464 on a label 1181 dots wide. The caption
    // below follows the same size, at 836 + 252 + 4 = 1092.
    EXPECT_EQ(commandStartingWith(job, QStringLiteral("b")), QStringLiteral("b464,836,Q,m2,cH,d09,\"ABC-12345\""));
    // The caption goes under the symbol of 21 x 12 dots.
    EXPECT_TRUE(job.contains("A545,1092,0,2,1,1,N,\"ABC-12345\"\n"));
}

TEST(EplLabel, TextAboveLatin1PrintsAsQuestionMarks)
{
    EplDriver driver;
    ProductLabelConfig l = sampleLabel(BarcodeType::code128, QStringLiteral("ABC-12345"));
    // Five Khmer code points, so five question marks. The double quotes would end the EPL string
    // early and become single ones.
    l.productName = QStringLiteral("\u17A2\u1784\u17D2\u1780\u179A \"Jasmine\"");
    // The riel sign is outside Latin-1 as well; the digits and the comma stay.
    l.priceText = QStringLiteral("\u17DB3,000");
    const QByteArray job = testing::await(driver.buildLabelBytes(l, eplPrinter(), 1));
    EXPECT_TRUE(job.contains("A16,16,0,3,1,1,N,\"????? 'Jasmine'\"\n"));
    EXPECT_TRUE(job.contains(",0,4,1,1,N,\"?3,000\"\n"));
}

TEST(EplReceipt, MatchesTheRecordedJobAndEndsWithItsLength)
{
    EplDriver driver;
    const QByteArray job = driver.receiptBytes(testing::sampleLabelReceipt(), eplPrinter());
    testing::expectGolden(job, QStringLiteral("epl_receipt_80mm.bin"));
    const QStringList commands = commandTexts(job);
    // The form length comes near the end of the job, after the drawing commands, and the print
    // command closes it.
    EXPECT_EQ(commands.mid(commands.size() - 4),
              strings({"LO0,332,639,2", "A10,337,0,2,1,1,N,\"Thank you for your purchase!\"", "Q382,24", "P1"}));
}

TEST(EplReceipt, LongItemNamesAreCut)
{
    EplDriver driver;
    ReceiptData r;
    // 20 characters fit whole. A name of 21 keeps 19 and ends with a full stop, so it also takes
    // 20 places.
    r.items = {{QString(20, QLatin1Char('a')), 1, 1, 1, std::nullopt}, {QString(21, QLatin1Char('b')), 1, 1, 1, {}}};
    const QByteArray job = driver.receiptBytes(r, eplPrinter());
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
