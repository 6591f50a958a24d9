/*
 * Runs the ZPL driver on sample labels, receipts and a test page, with no printer involved, and
 * checks the bytes it returns. Label jobs are split into commands and compared by exact text or by
 * pattern, while the receipt and the test page are compared whole with recorded jobs. Positions
 * are dots at 203 dpi, so a 2 mm margin is 16 dots.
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
    // A caret or tilde starts a command in ZPL, so one left in the field data would break the job.
    // Both are dropped: A^B~C prints as ABC.
    l.productName = QStringLiteral("A^B~C");
    // The block is centred both ways. The bars take 134 dots, so (400 - 134) / 2 = 133 is their
    // left edge; the rows run from 234 to 380 + 25 = 405, which leaves 234 of the 639 dots below.
    // The caption is sent before the bars though it sits under them, at 296 + 80 + 4.
    const QStringList commands = commandTexts(driver.labelBytes(l, zplPrinter()));
    // The boxes of the TSPL job: one layout for every language.
    EXPECT_EQ(commands, strings({"^XA", "^PW400", "^LL639", "^PR2", "^MD10", "^CI28",
                                 "^FO16,234^A0N,25,0^FB368,1,0,L^FDABC^FS",
                                 "^FO16,263^A0N,25,0^FB368,1,0,R^FD$0.75^FS",
                                 "^FO16,380^A0N,25,0^FB368,1,0,C^FDABC-12345^FS", "^BY1,3,80",
                                 "^FO133,296^BCN,80,N,N,N^FDABC-12345^FS", "^XZ"}));
}

TEST(ZplLabel, SmallStocksFollowTheDesignsAlignments)
{
    ZplDriver driver;
    ProductLabelConfig l = sampleLabel(BarcodeType::code39, QStringLiteral("A1"), LabelSize::size32x25);
    l.nameTextAlign = LabelTextAlign::center;
    l.showBarcodeText = false;
    const QByteArray job = driver.labelBytes(l, zplPrinter());
    // The margin is 4 dots on this stock, which leaves 256 - 8 = 248 for the text blocks below.
    EXPECT_TRUE(job.contains("^FO4,"));
    EXPECT_TRUE(job.contains("^A0N,25,0^FB248,1,0,C^FDJasmine Rice 5k^FS")) << job.toStdString();
    EXPECT_TRUE(job.contains("^A0N,25,0^FB248,1,0,R^FD$0.75^FS"));
    // The bar height is left open. The last N before the data keeps the printer from adding its
    // own text line.
    static const QRegularExpression bars(QStringLiteral("\\^B3N,N,(\\d+),N,N\\^FDA1\\^FS"));
    EXPECT_TRUE(bars.match(QString::fromUtf8(job)).hasMatch()) << job.toStdString();
}

TEST(ZplLabel, QrCodeUnderTheNameAndPriceWithNothingOverIt)
{
    ZplDriver driver;
    ProductLabelConfig l = sampleLabel(BarcodeType::qrCode, QStringLiteral("A^B"));
    l.showBarcodeText = false;
    const QStringList shown = commandTexts(driver.labelBytes(l, zplPrinter()));
    // Six header commands, the name, the price, the symbol and ^XZ make ten; the indexes below
    // depend on that order.
    ASSERT_EQ(shown.size(), 10);
    EXPECT_TRUE(shown.at(6).endsWith(QStringLiteral("^FDJasmine Rice 5k^FS")));
    EXPECT_TRUE(shown.at(7).endsWith(QStringLiteral("^FD$0.75^FS")));
    static const QRegularExpression qr(QStringLiteral("^\\^FO(\\d+),(\\d+)\\^BQN,2,(\\d+),H\\^FDQA,AB\\^FS$"));
    const QRegularExpressionMatch m = qr.match(shown.at(8));
    ASSERT_TRUE(m.hasMatch()) << shown.at(8).toStdString();
    // The price starts at 263 and is 25 dots high, so the symbol has to start below 288.
    EXPECT_GT(m.captured(2).toInt(), 263 + 25);
    EXPECT_FALSE(shown.join(QString()).contains(QStringLiteral("^GB")));
}

TEST(ZplReceipt, MatchesTheRecordedJobAndItsLengthFollowsTheLastRule)
{
    ZplDriver driver;
    const QByteArray job = driver.receiptBytes(testing::sampleLabelReceipt(), zplPrinter());
    testing::expectGolden(job, QStringLiteral("zpl_receipt_80mm.bin"));

    static const QRegularExpression rule(QStringLiteral("^\\^FO0,(\\d+)\\^GB639,2,2\\^FS$"));
    // Stays -1 if no rule matches, which fails the check after the loop. Later matches overwrite
    // earlier ones.
    int lastRule = -1;
    for (const QString &command : commandTexts(job)) {
        const QRegularExpressionMatch match = rule.match(command);
        if (match.hasMatch())
            lastRule = match.captured(1).toInt();
    }
    EXPECT_EQ(lastRule, 453);
    // The label length is sent last, once the content is placed: 453 + 58 = 511.
    EXPECT_TRUE(job.endsWith("^LL511\n^XZ\n"));
}

TEST(ZplReceipt, LongItemNamesEndWithAnEllipsis)
{
    ZplDriver driver;
    ReceiptData r;
    // A name of 25 characters fits whole. One of 26 keeps 24 and gets the ellipsis, so it still
    // fills 25 places; in UTF-8 that one character is three bytes.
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
