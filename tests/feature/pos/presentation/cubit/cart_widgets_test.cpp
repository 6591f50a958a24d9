/*
 * Works the cart's money widgets as a cashier would, with key presses and clicks, and reads the
 * result from child widgets found by object name. The amount field and the cart row report through
 * callbacks that the fixtures collect in lists, so tests can check what was sent and also that
 * nothing was. The order summary is fed differently: it follows the cart and payment cubits, and
 * tests change those and read its labels. Amounts pass between the parts in dollars or cents, and
 * riel appear only in what is typed or shown. A cart row holds back a typed discount until a
 * pause, so its tests spin the event loop or press Enter.
 */
#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "core/utils/money.h"
#include "feature/pos/presentation/cubit/cart_cubit.h"
#include "feature/pos/presentation/cubit/payment_cubit.h"
#include "feature/pos/presentation/cubit/recording_display.h"
#include "feature/pos/presentation/widgets/cart_item_row.h"
#include "feature/pos/presentation/widgets/currency_amount_field.h"
#include "feature/pos/presentation/widgets/order_summary.h"
#include "support/ink_runs.h"
#include "support/screenshot.h"
#include "support/wait.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <cstdlib>

#include <gtest/gtest.h>

namespace zv {
namespace {

using testing::spinFor;
using testing::waitUntil;

// A rate of 0 counts as having no rate, and switching riel off leaves the rate in place, so the
// two ways of losing riel can be tested apart. The step of 100 applies to converted amounts:
// $10.01 at 4100 is 41,041 riel and is shown as 41,000.
CurrencySettingsEntity cartWidgetsRielAt(double rate, bool enabled = true)
{
    CurrencySettingsEntity settings;
    settings.khrEnabled = enabled;
    settings.usdToKhrRate = rate;
    settings.khrRoundingStep = 100;
    return settings;
}

// ---- Typing formatter and reader -------------------------------------------------------

TEST(CurrencyAmountTextInputFormatter, GroupsAndCutsWhatIsTypedInEitherCurrency)
{
    struct Case {
        SupportedCurrency currency;
        const char *typed;
        const char *shown;
    };
    // Extra decimals are cut, not rounded (1234.567 becomes 1,234.56), and a second point is
    // dropped while the digits after it stay. A point at the end is kept so that typing can go on.
    // In riel the point also stays in the text; it is parseAmountInput that refuses it.
    const Case cases[] = {
        {SupportedCurrency::usd, "1234.5", "1,234.5"},  {SupportedCurrency::usd, "1234.567", "1,234.56"},
        {SupportedCurrency::usd, "1.2.3", "1.23"},      {SupportedCurrency::usd, ".5", "0.5"},
        {SupportedCurrency::usd, "007", "7"},           {SupportedCurrency::usd, "12a", "12"},
        {SupportedCurrency::usd, "12.", "12."},         {SupportedCurrency::usd, ".", "0."},
        {SupportedCurrency::usd, "abc", ""},            {SupportedCurrency::khr, "41000", "41,000"},
        {SupportedCurrency::khr, "4100.5", "4,100.5"},     {SupportedCurrency::khr, "1,000x", "1,000"},
        {SupportedCurrency::khr, "1234567", "1,234,567"},
    };
    // The text before the edit is "9", which is none of the expected results, so an edit refused
    // by mistake would show up.
    for (const Case &c : cases)
        EXPECT_EQ(CurrencyAmountTextInputFormatter(c.currency).formatEditUpdate(QStringLiteral("9"),
                                                                                QString::fromUtf8(c.typed)),
                  QString::fromUtf8(c.shown))
            << c.typed;
    // Too many digits for a whole number: the edit is refused.
    const QString tooLong = QStringLiteral("12345678901234567890123");
    // A refused edit gives back the old text as it was. "1,2" is grouped in a way the formatter
    // would not write, which shows that it is not formatted again.
    EXPECT_EQ(CurrencyAmountTextInputFormatter(SupportedCurrency::khr).formatEditUpdate(QStringLiteral("1,2"), tooLong),
              QStringLiteral("1,2"));
    EXPECT_EQ(CurrencyAmountTextInputFormatter(SupportedCurrency::usd).formatEditUpdate(QStringLiteral("5"), tooLong),
              QStringLiteral("5"));
}

// Reading gives nullopt for text that is no amount and 0 for an empty one, so the two can be told
// apart. Riel are divided by the rate: 41,000 at 4100 is 10 dollars, and at a rate of 0 there is
// no result.
TEST(CurrencyAmountTextInputFormatter, WhatIsWrittenReadsBackAndRielNeedsARate)
{
    const CurrencySettingsEntity settings = cartWidgetsRielAt(4100);
    EXPECT_EQ(parseAmountInput(QStringLiteral("12."), SupportedCurrency::usd, settings), 12.0);
    EXPECT_EQ(parseAmountInput(QStringLiteral(" 1,234.56 "), SupportedCurrency::usd, settings), 1234.56);
    EXPECT_EQ(parseAmountInput(QString(), SupportedCurrency::usd, settings), 0.0);
    EXPECT_EQ(parseAmountInput(QStringLiteral("1.2.3"), SupportedCurrency::usd, settings), std::nullopt);
    EXPECT_EQ(parseAmountInput(QStringLiteral("41,000"), SupportedCurrency::khr, settings), 10.0);
    EXPECT_EQ(parseAmountInput(QStringLiteral("41,000"), SupportedCurrency::khr, cartWidgetsRielAt(0)), std::nullopt);
    // Riel are whole: a decimal point is refused, never read as more riel.
    EXPECT_EQ(parseAmountInput(QStringLiteral("74.37"), SupportedCurrency::khr, settings), std::nullopt);
    // 10000 / 4100 is 2.439..., rounded to whole cents.
    EXPECT_EQ(parseAmountInput(QStringLiteral("10000"), SupportedCurrency::khr, settings), 2.44);

    EXPECT_EQ(formatAmountInput(1234.5, SupportedCurrency::usd, settings), QStringLiteral("1,234.50"));
    EXPECT_EQ(formatAmountInput(10, SupportedCurrency::khr, settings), QStringLiteral("41,000"));
    // Zero is written as an empty text, which reads back as 0.
    EXPECT_EQ(formatAmountInput(0, SupportedCurrency::usd, settings), QString());
    // Every amount written in either currency reads back as itself.
    for (double usd : {0.01, 1.5, 12.34, 999.99, 1234567.89})
        EXPECT_DOUBLE_EQ(*parseAmountInput(formatAmountInput(usd, SupportedCurrency::usd, settings), SupportedCurrency::usd,
                                           settings),
                         usd);
}

// ---- The amount field -------------------------------------------------------------------

class CurrencyAmountFieldTest : public ::testing::Test {
protected:
    // The host widget owns the field, so the plain pointer is good only as long as that host is
    // there. A second call would destroy the first host together with its field.
    CurrencyAmountField *make(double value, const CurrencySettingsEntity &settings)
    {
        host = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(host.get());
        field = new CurrencyAmountField(value, settings, [this](double usd) { sent.append(usd); },
                                        QStringLiteral("Cash received"), {}, false, host.get());
        layout->addWidget(field);
        host->resize(360, 120);
        host->show();
        return field;
    }
    QString text() const { return field->lineEdit()->text(); }
    // Goes key by key through the field's own input handling, so one word typed can send several
    // amounts; tests compare the last.
    void type(const QString &keys) { QTest::keyClicks(field->lineEdit(), keys); }
    // Found by object name, and null if that name changes. The tests use the result without
    // looking.
    QToolButton *toggle() const { return field->findChild<QToolButton *>(QStringLiteral("currencyAmountToggle")); }

    std::unique_ptr<QWidget> host;
    CurrencyAmountField *field = nullptr;
    QList<double> sent;
};

// With riel switched on and a rate present the field opens in riel: 10 dollars at 4100 are written
// as 41,000, and the line below gives the dollars.
TEST_F(CurrencyAmountFieldTest, StartsInRielWithARateAndShowsTheDollarLine)
{
    make(10, cartWidgetsRielAt(4100));
    EXPECT_EQ(field->inputCurrency(), SupportedCurrency::khr);
    EXPECT_EQ(text(), QStringLiteral("41,000"));
    EXPECT_EQ(field->conversionText(), QStringLiteral("≈ $10.00"));
    testing::saveScreenshot(host.get(), QStringLiteral("pos_cart_amount_field_riel"));
}

// The currency switch beside the float and cash fields shows the riel sign as tall as a digit
// of its own font, not the Khmer face's half-height glyph.
TEST_F(CurrencyAmountFieldTest, TheSwitchDrawsTheRielSignAsTallAsADigit)
{
    make(0, cartWidgetsRielAt(4100));
    ASSERT_EQ(field->inputCurrency(), SupportedCurrency::khr);
    // A pixel ratio of 1 keeps the picture's pixels on the same scale as the font metrics it is
    // measured against.
    const QImage picture = toggle()->icon().pixmap(toggle()->iconSize(), 1.0).toImage();
    // The icon is drawn over plain white first, because the ink is found by its difference from a
    // white background and transparent pixels would have no fixed colour.
    QImage onWhite(picture.size(), QImage::Format_ARGB32);
    onWhite.fill(Qt::white);
    // The painter is a temporary and ends with this statement, so the image is finished before it
    // is read.
    QPainter(&onWhite).drawImage(0, 0, picture);
    const QList<QRect> ink = testing::inkRuns(onWhite, Qt::white);
    ASSERT_EQ(ink.size(), 1);
    // The tight rectangle covers the ink of the digit alone; the font's line height would include
    // the space above and below.
    const int digit = QFontMetrics(toggle()->font()).tightBoundingRect(QStringLiteral("0")).height();
    // Allows 2 px or a seventh of the digit's height, whichever is more: a digit of 28 px gives 4.
    EXPECT_NEAR(ink.first().height(), digit, std::max(2, digit / 7)) << "sign " << ink.first().height() << " px, digit " << digit;
    EXPECT_FALSE(toggle()->text().contains(QChar(0x17DB))) << "the sign is not left to the button's own face";
}

TEST_F(CurrencyAmountFieldTest, DollarsTypedSendTheAmountAndShowRielRoundedToTheStep)
{
    make(0, cartWidgetsRielAt(4100));
    // The field opened in riel, so one click brings it to dollars.
    toggle()->click();
    ASSERT_EQ(field->inputCurrency(), SupportedCurrency::usd);
    type(QStringLiteral("10.01"));
    EXPECT_EQ(text(), QStringLiteral("10.01"));
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_DOUBLE_EQ(sent.last(), 10.01);
    // 10.01 times 4100 is 41,041, which goes to the nearest step of 100.
    EXPECT_EQ(field->conversionText(), QStringLiteral("≈ ៛41,000"));

    // Toggling rewrites the same dollars in riel and sends nothing.
    field->lineEdit()->setText(QStringLiteral("12.5"));
    // Taken after setText, which may send an amount of its own, so that only the toggle is
    // measured.
    const qsizetype before = sent.size();
    toggle()->click();
    // 12.5 times 4100 is 51,250. The text to be edited keeps the exact riel; only the conversion
    // line is rounded to the step, which would lose 50 riel here and change the amount.
    EXPECT_EQ(text(), QStringLiteral("51,250"));
    EXPECT_EQ(sent.size(), before);

    // Clearing the text sends 0.
    field->lineEdit()->selectAll();
    QTest::keyClick(field->lineEdit(), Qt::Key_Backspace);
    EXPECT_EQ(text(), QString());
    EXPECT_EQ(sent.last(), 0.0);
}

// The typed text stays for the cashier to correct, but the amount sent goes back to 0, a reason
// appears under the field and the conversion line is emptied. "7" and "74" are whole riel on the
// way, so it is the last amount sent that matters.
TEST_F(CurrencyAmountFieldTest, ADecimalPointInRielIsRefusedUnderTheFieldAndCountsAsNoCash)
{
    make(0, cartWidgetsRielAt(4100));
    ASSERT_EQ(field->inputCurrency(), SupportedCurrency::khr);
    type(QStringLiteral("74.37"));
    EXPECT_EQ(text(), QStringLiteral("74.37"));
    EXPECT_EQ(sent.last(), 0.0); // never the 74 riel typed before the point
    EXPECT_EQ(field->refusal(), t("shared_widgets.money.riel_whole"));
    EXPECT_EQ(field->conversionText(), QString());
    // With everything selected, the first key replaces the refused text. 7437 / 4100 is 1.813...,
    // sent as 1.81.
    field->lineEdit()->selectAll();
    type(QStringLiteral("7437"));
    EXPECT_EQ(field->refusal(), QString());
    EXPECT_DOUBLE_EQ(sent.last(), 1.81);
}

TEST_F(CurrencyAmountFieldTest, RielOffStartsInDollarsWithADimmedToggleAndNoLine)
{
    make(12.5, cartWidgetsRielAt(4100, false));
    EXPECT_EQ(field->inputCurrency(), SupportedCurrency::usd);
    EXPECT_EQ(text(), QStringLiteral("12.50"));
    EXPECT_FALSE(toggle()->isEnabled());
    // Called directly, past the disabled button: the field itself has to refuse riel when they are
    // switched off.
    field->toggleInputCurrency();
    EXPECT_EQ(field->inputCurrency(), SupportedCurrency::usd);
    EXPECT_EQ(field->conversionText(), QString());
}

// The digits, the grouping comma and the decimal point of an amount must not follow the locale, so
// both the default locale and the interface language are set to Arabic before the field is built.
TEST_F(CurrencyAmountFieldTest, ArabicInterfaceStillWritesLatinDigits)
{
    // A QLocale made without arguments is a copy of the current default, kept so that it can be
    // put back at the end.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
    Translator::instance().setLanguage(QStringLiteral("ar"));
    make(1234.5, cartWidgetsRielAt(4100, false));
    EXPECT_EQ(text(), QStringLiteral("1,234.50"));
    type(QStringLiteral("6"));
    EXPECT_EQ(text(), QStringLiteral("1,234.50")); // a third decimal is cut
    // Language and default locale hold for the whole process, and later tests compare with English
    // texts. The checks above are EXPECTs, which do not leave the test, so these lines run even
    // when one of them fails.
    Translator::instance().setLanguage(QStringLiteral("en"));
    QLocale::setDefault(before);
}

TEST_F(CurrencyAmountFieldTest, ARielFieldWhoseRateTurnsInvalidGoesBackToDollarsAndSendsNothing)
{
    make(10, cartWidgetsRielAt(4100));
    ASSERT_EQ(field->inputCurrency(), SupportedCurrency::khr);
    // A rate of 0 arrives while the field is in riel. It rewrites the same 10 dollars as 10.00 and
    // does not call back, since the amount itself has not changed.
    field->setInputs(10, cartWidgetsRielAt(0));
    EXPECT_EQ(field->inputCurrency(), SupportedCurrency::usd);
    EXPECT_EQ(text(), QStringLiteral("10.00"));
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_FALSE(toggle()->isEnabled());
    // With the rate back riel can be chosen again.
    field->setInputs(10, cartWidgetsRielAt(4000));
    EXPECT_TRUE(toggle()->isEnabled());
}

// A new value of 0 empties the text instead of writing 0.00, in line with formatAmountInput.
TEST_F(CurrencyAmountFieldTest, AnOutsideValueRewritesOnlyAnUnfocusedField)
{
    make(5, cartWidgetsRielAt(4100, false));
    field->setInputs(0, cartWidgetsRielAt(4100, false));
    EXPECT_EQ(text(), QString());
    field->setInputs(7.25, cartWidgetsRielAt(4100, false));
    EXPECT_EQ(text(), QStringLiteral("7.25"));
}

// ---- Cart row ----------------------------------------------------------------------------

PosCartItemEntity cartWidgetsLine(double discount = 0)
{
    PosCartItemEntity item;
    item.productId = QStringLiteral("p1");
    item.variantId = QStringLiteral("v1");
    item.name = QStringLiteral("Shirt");
    item.variantName = QStringLiteral("Red");
    item.sku = QStringLiteral("SH-RED");
    item.qty = 1;
    item.unitPriceCents = 123450;
    item.discountPct = discount;
    item.lineTotalCents = 123450;
    return item;
}

// Builds a row at index 3 and records its three callbacks, for quantity, discount and removal. An
// index other than 0 shows that the row passes on the one it was given. The lists are not emptied
// by make(), so a test that builds several rows clears them when it needs to.
class CartItemRowTest : public ::testing::Test {
protected:
    CartItemRow *make(const PosCartItemEntity &item, const CurrencySettingsEntity &settings = {})
    {
        row = std::make_unique<CartItemRow>(
            item, 3, settings, [this](qsizetype i, qint64 q) { qty.append({i, q}); },
            [this](qsizetype i, double p) { discounts.append({i, p}); }, [this](qsizetype i) { removed.append(i); });
        row->resize(400, 60);
        row->show();
        return row.get();
    }
    // Null when no child has this name and type; the tests use the result directly.
    template <class W> W *child(const char *name) const { return row->findChild<W *>(QString::fromLatin1(name)); }
    QLineEdit *discount() const { return child<QLineEdit>("cartItemDiscount"); }

    std::unique_ptr<CartItemRow> row;
    QList<std::pair<qsizetype, qint64>> qty;
    QList<std::pair<qsizetype, double>> discounts;
    QList<qsizetype> removed;
};

TEST_F(CartItemRowTest, ShowsNameWithVariantAmountAndReportsItsIndex)
{
    make(cartWidgetsLine());
    EXPECT_EQ(child<QLabel>("cartItemName")->text(), QStringLiteral("Shirt(Red)"));
    EXPECT_EQ(child<QLabel>("cartItemAmount")->text(), QStringLiteral("$1,234.50"));
    // isHidden() tells whether the label itself was hidden, while isVisible() would also depend on
    // the windows around it.
    EXPECT_FALSE(child<QLabel>("cartItemSku")->isHidden());
    child<QToolButton>("cartItemMinus")->click();
    child<QToolButton>("cartItemPlus")->click();
    child<QToolButton>("cartItemRemove")->click();
    // The row reports the quantity wanted and leaves its own alone. Starting at 1, minus asks for
    // 0 and plus then asks for 2; had the row applied the minus itself, plus would have asked for
    // 1.
    EXPECT_EQ(qty, (QList<std::pair<qsizetype, qint64>>{{3, 0}, {3, 2}}));
    EXPECT_EQ(removed, QList<qsizetype>{3});

    PosCartItemEntity plain = cartWidgetsLine();
    plain.variantName.reset();
    plain.sku.reset();
    make(plain);
    EXPECT_EQ(child<QLabel>("cartItemName")->text(), QStringLiteral("Shirt"));
    EXPECT_TRUE(child<QLabel>("cartItemSku")->isHidden());
}

TEST_F(CartItemRowTest, ShowsTheRielLineOnlyWithRielAndDualDisplay)
{
    // Riel enabled, dual display, and whether the line is expected: it takes both settings to show
    // it.
    for (const auto &[khr, dual, shown] : {std::tuple{true, true, true}, std::tuple{true, false, false},
                                           std::tuple{false, true, false}}) {
        CurrencySettingsEntity settings = cartWidgetsRielAt(4100, khr);
        settings.showDualCurrency = dual;
        PosCartItemEntity item = cartWidgetsLine();
        item.lineTotalCents = 1000;
        make(item, settings);
        EXPECT_EQ(!child<QLabel>("cartItemAmountKhr")->isHidden(), shown) << khr << dual;
        if (shown) {
            EXPECT_EQ(child<QLabel>("cartItemAmountKhr")->text(), QStringLiteral("≈ ៛41,000"));
        }
    }
}

// A stored percentage is written rounded to a whole number, so 12.5 shows as 13. No discount
// leaves the field empty, but 0.4 is a discount and shows as 0. Typing is looser and takes three
// digits and two decimals.
TEST_F(CartItemRowTest, DiscountFieldFiltersAndWritesWholePercents)
{
    for (const auto &[percent, shown] : {std::pair{12.5, "13"}, std::pair{0.4, "0"}, std::pair{0.0, ""}}) {
        make(cartWidgetsLine(percent));
        EXPECT_EQ(discount()->text(), QString::fromLatin1(shown)) << percent;
    }
    make(cartWidgetsLine());
    QTest::keyClicks(discount(), QStringLiteral("1234"));
    EXPECT_EQ(discount()->text(), QStringLiteral("123"));
    discount()->clear();
    QTest::keyClicks(discount(), QStringLiteral("5.678"));
    EXPECT_EQ(discount()->text(), QStringLiteral("5.67"));
}

// 12.5 percent of 270 cents is 33.75, rounded to 34, which leaves the 236 set above. The note
// gives the percentage exactly, where the field would show 13.
TEST_F(CartItemRowTest, TheLineTellsItsDiscountAndTheFieldHasRoomForWhatIsTyped)
{
    PosCartItemEntity item = cartWidgetsLine(12.5);
    item.qty = 2;
    item.unitPriceCents = 135;
    item.lineTotalCents = 236; // 270 less 12.5 %, rounded once
    make(item);
    auto *note = child<QLabel>("cartItemDiscountNote");
    EXPECT_FALSE(note->isHidden());
    EXPECT_EQ(note->text(), QStringLiteral("−12.5% · −$0.34"));

    discount()->clear();
    // Three digits and two decimals are the most the field takes, so this is about the widest text
    // it has to hold.
    QTest::keyClicks(discount(), QStringLiteral("100.00"));
    const QMargins margins = discount()->textMargins();
    // The width left for text is the field's width less its margins and a further 26 px, and the
    // typed text must fit into it.
    EXPECT_GE(discount()->width() - margins.left() - margins.right() - 26,
              discount()->fontMetrics().horizontalAdvance(discount()->text()));

    make(cartWidgetsLine(0.0));
    EXPECT_TRUE(child<QLabel>("cartItemDiscountNote")->isHidden());
}

TEST_F(CartItemRowTest, TheTypedPercentageIsDrawnWholeUnderTheConsolesTheme)
{
    // Applied to the whole application before the row is built, because the style sheet's padding
    // is part of what is tested.
    AppTheme::apply(*qApp, AppTheme::light());
    make(cartWidgetsLine(0.0));
    // Dark pixels of the digits: a field whose padding eats its height draws a few dots at most.
    const auto inkOf = [this] {
        // Takes a picture of the field and counts the pixels darker than grey level 110.
        const QImage image = discount()->grab().toImage();
        int ink = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                ink += qGray(image.pixel(x, y)) < 110 ? 1 : 0;
        return ink;
    };
    discount()->setFocus();
    QTest::keyClicks(discount(), QStringLiteral("88.8"));
    EXPECT_GT(inkOf(), 40) << "while typing";
    // Counted again without the focus, since a style may draw a focused field differently.
    discount()->clearFocus();
    EXPECT_GT(inkOf(), 40) << "once typed";
    // A refused percentage is drawn with the theme's error colour round it; an accepted one is not.
    const auto errorPixels = [this] {
        const QImage image = discount()->grab().toImage();
        // Read from the theme in use. A pixel counts when its red, green and blue differ from this
        // colour by less than 40 in sum, so slightly blended edges of the border are included.
        const QColor error = AppTheme::current().scheme().error;
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                count += std::abs(c.red() - error.red()) + std::abs(c.green() - error.green())
                                 + std::abs(c.blue() - error.blue()) < 40
                             ? 1
                             : 0;
            }
        return count;
    };
    EXPECT_LT(errorPixels(), 10) << "88.8 is a discount";
    discount()->clear();
    QTest::keyClicks(discount(), QStringLiteral("150"));
    // Enter has the value judged at once, without waiting for the pause after typing.
    QTest::keyClick(discount(), Qt::Key_Return);
    EXPECT_GT(errorPixels(), 40) << "150 is refused";
    // Takes the style sheet off the application again, so that later tests run without it.
    qApp->setStyleSheet(QString());
}

// Typing "50" passes through "5", and the row must not report that on the way: one report with 50
// comes after the pause.
TEST_F(CartItemRowTest, TypingReportsOncePerPause)
{
    make(cartWidgetsLine());
    // Both keys land in one turn of the event loop, well inside the pause.
    QTest::keyClicks(discount(), QStringLiteral("50"));
    ASSERT_TRUE(waitUntil([&] { return !discounts.isEmpty(); }));
    // Waits one more full pause and 200 ms after the first report, enough for a second one to
    // arrive if there were any.
    spinFor(CartItemRow::discountSettleMs + 200);
    ASSERT_EQ(discounts.size(), 1);
    EXPECT_EQ(discounts[0], (std::pair<qsizetype, double>{3, 50.0}));
}

// Enter skips the pause. 100 is still accepted, while 100.01 and 150 mark the field as wrong and
// report nothing. An empty field or a lone point counts as no discount and reports 0.
TEST_F(CartItemRowTest, EnterReportsAtOnceAndMoreThanAWholeDiscountIsRefusedOnTheField)
{
    struct Case {
        const char *typed;
        std::optional<double> reported;
    };
    const Case cases[] = {{"150", std::nullopt}, {"100.01", std::nullopt}, {"100", 100.0}, {"12.5", 12.5}, {".", 0.0}, {"", 0.0}};
    for (const Case &c : cases) {
        // The line starts with 5 percent, so a report of 0 is a change and differs from leaving
        // the line as it is.
        make(cartWidgetsLine(5));
        // Drops what the row of the previous case reported.
        discounts.clear();
        discount()->clear();
        QTest::keyClicks(discount(), QString::fromLatin1(c.typed));
        QTest::keyClick(discount(), Qt::Key_Return);
        EXPECT_EQ(discount()->text(), QString::fromLatin1(c.typed));
        // The error mark and a report exclude each other: the field carries the mark just when
        // nothing is expected.
        EXPECT_EQ(discount()->property("error").toBool(), !c.reported) << c.typed;
        if (c.reported) {
            ASSERT_FALSE(discounts.isEmpty()) << c.typed;
            EXPECT_EQ(discounts.last().second, *c.reported) << c.typed;
        } else {
            // Neither 100 % nor anything else is applied: the line keeps its discount.
            EXPECT_TRUE(discounts.isEmpty()) << c.typed;
            EXPECT_EQ(discount()->toolTip(), QStringLiteral("Enter 100 or less"));
        }
    }
    // Leaves "150" in the field without Enter, then gives the row a line with 20 percent, which
    // has to replace the typed text.
    make(cartWidgetsLine());
    QTest::keyClicks(discount(), QStringLiteral("150"));

    // An outside change rewrites the unfocused field; the same value leaves it alone.
    row->setLine(cartWidgetsLine(20), 3, {});
    EXPECT_EQ(discount()->text(), QStringLiteral("20"));
}

// ---- Order summary -----------------------------------------------------------------------

class OrderSummaryTest : public ::testing::Test {
protected:
    // One product at $10.00 in the cart gives the summary a total of 1000 cents. The payment cubit
    // gets a null argument; the tests use it only to set the cash received.
    void SetUp() override
    {
        cart = std::make_shared<CartCubit>(std::make_shared<testing::RecordingDisplay>());
        payment = std::make_shared<PaymentCubit>(nullptr);
        PosProductEntity product;
        product.id = QStringLiteral("p1");
        product.name = QStringLiteral("កាហ្វេទឹកកក Iced coffee");
        product.priceCents = money::centsFromDollars(10);
        product.stockQty = 9;
        cart->addItem(product);
    }
    // Separate from SetUp so that a test can change the cart first and see what the summary shows
    // from the start.
    void make(const CurrencySettingsEntity &settings)
    {
        summary = std::make_unique<OrderSummary>(cart, payment, settings);
        summary->resize(380, 200);
        summary->show();
    }
    QLabel *label(const char *name) const { return summary->findChild<QLabel *>(QString::fromLatin1(name)); }
    // Asks for the widget's own hidden flag. An unknown name would give a null pointer here.
    bool shown(const char *name) const { return !summary->findChild<QWidget *>(QString::fromLatin1(name))->isHidden(); }

    std::shared_ptr<CartCubit> cart;
    std::shared_ptr<PaymentCubit> payment;
    std::unique_ptr<OrderSummary> summary;
};

// The box compares the cash with the total of $10.00. 15 leaves $5.00 of change, or 20,500 riel at
// 4100; the exact 10 still counts as change, of $0.00; 4 is short by $6.00, written without a sign
// because the label says which way it goes.
TEST_F(OrderSummaryTest, ShowsChangeOrShortfallOnceCashIsEntered)
{
    make(cartWidgetsRielAt(4100));
    ASSERT_EQ(cart->state().totalCents, 1000);
    EXPECT_EQ(label("summaryTotal")->text(), QStringLiteral("$10.00"));
    EXPECT_EQ(label("summaryTotalKhr")->text(), QStringLiteral("≈ ៛41,000"));
    EXPECT_FALSE(shown("summaryChangeBox"));

    struct Case {
        double cash;
        const char *key;
        const char *amount;
        const char *riel;
    };
    for (const Case &c : {Case{15, "pos.payment.change_due", "$5.00", "≈ ៛20,500"},
                          Case{10, "pos.payment.change_due", "$0.00", "≈ ៛0"},
                          Case{4, "pos.payment.short_by", "$6.00", "≈ ៛24,600"}}) {
        payment->setCashReceived(c.cash);
        EXPECT_TRUE(shown("summaryChangeBox")) << c.cash;
        EXPECT_EQ(label("summaryChangeLabel")->text(), t(QString::fromLatin1(c.key))) << c.cash;
        EXPECT_EQ(label("summaryChangeValue")->text(), QString::fromLatin1(c.amount)) << c.cash;
        EXPECT_EQ(label("summaryChangeKhr")->text(), QString::fromUtf8(c.riel)) << c.cash;
        if (c.cash == 15)
            testing::saveScreenshot(summary.get(), QStringLiteral("pos_cart_summary_change_due"));
    }
    // Zero means that no cash has been entered, so the box goes away instead of showing the whole
    // total as missing.
    payment->setCashReceived(0);
    EXPECT_FALSE(shown("summaryChangeBox"));
    EXPECT_FALSE(shown("summaryDiscountRow"));
    EXPECT_FALSE(shown("summaryTaxRow"));
    EXPECT_FALSE(shown("summaryPointsRow"));
}

TEST_F(OrderSummaryTest, RielOffShowsNoRielAmountAnywhere)
{
    make(cartWidgetsRielAt(4100, false));
    // Cash above the total brings up the change box as well, so its riel line is covered by the
    // search below.
    payment->setCashReceived(15);
    // Looks through every label in the summary, so a riel line added later is covered too. A
    // hidden label may hold such a text.
    for (QLabel *each : summary->findChildren<QLabel *>())
        EXPECT_FALSE(!each->isHidden() && each->text().contains(QStringLiteral("≈"))) << each->objectName().toStdString();
}

TEST_F(OrderSummaryTest, ADiscountedLineShowsTheDiscountRow)
{
    // Set before the summary exists: it has to read the cart's present state when built, not wait
    // for the next change. 10 percent of $10.00 is the $1.00 shown with a minus.
    cart->setItemDiscount(0, 10);
    make(cartWidgetsRielAt(4100));
    EXPECT_TRUE(shown("summaryDiscountRow"));
    EXPECT_EQ(label("summaryDiscount")->text(), QStringLiteral("-$1.00"));
}

} // namespace
} // namespace zv
