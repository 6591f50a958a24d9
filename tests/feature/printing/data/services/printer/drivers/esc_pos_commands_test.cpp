/*
 * Checks the ESC/POS building blocks byte by byte: printer commands, text encoding, rules,
 * barcodes and QR codes, followed by the text helpers for columns, money and Khmer detection. The
 * functions are static and called directly, without a printer or a receipt. Commands that carry
 * data also carry its length, so several tests use 300 characters or rows to go past what one byte
 * can count.
 */
#include "feature/printing/data/services/printer/drivers/esc_pos_driver.h"

#include "feature/printing/esc_pos_test_support.h"

#include <gtest/gtest.h>

namespace zv {
namespace {

using testing::bytes;
using D = EscPosDriver;

TEST(EscPosCommands, BuildersGiveTheirExactBytes)
{
    // The leading 27 is ESC and 29 is GS. Double height and double size share the ESC ! command,
    // which sets the whole print mode at once: 16 is height, 48 is height plus width (16 + 32),
    // and switching either off sends 0 and clears both. A raster image gives its width in bytes
    // and its height in rows, two bytes each.
    const std::pair<QByteArray, QByteArray> cases[] = {
        {D::cmdInit(), bytes({27, 64})},
        {D::cmdCodePage(), bytes({27, 116, 16})},
        {D::cmdLineSpacing(), bytes({27, 51, 30})},
        {D::cmdAlign(EscPosAlign::left), bytes({27, 97, 0})},
        {D::cmdAlign(EscPosAlign::center), bytes({27, 97, 1})},
        {D::cmdAlign(EscPosAlign::right), bytes({27, 97, 2})},
        {D::cmdBold(true), bytes({27, 69, 1})},
        {D::cmdBold(false), bytes({27, 69, 0})},
        {D::cmdDoubleHeight(true), bytes({27, 33, 16})},
        {D::cmdDoubleHeight(false), bytes({27, 33, 0})},
        {D::cmdDoubleSize(true), bytes({27, 33, 48})},
        {D::cmdDoubleSize(false), bytes({27, 33, 0})},
        {D::cmdFeed(4), bytes({27, 100, 4})},
        {D::cmdPartialCut(), bytes({29, 86, 66, 0})},
        {D::cmdOpenCashDrawer(), bytes({27, 112, 0, 25, 250})},
        {D::cmdRasterImage(bytes({0xFF, 0x00}), 1, 2), bytes({29, 118, 48, 0, 1, 0, 2, 0, 0xFF, 0x00})},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(cases[i].first, cases[i].second) << "case " << i;
}

TEST(EscPosCommands, TextIsOneBytePerCodePointWithQuestionMarksAboveLatin1)
{
    // Latin-1 characters keep their code as the byte, so é is 233. In the emoji case below, the
    // literal is split before "b" because that letter would otherwise be read as part of the hex
    // escape.
    EXPECT_EQ(D::cmdText(QStringLiteral("Caf\u00e9")), bytes({67, 97, 102, 233}));
    EXPECT_EQ(D::cmdText(QStringLiteral("\u20ac5")), bytes({63, 53}));
    // A code point beyond U+FFFF is one character, so one "?".
    EXPECT_EQ(D::cmdText(QString::fromUtf8("a\xF0\x9F\x98\x80" "b")), bytes({97, 63, 98}));
    EXPECT_EQ(D::cmdText(QStringLiteral("\u17DB")), bytes({63}));
    EXPECT_EQ(D::cmdText(QString()), QByteArray());
}

TEST(EscPosCommands, RulesMapBoxDrawingLinesToDashesAndEquals)
{
    // Single box-drawing lines become dashes and double ones, from U+2550 on, equals signs. A
    // character outside the block that is not plain ASCII, such as the arrow, falls back to a
    // dash, as does an empty rule; an asterisk is kept.
    const std::pair<QString, char> cases[] = {
        {QStringLiteral("\u2500"), '-'}, {QStringLiteral("\u254F"), '-'}, {QStringLiteral("\u2550"), '='},
        {QStringLiteral("\u256C"), '='}, {QStringLiteral("\u2192"), '-'}, {QStringLiteral("*"), '*'},
        {QString(), '-'},
    };
    for (const auto &[rule, b] : cases)
        EXPECT_EQ(D::cmdSeparator(3, rule), QByteArray(3, b) + '\n') << rule.toStdString();
    EXPECT_EQ(D::cmdSeparator(2), QByteArray("--\n"));
}

TEST(EscPosCommands, QrCodeSelectsModelSizeAndLevelThenStoresAndPrints)
{
    // The length in each GS ( k command counts the bytes after it, including three of its own
    // parameters, so the two data bytes are stored with a length of 5. Storing must come before
    // the print command (81), which works on the stored data.
    EXPECT_EQ(D::cmdQrCode(QStringLiteral("AB")),
              bytes({29, 40, 107, 4, 0, 49, 65, 50, 0, 29, 40, 107, 3, 0, 49, 67, 6, 29, 40, 107, 3, 0, 49, 69, 49,
                     29, 40, 107, 5, 0, 49, 80, 48, 65, 66, 29, 40, 107, 3, 0, 49, 81, 48, 10}));

    const QByteArray big = D::cmdQrCode(QString(300, QLatin1Char('x')));
    // 300 + 3 = 303 is sent low byte first as 47, 1, since 47 + 256 = 303. The store command
    // starts at 25 because the model, size and level commands take 9 + 8 + 8 bytes.
    const QByteArray store = bytes({29, 40, 107, 47, 1, 49, 80, 48});
    EXPECT_EQ(big.indexOf(store), 25);
    EXPECT_EQ(big.size(), 25 + 8 + 300 + 8 + 1);
}

TEST(EscPosCommands, BarcodeIsCode128InCodeSetB)
{
    // Height, width and text position are set before the bars are printed. The length byte of 5
    // counts the {B code set selector as well as the three characters.
    EXPECT_EQ(D::cmdBarcode(QStringLiteral("R-1")),
              bytes({29, 104, 80, 29, 119, 2, 29, 72, 2, 29, 107, 73, 5, '{', 'B', 'R', '-', '1', 10}));
}

TEST(EscPosCommands, BarcodeDataLongerThanItsLengthByteIsCut)
{
    const QByteArray b = D::cmdBarcode(QString(300, QLatin1Char('7')));
    // Index 12 is the length byte, after three setup commands of three bytes and the first three
    // of the barcode command. The selector counts towards the 255, leaving room for 253 digits.
    // Cutting keeps the length true, so no leftover digits are printed as text.
    EXPECT_EQ(uchar(b.at(12)), 255);
    EXPECT_EQ(b.size(), 13 + 255 + 1);
    EXPECT_EQ(b.back(), '\n');
}

TEST(EscPosCommands, RasterHeightTravelsLowByteFirst)
{
    const QByteArray r = D::cmdRasterImage(QByteArray(72 * 300, '\0'), 72, 300);
    // The height of 300 is sent as 44, 1, because 44 + 256 = 300.
    EXPECT_EQ(r.left(8), bytes({29, 118, 48, 0, 72, 0, 44, 1}));
    EXPECT_EQ(r.size(), 8 + 72 * 300);
}

TEST(EscPosText, ColumnsCutHardOrPad)
{
    struct Case {
        QString text;
        int width;
        bool padRight;
        QString expected;
    };
    // Padding on the right aligns text to the left, and the other way round. Text that is too long
    // loses its end without any mark, and a width of zero or below gives an empty string.
    const Case cases[] = {
        {QStringLiteral("abc"), 5, false, QStringLiteral("  abc")},
        {QStringLiteral("abc"), 5, true, QStringLiteral("abc  ")},
        {QStringLiteral("abcdef"), 3, true, QStringLiteral("abc")},
        {QStringLiteral("abc"), 3, false, QStringLiteral("abc")},
        {QStringLiteral("abc"), 0, true, QString()},
        {QStringLiteral("abc"), -4, false, QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(D::col(c.text, c.width, c.padRight), c.expected) << c.text.toStdString() << " " << c.width;
}

TEST(EscPosText, MoneyFormats)
{
    // The expected strings use English separators, so the number format is set before any amount
    // is built.
    testing::useEnglishNumbers();
    EXPECT_EQ(D::fmtPrice(2), QStringLiteral("$2.00"));
    EXPECT_EQ(D::fmtPrice(3.5), QStringLiteral("$3.50"));
    EXPECT_EQ(D::fmtPrice(-3.5), QStringLiteral("$-3.50"));
    // Riel amounts are rounded to whole numbers: 40999.5 goes up to 41,000 and 999.4 goes down to
    // 999.
    EXPECT_EQ(D::fmtKhr(40999.5), QStringLiteral("\u17DB41,000"));
    EXPECT_EQ(D::fmtKhr(41000), QStringLiteral("\u17DB41,000"));
    EXPECT_EQ(D::fmtKhr(999.4), QStringLiteral("\u17DB999"));
}

TEST(EscPosText, KhmerIsTheU1780Block)
{
    EXPECT_FALSE(D::hasKhmerChars(QStringLiteral("Plain Latin caf\u00e9")));
    EXPECT_TRUE(D::hasKhmerChars(QStringLiteral("Tea \u1780")));
    // Both ends of the block are tested, then the characters just outside it. The riel sign,
    // U+17DB, lies inside, so an amount in riel counts as Khmer text.
    EXPECT_TRUE(D::hasKhmerChars(QStringLiteral("\u17FF")));
    EXPECT_FALSE(D::hasKhmerChars(QStringLiteral("\u177F\u1800")));
}

} // namespace
} // namespace zv
