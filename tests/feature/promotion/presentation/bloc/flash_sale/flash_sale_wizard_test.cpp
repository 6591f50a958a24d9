/*
 * Tests the flash sale wizard in two layers: the plain functions that hold its rules, then the
 * page that uses them. The functions turn the typed texts into either an error for step one or the
 * JSON body to send, and they also propose and adjust the schedule. The page tests walk the same
 * path through widgets: pick a product, fill in the terms, go on to the schedule, and send with
 * the same button. A successful save closes the page, so those tests watch a QPointer, while
 * refusals leave the page open and show a banner on step one or a toast on step two. Dates are
 * reckoned from the fixture's fixed now, on 15 June 2026.
 */
#include "core/utils/api_date_time.h"
#include "feature/inventory/presentation/widgets/product_picker_widget.h"
#include "feature/promotion/presentation/bloc/flash_sale/flash_sale_cubit.h"
#include "feature/promotion/presentation/pages/flash_sale_wizard_page.h"
#include "feature/promotion/presentation/widgets/flash_sale_forms.h"
#include "../../../promotion_page_fixture.h"
#include "shared/widgets/custom_text_field.h"
#include "support/toast_texts.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace zv {
namespace {

TEST(FlashSaleWizardRules, StepOneRefusesTheFirstFailingRule)
{
    // These tests have no fixture, so they load the translations themselves before they compare
    // messages.
    Translator::instance().load();
    const QString productRequired = t("promotion.flash_sale.wizard.validation.product_id_required");
    const QString priceInvalid = t("promotion.flash_sale.wizard.validation.sale_price_invalid");
    const QString quantityMin = t("promotion.flash_sale.wizard.validation.quantity_limit_min", {{"min", QStringLiteral("1")}});
    const QString discountRange = t("promotion.flash_sale.wizard.validation.discount_range");
    // The rows satisfy the rules one after another, so the message tells which rule was reached. A
    // product of blanks counts as missing, and a comma is not a decimal point. A price of 0
    // passes, since that row goes on to the quantity message. The discount may be empty, and 0 and
    // 100 are both inside its range.
    const struct {
        const char *product, *price, *discount, *quantity;
        QString error;
    } cases[] = {
        {"  ", "", "", "", productRequired},
        {"p1", "", "", "", priceInvalid},
        {"p1", "1,5", "", "3", priceInvalid},
        {"p1", "-2", "", "3", priceInvalid},
        {"p1", "0", "", "", quantityMin},
        {"p1", "0", "", "0", quantityMin},
        {"p1", "5", "101", "3", discountRange},
        {"p1", "5", "100", "3", QString()},
        {"p1", "5", "", "3", QString()},
        {"p1", "5", "0", "1", QString()},
    };
    for (const auto &c : cases) {
        FlashSaleWizardInput in;
        in.productId = QString::fromLatin1(c.product);
        in.salePrice = QString::fromLatin1(c.price);
        in.discount = QString::fromLatin1(c.discount);
        in.quantityLimit = QString::fromLatin1(c.quantity);
        // An empty string means that step one may be left.
        EXPECT_EQ(flashSaleStepOneError(in), c.error) << c.product << "|" << c.price << "|" << c.discount << "|" << c.quantity;
    }
}

TEST(FlashSaleWizardRules, AQuantityCannotPassTheStockThatIsKnown)
{
    Translator::instance().load();
    // Known and unknown stock are kept apart. An empty list of quantities is a stock of zero,
    // while a missing list gives no number and therefore no limit. A product that is not tracked,
    // or that takes backorders, has no limit either, even with 4 on the shelf.
    const struct {
        std::optional<bool> tracked, backorder;
        std::optional<QList<double>> quantities;
        std::optional<qint64> stock;
    } stocks[] = {
        {std::nullopt, std::nullopt, QList<double>{4, 2.5, -1}, 6},
        {true, false, QList<double>{}, 0},
        {std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {false, std::nullopt, QList<double>{4}, std::nullopt},
        {std::nullopt, true, QList<double>{4}, std::nullopt},
    };
    for (const auto &c : stocks)
        EXPECT_EQ(flashSaleStockOnHand(c.tracked, c.backorder, c.quantities), c.stock);

    FlashSaleWizardInput in;
    in.productId = QStringLiteral("p1");
    in.salePrice = QStringLiteral("5");
    // This number also breaks the general bound of 1000000, yet the message names the stock, so
    // the stock rule comes first when the stock is known.
    in.quantityLimit = QStringLiteral("99999999999");
    in.stockOnHand = 0;
    EXPECT_EQ(flashSaleStepOneError(in), t("promotion.flash_sale.wizard.validation.quantity_limit_stock", {{"stock", QStringLiteral("0")}}));
    // A quantity equal to the stock is accepted: 6 of 6.
    in.stockOnHand = 6;
    in.quantityLimit = QStringLiteral("6");
    EXPECT_EQ(flashSaleStepOneError(in), QString());
    in.stockOnHand.reset();
    in.quantityLimit = QStringLiteral("99999999999");
    EXPECT_EQ(flashSaleStepOneError(in), QStringLiteral("Enter 1000000 or less")) << "without a known stock the bound holds";
    // The general bound includes its own value, so 1000000 passes where 99999999999 does not.
    in.quantityLimit = QStringLiteral("1000000");
    EXPECT_EQ(flashSaleStepOneError(in), QString()) << "without a known stock the quantity goes as typed";
    EXPECT_EQ(flashSaleWizardBody(in).toJson().contains("\"quantity_limit\":1000000"), true);
}

TEST(FlashSaleWizardRules, TheBodyKeepsTheServiceOrderAndItsDefaults)
{
    // Builds a body from input that step one would refuse, because flashSaleWizardBody does not
    // validate. It trims the product id, falls back to a quantity of 1 for "abc" and sends an
    // empty discount as 0. The page therefore has to run the step one check before it sends.
    FlashSaleWizardInput in;
    in.productId = QStringLiteral(" p-iced-coffee ");
    in.salePrice = QStringLiteral("9.99");
    in.quantityLimit = QStringLiteral("abc");
    in.startAt = QDateTime(QDate(2026, 12, 14), QTime(18, 30));
    in.endAt = in.startAt.addSecs(7200);
    const json::OrderedObject body = flashSaleWizardBody(in);
    EXPECT_EQ(body.keys(), (QStringList{QStringLiteral("product_id"), QStringLiteral("sale_price"), QStringLiteral("discount_percentage"),
                                        QStringLiteral("start_at"), QStringLiteral("end_at"), QStringLiteral("quantity_limit")}));
    const QByteArray text = body.toJson();
    EXPECT_TRUE(text.contains("\"product_id\":\"p-iced-coffee\"")) << text.constData();
    EXPECT_TRUE(text.contains("\"sale_price\":9.99")) << text.constData();
    // Prices are rounded to cents, so 9.995 becomes 10.0, and a whole price keeps one decimal. The
    // comma in the searched text makes sure that the number ends there.
    in.salePrice = QStringLiteral("9.995");
    EXPECT_TRUE(flashSaleWizardBody(in).toJson().contains("\"sale_price\":10.0,")) << flashSaleWizardBody(in).toJson().constData();
    in.salePrice = QStringLiteral("9.99");
    EXPECT_TRUE(text.contains("\"discount_percentage\":0")) << text.constData();
    EXPECT_TRUE(text.contains("\"quantity_limit\":1")) << text.constData();
    // The input holds local times and the body holds UTC. Converting the expected value the same
    // way lets the test pass in whatever time zone it runs.
    const QByteArray start = QByteArray("\"start_at\":\"") + toApiUtcString(in.startAt).toUtf8() + QByteArray("\"");
    EXPECT_TRUE(text.contains(start)) << text.constData();
    EXPECT_TRUE(toApiUtcString(in.endAt).endsWith(u'Z'));

    // The stored discount goes out whole while its field holds what it was filled with.
    in.storedDiscount = 12.4;
    // The field shows a whole percentage, so 12.4 appears as 12. Comparing the field with what it
    // was filled with tells an untouched value from a typed one; otherwise saving an unchanged
    // sale would turn 12.4 into 12.
    in.filledDiscount = QStringLiteral("12");
    in.discount = QStringLiteral("12");
    EXPECT_TRUE(flashSaleWizardBody(in).toJson().contains("\"discount_percentage\":12.4"));
    in.discount = QStringLiteral("15");
    EXPECT_TRUE(flashSaleWizardBody(in).toJson().contains("\"discount_percentage\":15"));
    EXPECT_FALSE(flashSaleWizardBody(in).toJson().contains("12.4"));
}

TEST(FlashSaleWizardRules, ScheduleProposalStartMovesAndCalendars)
{
    const QDateTime ten(QDate(2026, 6, 15), QTime(10, 0));
    // The proposal starts half an hour after now and lasts two hours: 10:00 gives 10:30 to 12:30.
    const FlashSaleSchedule proposed = flashSaleProposedSchedule(ten);
    EXPECT_EQ(proposed.startAt.time(), QTime(10, 30));
    EXPECT_EQ(proposed.endAt.time(), QTime(12, 30));
    // Seconds and milliseconds are dropped, so 10:07:41.180 gives 10:37:00. Otherwise the body
    // would carry seconds that the tile does not show.
    const FlashSaleSchedule odd = flashSaleProposedSchedule(QDateTime(QDate(2026, 6, 15), QTime(10, 7, 41, 180)));
    EXPECT_EQ(odd.startAt.time(), QTime(10, 37)) << "the start sent is the minute the tile shows";
    EXPECT_EQ(odd.endAt.time(), QTime(12, 37));
    // The new start is 15:00, past the proposed end of 12:30, so the end moves to 17:00.
    const FlashSaleSchedule later = flashSaleWithStart(proposed, ten.addSecs(5 * 3600));
    EXPECT_EQ(later.endAt, ten.addSecs(7 * 3600)) << "an end before the new start moves to two hours after it";
    // Moving the start onto the end leaves a sale of no length. The schedule function accepts
    // that, and it is refused later, when the page tries to send.
    const FlashSaleSchedule equal = flashSaleWithStart(proposed, proposed.endAt);
    EXPECT_EQ(equal.endAt, proposed.endAt) << "an end equal to the new start stays";
    // The calendar begins today, so a stored day in the past has to be raised to today to lie
    // inside its range. A later day, such as 2 July, is opened as it is.
    const FlashSaleCalendarRange past = flashSaleCalendarRange(ten, QDate(2026, 5, 1));
    EXPECT_EQ(past.first, QDate(2026, 6, 15));
    EXPECT_EQ(past.initial, QDate(2026, 6, 15)) << "a past start opens on today";
    EXPECT_EQ(past.last, QDate(2100, 1, 1));
    EXPECT_EQ(flashSaleCalendarRange(ten, QDate(2026, 7, 2)).initial, QDate(2026, 7, 2));
}

class FlashSaleWizardTest : public testing::PromotionPageFixture {
protected:
    void SetUp() override
    {
        // Adds the product that the picker will look up by its id, so it has to be there before a
        // page opens. It carries no inventory, which means that its stock is unknown and just the
        // general quantity bound applies.
        PromotionPageFixture::SetUp();
        Product coffee;
        coffee.id = QStringLiteral("p-iced-coffee");
        coffee.name = QStringLiteral("កាហ្វេទឹកកក · Iced Coffee");
        coffee.sku = QStringLiteral("ICED-COFFEE");
        products->products = {coffee};
    }
    // Signs in with the permission to manage flash sales and opens the page, for editing if a sale
    // is given. It stores both a raw pointer for the helpers and a QPointer, since the page is
    // destroyed when it closes. A test may call it again afterwards to work on a new page.
    FlashSaleWizardPage *open(std::optional<FlashSale> sale = std::nullopt)
    {
        signIn({{QStringLiteral("flash_sale"), QStringLiteral("manage")}});
        cubit = std::make_shared<FlashSaleCubit>(repo);
        page = push(new FlashSaleWizardPage(cubit, std::move(sale), services()));
        alive = page;
        return page;
    }
    QLineEdit *edit(const char *name) { return qobject_cast<QLineEdit *>(page->findChild<CustomTextField *>(QLatin1String(name))->editor()); }
    void next() { page->findChild<QPushButton *>(QStringLiteral("flashSaleWizardNext"))->click(); }
    void back() { page->findChild<QPushButton *>(QStringLiteral("flashSaleWizardBack"))->click(); }
    ProductPickerWidget *picker() { return page->findChild<ProductPickerWidget *>(QStringLiteral("flashSaleProductPicker")); }
    // The picker takes an id and loads the product later, so this waits until the product is
    // there. A failed wait leaves just this helper, and the test runs on.
    void pickProduct()
    {
        picker()->setProductId(QStringLiteral("p-iced-coffee"));
        ASSERT_TRUE(testing::waitUntil([&] { return picker()->selectedProduct().has_value(); }));
    }
    QString summary(const char *name) { return page->findChild<QLabel *>(QStringLiteral("flashSaleSummary_") + QLatin1String(name))->text(); }
    QString tile(const char *name) { return page->findChild<QPushButton *>(QLatin1String(name))->text(); }
    // One click on a tile asks for the day and then for the time, so both answers must be ready
    // before it.
    void pickAt(const char *tileName, QDate day, QTime time)
    {
        dates->answer = day;
        times->answer = time;
        page->findChild<QPushButton *>(QLatin1String(tileName))->click();
    }
    // Needs at least one sent body, because last() may not be called on an empty list. Call it
    // after the save has been seen.
    QJsonObject lastBody() { return QJsonDocument::fromJson(repo->saleBodies.last()).object(); }

    std::shared_ptr<FlashSaleCubit> cubit;
    FlashSaleWizardPage *page = nullptr;
    QPointer<FlashSaleWizardPage> alive;
};

TEST_F(FlashSaleWizardTest, ACreateWalksBothStepsAndSendsWhatWasTyped)
{
    open();
    testing::ToastRecorder toasts(page);
    EXPECT_EQ(tile("flashSaleWizardStart"), u"15 Jun 2026, 10:30");
    EXPECT_EQ(tile("flashSaleWizardEnd"), u"15 Jun 2026, 12:30");
    // Nothing is filled in yet, so the product rule answers first and the page stays on step 0.
    next();
    EXPECT_EQ(page->errorText(), t("promotion.flash_sale.wizard.validation.product_id_required"));
    EXPECT_EQ(page->step(), 0);
    pickProduct();
    EXPECT_TRUE(page->errorText().isEmpty()) << "a picked product clears the banner";

    next();
    EXPECT_EQ(page->errorText(), t("promotion.flash_sale.wizard.validation.sale_price_invalid"));
    // The banner speaks about the price, so typing a quantity must not remove it, even though that
    // is valid input.
    QTest::keyClicks(edit("flashSaleWizardQuantity"), QStringLiteral("25"));
    EXPECT_FALSE(page->errorText().isEmpty()) << "the banner stays until the price or the product changes";
    QTest::keyClicks(edit("flashSaleWizardPrice"), QStringLiteral("9.99"));
    EXPECT_TRUE(page->errorText().isEmpty());

    next();
    ASSERT_EQ(page->step(), 1);
    // Step two repeats the input for a last look: the product's name with its SKU below, the
    // formatted price, and a dash for the discount that was left empty.
    EXPECT_EQ(summary("product"), QStringLiteral("កាហ្វេទឹកកក · Iced Coffee\nICED-COFFEE"));
    EXPECT_EQ(summary("price"), u"$9.99");
    EXPECT_EQ(summary("discount"), u"\u2014");
    EXPECT_EQ(summary("quantity"), u"25");
    // The chip sets the length of the sale counted from its start and not from now: 10:30 plus
    // eight hours is 18:30.
    page->findChild<QPushButton *>(QStringLiteral("flashSaleChip_8h"))->click();
    EXPECT_EQ(page->endAt(), QDateTime(QDate(2026, 6, 15), QTime(18, 30)));
    EXPECT_EQ(summary("duration"), QStringLiteral("15 Jun 2026, 10:30\n\u2192 15 Jun 2026, 18:30"));

    next();
    // The page is gone once the save has succeeded, so the calls and the body can be read from
    // here on, but the page cannot.
    ASSERT_TRUE(testing::waitUntil([&] { return !alive; }));
    ASSERT_EQ(repo->calls.filter(u"createFlashSale").size(), 1);
    const QJsonObject body = lastBody();
    EXPECT_EQ(body.value(u"product_id").toString(), u"p-iced-coffee");
    EXPECT_DOUBLE_EQ(body.value(u"sale_price").toDouble(), 9.99);
    // The discount shown as a dash is sent as zero; the key is not left out.
    EXPECT_EQ(body.value(u"discount_percentage").toDouble(), 0.0);
    EXPECT_EQ(body.value(u"quantity_limit").toInt(), 25);
    EXPECT_EQ(body.value(u"end_at").toString(), toApiUtcString(QDateTime(QDate(2026, 6, 15), QTime(18, 30))));
    EXPECT_TRUE(toasts.texts().contains(t("promotion.flash_sale.wizard.snackbar.created")));
}

TEST_F(FlashSaleWizardTest, WhatCannotBeMeantStaysAsTypedAndKeepsTheFirstStep)
{
    const QString priceInvalid = t("promotion.flash_sale.wizard.validation.sale_price_invalid");
    const QString quantityMin = t("promotion.flash_sale.wizard.validation.quantity_limit_min", {{"min", QStringLiteral("1")}});
    const QString discountRange = t("promotion.flash_sale.wizard.validation.discount_range");
    // Each row has one bad field among good ones. The price allows two decimals, the discount must
    // be a whole number, and a quantity that is negative or no number gets the message about the
    // minimum, while one that is too large gets the upper bound.
    const struct {
        const char *price, *quantity, *discount;
        QString error;
    } cases[] = {
        {"9.999", "3", "", priceInvalid},          {"12.5x", "3", "", priceInvalid},
        {"99999999999", "3", "", priceInvalid},    {"5", "2x5", "", quantityMin},
        {"5", "-5", "", quantityMin},              {"5", "99999999999", "", QStringLiteral("Enter 1000000 or less")},
        {"5", "3", "abc", discountRange},          {"5", "3", "12.5", discountRange},
        {"5", "3", "-5", discountRange},
    };
    open();
    pickProduct();
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.price) + "|" + c.quantity + "|" + c.discount);
        // Types key by key instead of calling setText, so a field that swallowed or rewrote
        // characters would fail the comparison. The old text is cleared first because the rows
        // share one page and one picked product.
        for (const auto &[name, text] : {std::pair{"flashSaleWizardPrice", c.price}, {"flashSaleWizardQuantity", c.quantity},
                                         {"flashSaleWizardDiscount", c.discount}}) {
            edit(name)->clear();
            QTest::keyClicks(edit(name), QString::fromLatin1(text));
            EXPECT_EQ(edit(name)->text(), QString::fromLatin1(text));
        }
        next();
        EXPECT_EQ(page->step(), 0);
        EXPECT_EQ(page->errorText(), c.error);
    }
    EXPECT_TRUE(repo->calls.filter(u"createFlashSale").isEmpty());
}

TEST_F(FlashSaleWizardTest, EachStepIsAsTallAsItsOwnContent)
{
    open();
    QWidget *stepOne = page->findChild<QWidget *>(QStringLiteral("flashSaleWizardStep0"));
    QWidget *terms = page->findChild<QWidget *>(QStringLiteral("flashSaleWizardTerms"));
    // Sizes mean nothing until the layout has run, so the test waits for a visible card with a
    // real height.
    ASSERT_TRUE(testing::waitUntil([&] { return terms->isVisible() && terms->height() > 0; }));
    // The section title and its card follow each other at the layout's spacing, not spread
    // over the taller schedule step's height.
    EXPECT_LE(terms->mapTo(stepOne, QPoint(0, 0)).y(), 60);
    // The step may be at most two pixels taller than it asks to be, so spare height from the other
    // step would show here.
    EXPECT_LE(stepOne->height(), stepOne->sizeHint().height() + 2);
    // This attempt is refused because the form is still empty, so the page has been through a
    // refusal before it moves on to the schedule.
    next();
    pickProduct();
    edit("flashSaleWizardPrice")->setText(QStringLiteral("1"));
    edit("flashSaleWizardQuantity")->setText(QStringLiteral("2"));
    next();
    ASSERT_EQ(page->step(), 1);
    QWidget *stepTwo = page->findChild<QWidget *>(QStringLiteral("flashSaleWizardStep1"));
    // The new step gets its final height after the event loop has run its layout, hence the wait.
    EXPECT_TRUE(testing::waitUntil([&] { return stepTwo->height() <= stepTwo->sizeHint().height() + 2; }));
}

TEST_F(FlashSaleWizardTest, ARefusalAndANewStepAreSeenFromTheirTop)
{
    // The window is made low before the page opens, so that the form needs scrolling; in a tall
    // window the checks on the scroll bar would prove nothing.
    host.resize(1024, 420);
    open();
    pickProduct();
    auto *bar = page->findChild<QScrollArea *>(QStringLiteral("flashSaleWizardScroll"))->verticalScrollBar();
    ASSERT_TRUE(testing::waitUntil([&] { return bar->maximum() > 0; })) << "the form is taller than the window";
    QTest::keyClicks(edit("flashSaleWizardPrice"), QStringLiteral("5"));
    // Scrolls to the bottom first, so that a value of 0 afterwards shows that the page moved by
    // itself. The quantity is still missing, which causes the refusal.
    bar->setValue(bar->maximum());
    next();
    EXPECT_FALSE(page->errorText().isEmpty());
    EXPECT_EQ(bar->value(), 0) << "the message above the fields is in view";

    QTest::keyClicks(edit("flashSaleWizardQuantity"), QStringLiteral("4"));
    // Scrolled down once more, because the refusal above had already brought the bar back to 0.
    bar->setValue(bar->maximum());
    next();
    ASSERT_EQ(page->step(), 1);
    EXPECT_EQ(bar->value(), 0) << "the schedule opens at its top";
}

TEST_F(FlashSaleWizardTest, AProductOutOfStockTakesNoQuantity)
{
    // One inventory row with quantity 0 makes the stock known to be zero, unlike the fixture's
    // product, which has no rows and so no known stock. It is set before the page loads the
    // product.
    InventoryEmbed shelf;
    shelf.quantity = 0;
    products->products[0].inventories = QList<InventoryEmbed>{shelf};
    open();
    pickProduct();
    QTest::keyClicks(edit("flashSaleWizardPrice"), QStringLiteral("5"));
    // Far above both limits, so the message also shows that the page gives the stock rule
    // precedence over the general bound.
    QTest::keyClicks(edit("flashSaleWizardQuantity"), QStringLiteral("99999999999"));
    next();
    EXPECT_EQ(page->step(), 0);
    EXPECT_EQ(page->errorText(), t("promotion.flash_sale.wizard.validation.quantity_limit_stock", {{"stock", QStringLiteral("0")}}));
}

TEST_F(FlashSaleWizardTest, TheScheduleMovesTheEndAndRefusesAnEndAtTheStart)
{
    open();
    testing::ToastRecorder toasts(page);
    pickProduct();
    // A price of zero is valid and must not hold up step one.
    edit("flashSaleWizardPrice")->setText(QStringLiteral("0"));
    edit("flashSaleWizardQuantity")->setText(QStringLiteral("3"));
    next();
    ASSERT_EQ(page->step(), 1);
    // The new start lies days after the proposed end of 15 June, 12:30, so the end moves to two
    // hours after it, 11:15.
    pickAt("flashSaleWizardStart", QDate(2026, 6, 20), QTime(9, 15));
    EXPECT_EQ(page->startAt(), QDateTime(QDate(2026, 6, 20), QTime(9, 15)));
    EXPECT_EQ(page->endAt(), QDateTime(QDate(2026, 6, 20), QTime(11, 15)));
    ASSERT_FALSE(dates->opened.isEmpty());
    EXPECT_EQ(dates->opened.last().first, QDate(2026, 6, 15)) << "no day before today";
    EXPECT_EQ(times->opened.last(), QTime(10, 30)) << "the time opens on the current value";

    // 11:15 is exactly the current end, which therefore does not move. The sale now has no length,
    // and sending it is refused with a toast while the page stays on the schedule and nothing goes
    // out.
    pickAt("flashSaleWizardStart", QDate(2026, 6, 20), QTime(11, 15));
    EXPECT_EQ(page->endAt(), page->startAt()) << "an end equal to the new start is left";
    next();
    EXPECT_TRUE(toasts.texts().contains(t("promotion.flash_sale.wizard.validation.end_after_start")));
    EXPECT_TRUE(repo->saleBodies.isEmpty());
    EXPECT_EQ(page->step(), 1);

    // Back keeps the input; clearing the product refuses step one again.
    back();
    EXPECT_EQ(page->step(), 0);
    EXPECT_EQ(edit("flashSaleWizardQuantity")->text(), u"3");
    // Step one is checked again when it is left, not just the first time, so a product removed
    // after going back is noticed.
    picker()->clearSelection();
    next();
    EXPECT_EQ(page->errorText(), t("promotion.flash_sale.wizard.validation.product_id_required"));
    back();
    EXPECT_TRUE(testing::waitUntil([&] { return !alive; })) << "back on step one closes the page";
}

// A sale for the edit tests that began two days before now and ends a day after it. Its discount
// has a fraction that the whole-number field cannot show, so a save that took the field's text
// would be noticed.
FlashSale flashSaleWizardEdited(const QDateTime &now)
{
    FlashSale sale = testing::flashSaleNamed(QStringLiteral("fs-9"), FlashSaleStatus::scheduled);
    sale.productId = QStringLiteral("p-iced-coffee");
    sale.salePrice = 10;
    sale.discountPercentage = 12.4;
    sale.quantityLimit = 40;
    sale.startAt = now.addDays(-2);
    sale.endAt = now.addDays(1);
    return sale;
}

TEST_F(FlashSaleWizardTest, AnEditKeepsTheUntouchedDiscountAndThePastStart)
{
    const FlashSale sale = flashSaleWizardEdited(now);
    open(sale);
    EXPECT_TRUE(page->isEditMode());
    ASSERT_TRUE(testing::waitUntil([&] { return picker()->selectedProduct().has_value(); })) << "the picker loads the sale's product";
    // The fields are filled from the sale: a whole price with one decimal and the discount rounded
    // to a whole percentage.
    EXPECT_EQ(edit("flashSaleWizardPrice")->text(), u"10.0");
    EXPECT_EQ(edit("flashSaleWizardDiscount")->text(), u"12");
    EXPECT_EQ(edit("flashSaleWizardQuantity")->text(), u"40");
    next();
    ASSERT_EQ(page->step(), 1);
    // Changing just the end must leave the start alone. The calendar opens on the stored end, 16
    // June, which is a day after now.
    pickAt("flashSaleWizardEnd", QDate(2026, 6, 18), QTime(20, 0));
    EXPECT_EQ(dates->opened.last().initial, QDate(2026, 6, 16));
    next();
    ASSERT_TRUE(testing::waitUntil([&] { return !alive; }));
    ASSERT_EQ(repo->calls.filter(u"updateFlashSale fs-9").size(), 1);
    QJsonObject body = lastBody();
    // The field still holds the 12 it was filled with, so the stored 12.4 goes out.
    EXPECT_DOUBLE_EQ(body.value(u"discount_percentage").toDouble(), 12.4);
    EXPECT_EQ(body.value(u"start_at").toString(), toApiUtcString(sale.startAt)) << "the past start is kept";
    EXPECT_EQ(body.value(u"end_at").toString(), toApiUtcString(QDateTime(QDate(2026, 6, 18), QTime(20, 0))));

    // A second page for the same sale, on the same repository. Its save adds another body, and
    // lastBody() then reads that one.
    open(sale);
    ASSERT_TRUE(testing::waitUntil([&] { return picker()->selectedProduct().has_value(); }));
    // 15 differs from the filled 12, so the typed value replaces the stored 12.4.
    edit("flashSaleWizardDiscount")->setText(QStringLiteral("15"));
    // The first click leaves step one and the second sends the sale.
    next();
    next();
    ASSERT_TRUE(testing::waitUntil([&] { return !alive; }));
    EXPECT_DOUBLE_EQ(lastBody().value(u"discount_percentage").toDouble(), 15);
}

TEST_F(FlashSaleWizardTest, ARefusalToastsAndKeepsStepTwo)
{
    open(flashSaleWizardEdited(now));
    testing::ToastRecorder toasts(page);
    ASSERT_TRUE(testing::waitUntil([&] { return picker()->selectedProduct().has_value(); }));
    // Set before sending, so that the repository refuses the update with this text, which the
    // toast has to repeat.
    repo->refusal = QStringLiteral("The sale must end after it starts");
    next();
    next();
    // The refusal arrives some time after the click, so the toast is awaited before the page is
    // checked.
    ASSERT_TRUE(testing::waitUntil([&] { return toasts.texts().contains(repo->refusal); }));
    EXPECT_TRUE(alive);
    EXPECT_EQ(page->step(), 1);
    EXPECT_EQ(edit("flashSaleWizardQuantity")->text(), u"40");
    // The button has to work again after a refusal, so that the user can correct the schedule and
    // send it once more without typing the rest again.
    EXPECT_TRUE(page->findChild<QPushButton *>(QStringLiteral("flashSaleWizardNext"))->isEnabled());
}

} // namespace
} // namespace zv
