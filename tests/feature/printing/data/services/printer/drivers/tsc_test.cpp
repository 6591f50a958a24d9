#include "feature/printing/data/services/printer/drivers/tsc_driver.h"

#include "feature/printing/data/services/printer/barcode_fit.h"
#include "feature/printing/esc_pos_test_support.h"
#include "feature/printing/label_test_support.h"

#include "support/printer_sink.h"
#include "support/wait.h"

#include <QRegularExpression>
#include <QTcpSocket>

#include <gtest/gtest.h>

namespace zv {
namespace {

using testing::commandStartingWith;
using testing::commandTexts;
using testing::labelCommands;
using testing::LogCapture;
using testing::strings;
using BarcodeType = BarcodeLabelType;

PrinterConfig labelPrinter(int dpi = 203)
{
    return testing::labelPrinter(PrinterLanguage::tsc, dpi);
}

ProductLabelConfig label(BarcodeType type, std::optional<QString> data, LabelSize size = LabelSize::size50x80,
                         double marginMm = 2.0)
{
    return testing::sampleLabel(type, std::move(data), size, marginMm);
}

// The commands between CLS and PRINT.
QStringList body(const QByteArray &job)
{
    const QStringList all = commandTexts(job);
    const qsizetype cls = all.indexOf(QStringLiteral("CLS"));
    EXPECT_GE(cls, 0);
    EXPECT_TRUE(all.constLast().startsWith(QStringLiteral("PRINT ")));
    return all.mid(cls + 1, all.size() - cls - 2);
}

QString failureOf(const std::function<void()> &build)
{
    try {
        build();
    } catch (const BarcodeRenderException &e) {
        return e.message();
    }
    return QStringLiteral("<no exception>");
}

TEST(TscLabelPlans, Code128TriesCleanedDataThenShortDataThenQr)
{
    const QList<TscDriver::LabelPlan> plans =
        TscDriver::labelPlans(label(BarcodeType::code128, QStringLiteral("PRD-00123")));
    QStringList names;
    for (const auto &plan : plans)
        names << plan.name;
    EXPECT_EQ(names, strings({"margin_2.0", "margin_1.0", "margin_0.5", "code128_sanitized_margin_2.0",
                                  "code128_sanitized_margin_1.0", "code128_sanitized_margin_0.5",
                                  "code128_short_margin_2.0", "code128_short_margin_1.0", "code128_short_margin_0.5",
                                  "qr_fallback_margin_2.0", "qr_fallback_margin_1.0", "qr_fallback_margin_0.5"}));
    ASSERT_EQ(plans.size(), 12);
    EXPECT_EQ(plans.at(1), (TscDriver::LabelPlan{QStringLiteral("margin_1.0"), 1.0, std::nullopt, std::nullopt}));
    EXPECT_EQ(plans.at(3).barcodeData, QStringLiteral("PRD00123"));
    EXPECT_EQ(plans.at(8).barcodeData, QStringLiteral("00123"));
    EXPECT_EQ(plans.at(8).marginMm, 0.5);
    // The QR plans keep the label's own data.
    EXPECT_EQ(plans.at(9), (TscDriver::LabelPlan{QStringLiteral("qr_fallback_margin_2.0"), 2.0, BarcodeType::qrCode,
                                                 std::nullopt}));
}

TEST(TscLabelPlans, OnlyMarginsWhereThereIsNothingElseToTry)
{
    struct Row {
        BarcodeType type;
        std::optional<QString> data;
        double margin;
        QStringList names;
    };
    const QList<Row> rows = {
        {BarcodeType::code128, QStringLiteral("ABC123"), 1.0,
         strings({"margin_1.0", "margin_0.5", "qr_fallback_margin_1.0", "qr_fallback_margin_0.5"})},
        {BarcodeType::code128, QStringLiteral("PRD"), 0.5, strings({"margin_0.5", "qr_fallback_margin_0.5"})},
        {BarcodeType::code128, QStringLiteral("P-R-D"), 0.5,
         strings({"margin_0.5", "code128_sanitized_margin_0.5", "qr_fallback_margin_0.5"})},
        {BarcodeType::code128, std::nullopt, 0.5, strings({"margin_0.5", "qr_fallback_margin_0.5"})},
        {BarcodeType::ean13, QStringLiteral("5901234123457"), 2.0, strings({"margin_2.0", "margin_1.0", "margin_0.5"})},
        {BarcodeType::upcA, QStringLiteral("042100005264"), 0.7, strings({"margin_0.7", "margin_0.5"})},
        {BarcodeType::code39, QStringLiteral("SKU-001"), 0.5, strings({"margin_0.5"})},
        {BarcodeType::qrCode, QStringLiteral("PRD-00123"), 3.0, strings({"margin_3.0", "margin_1.0", "margin_0.5"})},
        {BarcodeType::code128, QStringLiteral("PRD-00123"), 0.3, strings({})},
    };
    for (const Row &row : rows) {
        QStringList names;
        for (const auto &plan : TscDriver::labelPlans(label(row.type, row.data, LabelSize::size50x80, row.margin)))
            names << plan.name;
        EXPECT_EQ(names, row.names) << enumName(row.type).toStdString() << " "
                                    << row.data.value_or(QString()).toStdString() << " " << row.margin;
    }
}

TEST(TscLabelJob, MarginBelowHalfAMillimetreFailsAtOnce)
{
    TscDriver driver;
    EXPECT_EQ(failureOf([&] {
                  driver.labelBytes(label(BarcodeType::code128, std::nullopt, LabelSize::size50x80, 0.3), labelPrinter(300),
                                    1);
              }),
              QStringLiteral("Label render failed for type=code128 data=\"\" size=size50x80 (591x945 dots)."));
}

TEST(TscLabelJob, HeaderAndCopies)
{
    TscDriver driver;
    const QStringList commands =
        commandTexts(driver.labelBytes(label(BarcodeType::qrCode, QStringLiteral("ABC-12345")), labelPrinter(), 3));
    EXPECT_EQ(commands.mid(0, 8), strings({"SIZE 50.0 mm, 80.0 mm", "GAP 2 mm, 0 mm", "DIRECTION 0",
                                               "REFERENCE 0, 0", "DENSITY 8", "SPEED 3", "CODEPAGE UTF-8", "CLS"}));
    EXPECT_EQ(commands.constLast(), QStringLiteral("PRINT 3,1"));
    EXPECT_EQ(commandTexts(driver.labelBytes(label(BarcodeType::qrCode, QStringLiteral("A"), LabelSize::size3x2),
                                             labelPrinter(), 1))
                  .constFirst(),
              QStringLiteral("SIZE 76.2 mm, 50.8 mm"));
}

TEST(TscLabelLayout, NameAndPriceAboveTheBarsInReadableBlocks)
{
    TscDriver driver;
    LogCapture log;
    const QByteArray job = driver.labelBytes(label(BarcodeType::code128, QStringLiteral("ABC-12345")), labelPrinter(), 1);
    // 3.1 mm lines in the printer's scalable font (9 pt, about 3 mm), the caption under the
    // bars as a text of its own.
    EXPECT_EQ(body(job), strings({"BLOCK 16,234,368,25,\"0\",0,9,9,0,1,\"Jasmine Rice 5k\"",
                                  "BLOCK 16,263,368,25,\"0\",0,9,9,0,3,\"$0.75\"",
                                  "BLOCK 16,380,368,25,\"0\",0,9,9,0,2,\"ABC-12345\"",
                                  "BARCODE 133,296,\"128\",80,0,0,1,1,\"ABC-12345\""}));
    EXPECT_EQ(log.linesContaining(QStringLiteral("[TSC] Barcode Warning: ")),
              strings({"[TSC] Barcode Warning: CODE128 module width was reduced below the recommended minimum to "
                       "fit the label size. Scanning reliability may be lower."}));
    EXPECT_TRUE(log.linesContaining(QStringLiteral("failed")).isEmpty());
}

TEST(TscLabelLayout, ManualOffsetsMoveEveryElementAndStopAtTheEdge)
{
    TscDriver driver;
    ProductLabelConfig l = label(BarcodeType::code128, QStringLiteral("ABC-12345"));
    l.useManualAlignment = true;
    l.manualHorizontalOffsetMm = 1.0;
    l.manualVerticalOffsetMm = 1.0;
    EXPECT_EQ(body(driver.labelBytes(l, labelPrinter(), 1)),
              strings({"BLOCK 24,242,368,25,\"0\",0,9,9,0,1,\"Jasmine Rice 5k\"",
                       "BLOCK 24,271,368,25,\"0\",0,9,9,0,3,\"$0.75\"",
                       "BLOCK 24,388,368,25,\"0\",0,9,9,0,2,\"ABC-12345\"",
                       "BARCODE 141,304,\"128\",80,0,0,1,1,\"ABC-12345\""}));
    l.manualHorizontalOffsetMm = -20.0;
    l.manualVerticalOffsetMm = -40.0;
    EXPECT_EQ(body(driver.labelBytes(l, labelPrinter(), 1)).constFirst(),
              QStringLiteral("BLOCK 0,0,368,25,\"0\",0,9,9,0,1,\"Jasmine Rice 5k\""));
}

TEST(TscLabelLayout, QrCodeBelowTheTextCentred)
{
    TscDriver driver;
    const QStringList commands =
        body(driver.labelBytes(label(BarcodeType::qrCode, QStringLiteral("ABC-12345")), labelPrinter(), 1));
    ASSERT_EQ(commands.size(), 4);
    EXPECT_TRUE(commands.at(0).endsWith(QStringLiteral(",1,\"Jasmine Rice 5k\"")));
    EXPECT_TRUE(commands.at(1).endsWith(QStringLiteral(",3,\"$0.75\"")));
    EXPECT_TRUE(commands.at(2).endsWith(QStringLiteral(",2,\"ABC-12345\"")));
    static const QRegularExpression qr(QStringLiteral("^QRCODE (\\d+),(\\d+),H,(\\d+),A,0,\"ABC-12345\"$"));
    const QRegularExpressionMatch m = qr.match(commands.at(3));
    ASSERT_TRUE(m.hasMatch()) << commands.at(3).toStdString();
    const int side = qrSymbolModules(QStringLiteral("ABC-12345")) * m.captured(3).toInt();
    EXPECT_EQ(m.captured(1).toInt(), 16 + (368 - side) / 2);
}

TEST(TscLabelLayout, BlankTextsAreAbsentAndQuotesBecomeApostrophes)
{
    TscDriver driver;
    ProductLabelConfig l = label(BarcodeType::qrCode, QStringLiteral("say \"hi\""));
    l.productName = QStringLiteral("   ");
    l.showBarcodeText = false;
    const QStringList commands = body(driver.labelBytes(l, labelPrinter(), 1));
    ASSERT_EQ(commands.size(), 2);
    EXPECT_TRUE(commands.at(0).endsWith(QStringLiteral("\"$0.75\"")));
    EXPECT_TRUE(commands.at(1).endsWith(QStringLiteral(",H,4,A,0,\"say 'hi'\""))) << commands.at(1).toStdString();
}

TEST(TscLabelLayout, AWideCode128FailsItsPlansAndPrintsAsQrInsideTheLabel)
{
    TscDriver driver;
    LogCapture log;
    const QByteArray job = driver.labelBytes(
        label(BarcodeType::code128, QStringLiteral("ABC-12345-LONG-CODE"), LabelSize::size32x19, 0.5), labelPrinter(), 1);
    EXPECT_EQ(log.linesContaining(QStringLiteral(" failed: ")).size(), 2) << log.lines().join(u'\n').toStdString();
    EXPECT_TRUE(log.linesContaining(QStringLiteral(" failed: ")).constFirst().startsWith(
        QStringLiteral("[Label] margin_0.5 failed: Label is too small to render a valid CODE128 barcode")));
    const QStringList commands = body(job);
    const QString qr = commandStartingWith(job, QStringLiteral("QRCODE "));
    ASSERT_FALSE(qr.isEmpty());
    static const QRegularExpression at(QStringLiteral("^(?:BLOCK|QRCODE) (\\d+),(\\d+),"));
    for (const QString &command : commands) {
        const QRegularExpressionMatch m = at.match(command);
        ASSERT_TRUE(m.hasMatch()) << command.toStdString();
        EXPECT_LT(m.captured(1).toInt(), 256);
        EXPECT_LT(m.captured(2).toInt(), 152);
    }
}

TEST(TscLabelLayout, NoRoomForTheBarsFailsEveryPlan)
{
    TscDriver driver;
    LogCapture log;
    // 32 x 19 mm at 30 dpi: 22 dots high, far too little for two lines and 5 mm bars.
    EXPECT_EQ(failureOf([&] {
                  driver.labelBytes(label(BarcodeType::ean13, QStringLiteral("5901234123457"), LabelSize::size32x19),
                                    labelPrinter(30), 1);
              }).left(26),
              QStringLiteral("Label content does not fit"));
    EXPECT_EQ(log.linesContaining(QStringLiteral(" failed: Label content does not fit")).size(), 3);
}

TEST(TscLabelLayout, KhmerAndRielTextGoOutAsBitmapsOfTheirBoxes)
{
    TscDriver driver;
    LogCapture log;
    ProductLabelConfig l = label(BarcodeType::qrCode, QStringLiteral("PRD-00123"), LabelSize::size32x25, 0.5);
    l.productName = QStringLiteral("\u17A2\u1784\u17D2\u1780\u179A");
    l.priceText = QStringLiteral("\u17DB20,500");
    const QList<testing::LabelCommand> commands = labelCommands(driver.labelBytes(l, labelPrinter(), 1));
    EXPECT_TRUE(log.linesContaining(QStringLiteral(" failed: ")).isEmpty())
        << log.lines().join(QLatin1Char('\n')).toStdString();

    QList<const testing::LabelCommand *> bitmaps;
    for (const testing::LabelCommand &command : commands) {
        if (command.text.startsWith(QStringLiteral("BITMAP ")))
            bitmaps << &command;
    }
    ASSERT_EQ(bitmaps.size(), 2);
    static const QRegularExpression at(QStringLiteral("^BITMAP (\\d+),(\\d+),"));
    const int firstTop = at.match(bitmaps.at(0)->text).captured(2).toInt();
    const int secondTop = at.match(bitmaps.at(1)->text).captured(2).toInt();
    for (const testing::LabelCommand *bitmap : bitmaps) {
        // The content width of 248 dots, 3.1 mm high, some ink on white.
        EXPECT_TRUE(bitmap->text.startsWith(QStringLiteral("BITMAP 4,"))) << bitmap->text.toStdString();
        EXPECT_EQ(bitmap->widthBytes, 31);
        EXPECT_EQ(bitmap->rows, 25);
        EXPECT_TRUE(bitmap->crlf);
        EXPECT_TRUE(bitmap->bitmap.count(char(0)) < bitmap->bitmap.size());
        EXPECT_TRUE(bitmap->bitmap.contains(char(0)));
    }
    EXPECT_EQ(secondTop, firstTop + 25 + 4);
    EXPECT_EQ(commands.constLast().text, QStringLiteral("PRINT 1,1"));
}

TEST(TscKhmerBitmap, ACanvasThatCannotBeMadeFallsBackToText)
{
    LogCapture log;
    const QString text = QStringLiteral("\u179F\u17D2\u179A\u17BC\u179C");
    EXPECT_EQ(TscDriver::renderKhmerAsImage(labelPrinter(), text, 16, 40, 40'000'000),
              QStringLiteral("TEXT 16,40,\"2\",0,1,1,\"%1\"\r\n").arg(text).toUtf8());
    EXPECT_EQ(log.linesContaining(QStringLiteral("[TSC] Khmer rendering failed:")).size(), 1);
}

TEST(TscDownsample, TwoByTwoBlocksOverWhiteCutAtTheEdges)
{
    // 5 x 3 pixels to 3 x 2 dots: the right column and the bottom row are half blocks.
    struct Px {
        uchar r, g, b, a;
    };
    const Px grey159{159, 159, 159, 255}, grey160{160, 160, 160, 255}, black{0, 0, 0, 255}, clear{0, 0, 0, 0},
        red{255, 0, 0, 255}, faint{0, 0, 0, 90};
    const Px pixels[3][5] = {
        {grey159, grey159, grey160, grey160, black},
        {grey159, grey159, grey160, grey160, black},
        {clear, black, red, red, faint},
    };
    QByteArray rgba;
    for (const auto &row : pixels) {
        for (const Px &p : row)
            rgba += testing::bytes({p.r, p.g, p.b, p.a});
    }
    // Row 0: 159 black, 160 white, the edge pair black. Row 1: a clear pixel counts as
    // white paper (average 127, black), red is luminance 76 (black), black at alpha 90
    // over white is 165 (white).
    EXPECT_EQ(TscDriver::downsampleToMono(reinterpret_cast<const uchar *>(rgba.constData()), 5, 3, 3, 2),
              testing::bytes({0xA0, 0xC0}));
}

TEST(TscTruncateSmart, ShortensAfterAWordWhenThatKeepsEnough)
{
    struct Row {
        const char *text;
        int n;
        const char *expected;
    };
    const QList<Row> rows = {
        {"Jasmine Rice", 0, ""},
        {"  Rice  ", 10, "Rice"},
        {"Rice", 4, "Rice"},
        {"Rice", 1, "."},
        {"Jasmine Rice Premium", 15, "Jasmine Rice."},
        {"Big Bag of Rice", 8, "Big Bag."},
        {"Mangoes  fresh", 10, "Mangoes."},
        {"Abcdefghij", 5, "Abcd."},
    };
    for (const Row &row : rows)
        EXPECT_EQ(TscDriver::truncateSmart(QString::fromUtf8(row.text), row.n), QString::fromUtf8(row.expected))
            << row.text << " " << row.n;
}

TEST(TscEncoding, Utf8OnlyWhenTheCharsetSaysSo)
{
    const QString command = QStringLiteral("TEXT \"\u1780 \u00E9\"");
    struct Row {
        const char *charset;
        QByteArray expected;
    };
    for (const Row &row : {Row{"UTF-8", command.toUtf8()}, Row{"utf-8", command.toUtf8()},
                           Row{"1252", QByteArray("TEXT \"? \xE9\"")}}) {
        PrinterConfig config = labelPrinter();
        config.fallbackCharset = QString::fromUtf8(row.charset);
        EXPECT_EQ(TscDriver::encodeCommand(command, config), row.expected) << row.charset;
    }

    TscDriver driver;
    PrinterConfig lower = labelPrinter();
    lower.fallbackCharset = QStringLiteral("utf-8");
    EXPECT_EQ(commandStartingWith(driver.labelBytes(label(BarcodeType::qrCode, QStringLiteral("A")), lower, 1),
                                  QStringLiteral("CODEPAGE")),
              QStringLiteral("CODEPAGE utf-8"));

    PrinterConfig codePage = labelPrinter();
    codePage.fallbackCharset = QStringLiteral("1252");
    ReceiptData receipt;
    receipt.cashierName = QStringLiteral("\u1785\u1793\u17D2\u1791\u17B6 Dara");
    EXPECT_TRUE(driver.receiptBytes(receipt, codePage).contains("\"Cashier: ????? Dara\""));
}

TEST(TscReceipt, MatchesTheRecordedJob)
{
    TscDriver driver;
    testing::expectGolden(driver.receiptBytes(testing::sampleLabelReceipt(), labelPrinter()),
                          QStringLiteral("tsc_receipt_80mm.bin"));
}

TEST(TscReceipt, ItemNamesAndPaperLength)
{
    TscDriver driver;
    ReceiptData r;
    r.items = {{QString(22, QLatin1Char('a')), 1, 1, 1, std::nullopt}, {QString(23, QLatin1Char('b')), 1, 1, 1, {}}};
    const QByteArray job = driver.receiptBytes(r, labelPrinter());
    EXPECT_TRUE(job.contains(QByteArray("TEXT 10,98,\"2\",0,1,1,\"" + QByteArray(22, 'a') + "\"\n")));
    EXPECT_TRUE(job.contains(QByteArray("TEXT 10,136,\"2\",0,1,1,\"" + QByteArray(21, 'b') + ".\"\n")));
    EXPECT_EQ(commandTexts(job).constFirst(), QStringLiteral("SIZE 80 mm, 96 mm"));

    const QStringList empty = commandTexts(driver.receiptBytes(ReceiptData(), labelPrinter()));
    EXPECT_EQ(empty.constFirst(), QStringLiteral("SIZE 80 mm, 80 mm"));
    EXPECT_TRUE(empty.contains(QStringLiteral("BAR 0,92,639,2")));
    EXPECT_TRUE(empty.contains(QStringLiteral("BAR 0,98,639,2")));
    EXPECT_FALSE(empty.join(QLatin1Char('\n')).contains(QStringLiteral("CODEPAGE")));

    r.items = QList<ReceiptLineItem>(40, {QStringLiteral("x"), 1, 1, 1, std::nullopt});
    EXPECT_EQ(commandTexts(driver.receiptBytes(r, labelPrinter())).constFirst(), QStringLiteral("SIZE 80 mm, 400 mm"));
}

TEST(TscTestPage, MatchesTheRecordedJob)
{
    TscDriver driver;
    PrinterConfig usb = labelPrinter();
    usb.connectionType = PrinterConnectionType::usb;
    testing::expectGolden(driver.testPageBytes(usb), QStringLiteral("tsc_test_page_80mm.bin"));
}

TEST(TscLabelJob, ReachesARawTcpPrinter)
{
    testing::PrinterSink sink;
    ASSERT_TRUE(sink.start());
    TscDriver driver;
    const QByteArray job = testing::await(
        driver.buildLabelBytes(label(BarcodeType::code128, QStringLiteral("PRD-00123")), labelPrinter(), 1));
    ASSERT_FALSE(job.isEmpty());

    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), sink.port());
    ASSERT_TRUE(testing::waitUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }, 10000));
    socket.write(job);
    ASSERT_TRUE(testing::waitUntil([&] { return socket.bytesToWrite() == 0; }, 10000));
    socket.disconnectFromHost();
    ASSERT_TRUE(testing::waitUntil([&] { return sink.allBytes().size() >= job.size(); }, 10000));
    EXPECT_EQ(sink.jobs(), QList<QByteArray>({job}));
    EXPECT_TRUE(commandStartingWith(sink.allBytes(), QStringLiteral("BARCODE ")).contains(QStringLiteral("\"128\"")));
}

} // namespace
} // namespace zv
