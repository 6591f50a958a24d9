/*
 * Pins down the exact bytes that EscPosDriver produces for receipts, price labels and the printer
 * test page. Tests start from one sample receipt, change a few fields, and run the driver's
 * coroutines to completion through a shared fixture. Passing no template selects the fixed layout,
 * while passing one prints its elements in order, each framed by a preamble and a trailer. Fixed
 * output is compared byte for byte or with golden files; painted text is checked by raster size
 * and count, because its pixels depend on font rendering. Layout tests decode the bytes back into
 * rows with readPrintout and look at text, bold, size and code page.
 */
#include "feature/printing/data/services/printer/drivers/esc_pos_driver.h"

#include "feature/printing/esc_pos_printout.h"
#include "feature/printing/esc_pos_test_support.h"

#include "support/wait.h"

#include <QCoro/QCoroTask>
#include <QImage>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace zv {
namespace {

using testing::bytes;
using testing::rasterBlocks;
using testing::readPrintout;
using Type = ReceiptElementType;

// The amounts agree with each other, so a test that changes one of them alone breaks the sums.
// Line totals 5.00 + 2.93 + 1.50 give the subtotal 9.43; less 0.50 discount plus 0.89 tax gives
// 9.82; 20.00 received leaves 10.18 change. The croissant's 2.93 is 3.25 less 10 percent, rounded.
ReceiptData sampleReceipt()
{
    ReceiptData r;
    r.receiptNumber = QStringLiteral("R-000123");
    r.id = QStringLiteral("65f1c0ffee");
    // The five seconds never reach the paper in the date row, which is expected as 17/05/2024
    // 14:30.
    r.createdAt = QDateTime(QDate(2024, 5, 17), QTime(14, 30, 5));
    r.items = {
        {QStringLiteral("Iced Latte"), 2, 2.5, 5.0, std::nullopt},
        {QStringLiteral("Chocolate Croissant (Large)"), 1, 3.25, 2.93, 10.0},
        {QStringLiteral("Water"), 3, 0.5, 1.5, std::nullopt},
    };
    r.subtotal = 9.43;
    r.discount = 0.5;
    r.tax = 0.89;
    r.total = 9.82;
    r.paymentMethod = PosPaymentMethod::cash;
    r.cashReceived = 20.0;
    r.changeGiven = 10.18;
    r.customerName = QStringLiteral("Sokha");
    r.cashierName = QStringLiteral("Dara");
    r.couponCode = QStringLiteral("SAVE5");
    r.loyaltyPointsUsed = 50;
    r.loyaltyPointsEarned = 9;
    r.khrTotal = 40300.0;
    return r;
}

// Leaves the connection fields at their defaults. The test page test relies on this: it sets only
// an IP address and still expects a network line with port 9100.
PrinterConfig paper(PaperWidth width)
{
    PrinterConfig c;
    c.name = QStringLiteral("Front Counter");
    c.paperWidth = width;
    return c;
}

ReceiptTemplateElement escPosReceiptElement(Type type, int order = 0)
{
    ReceiptTemplateElement e;
    e.type = type;
    e.order = order;
    return e;
}

// A template that is complete (so nothing is added) around the elements under test.
ReceiptTemplateEntity escPosReceiptTemplateOf(QList<ReceiptTemplateElement> elements)
{
    ReceiptTemplateEntity t;
    // Hidden entries print nothing, so they fill the template without showing up in the expected
    // bytes. When the element under test has one of these types, the list holds that type twice
    // and only the visible one prints.
    for (Type meta : {Type::receiptNumber, Type::transactionDate, Type::transactionId, Type::cashierName}) {
        ReceiptTemplateElement hidden = escPosReceiptElement(meta, 1000);
        hidden.visible = false;
        elements.append(hidden);
    }
    t.elements = elements;
    return t;
}

// ESC/POS commands given as decimal bytes. Each receipt opens with ESC @ (reset), ESC t 16 (code
// page) and ESC 3 30 (line spacing). The reset has to come first, since it would undo the two
// settings after it.
const QByteArray kStart = bytes({27, 64, 27, 116, 16, 27, 51, 30});
// ESC d 4 feeds four lines so that the last row clears the cutter, then GS V 66 0 cuts.
const QByteArray kEnd = bytes({27, 100, 4, 29, 86, 66, 0});
// Closes each printed element with bold off (ESC E 0), normal print mode (ESC ! 0) and left
// alignment (ESC a 0), so no style leaks into the next element.
const QByteArray kTrailer = bytes({27, 69, 0, 27, 33, 0, 27, 97, 0});

// Opens a template element with alignment (0 left, 1 centre, 2 right), print mode (16 is the
// double height bit) and bold. ESC E has to follow ESC !, because ESC ! carries a bold bit of its
// own and a value of 0 or 16 would switch bold off again.
QByteArray preamble(int align, bool bold = false, bool doubleHeight = false)
{
    return bytes({27, 97, align, 27, 33, doubleHeight ? 16 : 0, 27, 69, bold ? 1 : 0});
}

class EscPosReceipt : public ::testing::Test {
protected:
    void SetUp() override { testing::useEnglishNumbers(); }

    // Blocks until the driver's coroutine has finished. Without a template the driver prints its
    // fixed layout, so leaving out the last argument picks a different path and not the default
    // template.
    QByteArray receipt(const ReceiptData &r, const PrinterConfig &c,
                       std::optional<ReceiptTemplateEntity> t = std::nullopt)
    {
        return QCoro::waitFor(m_driver.buildReceiptBytes(r, c, std::move(t)));
    }
    // The bytes one element adds between the receipt's start and end.
    QByteArray elementBytes(const ReceiptTemplateElement &e, const ReceiptData &r = sampleReceipt(),
                            PaperWidth width = PaperWidth::mm80, bool showLogo = false)
    {
        // The element is wrapped in a template whose other entries are hidden, so whatever remains
        // between start and end belongs to it alone.
        ReceiptTemplateEntity t = escPosReceiptTemplateOf({e});
        t.showLogo = showLogo;
        const QByteArray all = receipt(r, paper(width), t);
        // These two checks justify the cut below, which removes the frame by length only. They are
        // EXPECT and not ASSERT because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(all.startsWith(kStart));
        EXPECT_TRUE(all.endsWith(kEnd));
        // An element that is skipped leaves an empty array. An element that is handled but has
        // nothing to show still leaves its preamble and trailer, and the tests tell the two apart.
        return all.mid(kStart.size(), all.size() - kStart.size() - kEnd.size());
    }

    EscPosDriver m_driver;
};

// The whole output is compared here, whereas the template golden file is compared with its raster
// pixels removed.
TEST_F(EscPosReceipt, LegacyLayoutMatchesTheGoldenFilesOnBothPaperWidths)
{
    testing::expectGolden(receipt(sampleReceipt(), paper(PaperWidth::mm80)), QStringLiteral("legacy_receipt_80mm.bin"));
    testing::expectGolden(receipt(sampleReceipt(), paper(PaperWidth::mm58)), QStringLiteral("legacy_receipt_58mm.bin"));
}

TEST_F(EscPosReceipt, LegacyLayoutLeavesOutZeroAmountsAndAnEmptyCustomerSection)
{
    // Customer name and both point counts are cleared together, since the section is expected to
    // vanish when none of them is there. Bringing back the name alone, further down, brings back
    // the section without a points row.
    ReceiptData r = sampleReceipt();
    r.items.clear();
    r.discount = 0;
    r.tax = 0;
    r.couponCode.reset();
    r.customerName.reset();
    r.loyaltyPointsUsed.reset();
    r.loyaltyPointsEarned.reset();
    const QByteArray out = receipt(r, paper(PaperWidth::mm58));
    // 58 mm paper holds 32 characters per line, so a full rule is 32 dashes.
    const QByteArray rule = QByteArray(32, '-') + '\n';
    const QByteArray header = "Item   Qty    Price    Total\n";
    // With no items, the rule under the header is followed directly by the rule that closes the
    // list, hence two in a row.
    EXPECT_TRUE(out.contains(QByteArray(rule + header + rule + rule))) << out.constData();
    EXPECT_FALSE(out.contains("Discount:"));
    EXPECT_FALSE(out.contains("Tax:"));
    EXPECT_FALSE(out.contains("Customer"));
    // Payment lines, then straight into the footer's rule.
    EXPECT_TRUE(out.contains(QByteArray("$10.18\n" + rule + bytes({27, 97, 1}) + "Thank you for your purchase!\n")));

    r.customerName = QStringLiteral("Sokha");
    const QByteArray withCustomer = receipt(r, paper(PaperWidth::mm58));
    EXPECT_TRUE(withCustomer.contains(QByteArray(rule + "Customer: Sokha\n" + rule)));
    EXPECT_FALSE(withCustomer.contains("Points"));
}

// The name column is 6 characters wide here, followed by 4 for the quantity and 9 each for price
// and total, 28 in all. "Coffee" fits exactly; "Coffees" has 7 letters, so it keeps 5 and ends in
// a dot. The 5.5 percent discount is printed rounded, as 6%, on an indented row of its own.
TEST_F(EscPosReceipt, ItemNamesAreCutToTheirColumnOn58mmPaper)
{
    ReceiptData r = sampleReceipt();
    r.items = {{QStringLiteral("Coffee"), 1, 2, 2, std::nullopt}, {QStringLiteral("Coffees"), 1, 2, 2, 5.5}};
    const QByteArray out = receipt(r, paper(PaperWidth::mm58));
    EXPECT_TRUE(out.contains("Coffee   1    $2.00    $2.00\n"));
    EXPECT_TRUE(out.contains("Coffe.   1    $2.00    $2.00\n  Discount: 6%\n"));
}

TEST_F(EscPosReceipt, DefaultTemplateMatchesTheGoldenFile)
{
    // The riel total is a raster: its pixels are not pinned, its size is.
    const QByteArray out = receipt(sampleReceipt(), paper(PaperWidth::mm80), ReceiptTemplateEntity::defaults());
    const auto rasters = rasterBlocks(out);
    ASSERT_EQ(rasters.size(), 1);
    // 72 bytes of 8 dots are 576 dots, the full printable width of 80 mm paper.
    EXPECT_EQ(rasters.first().widthBytes, 72);
    // The label is painted together with the amount, so it must not appear as text as well.
    EXPECT_FALSE(out.contains("Total Riels"));
    testing::expectGolden(testing::withoutRasterPayloads(out), QStringLiteral("template_receipt_default_80mm.bin"));
}

// With no elements at all, the start is followed directly by the end: the receipt number, date,
// transaction id and cashier rows do not appear either.
TEST_F(EscPosReceipt, AnEmptyTemplatePrintsOnlyTheFrame)
{
    EXPECT_EQ(receipt(sampleReceipt(), paper(PaperWidth::mm80), ReceiptTemplateEntity()), QByteArray(kStart + kEnd));
}

TEST_F(EscPosReceipt, TheLogoFollowsTheTemplateSwitchNotItsOwnFlag)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("logo.png"));
    QImage logo(50, 20, QImage::Format_RGBA8888);
    logo.fill(Qt::black);
    ASSERT_TRUE(logo.save(path));

    ReceiptTemplateElement hidden = escPosReceiptElement(Type::logo);
    // The element's own flag is set against the template's switch in both directions: hidden with
    // showLogo on prints, visible with showLogo off adds no bytes at all, not even a preamble.
    hidden.visible = false;
    hidden.imagePath = path;
    const QByteArray shown = elementBytes(hidden, sampleReceipt(), PaperWidth::mm80, true);
    const auto blocks = rasterBlocks(shown);
    ASSERT_EQ(blocks.size(), 1);
    EXPECT_EQ(blocks.first().widthBytes, 72);
    EXPECT_EQ(blocks.first().height, 144); // 20 mm at 576 dots over 80 mm
    // The payload starts 8 bytes into the block, after the GS v 0 command with its mode, width and
    // height. It is 72 * 144 = 10368 bytes long, so the byte right after it must be the line feed.
    EXPECT_EQ(shown.mid(blocks.first().offset + 8 + 72 * 144, 1), QByteArray("\n"));

    ReceiptTemplateElement visible = hidden;
    visible.visible = true;
    EXPECT_EQ(elementBytes(visible, sampleReceipt(), PaperWidth::mm80, false), QByteArray());

    ReceiptTemplateElement missing = hidden;
    missing.imagePath = dir.filePath(QStringLiteral("none.png"));
    // An unreadable logo file gives an element with nothing between preamble and trailer, while
    // the rest of the receipt still prints.
    EXPECT_EQ(elementBytes(missing, sampleReceipt(), PaperWidth::mm80, true), QByteArray(preamble(0) + kTrailer));
}

TEST_F(EscPosReceipt, CustomImagesArePrintedAtTheirSizeAndScaledDownToThePaper)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("promo.png"));
    QImage image(40, 40, QImage::Format_RGBA8888);
    image.fill(Qt::black);
    ASSERT_TRUE(image.save(path));

    ReceiptTemplateElement e = escPosReceiptElement(Type::customImage);
    e.imagePath = path;
    // At 7.2 dots per mm (576 over 80), 40 mm become 288 dots and 10 mm become 72. The file's own
    // 40 x 40 pixels do not decide the printed size, so the image may be stretched.
    e.imageWidthMm = 40;
    e.imageHeightMm = 10;
    auto blocks = rasterBlocks(elementBytes(e));
    ASSERT_EQ(blocks.size(), 1);
    EXPECT_EQ(blocks.first().widthBytes, 36); // 288 dots
    EXPECT_EQ(blocks.first().height, 72);

    // Unset width means 80 mm, which on 58 mm paper is wider than its 384 dots.
    e.imageWidthMm.reset();
    // On this paper a millimetre is 384 / 58, about 6.62 dots. 29 mm give 192 dots and the default
    // 80 mm give 530. Both sides then shrink by 384 / 530, which turns 192 into 139 and keeps the
    // proportions.
    e.imageHeightMm = 29;
    blocks = rasterBlocks(elementBytes(e, sampleReceipt(), PaperWidth::mm58));
    ASSERT_EQ(blocks.size(), 1);
    EXPECT_EQ(blocks.first().widthBytes, 48);
    EXPECT_EQ(blocks.first().height, 139); // 192 dots high, scaled by 384 / 530

    e.imagePath = dir.filePath(QStringLiteral("none.png"));
    // Unlike a missing logo, a missing custom image still sends its line feed.
    EXPECT_EQ(elementBytes(e), QByteArray(preamble(0) + "\n" + kTrailer));
}

TEST_F(EscPosReceipt, ElementsPrintTheirRowsBetweenPreambleAndTrailer)
{
    // Builds an element of the given type and lets the caller adjust it in place, so each table
    // row below shows only what differs from a plain element.
    const auto with = [](Type type, auto change) {
        ReceiptTemplateElement e = escPosReceiptElement(type);
        change(e);
        return e;
    };
    ReceiptData noCashier = sampleReceipt();
    noCashier.cashierName = QString();
    // Discount and tax are zero but present, so a template still prints them as $0.00, where the
    // fixed layout leaves such rows out. The riel total and the used points are unset; the earned
    // points stay, which the loyalty case needs.
    ReceiptData zero = sampleReceipt();
    zero.discount = 0;
    zero.tax = 0;
    zero.khrTotal.reset();
    zero.loyaltyPointsUsed.reset();
    ReceiptData noItems = sampleReceipt();
    noItems.items.clear();
    // 80 mm paper holds 48 characters per line. Dashed and dotted dividers both print as dashes;
    // only the bold one uses equals signs.
    const QByteArray dashes = QByteArray(48, '-') + '\n';

    // One element, the receipt it prints from, and the exact bytes expected between the receipt's
    // start and end. The name only labels a failure.
    struct Case {
        const char *name;
        ReceiptTemplateElement element;
        ReceiptData receipt;
        QByteArray expected;
    };
    // Label and value rows are padded to 48 characters: "Discount" (8) and "$0.00" (5) leave 35
    // spaces. Receipt number, date, transaction id and cashier go back to left alignment after the
    // preamble, since they already fill the line. Codes are centred whatever the element's
    // alignment; a QR code without a value takes the transaction id, and a barcode with an empty
    // one takes the receipt number. Elements with empty or blank content keep only preamble and
    // trailer.
    const Case cases[] = {
        {"dashed divider", with(Type::divider, [](auto &e) { e.lineStyle = LineStyle::dashed; }), sampleReceipt(),
         preamble(0) + dashes + kTrailer},
        {"dotted divider", with(Type::divider, [](auto &e) { e.lineStyle = LineStyle::dotted; }), sampleReceipt(),
         preamble(0) + dashes + kTrailer},
        {"bold divider", with(Type::divider, [](auto &e) { e.lineStyle = LineStyle::bold; }), sampleReceipt(),
         preamble(0) + QByteArray(48, '=') + '\n' + kTrailer},
        {"zero discount", escPosReceiptElement(Type::discountLine), zero,
         preamble(0) + "Discount                                   $0.00\n" + kTrailer},
        {"zero tax", escPosReceiptElement(Type::taxLine), zero,
         preamble(0) + "Tax                                        $0.00\n" + kTrailer},
        {"total", with(Type::totalLine, [](auto &e) { e.bold = true; }), sampleReceipt(),
         preamble(0, true) + bytes({27, 33, 16, 27, 69, 1}) + "Total                                      $9.82\n" +
             bytes({27, 33, 0, 27, 69, 1}) + kTrailer},
        {"no riel total", escPosReceiptElement(Type::khrTotalLine), zero, preamble(0) + kTrailer},
        {"qr of the transaction id", with(Type::qrCode, [](auto &e) { e.alignment = TextAlignLabel::right; }),
         sampleReceipt(), preamble(2) + bytes({27, 97, 1}) + EscPosDriver::cmdQrCode(QStringLiteral("65f1c0ffee")) +
             kTrailer},
        {"qr of its own value", with(Type::qrCode, [](auto &e) { e.inputValue = QStringLiteral("https://z.v"); }),
         sampleReceipt(), preamble(0) + bytes({27, 97, 1}) + EscPosDriver::cmdQrCode(QStringLiteral("https://z.v")) +
             kTrailer},
        {"barcode of the receipt number", with(Type::barcode, [](auto &e) { e.inputValue = QString(); }),
         sampleReceipt(), preamble(0) + bytes({27, 97, 1}) + EscPosDriver::cmdBarcode(QStringLiteral("R-000123")) +
             kTrailer},
        {"receipt number", with(Type::receiptNumber, [](auto &e) { e.alignment = TextAlignLabel::right; }),
         sampleReceipt(),
         preamble(2) + bytes({27, 97, 0}) + "Receipt#                               R-000123\n" + kTrailer},
        {"date", with(Type::transactionDate, [](auto &e) { e.alignment = TextAlignLabel::center; }), sampleReceipt(),
         preamble(1) + bytes({27, 97, 0}) + "Date                            17/05/2024 14:30\n" + kTrailer},
        {"transaction id", escPosReceiptElement(Type::transactionId), sampleReceipt(),
         preamble(0) + bytes({27, 97, 0}) + "Txn ID                                65f1c0ffee\n" + kTrailer},
        {"cashier", escPosReceiptElement(Type::cashierName), sampleReceipt(),
         preamble(0) + bytes({27, 97, 0}) + "Cashier                                     Dara\n" + kTrailer},
        {"no cashier", escPosReceiptElement(Type::cashierName), noCashier, preamble(0) + kTrailer},
        {"payment", escPosReceiptElement(Type::paymentMethodLine), sampleReceipt(), preamble(0) + "Payment: CASH\n" + kTrailer},
        {"received", escPosReceiptElement(Type::cashReceivedLine), sampleReceipt(), preamble(0) + "Received: $20.00\n" + kTrailer},
        {"change", escPosReceiptElement(Type::changeLine), sampleReceipt(), preamble(0) + "Change: $10.18\n" + kTrailer},
        {"loyalty", escPosReceiptElement(Type::loyaltyInfo), sampleReceipt(),
         preamble(0) + "Loyalty: Used: 50 | Earned: 9\n" + kTrailer},
        {"loyalty earned only", escPosReceiptElement(Type::loyaltyInfo), zero, preamble(0) + "Loyalty: Earned: 9\n" + kTrailer},
        {"phone", with(Type::phone, [](auto &e) { e.inputValue = QStringLiteral("012 345 678"); }), sampleReceipt(),
         preamble(0) + "Tel: 012 345 678\n" + kTrailer},
        {"empty tax id", with(Type::taxId, [](auto &e) { e.inputValue = QString(); }), sampleReceipt(),
         preamble(0) + kTrailer},
        {"blank custom text", with(Type::customText, [](auto &e) { e.customText = QStringLiteral("   "); }),
         sampleReceipt(), preamble(0) + kTrailer},
        {"footer", with(Type::footer, [](auto &e) { e.inputValue = QStringLiteral("Bye"); }), sampleReceipt(),
         preamble(0) + "Bye\n" + kTrailer},
        {"blank line", escPosReceiptElement(Type::blankLine), sampleReceipt(), preamble(0) + bytes({27, 100, 1}) + kTrailer},
        {"latin store name", with(Type::storeName, [](auto &e) {
             e.inputValue = QStringLiteral("Cafe");
             // Double height gives mode 16 in the preamble, but a store name then switches to 48,
             // which adds double width. ESC E is sent again after that, since the mode byte also
             // resets bold, and the mode returns to 0 after the name.
             e.doubleHeight = true;
             e.alignment = TextAlignLabel::center;
         }),
         sampleReceipt(), preamble(1, false, true) + bytes({27, 33, 48, 27, 69, 0}) + "Cafe\n" + bytes({27, 33, 0}) + kTrailer},
        {"items without lines", escPosReceiptElement(Type::itemsList), noItems,
         preamble(0) + "Item                   Qty    Price    Total\n" + kTrailer},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(elementBytes(c.element, c.receipt), c.expected) << c.name;
    }
}

// The list holds A and B with order 3, then "first" with order 1. Sorting must move "first" to the
// front and keep A before B as listed; storing elements by order number alone would lose one of
// the two.
TEST_F(EscPosReceipt, ElementsWithTheSameOrderAreBothPrinted)
{
    ReceiptTemplateElement a = escPosReceiptElement(Type::footer, 3);
    a.inputValue = QStringLiteral("A");
    ReceiptTemplateElement b = escPosReceiptElement(Type::footer, 3);
    b.inputValue = QStringLiteral("B");
    ReceiptTemplateElement first = escPosReceiptElement(Type::footer, 1);
    first.inputValue = QStringLiteral("first");
    const QByteArray out = receipt(sampleReceipt(), paper(PaperWidth::mm80), escPosReceiptTemplateOf({a, b, first}));
    EXPECT_EQ(out, QByteArray(kStart + preamble(0) + "first\n" + kTrailer + preamble(0) + "A\n" + kTrailer +
                              preamble(0) + "B\n" + kTrailer + kEnd));
}

TEST_F(EscPosReceipt, KhmerTextsBecomeRastersAndTheRielTotalKeepsItsSign)
{
    ReceiptTemplateElement store = escPosReceiptElement(Type::storeName);
    store.inputValue = QStringLiteral("\u17A0\u17B6\u1784 ZV");
    store.fontSize = 80; // clamped to 34
    const QByteArray storeBytes = elementBytes(store);
    ASSERT_EQ(rasterBlocks(storeBytes).size(), 1);
    // A question mark would mean that Khmer letters went out as one-byte text and were replaced.
    // Pixel data is removed before the search because any byte value, including that of '?', can
    // occur in it.
    EXPECT_FALSE(testing::withoutRasterPayloads(storeBytes).contains('?'));

    ReceiptTemplateElement riel = escPosReceiptElement(Type::khrTotalLine);
    riel.bold = true;
    const QByteArray rielBytes = elementBytes(riel);
    const auto blocks = rasterBlocks(rielBytes);
    ASSERT_EQ(blocks.size(), 1);
    EXPECT_EQ(blocks.first().widthBytes, 72);
    // Bold is switched on around the raster and off after it, although the picture itself does not
    // depend on the printer's bold setting.
    EXPECT_TRUE(rielBytes.startsWith(QByteArray(preamble(0, true) + bytes({27, 69, 1}))));
    EXPECT_TRUE(rielBytes.endsWith(QByteArray(bytes({27, 69, 0}) + kTrailer)));
    EXPECT_FALSE(testing::withoutRasterPayloads(rielBytes).contains('?'));
}

TEST_F(EscPosReceipt, EveryReceiptTextHoldingKhmerIsPaintedNeverSentAsOneByteText)
{
    const ReceiptData latin = sampleReceipt();
    ReceiptData khmer = latin;
    khmer.cashierName = QStringLiteral("\u179C\u178E\u17D2\u178E\u17B6 \u179F\u17CA\u17BB\u1793");
    khmer.customerName = QStringLiteral("\u1785\u17B6\u1793\u17CB \u1792\u17B8\u178F\u17B6");
    // The fixed layout uses the printer's name as its heading, so a Khmer name here adds a raster
    // there. The template layout does not print it.
    PrinterConfig counter = paper(PaperWidth::mm80);
    counter.name = QStringLiteral("\u1794\u1789\u17D2\u1787\u179A \u17E1");
    const struct {
        const char *layout;
        std::optional<ReceiptTemplateEntity> receiptTemplate;
        // The heading, the cashier and the customer in the fixed layout; a template has
        // only the cashier of the three.
        int painted;
    } layouts[] = {{"legacy", std::nullopt, 3}, {"template", ReceiptTemplateEntity::defaults(), 1}};
    for (const auto &l : layouts) {
        // The Latin receipt is the baseline: rasters that are there anyway, such as the template's
        // riel total, are counted in it, and only the additional ones must match the number of
        // Khmer texts.
        const QByteArray plain = receipt(latin, paper(PaperWidth::mm80), l.receiptTemplate);
        const QByteArray out = receipt(khmer, counter, l.receiptTemplate);
        const auto blocks = rasterBlocks(out);
        EXPECT_EQ(blocks.size(), rasterBlocks(plain).size() + l.painted) << l.layout;
        for (const QString &text : readPrintout(out).texts()) {
            EXPECT_FALSE(text.contains(u'?')) << l.layout << ": " << text.toStdString();
            // Label and value are painted as one picture. A text row starting with the label would
            // mean that only the value had been painted.
            EXPECT_FALSE(text.startsWith(QStringLiteral("Cashier"))) << l.layout << ": " << text.toStdString();
        }
        // A payload made up entirely of zero bytes is a blank picture, so at least one byte must
        // differ. This catches text that was turned into a raster but never drawn.
        for (const auto &block : blocks)
            EXPECT_NE(out.mid(block.offset + 8, block.payloadSize).count('\0'), block.payloadSize) << l.layout;
    }

    // The test page holds one raster of its own, as the Latin test page shows; the second is the
    // Khmer printer name.
    const QByteArray page = QCoro::waitFor(m_driver.buildTestPageBytes(counter));
    EXPECT_EQ(rasterBlocks(page).size(), 2);
    for (const QString &text : readPrintout(page).texts())
        EXPECT_FALSE(text.contains(u'?')) << text.toStdString();
}

TEST_F(EscPosReceipt, DataTextsCannotCarryPrinterCommands)
{
    // ESC @ (reset), GS V B NUL (cut), a line feed and DEL inside a name.
    const QString evil = QStringLiteral("Tea\x1b@\x1dV\x42\x00\nX\x7f");
    // The literal contains a NUL, but QStringLiteral takes its length from the array, so the text
    // after it is kept. Dropping the control characters leaves "Tea@VBX": the @, V and B are
    // ordinary letters once the ESC, GS and NUL around them are gone.
    const auto evilText = [&evil](const QString &prefix) -> QString { return prefix + evil; };
    ReceiptData dirty = sampleReceipt();
    dirty.items[0].name = evilText(QStringLiteral("Iced "));
    dirty.customerName = evilText(QString());
    dirty.cashierName = evilText(QString());
    dirty.couponCode = evilText(QString());
    // Copied from the dirty receipt and then given the expected texts, so the two differ in these
    // four fields only and any difference in the bytes comes from them.
    ReceiptData clean = dirty;
    clean.items[0].name = QStringLiteral("Iced Tea@VBX");
    clean.customerName = QStringLiteral("Tea@VBX");
    clean.cashierName = QStringLiteral("Tea@VBX");
    clean.couponCode = QStringLiteral("Tea@VBX");

    PrinterConfig dirtyPrinter = paper(PaperWidth::mm80);
    dirtyPrinter.name = evilText(QStringLiteral("Bar "));
    PrinterConfig cleanPrinter = paper(PaperWidth::mm80);
    cleanPrinter.name = QStringLiteral("Bar Tea@VBX");

    // Equal output shows that the control characters were removed and that the removal happens
    // before texts are cut and padded, since otherwise the columns would shift.
    EXPECT_EQ(receipt(dirty, dirtyPrinter), receipt(clean, cleanPrinter));

    ReceiptTemplateEntity dirtyTemplate = ReceiptTemplateEntity::defaults();
    dirtyTemplate.elements[1].inputValue = evilText(QStringLiteral("Shop "));
    dirtyTemplate.elements[3].inputValue = evilText(QString());
    // Template texts keep their line feeds, and nothing else.
    ReceiptTemplateEntity cleanTemplate = ReceiptTemplateEntity::defaults();
    // Here the line feed between B and X survives, so the text takes two rows, while names from
    // the receipt data close up to "Tea@VBX" on one.
    cleanTemplate.elements[1].inputValue = QStringLiteral("Shop Tea@VB\nX");
    cleanTemplate.elements[3].inputValue = QStringLiteral("Tea@VB\nX");
    EXPECT_EQ(receipt(dirty, dirtyPrinter, dirtyTemplate), receipt(clean, cleanPrinter, cleanTemplate));
    // Makes sure the text is really printed. The comparison above would also hold if neither
    // receipt contained it.
    EXPECT_TRUE(receipt(dirty, dirtyPrinter, dirtyTemplate).contains("Shop Tea@VB\nX\n"));

    // A label's texts go out painted: the same picture whatever commands the name hid.
    ProductLabelConfig dirtyLabel;
    dirtyLabel.productName = evilText(QString());
    ProductLabelConfig cleanLabel;
    cleanLabel.productName = QStringLiteral("Tea@VBX");
    EXPECT_EQ(QCoro::waitFor(m_driver.buildLabelBytes(dirtyLabel, dirtyPrinter, 1)),
              QCoro::waitFor(m_driver.buildLabelBytes(cleanLabel, cleanPrinter, 1)));
}

TEST_F(EscPosReceipt, LabelPrintsItsLayoutOncePerCopy)
{
    ProductLabelConfig label;
    label.size = LabelSize::size50x25;
    label.barcodeType = BarcodeLabelType::code128;
    // Nothing to print: a blank label of the stock's length, then the cut.
    const QByteArray blank = QCoro::waitFor(m_driver.buildLabelBytes(label, paper(PaperWidth::mm80), 1));
    EXPECT_TRUE(blank.startsWith(bytes({27, 64})));
    // GS L 0 0 sets the left margin back to zero before the cut, so no margin carries over into
    // the next job.
    EXPECT_TRUE(blank.endsWith(bytes({29, 76, 0, 0, 29, 86, 66, 0})));
    // GS v 0 starts a raster; a label without texts must not contain one.
    EXPECT_FALSE(blank.contains(bytes({29, 118, 48})));

    label = label.copyWith({.barcodeData = QStringLiteral("885"), .priceText = QStringLiteral("$1.50"),
                            .productName = QStringLiteral("Milk")});
    const QByteArray one = QCoro::waitFor(m_driver.buildLabelBytes(label, paper(PaperWidth::mm80), 1));
    // Name and price as two rasters, the bars as CODE128 in code set B without the printer's caption.
    EXPECT_EQ(one.count(bytes({29, 118, 48, 0})), 2);
    // GS H 0 turns off the caption that the printer would otherwise add to the bars; GS h, which
    // sets their height, follows directly.
    EXPECT_TRUE(one.contains(QByteArray(bytes({29, 72, 0}) + bytes({29, 104}))));
    // GS k 73 selects CODE128 and the 5 is the data length: the two characters "{B" that choose
    // the code set plus the three digits of "885". A wrong count would make the printer read the
    // wrong number of bytes as data.
    EXPECT_TRUE(one.contains(QByteArray(bytes({29, 107, 73, 5}) + "{B885")));
    // Copies are made by repeating the whole job, reset and cut included, so each label comes out
    // separately.
    EXPECT_EQ(QCoro::waitFor(m_driver.buildLabelBytes(label, paper(PaperWidth::mm80), 2)), QByteArray(one + one));
}

TEST_F(EscPosReceipt, TestPageNamesThePrinterAndItsConnection)
{
    PrinterConfig usb = paper(PaperWidth::mm58);
    usb.connectionType = PrinterConnectionType::usb;
    const QByteArray page = QCoro::waitFor(m_driver.buildTestPageBytes(usb));
    // The test page sets no line spacing, so its start differs from a receipt's. For USB without
    // further settings it reports auto-detect.
    EXPECT_TRUE(page.startsWith(QByteArray(bytes({27, 64, 27, 116, 16, 27, 97, 1, 27, 69, 1}) +
                                           "=== PRINTER TEST PAGE ===\n" +
                                bytes({27, 69, 0}) +
                                "Printer: Front Counter\nPaper: mm58 (32 chars)\nUSB: auto-detect\n")));
    // The page feeds three lines before the cut, one fewer than a receipt.
    EXPECT_TRUE(page.endsWith(QByteArray("TEST COMPLETE\n" + bytes({27, 100, 3, 29, 86, 66, 0}))));
    const auto blocks = rasterBlocks(page);
    ASSERT_EQ(blocks.size(), 1);
    // 48 bytes are 384 dots, the full printable width of 58 mm paper.
    EXPECT_EQ(blocks.first().widthBytes, 48);

    PrinterConfig network = paper(PaperWidth::mm80);
    network.ipAddress = QStringLiteral("127.0.0.1");
    EXPECT_TRUE(QCoro::waitFor(m_driver.buildTestPageBytes(network)).contains("IP: 127.0.0.1:9100\n"));
    PrinterConfig bt = paper(PaperWidth::mm80);
    bt.connectionType = PrinterConnectionType::bluetooth;
    EXPECT_TRUE(QCoro::waitFor(m_driver.buildTestPageBytes(bt)).contains("BT: unknown\n"));
    bt.bluetoothDeviceId = QStringLiteral("AA:BB");
    EXPECT_TRUE(QCoro::waitFor(m_driver.buildTestPageBytes(bt)).contains("BT: AA:BB\n"));
}

TEST_F(EscPosReceipt, BoldRowsPrintBoldAtEverySize)
{
    const testing::Printout legacy = readPrintout(receipt(sampleReceipt(), paper(PaperWidth::mm80)));
    EXPECT_TRUE(legacy.row(QStringLiteral("Front Counter")).bold);
    // The size is the value of the ESC ! print mode in force: 0 is normal, 16 double height, 48
    // double height and width.
    EXPECT_EQ(legacy.row(QStringLiteral("Front Counter")).size, 48);
    EXPECT_TRUE(legacy.row(QStringLiteral("TOTAL:")).bold);
    EXPECT_EQ(legacy.row(QStringLiteral("TOTAL:")).size, 16);
    EXPECT_FALSE(legacy.row(QStringLiteral("Subtotal:")).bold);

    // The first four fields set up the element; row is the text used to find its printed line, and
    // the last two are the style expected there. The wanted bold and the printed bold are kept
    // apart because they differ for the total row.
    struct Case {
        Type type;
        QString text;
        bool bold;
        bool doubleHeight;
        QString row;
        bool printsBold;
        int size;
    };
    const Case cases[] = {
        {Type::storeName, QStringLiteral("Cafe Mekong"), true, true, QStringLiteral("Cafe Mekong"), true, 48},
        {Type::storeName, QStringLiteral("Plain Store"), true, false, QStringLiteral("Plain Store"), true, 0},
        {Type::footer, QStringLiteral("Big thanks"), true, true, QStringLiteral("Big thanks"), true, 16},
        {Type::address, QStringLiteral("Street 51"), false, true, QStringLiteral("Street 51"), false, 16},
        {Type::subtotal, QString(), true, false, QStringLiteral("Subtotal"), true, 0},
        // The total row is always bold and double height, whatever its element says.
        {Type::totalLine, QString(), false, false, QStringLiteral("Total"), true, 16},
        {Type::paymentMethodLine, QString(), false, true, QStringLiteral("Payment:"), false, 16},
    };
    QList<ReceiptTemplateElement> elements;
    for (const Case &c : cases) {
        // The position in the table serves as the order, so the rows print in the sequence listed
        // and no two elements share a number.
        ReceiptTemplateElement e = escPosReceiptElement(c.type, int(elements.size()));
        e.inputValue = c.text;
        e.bold = c.bold;
        e.doubleHeight = c.doubleHeight;
        elements.append(e);
    }
    const testing::Printout printed =
        readPrintout(receipt(sampleReceipt(), paper(PaperWidth::mm80), escPosReceiptTemplateOf(elements)));
    for (const Case &c : cases) {
        const testing::PrintedLine row = printed.row(c.row);
        EXPECT_EQ(row.bold, c.printsBold) << c.row.toStdString();
        EXPECT_EQ(row.size, c.size) << c.row.toStdString();
    }
}

TEST_F(EscPosReceipt, EveryJobSelectsTheCodePageOfItsTextEncoding)
{
    // Accented letters lie outside ASCII, so they print correctly only when the printer's code
    // page matches the encoding of the text.
    ReceiptData r = sampleReceipt();
    r.items[0].name = QStringLiteral("Caf\u00e9 cr\u00e8me");
    ReceiptTemplateEntity t = ReceiptTemplateEntity::defaults();
    ReceiptTemplateElement footer = escPosReceiptElement(Type::footer, 99);
    footer.inputValue = QStringLiteral("Merci, \u00e0 bient\u00f4t");
    t.elements.append(footer);
    // Labels are left out: they print their texts painted, in no code page.
    struct Job {
        const char *name;
        QByteArray bytes;
        QString accented;
    };
    const Job jobs[] = {
        {"legacy receipt", receipt(r, paper(PaperWidth::mm80)), QStringLiteral("Caf\u00e9 cr\u00e8me ")},
        {"template receipt", receipt(r, paper(PaperWidth::mm80), t), QStringLiteral("Merci, \u00e0 bient\u00f4t")},
        {"test page", QCoro::waitFor(m_driver.buildTestPageBytes(paper(PaperWidth::mm80))),
         QStringLiteral("Printer: Front Counter")},
    };
    const QByteArray init = bytes({27, 64});
    for (const Job &job : jobs) {
        // ESC @ resets the page to the printer's default, so each init is followed by ESC t 16.
        const QByteArray commands = testing::withoutRasterPayloads(job.bytes);
        // Counts resets with and without the page selection after them; equal numbers mean that no
        // reset goes without one. Raster pixels are removed first, as they could contain the same
        // two bytes by chance.
        EXPECT_EQ(commands.count(init), commands.count(QByteArray(init + bytes({27, 116, 16})))) << job.name;
        const testing::Printout printed = readPrintout(job.bytes);
        for (const testing::PrintedLine &line : printed.lines) {
            if (!line.text.isEmpty()) {
                // Empty rows are skipped, since no character in them depends on the page.
                EXPECT_EQ(line.codePage, 16) << job.name << ": " << line.text.toStdString();
            }
        }
        // Guards the loop above, which would pass for a job that printed no text at all.
        EXPECT_FALSE(printed.row(job.accented).text.isEmpty()) << job.name;
    }
}

TEST_F(EscPosReceipt, LongAmountsPrintWholeAndTheNameColumnGivesWay)
{
    // $1234567.00 has 11 characters, so price and total grow from 9 to 12 columns each, space
    // included. Of the 44 columns used on 80 mm paper, 24 go to the amounts and 4 to the quantity,
    // and the name drops from 22 to 16. On 58 mm paper 28 columns less the same 28 leave nothing
    // for the name.
    ReceiptData r = sampleReceipt();
    r.items = {{QStringLiteral("Espresso Machine Deluxe"), 1, 1234567.0, 1234567.0, std::nullopt},
               {QStringLiteral("Milk"), 2, 1.5, 3.0, std::nullopt}};
    r.subtotal = 1234570.0;
    r.total = 1234570.0;
    for (const PaperWidth width : {PaperWidth::mm80, PaperWidth::mm58}) {
        const int w = paperCharsPerLine(width);
        for (const bool withTemplate : {false, true}) {
            const std::optional<ReceiptTemplateEntity> t =
                withTemplate ? std::optional(ReceiptTemplateEntity::defaults()) : std::nullopt;
            const QStringList rows = readPrintout(receipt(r, paper(width), t)).texts();
            const std::string where = std::to_string(w) + (withTemplate ? " chars, template" : " chars, legacy");

            const auto header = std::find_if(rows.begin(), rows.end(),
                                             [](const QString &row) { return row.contains(QLatin1String("Qty")); });
            ASSERT_NE(header, rows.end()) << where;
            // Finds the row by its end, because the name may be cut or missing from it. Both
            // amounts must appear complete, with a space between them.
            const auto big = std::find_if(rows.begin(), rows.end(), [](const QString &row) {
                return row.endsWith(QLatin1String(" 1 $1234567.00 $1234567.00"));
            });
            ASSERT_NE(big, rows.end()) << where;
            auto milk = std::find_if(rows.begin(), rows.end(),
                                     [](const QString &row) { return row.startsWith(QLatin1String("Milk")); });
            ASSERT_NE(milk, rows.end()) << where;
            // On 58 mm paper the amounts take the whole row and every name prints above it.
            if (w == 32)
                ++milk;
            // The columns stay aligned under the header, inside the paper.
            EXPECT_EQ(big->size(), header->size()) << where;
            EXPECT_EQ(milk->size(), header->size()) << where;
            EXPECT_LE(header->size(), w) << where;
            // The small amounts are padded to the same 12 columns as the large ones, so one long
            // amount widens the column for all items.
            EXPECT_TRUE(milk->endsWith(QLatin1String(" 2       $1.50       $3.00"))) << where;
            // The name is cut to the room left, or printed on a row of its own when none is left.
            if (w == 48) {
                // 15 letters and a dot fill the 16 columns that are left.
                EXPECT_TRUE(big->startsWith(QLatin1String("Espresso Machin.   1 "))) << where;
            } else {
                EXPECT_EQ(*(big - 1), QStringLiteral("Espresso Machine Deluxe")) << where;
            }

            // The template writes "Total" and the fixed layout "TOTAL:". The header also contains
            // the word, but not at its start, so it is not matched.
            const auto total = std::find_if(rows.begin(), rows.end(), [](const QString &row) {
                return row.startsWith(QLatin1String("Total")) || row.startsWith(QLatin1String("TOTAL"));
            });
            ASSERT_NE(total, rows.end()) << where;
            EXPECT_TRUE(total->endsWith(QLatin1String(" $1234570.00"))) << where;
        }
    }
}

TEST_F(EscPosReceipt, LineBreaksTypedInATemplateTextPrintAsSeparateRows)
{
    ReceiptTemplateElement footer = escPosReceiptElement(Type::footer, 1);
    footer.inputValue = QStringLiteral("Wi-Fi: zv-guest\nPassword: coffee123");
    ReceiptTemplateElement note = escPosReceiptElement(Type::customText, 2);
    // A carriage return with line feed counts as one break, and the ESC disappears while the @
    // after it stays.
    note.customText = QStringLiteral("Open 7-22\r\nClosed\x1b@ Sunday");
    ReceiptTemplateElement barcode = escPosReceiptElement(Type::barcode, 3);
    barcode.inputValue = QStringLiteral("12\n34");
    const QByteArray out = receipt(sampleReceipt(), paper(PaperWidth::mm80), escPosReceiptTemplateOf({footer, note, barcode}));
    const QStringList rows = readPrintout(out).texts();
    const QStringList expected = {QStringLiteral("Wi-Fi: zv-guest"), QStringLiteral("Password: coffee123"),
                                  QStringLiteral("Open 7-22"), QStringLiteral("Closed@ Sunday")};
    // Only the first four rows are compared; the barcode comes after them.
    EXPECT_EQ(rows.mid(0, 4), expected);
    // Symbol data stays one line.
    EXPECT_TRUE(out.contains(EscPosDriver::cmdBarcode(QStringLiteral("1234"))));

    // A Khmer text with a line break is one raster of two text lines.
    const auto rasterHeight = [this](const QString &text) {
        ReceiptTemplateElement khmer = escPosReceiptElement(Type::footer);
        khmer.inputValue = text;
        const auto blocks = rasterBlocks(elementBytes(khmer));
        // Anything other than exactly one raster gives -1, which fails the check below before the
        // heights are compared.
        return blocks.size() == 1 ? blocks.first().height : -1;
    };
    const int one = rasterHeight(QStringLiteral("\u1780\u17B6\u1780\u17B6"));
    ASSERT_GT(one, 0);
    // Asks for clearly more than one line's height without insisting on double, since padding and
    // line spacing depend on the font.
    EXPECT_GT(rasterHeight(QStringLiteral("\u1780\u17B6\n\u1780\u17B6")), one + one / 3);
}

TEST_F(EscPosReceipt, ReceiptsAreBuiltOnTheDriversPoolWithTheSameBytes)
{
    ReceiptData r = sampleReceipt();
    r.items.append({QStringLiteral("\u1793\u17C6\u1794\u17C9\u17B6\u1784"), 2, 1.25, 2.5, std::nullopt});
    ReceiptTemplateEntity t = ReceiptTemplateEntity::defaults();
    // This element carries the store name. With Khmer text it adds a raster, so the background
    // build also has to paint text.
    t.elements[2].visible = true;
    t.elements[2].inputValue = QStringLiteral("\u17A0\u17B6\u1784 ZV");

    // The pool's only thread is held, so the build can finish only on that thread, and
    // only once it is let go.
    QThreadPool pool;
    // With a single thread that is already taken, the build has to wait in the queue. A build that
    // ran on the calling thread would finish early and fail the first check.
    pool.setMaxThreadCount(1);
    QSemaphore hold;
    pool.start([&hold] { hold.acquire(); });
    EscPosDriver driver(&pool);
    std::optional<QByteArray> built;
    // The coroutine works through the lambda's references, so both the lambda and the returned
    // task are kept in named variables that live until the end of the test.
    auto job = [&]() -> QCoro::Task<> {
        QByteArray out = co_await driver.buildReceiptBytes(r, paper(PaperWidth::mm80), t);
        built = std::move(out);
    };
    auto running = job();
    testing::spinFor(50);
    // Not fatal on purpose of order: the thread must be released before the test can return,
    // because the pool waits for its running work when it is destroyed.
    EXPECT_FALSE(built.has_value());

    hold.release();
    ASSERT_TRUE(testing::waitUntil([&] { return built.has_value(); }, 60000));
    // The same receipt built directly on the test's own thread must give identical bytes, painted
    // text included.
    EXPECT_EQ(*built, driver.receiptBytes(r, paper(PaperWidth::mm80), t));
    EXPECT_EQ(rasterBlocks(*built).size(), 3); // store name, the Khmer item, the riel total
}

} // namespace
} // namespace zv
