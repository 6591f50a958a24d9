/*
 * Checks the quick-print sheet from its first opening to the printed copies: the design it stores,
 * the barcodes it refuses, variants, the copy count, printing and the way to the designer. The
 * fixture joins the shared printer rig, a sink that plays the printer and an opener window that
 * outlasts the sheet. Opening a sheet makes a new label cubit over the same preferences, so a
 * stored design carries over while the rest of the state starts afresh. Label data loads on the
 * event loop, so tests wait for it before they use what depends on it, and point the service at
 * the sink or at a refused port to choose success or failure.
 */
#include "feature/product/presentation/widgets/label/print_label_sheet.h"

#include "core/services/translator.h"
#include "feature/product/presentation/bloc/label/product_label_cubit.h"
#include "feature/product/presentation/widgets/label/label_printer_fixture_test.h"
#include "support/printer_sink.h"
#include "support/refused_port.h"
#include "support/screenshot.h"
#include "support/toast_texts.h"
#include "support/wait.h"

#include <QComboBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zv {
namespace {

using testing::PrinterSink;
using testing::waitUntil;

// The three small sizes get 0.5 whatever the current margin is, so 3.0 drops to 0.5 and 0.2 rises
// to it. The taller ones keep a smaller margin, as 0.3 stays 0.3, and are capped at 1.0.
TEST(QuickPrintMargin, SmallStockGetsHalfAMillimetreAndTallStockKeepsUpToItsDefault)
{
    struct Case {
        LabelSize size;
        double current;
        double expected;
    };
    // Exact comparison of doubles works here because 0.5 and 1.0 have exact binary forms and 0.3
    // must come back unchanged. NaN compares false with every number, so a plain minimum could let
    // it through; the expected result is 1.0.
    const QList<Case> cases = {
        {LabelSize::size32x19, 0.3, 0.5},  {LabelSize::size32x25, 3.0, 0.5}, {LabelSize::size50x25, 0.2, 0.5},
        {LabelSize::size50x80, 0.3, 0.3},  {LabelSize::size50x80, 3.0, 1.0}, {LabelSize::size3x2, 2.0, 1.0},
        {LabelSize::size48x48, std::numeric_limits<double>::quiet_NaN(), 1.0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(recommendedQuickPrintMarginMm(c.size, c.current), c.expected) << labelSizeLabel(c.size).toStdString();

    const ProductLabelConfig normalized = normalizedQuickPrintConfig(ProductLabelConfig{});
    EXPECT_EQ(normalized.marginMm, 1.0);
    EXPECT_EQ(normalized.barcodeHeightDots, 120);
    // A barcode of 160 dots is kept, so 120 is not an upper limit, while a hidden price is
    // switched back on for quick printing.
    ProductLabelConfig tall;
    tall.barcodeHeightDots = 160;
    tall.showPrice = false;
    EXPECT_EQ(normalizedQuickPrintConfig(tall).barcodeHeightDots, 160);
    EXPECT_TRUE(normalizedQuickPrintConfig(tall).showPrice);
}

// Drops connections that carried no bytes, so the number of entries left can be compared with the
// number of copies.
QList<QByteArray> labelJobs(const PrinterSink &sink)
{
    QList<QByteArray> jobs;
    for (const QByteArray &job : sink.jobs())
        if (!job.isEmpty())
            jobs.append(job);
    return jobs;
}

// The label's variant text comes from these options. QJsonObject keeps its keys sorted, so color
// comes before size whatever the order of insertion.
ProductVariant sheetVariant(const QString &id, const QString &sku, double price, const QString &color,
                            std::optional<bool> active = true)
{
    ProductVariant v;
    v.id = id;
    v.sku = sku;
    v.price = price;
    v.isActive = active;
    v.options = QJsonObject{{QStringLiteral("color"), color}, {QStringLiteral("size"), QStringLiteral("M")}};
    return v;
}

// SKU and barcode differ so that a test can tell which one is printed. The barcode is a valid
// EAN-13: 24 plus 3 times 16 is 72, and the check digit 8 brings it to 80. Brand and weight are
// filled in so that a variant label can be seen to leave them out.
Product sheetProduct(const QString &sku = QStringLiteral("TS-01"))
{
    Product p;
    p.id = QStringLiteral("p-1");
    p.name = QStringLiteral("Tee");
    p.sku = sku;
    p.sellingPrice = 12.5;
    p.barcode = QStringLiteral("8851235003418");
    // The brand needs a value before the arrow on the next line may reach into it.
    p.brand = BrandEmbed{};
    p.brand->name = QStringLiteral("ZV");
    p.weight = 250;
    return p;
}

class PrintLabelSheetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sink.start());
        pointAt(sink.port());
        // The opener is a separate visible window because messages about a finished print appear
        // there once the sheet has gone.
        opener = std::make_unique<QWidget>();
        opener->resize(800, 900);
        opener->show();
    }
    // Changes a copy of the current configuration and writes it back, so the other settings stay.
    // Call it before open() when a test needs another printer; the low retry limit keeps prints to
    // a refused port short.
    void pointAt(quint16 port)
    {
        PrinterConfig config = rig.service->config();
        config.ipAddress = QStringLiteral("127.0.0.1");
        config.port = port;
        config.maxRetries = 1;
        rig.service->updateConfig(config);
    }
    // The assignment builds the new sheet before it deletes the old one. Tests that reopen
    // therefore call body.reset() first, so that two sheets never share the opener and the
    // preferences.
    PrintLabelSheetBody *open(Product product)
    {
        body = std::make_unique<PrintLabelSheetBody>(
            std::move(product), opener.get(), std::make_shared<ProductLabelCubit>(rig.service, &rig.prefs),
            [this] { return std::make_shared<PrinterCubit>(rig.service); }, nullptr,
            [this](QWidget *from, const Product &p) {
                // Records the call instead of opening a designer, so a test can check whether,
                // when and from which window it was asked for.
                designerFrom = from;
                designerProduct = p.name;
            },
            opener.get());
        body->resize(760, 860);
        body->show();
        return body.get();
    }
    bool loaded() const { return body->cubit().state().labelData.has_value(); }
    template <class W> W *find(const char *name) const { return body->findChild<W *>(QLatin1String(name)); }
    // Changing the index in code does not emit activated(), which Qt keeps for a user's choice, so
    // the signal is sent by hand. The index must match the order of the combo's entries.
    void choose(const char *box, int index) const
    {
        auto *combo = find<QComboBox>(box);
        combo->setCurrentIndex(index);
        Q_EMIT combo->activated(index);
    }
    // Gives an empty object as long as no design is stored, which is what the first-open test
    // waits on.
    QJsonObject storedDesign() const
    {
        return QJsonDocument::fromJson(rig.prefs.string(ProductLabelCubit::configKey).toUtf8()).object();
    }

    // The sheet is also a child of the opener, so it is declared after it and destroyed first; the
    // other way round, the opener would delete a widget that the unique_ptr still owns.
    testing::LabelPrinterRig rig;
    PrinterSink sink;
    std::unique_ptr<QWidget> opener;
    std::unique_ptr<PrintLabelSheetBody> body;
    QWidget *designerFrom = nullptr;
    QString designerProduct;
};

TEST_F(PrintLabelSheetTest, TheFirstOpenStoresTheQuickPrintDesignOnceAndALaterOpenStoresNothing)
{
    open(sheetProduct());
    ASSERT_TRUE(waitUntil([&] { return loaded(); }));
    // Waited for separately, because loaded label data does not prove that the design has been
    // written yet.
    ASSERT_TRUE(waitUntil([&] { return !storedDesign().isEmpty(); }));
    EXPECT_EQ(storedDesign().value(QStringLiteral("marginMm")).toDouble(), 1.0);
    EXPECT_EQ(storedDesign().value(QStringLiteral("barcodeHeightDots")).toInt(), 120);
    testing::saveScreenshot(body.get(), QStringLiteral("print_label_sheet_product"));

    // Written back by hand with a marker the sheet would not write: an open that stores
    // nothing leaves it.
    QJsonObject marked = storedDesign();
    marked.insert(QStringLiteral("showOrigin"), true);
    rig.prefs.setValue(ProductLabelCubit::configKey, QString::fromUtf8(QJsonDocument(marked).toJson()));
    body.reset();
    open(sheetProduct());
    ASSERT_TRUE(waitUntil([&] { return loaded(); }));
    // A write that should not happen cannot be waited for, so the loop runs for a while before the
    // stored design is compared as a whole.
    testing::spinFor(50);
    EXPECT_EQ(storedDesign(), marked);
}

TEST_F(PrintLabelSheetTest, ALinearTypeTheSkuCannotCarryIsRefusedAndASizeChangeFallsBackToQr)
{
    open(sheetProduct());
    ASSERT_TRUE(waitUntil([&] { return loaded(); }));
    // The product's own EAN-13 is not what the sheet prints: its SKU is.
    EXPECT_EQ(body->cubit().state().labelData->barcode, QStringLiteral("TS-01"));
    const ProductLabelConfig before = body->cubit().state().config;
    // The entry at index 2 is a type that cannot hold the letters and dash of TS-01. The sheet
    // must leave the configuration as it was and say so in a toast.
    choose("labelSheetType", 2);
    EXPECT_EQ(body->cubit().state().config, before);
    EXPECT_TRUE(testing::toastTexts(body.get()).contains(t("product.label.invalid_barcode")));

    // Setting the type through the cubit goes round the combo's check, as a stored design could.
    // The sheet then has to show the message and block printing by itself.
    ProductLabelConfig ean = before;
    ean.barcodeType = BarcodeLabelType::ean13;
    body->cubit().updateConfig(ean);
    EXPECT_EQ(find<QLabel>("labelSheetBarcodeMessage")->text(),
              t("product.label.invalid_sku", {{"type", QStringLiteral("EAN-13")}}));
    EXPECT_FALSE(find<QPushButton>("labelSheetPrint")->isEnabled());
    testing::saveScreenshot(body.get(), QStringLiteral("print_label_sheet_invalid_sku"));
    // Entry 6 is the 32x19 stock. Choosing it replaces the unusable EAN-13 with QR and also
    // applies the 0.5 margin for small stock.
    choose("labelSheetSize", 6);
    EXPECT_EQ(body->cubit().state().config.size, LabelSize::size32x19);
    EXPECT_EQ(body->cubit().state().config.barcodeType, BarcodeLabelType::qrCode);
    EXPECT_EQ(body->cubit().state().config.marginMm, 0.5);
}

TEST_F(PrintLabelSheetTest, AVariantChipLabelsTheVariantAloneAndInactiveVariantsGetNoChip)
{
    Product product = sheetProduct();
    product.hasVariants = true;
    // Two variants but one chip: the blue one is inactive. The price of 13.0 differs from the
    // product's 12.5, so the check below shows whose price is used.
    product.variants = QList<ProductVariant>{sheetVariant(QStringLiteral("v-red"), QStringLiteral("TS-01-R-M"), 13.0,
                                                          QStringLiteral("Red")),
                                             sheetVariant(QStringLiteral("v-blue"), QStringLiteral("TS-01-B-M"), 13.0,
                                                          QStringLiteral("Blue"), false)};
    open(product);
    ASSERT_TRUE(waitUntil([&] { return loaded(); }));
    const QList<QPushButton *> chips = body->findChildren<QPushButton *>(QStringLiteral("labelVariantChip"));
    ASSERT_EQ(chips.size(), 1);
    QTest::mouseClick(chips[0], Qt::LeftButton);
    // Read straight after the click, so choosing a variant must update the cubit's state without a
    // turn of the event loop.
    const ProductLabelData data = *body->cubit().state().labelData;
    EXPECT_EQ(data.name, QStringLiteral("Tee – Color: Red, Size: M"));
    EXPECT_EQ(data.price, 13.0);
    EXPECT_EQ(data.barcode, QStringLiteral("TS-01-R-M"));
    EXPECT_EQ(data.sku, QStringLiteral("TS-01-R-M"));
    EXPECT_FALSE(data.brand);
    EXPECT_FALSE(data.weight);
    // The pointer was taken before the click, so this also relies on the sheet keeping its chips
    // and not rebuilding them on a choice.
    EXPECT_TRUE(chips[0]->isChecked());
    testing::saveScreenshot(body.get(), QStringLiteral("print_label_sheet_variant"));

    body.reset();
    // With inactive variants alone the chip row still exists but stays empty. It is checked
    // without waiting for the label data, so it must be there once the sheet is built.
    product.variants = QList<ProductVariant>{sheetVariant(QStringLiteral("v-blue"), QStringLiteral("B"), 1,
                                                          QStringLiteral("Blue"), false)};
    open(product);
    EXPECT_NE(find<QWidget>("labelVariantChips"), nullptr);
    EXPECT_TRUE(body->findChildren<QPushButton *>(QStringLiteral("labelVariantChip")).isEmpty());
}

TEST_F(PrintLabelSheetTest, AnEmptySkuCannotBePrinted)
{
    // The product still has its EAN-13 barcode, so this also shows that the sheet does not fall
    // back to it when the SKU is empty. Even a QR code needs some content.
    open(sheetProduct(QString()));
    ASSERT_TRUE(waitUntil([&] { return loaded(); }));
    EXPECT_EQ(find<QLabel>("labelSheetBarcodeMessage")->text(),
              t("product.label.invalid_sku", {{"type", QStringLiteral("QR Code")}}));
    EXPECT_FALSE(find<QPushButton>("labelSheetPrint")->isEnabled());
}

TEST_F(PrintLabelSheetTest, TheStepperKeepsCopiesBetweenOneAndNinetyNine)
{
    open(sheetProduct());
    ASSERT_TRUE(waitUntil([&] { return loaded(); }));
    auto *minus = find<QPushButton>("labelQuantityMinus");
    auto *plus = find<QPushButton>("labelQuantityPlus");
    auto *field = find<QLineEdit>("labelQuantityField");
    auto *print = find<QPushButton>("labelSheetPrint");
    EXPECT_FALSE(minus->isEnabled());
    EXPECT_EQ(print->text(), t("product.label.print_label_single", {{"count", QStringLiteral("1")}}));
    QTest::mouseClick(plus, Qt::LeftButton);
    EXPECT_EQ(body->quantity(), 2);
    EXPECT_EQ(print->text(), t("product.label.print_label_plural", {{"count", QStringLiteral("2")}}));

    // The field takes two digits: of "100" the last 0 is refused, which leaves 10. At 99 the plus
    // button is disabled.
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("100"));
    EXPECT_EQ(field->text(), QStringLiteral("10"));
    EXPECT_EQ(body->quantity(), 10);
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("99"));
    EXPECT_FALSE(plus->isEnabled());

    // Emptying the field keeps the last quantity, 99, and leaving it writes that number back, so
    // the count is never undefined while someone types.
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_EQ(body->quantity(), 99);
    minus->setFocus();
    EXPECT_EQ(field->text(), QStringLiteral("99"));

    // A typed 0 stays visible during editing, but the quantity already counts as 1; Return then
    // puts the 1 into the field.
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("0"));
    EXPECT_EQ(field->text(), QStringLiteral("0"));
    EXPECT_EQ(body->quantity(), 1);
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(field->text(), QStringLiteral("1"));
}

TEST_F(PrintLabelSheetTest, ThreeCopiesReachThePrinterAndCloseTheSheetAFailureKeepsItOpen)
{
    open(sheetProduct());
    ASSERT_TRUE(waitUntil([&] { return loaded(); }));
    QSignalSpy closed(body.get(), &PrintLabelSheetBody::closeRequested);
    // Two clicks take the count from 1 to 3, and the success text and the number of jobs below
    // must both agree with it.
    QTest::mouseClick(find<QPushButton>("labelQuantityPlus"), Qt::LeftButton);
    QTest::mouseClick(find<QPushButton>("labelQuantityPlus"), Qt::LeftButton);
    QTest::mouseClick(find<QPushButton>("labelSheetPrint"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return closed.count() == 1; }));
    EXPECT_TRUE(testing::toastTexts(opener.get()).contains(tPlural(QStringLiteral("product.label.print_success"), 3)));
    // Each print is preceded by a reachability probe that sends nothing.
    EXPECT_TRUE(waitUntil([&] { return labelJobs(sink).size() == 3; }));

    body.reset();
    // The service is moved to the refused port only after the first sheet is gone and its three
    // labels have arrived.
    pointAt(testing::refusedPort());
    open(sheetProduct());
    ASSERT_TRUE(waitUntil([&] { return loaded(); }));
    QSignalSpy stillOpen(body.get(), &PrintLabelSheetBody::closeRequested);
    QTest::mouseClick(find<QPushButton>("labelSheetPrint"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return body->cubit().state().status == ProductLabelStatus::error; }));
    const QString failure = *body->cubit().state().errorMessage;
    EXPECT_TRUE(testing::toastTexts(body.get()).contains(failure));
    // The failure says which printer and where, and stays until it is dismissed.
    const PrinterConfig printer = rig.service->config();
    EXPECT_TRUE(failure.startsWith(printer.name + QStringLiteral(" (127.0.0.1:") + QString::number(printer.port) +
                                   QStringLiteral("): ")))
        << failure.toStdString();
    // The toasts belong to an overlay on the sheet's anchor, not to the sheet itself. The list is
    // checked first because constLast() must not be called on an empty one.
    const QList<QWidget *> cards = AppMessageOverlay::of(AppMessage::anchorFor(body.get()))->toasts();
    ASSERT_FALSE(cards.isEmpty());
    EXPECT_EQ(cards.constLast()->property("durationMs").toInt(), 0);
    EXPECT_EQ(stillOpen.count(), 0);
    // Print has to be usable again after a failure, so that the user can retry from the same
    // sheet.
    EXPECT_TRUE(find<QPushButton>("labelSheetPrint")->isEnabled());
}

// Closed while its copies print: the copies asked for are all printed, and the opener hears how
// it ended; a failure on the way is said there too.
TEST_F(PrintLabelSheetTest, ClosingWhileCopiesPrintStillPrintsThemAll)
{
    // Attached to the opener before the first sheet opens, so it records the messages of both runs
    // below.
    testing::ToastRecorder toasts(opener.get());
    open(sheetProduct());
    ASSERT_TRUE(waitUntil([&] { return loaded(); }));
    for (int i = 0; i < 4; ++i)
        QTest::mouseClick(find<QPushButton>("labelQuantityPlus"), Qt::LeftButton);
    QTest::mouseClick(find<QPushButton>("labelSheetPrint"), Qt::LeftButton);
    // The status must already be printing when the click returns. Otherwise the reset would close
    // an idle sheet and the test would prove nothing.
    ASSERT_EQ(body->cubit().state().status, ProductLabelStatus::printing);
    // Destroys the sheet in the middle of the job. The remaining copies and the final message
    // therefore must not depend on it.
    body.reset();
    ASSERT_TRUE(waitUntil([&] { return labelJobs(sink).size() == 5; }));
    ASSERT_TRUE(waitUntil([&] { return toasts.texts().contains(tPlural(QStringLiteral("product.label.print_success"), 5)); }));

    pointAt(testing::refusedPort());
    open(sheetProduct());
    ASSERT_TRUE(waitUntil([&] { return loaded(); }));
    QTest::mouseClick(find<QPushButton>("labelQuantityPlus"), Qt::LeftButton);
    QTest::mouseClick(find<QPushButton>("labelSheetPrint"), Qt::LeftButton);
    ASSERT_EQ(body->cubit().state().status, ProductLabelStatus::printing);
    // Counted while the second job still runs, so a text added after this point belongs to its
    // failure and not to the earlier success.
    const qsizetype before = toasts.texts().size();
    body.reset();
    ASSERT_TRUE(waitUntil([&] { return toasts.texts().size() > before; })) << "the failure is said on the opener";
    // The count stays at the five labels of the first run, so none of the second run's two copies
    // reached the sink.
    EXPECT_EQ(labelJobs(sink).size(), 5);
    // Lets work still queued on the event loop run while the recorder and the fixture exist.
    testing::spinFor(20);
}

TEST_F(PrintLabelSheetTest, TheDesignerButtonClosesTheSheetThenOpensTheDesignerWhileTheOpenerLasts)
{
    open(sheetProduct());
    QSignalSpy closed(body.get(), &PrintLabelSheetBody::closeRequested);
    QTest::mouseClick(find<QPushButton>("labelSheetDesigner"), Qt::LeftButton);
    EXPECT_EQ(closed.count(), 1);
    // Still null right after the close request: the designer is opened from a later turn of the
    // event loop, once the sheet has had its chance to close.
    EXPECT_EQ(designerFrom, nullptr);
    ASSERT_TRUE(waitUntil([&] { return designerFrom != nullptr; }));
    EXPECT_EQ(designerFrom, opener.get());
    EXPECT_EQ(designerProduct, QStringLiteral("Tee"));

    designerFrom = nullptr;
    body.reset();
    open(sheetProduct());
    // Taken out of the opener, because deleting the opener would otherwise delete the sheet that
    // body still owns. Changing the parent also hides it, so the button is pressed through
    // click(), which needs no visible window.
    body->setParent(nullptr);
    find<QPushButton>("labelSheetDesigner")->click();
    // The opener dies between the press and the delayed call, so the callback must notice that and
    // stay silent.
    opener.reset();
    testing::spinFor(50);
    EXPECT_EQ(designerFrom, nullptr);
}

} // namespace
} // namespace zv

namespace zv {
namespace {

// A product of many variants in the sheet as the window gives it room (92 % of the height, at
// most 720 wide): nothing runs past its width and Print is in view without scrolling.
TEST_F(PrintLabelSheetTest, TheVariantSheetFitsTheDeskWindowsWithPrintInView)
{
    Product product = sheetProduct();
    product.hasVariants = true;
    QList<ProductVariant> variants;
    // Fourteen long names make the chips need far more room than one row of the sheet offers.
    for (int i = 0; i < 14; ++i) {
        variants.append(sheetVariant(QStringLiteral("v-%1").arg(i), QStringLiteral("TS-01-COLOUR-%1-M").arg(i), 13.0,
                                     QStringLiteral("Colour number %1").arg(i)));
    }
    product.variants = variants;
    for (const QSize window : {QSize(1366, 768), QSize(1024, 700)}) {
        SCOPED_TRACE(window.width());
        body.reset();
        open(product);
        // Gives 720 by 706 for the first window, since 768 times 0.92 is 706.56 and is cut to a
        // whole number, and 720 by 644 for the second.
        const QSize sheet(std::min(720, window.width()), int(window.height() * 0.92));
        body->resize(sheet);
        ASSERT_TRUE(waitUntil([&] { return loaded(); }));
        // A variant is chosen first so that its longer label text takes part in the layout that is
        // measured.
        QTest::mouseClick(body->findChildren<QPushButton *>(QStringLiteral("labelVariantChip")).at(0), Qt::LeftButton);
        QCoreApplication::processEvents();
        // If the contents needed more than the sheet's width, the minimum hint would exceed 720
        // even where the widgets are merely clipped.
        EXPECT_LE(body->minimumSizeHint().width(), sheet.width());
        EXPECT_EQ(body->size(), sheet);
        const auto inside = [&](QWidget *w) {
            const QRect at(w->mapTo(body.get(), QPoint(0, 0)), w->size());
            return body->rect().contains(at);
        };
        QPushButton *print = find<QPushButton>("labelSheetPrint");
        EXPECT_TRUE(print->isVisible());
        EXPECT_TRUE(inside(print));
        // The point at x = width lies one pixel past the chip's last column, so a chip flush with
        // the right edge gives exactly 720 and still fits.
        for (QPushButton *chip : body->findChildren<QPushButton *>(QStringLiteral("labelVariantChip")))
            EXPECT_LE(chip->mapTo(body.get(), QPoint(chip->width(), 0)).x(), sheet.width());
        for (const char *box : {"labelSheetSize", "labelSheetType"})
            EXPECT_LE(find<QComboBox>(box)->mapTo(body.get(), QPoint(find<QComboBox>(box)->width(), 0)).x(),
                      sheet.width())
                << box;
        testing::saveScreenshot(body.get(), QStringLiteral("print_label_sheet_variants_%1x%2")
                                                .arg(window.width())
                                                .arg(window.height()));
    }
}

// Pictures of the sheet at the desk's and the phone-like window's size; only with ZV_SCREENSHOT_DIR.
TEST_F(PrintLabelSheetTest, ScreenshotsOfTheSheetAtBothWindowSizes)
{
    // An unset variable and an empty one both count as off, so normal runs skip the slow picture
    // taking.
    if (qEnvironmentVariableIsEmpty("ZV_SCREENSHOT_DIR"))
        GTEST_SKIP() << "screenshots are off";
    for (const QSize size : {QSize(1366, 768), QSize(480, 800)}) {
        const QString suffix = u'_' + QString::number(size.width()) + u'x' + QString::number(size.height());
        Product product = sheetProduct();
        product.hasVariants = true;
        product.variants = QList<ProductVariant>{
            sheetVariant(QStringLiteral("v-red"), QStringLiteral("TS-01-R-M"), 13.0, QStringLiteral("Red")),
            sheetVariant(QStringLiteral("v-green"), QStringLiteral("TS-01-G-M"), 13.0, QStringLiteral("Green"))};
        body.reset();
        open(product);
        body->resize(size);
        ASSERT_TRUE(waitUntil([&] { return loaded(); }));
        testing::saveScreenshot(body.get(), QStringLiteral("print_label_sheet_product") + suffix);
        QTest::mouseClick(body->findChildren<QPushButton *>(QStringLiteral("labelVariantChip")).at(0), Qt::LeftButton);
        testing::saveScreenshot(body.get(), QStringLiteral("print_label_sheet_variant") + suffix);
        // The press shows the printing state at once, before the printer is reached.
        QTest::mouseClick(find<QPushButton>("labelSheetPrint"), Qt::LeftButton);
        ASSERT_EQ(body->cubit().state().status, ProductLabelStatus::printing);
        testing::saveScreenshot(body.get(), QStringLiteral("print_label_sheet_printing") + suffix);
        // The job has to finish before this sheet is destroyed, or its copies would still be
        // printing while the next pictures are taken.
        ASSERT_TRUE(waitUntil([&] { return body->cubit().state().status != ProductLabelStatus::printing; }));
        body.reset();
        open(sheetProduct(QString()));
        body->resize(size);
        ASSERT_TRUE(waitUntil([&] { return loaded(); }));
        testing::saveScreenshot(body.get(), QStringLiteral("print_label_sheet_invalid_sku") + suffix);
    }
}

} // namespace
} // namespace zv
