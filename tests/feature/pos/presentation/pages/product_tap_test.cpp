/*
 * Taps products through handleProductTap and checks what lands in the cart, which toasts appear on
 * the window and whether the variant selector opens. Plain products go straight to the CartCubit,
 * while products with variants go through a VariantSelectorDialog that the tests find below the
 * window and drive with mouse clicks. Window and cart belong to the fixture, so quantities and
 * toasts add up within one test and start afresh in the next. The last tests call the dialog's
 * static helpers and show() directly, without a tap.
 */
#include "feature/pos/presentation/pages/pos_screen.h"

#include "core/utils/money.h"
#include "feature/pos/presentation/pos_page_fixture.h"
#include "feature/pos/presentation/widgets/pos_product_card.h"
#include "feature/pos/presentation/widgets/variant_selector_dialog.h"
#include "support/screenshot.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace zv {
namespace {

using testing::waitUntil;

// The id doubles as the name, and it is also the suffix of the card's object name: id "s" is found
// later as variantCard_s. The price is given in dollars and stored in cents.
PosVariantEntity productTapVariant(const QString &id, qint64 stock, double price = 2.0, PosAttributes attributes = {})
{
    PosVariantEntity v;
    v.id = id;
    v.name = id;
    v.priceCents = money::centsFromDollars(price);
    v.stockQty = stock;
    v.attributes = std::move(attributes);
    return v;
}

class ProductTapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Expected texts are built with t(), so the translations have to be loaded before a test
        // body runs.
        Translator::instance().load();
        window.resize(1000, 700);
        window.show();
    }
    void TearDown() override
    {
        // A dialog still counts as top level when it has a parent, so selectors a test left open
        // turn up here. topLevelWidgets() returns its own list, which stays valid while dialogs
        // are deleted.
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *selector = qobject_cast<VariantSelectorDialog *>(widget))
                delete selector;
    }

    // Passing hasVariants as true with an empty list describes a product that claims variants but
    // brought none along.
    PosProductEntity product(qint64 stock, QList<PosVariantEntity> variants = {}, bool hasVariants = false)
    {
        PosProductEntity p;
        p.id = QStringLiteral("p1");
        p.name = QStringLiteral("Cotton T-Shirt · អាវយឺត");
        p.priceCents = money::centsFromDollars(5.0);
        p.stockQty = stock;
        p.variants = std::move(variants);
        // This reads p.variants, not the parameter, which has already been moved from.
        p.hasVariants = hasVariants || !p.variants.isEmpty();
        return p;
    }
    // The default nullopt matches the lines without a variant; it does not mean the sum over the
    // whole cart.
    qint64 units(const std::optional<QString> &variantId = std::nullopt) const
    {
        qint64 sum = 0;
        for (const PosCartItemEntity &item : cart->state().items)
            if (item.variantId == variantId)
                sum += item.qty;
        return sum;
    }
    // Gives nullptr while no selector exists below the window, so tests also use it to prove that
    // none was opened.
    VariantSelectorDialog *selector() const
    {
        return window.findChild<VariantSelectorDialog *>(QStringLiteral("variantSelector"));
    }
    QStringList toasts() { return testing::toastMessageTexts(&window); }

    QWidget window;
    // Must stay above cart, whose initializer takes it: members are built in the order they are
    // declared.
    std::shared_ptr<testing::RecordingDisplay> display = std::make_shared<testing::RecordingDisplay>();
    std::shared_ptr<CartCubit> cart = std::make_shared<CartCubit>(display);
};

TEST_F(ProductTapTest, APlainProductIsAddedWhileItsStockAllows)
{
    const PosProductEntity tea = product(3);
    handleProductTap(&window, cart, tea);
    handleProductTap(&window, cart, tea);
    EXPECT_EQ(units(), 2);
    handleProductTap(&window, cart, tea);
    EXPECT_EQ(units(), 3);
    // With 3 in stock the third tap is the last that fits; the fourth leaves the cart at 3 and the
    // toast names the stock.
    handleProductTap(&window, cart, tea);
    EXPECT_EQ(units(), 3);
    EXPECT_TRUE(toasts().contains(t("pos.barcode.insufficient_stock", {{"stock", QStringLiteral("3")}})));

    handleProductTap(&window, cart, product(0));
    EXPECT_TRUE(toasts().contains(t("pos.products.out_of_stock")));
}

TEST_F(ProductTapTest, AProductWhosePriceCouldNotBeReadIsNeverSold)
{
    // Nine in stock, so a refusal can only come from the price.
    PosProductEntity priceless = product(9);
    priceless.priceCents = 0;
    priceless.priceUnreadable = true;
    EXPECT_FALSE(posProductCanBeSold(priceless));
    EXPECT_EQ(posPriceDisplay(priceless), t("pos.products.price_unreadable_badge"));
    handleProductTap(&window, cart, priceless);
    EXPECT_TRUE(cart->state().items.isEmpty());
    EXPECT_TRUE(toasts().contains(t("pos.products.price_unreadable")));
    // The holder refuses it as well, whoever asks.
    cart->addItem(priceless, 1);
    EXPECT_TRUE(cart->state().items.isEmpty());

    // A variant without a readable price is left out of the range and is not sold.
    PosVariantEntity broken = productTapVariant(QStringLiteral("XL"), 4, 0.0);
    broken.priceUnreadable = true;
    // M costs $6.00 and XL is unreadable with 0 cents. Had XL counted, the range would start at
    // zero; instead the single price $6.00 is shown.
    const PosProductEntity shirt = product(0, {productTapVariant(QStringLiteral("M"), 4, 6.0), broken});
    EXPECT_EQ(posPriceDisplay(shirt), QStringLiteral("$6.00"));
    PosProductEntity scanned = shirt;
    // M could still be sold, but the scanned variant decides, so the tap must not fall back to
    // another one.
    scanned.scannedVariant = broken;
    handleProductTap(&window, cart, scanned);
    EXPECT_TRUE(cart->state().items.isEmpty());
}

TEST_F(ProductTapTest, VariantProductsOpenTheSelectorOrAreRefused)
{
    // The product's own stock of 5 does not help: without a variant list there is nothing to
    // choose from.
    handleProductTap(&window, cart, product(5, {}, true));
    EXPECT_TRUE(toasts().contains(QStringLiteral("Variants are not available for this product. Please refresh.")));
    handleProductTap(&window, cart, product(0, {productTapVariant(QStringLiteral("s"), 0), productTapVariant(QStringLiteral("m"), 0)}));
    EXPECT_TRUE(toasts().contains(t("pos.products.all_variants_out_of_stock")));
    EXPECT_EQ(selector(), nullptr);

    // One unit of m is enough to open the selector. The sold out s keeps its card, but disabled.
    handleProductTap(&window, cart, product(0, {productTapVariant(QStringLiteral("s"), 0), productTapVariant(QStringLiteral("m"), 1)}));
    ASSERT_NE(selector(), nullptr);
    auto *soldOut = selector()->findChild<QPushButton *>(QStringLiteral("variantCard_s"));
    ASSERT_NE(soldOut, nullptr);
    EXPECT_FALSE(soldOut->isEnabled());
    EXPECT_TRUE(cart->state().items.isEmpty());
}

TEST_F(ProductTapTest, AScannedVariantIsSoldAsItselfEvenWithoutAVariantList)
{
    // The product itself has no stock, so the first sale proves that the variant's stock of 1 is
    // what counts. The second tap exceeds it.
    PosProductEntity scanned = product(0);
    scanned.scannedVariant = productTapVariant(QStringLiteral("m"), 1);
    handleProductTap(&window, cart, scanned);
    EXPECT_EQ(units(QStringLiteral("m")), 1);
    handleProductTap(&window, cart, scanned);
    EXPECT_EQ(units(QStringLiteral("m")), 1);
    EXPECT_TRUE(toasts().contains(t("pos.barcode.insufficient_stock", {{"stock", QStringLiteral("1")}})));
    EXPECT_EQ(selector(), nullptr);
}

TEST_F(ProductTapTest, TheSelectorPicksAVariantAndAQuantityWithinItsStock)
{
    const PosProductEntity shirt = product(0, {productTapVariant(QStringLiteral("s"), 5), productTapVariant(QStringLiteral("m"), 2, 3.0)});
    handleProductTap(&window, cart, shirt);
    ASSERT_NE(selector(), nullptr);
    VariantSelectorDialog *dialog = selector();
    auto *add = dialog->findChild<QPushButton *>(QStringLiteral("variantAddButton"));
    auto *plus = dialog->findChild<QToolButton *>(QStringLiteral("variantQtyPlus"));
    auto *minus = dialog->findChild<QToolButton *>(QStringLiteral("variantQtyMinus"));
    auto *small = dialog->findChild<QPushButton *>(QStringLiteral("variantCard_s"));
    auto *medium = dialog->findChild<QPushButton *>(QStringLiteral("variantCard_m"));
    EXPECT_FALSE(add->isEnabled());
    QTest::mouseClick(small, Qt::LeftButton);
    EXPECT_FALSE(minus->isEnabled());
    // The quantity starts at 1, so four clicks reach the stock of 5 and the last two hit a
    // disabled button.
    for (int i = 0; i < 6; ++i)
        QTest::mouseClick(plus, Qt::LeftButton);
    EXPECT_EQ(dialog->quantity(), 5);
    EXPECT_FALSE(plus->isEnabled());
    // Changing the variant sets the quantity back to 1; the 5 chosen for s would exceed the 2 in
    // stock of m.
    QTest::mouseClick(medium, Qt::LeftButton);
    EXPECT_EQ(dialog->quantity(), 1);
    // A second click on the chosen card clears the choice, and adding is blocked again.
    QTest::mouseClick(medium, Qt::LeftButton);
    EXPECT_FALSE(dialog->selected().has_value());
    EXPECT_FALSE(add->isEnabled());

    QTest::mouseClick(medium, Qt::LeftButton);
    QTest::mouseClick(plus, Qt::LeftButton);
    // Two units of m at $3.00 each: the button shows the total, not the unit price.
    EXPECT_EQ(add->text().contains(QStringLiteral("$6.00")), true) << add->text().toStdString();
    QTest::mouseClick(add, Qt::LeftButton);
    EXPECT_EQ(units(QStringLiteral("m")), 2);
}

TEST_F(ProductTapTest, TheSelectorCountsWhatTheCartHoldsOfTheVariant)
{
    const PosProductEntity shirt = product(0, {productTapVariant(QStringLiteral("s"), 5)});
    cart->addItem(shirt, 3, shirt.variants.first());
    // An ASSERT that fails in here leaves only the lambda, not the test. The dialog is deleted at
    // the end so that the next selector() call finds the new one.
    const auto choose = [&](int qty) {
        handleProductTap(&window, cart, shirt);
        VariantSelectorDialog *dialog = selector();
        ASSERT_NE(dialog, nullptr);
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("variantCard_s")), Qt::LeftButton);
        // Starts at 1 because the dialog already does: a quantity of 3 takes two clicks.
        for (int i = 1; i < qty; ++i)
            QTest::mouseClick(dialog->findChild<QToolButton *>(QStringLiteral("variantQtyPlus")), Qt::LeftButton);
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("variantAddButton")), Qt::LeftButton);
        delete dialog;
    };
    // 3 held plus 3 more is 6, above the stock of 5. The whole addition is refused rather than cut
    // down to the 2 that would fit.
    choose(3);
    EXPECT_EQ(units(QStringLiteral("s")), 3);
    EXPECT_TRUE(toasts().contains(t("pos.barcode.insufficient_stock", {{"stock", QStringLiteral("5")}})));
    // 3 plus 2 meets the stock exactly and is accepted.
    choose(2);
    EXPECT_EQ(units(QStringLiteral("s")), 5);
}

TEST_F(ProductTapTest, LabelsComeFromAttributesElseTheName)
{
    // Size comes before Color, as given; sorting by key would turn them round.
    EXPECT_EQ(VariantSelectorDialog::variantLabel(
                  productTapVariant(QStringLiteral("x"), 1, 1.0, {{QStringLiteral("Size"), QStringLiteral("M")},
                                                        {QStringLiteral("Color"), QStringLiteral("Red")}})),
              QStringLiteral("M \u2022 Red"));
    EXPECT_EQ(VariantSelectorDialog::optionAttributesLine(
                  productTapVariant(QStringLiteral("x"), 1, 1.0, {{QStringLiteral("Size"), QStringLiteral("M")},
                                                        {QStringLiteral("Color"), QStringLiteral("Red")}})),
              QStringLiteral("Size: M  \u2022  Color: Red"));
    // A name of spaces alone counts as no name, so the generic word is used.
    PosVariantEntity blank = productTapVariant(QStringLiteral("x"), 1);
    blank.name = QStringLiteral("  ");
    EXPECT_EQ(VariantSelectorDialog::variantLabel(blank), t("pos.variant_selector.variant"));
    EXPECT_TRUE(VariantSelectorDialog::optionAttributesLine(blank).isEmpty());
}

TEST_F(ProductTapTest, SixHundredPixelsGetADialogAndOneLessASheet)
{
    const PosProductEntity shirt = product(0, {productTapVariant(QStringLiteral("s"), 5)});
    // 600 is the narrowest width that still gets a dialog; at 599 the sheet with its handle takes
    // over.
    window.resize(600, 700);
    VariantSelectorDialog *dialog = VariantSelectorDialog::show(&window, shirt, {});
    EXPECT_FALSE(dialog->isSheet());
    EXPECT_NE(dialog->findChild<QWidget *>(QStringLiteral("variantSelectorClose")), nullptr);
    testing::saveScreenshot(dialog, QStringLiteral("variant_selector_dialog"));
    delete dialog;
    window.resize(599, 700);
    dialog = VariantSelectorDialog::show(&window, shirt, {});
    EXPECT_TRUE(dialog->isSheet());
    EXPECT_NE(dialog->findChild<QWidget *>(QStringLiteral("variantSelectorHandle")), nullptr);
    delete dialog;
    // Out of 1000, a height of 390 is raised to 400 and 990 is cut to 920, while 100 gives no
    // height at all.
    EXPECT_EQ(VariantSelectorDialog::sheetHeightAfterDrag(100, 1000), std::nullopt);
    EXPECT_EQ(VariantSelectorDialog::sheetHeightAfterDrag(390, 1000), std::optional<int>(400));
    EXPECT_EQ(VariantSelectorDialog::sheetHeightAfterDrag(990, 1000), std::optional<int>(920));
}

} // namespace
} // namespace zv
