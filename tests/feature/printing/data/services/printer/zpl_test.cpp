/*
 * Pins the ZPL that the driver writes for labels, receipts and the test page. Short label jobs are
 * split into single commands and compared by position, so inserting or reordering a command shifts
 * the indexes used here. The receipt and the test page are compared as whole jobs with recorded
 * files, and single lines are then checked for lengths, shortened names and removed control
 * characters.
 */
#include "feature/printing/data/services/printer/drivers/zpl_driver.h"

#include "feature/printing/esc_pos_test_support.h"
#include "feature/printing/label_test_support.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace zv {
namespace {

using testing::commandTexts;
using testing::sampleLabel;
using testing::strings;
using BarcodeType = BarcodeLabelType;

PrinterConfig zplPrinter(int dpi = 203)
{
    return testing::labelPrinter(PrinterLanguage::zpl, dpi);
}

TEST(ZplLabel, HeaderAndTextsWithoutCaretsOrTildes)
{
    ZplDriver driver;
    ProductLabelConfig l = sampleLabel(BarcodeType::code128, QStringLiteral("ABC-12345"));
    // Caret and tilde start commands in ZPL, so left in a field they would be read as commands;
    // the name must arrive as ABC.
    l.productName = QStringLiteral("A^B~C");
    const QStringList commands = commandTexts(driver.labelBytes(l, zplPrinter()));
    EXPECT_EQ(commands.mid(0, 8), strings({"^XA", "^PW400", "^LL639", "^PR2", "^MD10", "^CI28",
                                           "^FO16,16^CF0,30^FDABC^FS", "^FO16,16^CF0,40^FB368,1,,R^FD$0.75^FS"}));
    EXPECT_EQ(commands.mid(8), strings({"^BY1,3,552", "^FO133,61^BCN,552,Y,N,N^FDABC-12345^FS", "^XZ"}));
}

TEST(ZplLabel, SmallStocksFollowTheDesignsAlignments)
{
    ZplDriver driver;
    ProductLabelConfig l = sampleLabel(BarcodeType::code39, QStringLiteral("A1"), LabelSize::size32x25);
    l.nameTextAlign = LabelTextAlign::center;
    l.showBarcodeText = false;
    const QStringList commands = commandTexts(driver.labelBytes(l, zplPrinter()));
    // The text block is 248 dots wide with 4 dots on either side, together 256, which is 32 mm at
    // 203 dpi.
    EXPECT_EQ(commands.at(6), QStringLiteral("^FO4,4^CF0,25^FB248,1,,C^FDJasmine Rice 5k^FS"));
    EXPECT_TRUE(commands.at(8).startsWith(QStringLiteral("^FO"))) << commands.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(commands.at(8).contains(QStringLiteral("^B3N,N,127,N,N^FDA1^FS")));
    EXPECT_TRUE(commands.at(9).endsWith(QStringLiteral("^CF0,30^FB248,1,,R^FD$0.75^FS")));
}

TEST(ZplLabel, QrPanelCarriesTheNameAndPriceOnlyWhenShown)
{
    ZplDriver driver;
    ProductLabelConfig l = sampleLabel(BarcodeType::qrCode, QStringLiteral("A^B"));
    l.showBarcodeText = false;
    const QStringList shown = commandTexts(driver.labelBytes(l, zplPrinter()));
    // The white box is as thick as it is wide, 37 dots, so it is filled and clears a patch over
    // the QR code for the two texts. Both are cut to four characters, and the price starts one
    // 15-dot line below the name, at 345.
    EXPECT_EQ(shown.mid(8), strings({"^FO158,305^BQN,2,4,H^FDQA,AB^FS", "^FO181,328^GB37,37,37,W,0^FS",
                                     "^FO181,330^CF0,15^FB37,1,,C^FDJasm^FS", "^FO181,345^CF0,15^FB37,1,,C^FD$0.7^FS",
                                     "^XZ"}));

    l.showProductName = false;
    l.showPrice = false;
    const QByteArray hidden = driver.labelBytes(l, zplPrinter());
    EXPECT_FALSE(hidden.contains("^GB"));
    EXPECT_TRUE(hidden.contains("^FDQA,AB^FS"));
}

TEST(ZplReceipt, MatchesTheRecordedJobAndItsLengthFollowsTheLastRule)
{
    ZplDriver driver;
    const QByteArray job = driver.receiptBytes(testing::sampleLabelReceipt(), zplPrinter());
    testing::expectGolden(job, QStringLiteral("zpl_receipt_80mm.bin"));

    static const QRegularExpression rule(QStringLiteral("^\\^FO0,(\\d+)\\^GB639,2,2\\^FS$"));
    // Stays -1 when no rule matches, so a changed rule format fails the check below. The job
    // length comes after the content: 453 for the last rule plus 58 gives 511.
    int lastRule = -1;
    for (const QString &command : commandTexts(job)) {
        const QRegularExpressionMatch match = rule.match(command);
        if (match.hasMatch())
            lastRule = match.captured(1).toInt();
    }
    EXPECT_EQ(lastRule, 453);
    EXPECT_TRUE(job.endsWith("^LL511\n^XZ\n"));
}

TEST(ZplReceipt, LongItemNamesEndWithAnEllipsis)
{
    ZplDriver driver;
    ReceiptData r;
    // The limit is 25 characters including the ellipsis: 25 stay whole, while 26 become 24 and the
    // three UTF-8 bytes of the ellipsis.
    r.items = {{QString(25, QLatin1Char('a')), 1, 1, 1, std::nullopt}, {QString(26, QLatin1Char('b')), 1, 1, 1, {}}};
    const QByteArray job = driver.receiptBytes(r, zplPrinter());
    EXPECT_TRUE(job.contains(QByteArray("^FO10,161^CF0,18^FD" + QByteArray(25, 'a') + "^FS\n")));
    EXPECT_TRUE(job.contains(QByteArray("^FO10,183^CF0,18^FD" + QByteArray(24, 'b') + "\xE2\x80\xA6^FS\n")));
}

TEST(ZplTestPage, MatchesTheRecordedJobWithTheNameEscaped)
{
    ZplDriver driver;
    testing::expectGolden(driver.testPageBytes(zplPrinter()), QStringLiteral("zpl_test_page_80mm.bin"));
    PrinterConfig printer = zplPrinter();
    printer.name = QStringLiteral("P^X~Y");
    EXPECT_TRUE(driver.testPageBytes(printer).contains("^FO10,70^CF0,25^FDPrinter: PXY^FS\n"));
}

} // namespace
} // namespace zv
