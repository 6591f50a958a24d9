/*
 * Checks the functions that turn the create page's data into the text of its steps: number fields,
 * stored values and money, suggestion counts and label marks, keyword chips, and the boxes of the
 * review step. Tests call a function on a small input and compare the whole result, so they need
 * no widgets. The review tests pass a map through createReviewBoxes and then pick a box or its
 * lines out by id with the fixture's two helpers. Expected wording comes from t() with the same
 * keys, which is why the translator is loaded before a test runs.
 */
#include "feature/product/presentation/pages/create/create_step_texts.h"

#include "core/services/translator.h"
#include "feature/product/domain/repositories/product_repository.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace zv::create_page {
namespace {

class CreateStepTextsTest : public ::testing::Test {
protected:
    void SetUp() override { Translator::instance().load(); }

    // Flattens one box into label key and value. The QMap sorts by key and keeps the last value of
    // a repeated key, so neither the order of the lines nor a duplicate shows here. A box that is
    // absent gives an empty map, the same as a box without lines; boxOf tells the two apart.
    static QMap<QString, QString> linesOf(const QList<ReviewBox> &boxes, const QString &id)
    {
        QMap<QString, QString> out;
        for (const ReviewBox &box : boxes)
            if (box.id == id)
                for (const ReviewLine &line : box.lines)
                    out.insert(line.labelKey, line.value);
        return out;
    }
    // The pointer leads into the caller's list, so that list has to outlive it. A temporary list
    // will do only where the result is compared within the same expression.
    static const ReviewBox *boxOf(const QList<ReviewBox> &boxes, const QString &id)
    {
        for (const ReviewBox &box : boxes)
            if (box.id == id)
                return &box;
        return nullptr;
    }
};

TEST_F(CreateStepTextsTest, ReadsARealFromAFieldOnlyWhenTheWholeTextIsANumber)
{
    // Blanks around a number are dropped, but whatever else is left over refuses the text: "12abc"
    // is not read as 12, and "1,5" is neither 1 nor 1.5. Empty text gives no value rather than 0,
    // and "inf" is refused although it names a floating-point value.
    const struct {
        const char *text;
        std::optional<double> value;
    } cases[] = {{"7", 7.0}, {" 2.5 ", 2.5}, {"", std::nullopt}, {"abc", std::nullopt}, {"1,5", std::nullopt},
                 {"inf", std::nullopt}, {"-3", -3.0}, {"12abc", std::nullopt}};
    for (const auto &c : cases)
        EXPECT_EQ(realFromText(QString::fromLatin1(c.text)), c.value) << c.text;
}

TEST_F(CreateStepTextsTest, WritesStoredValuesInTheirOwnFormAndMoneyWithTwoDecimals)
{
    // The type held by the variant decides the form: the double 7.0 keeps its ".0" while the int
    // 20 has none. An invalid variant gives no text at all, which differs from an empty string.
    EXPECT_EQ(valueText(7.0), QStringLiteral("7.0"));
    EXPECT_EQ(valueText(2.5), QStringLiteral("2.5"));
    EXPECT_EQ(valueText(20), QStringLiteral("20"));
    EXPECT_EQ(valueText(QStringLiteral("kg")), QStringLiteral("kg"));
    EXPECT_EQ(valueText(QVariant()), std::nullopt);
    EXPECT_EQ(moneyText(20), QStringLiteral("$20.00"));
    EXPECT_EQ(moneyText(19.5), QStringLiteral("$19.50"));
    EXPECT_EQ(moneyText(12.0), QStringLiteral("$12.00"));
    // 41,050 riel typed at 4100 riel a dollar.
    EXPECT_EQ(moneyText(41050.0 / 4100.0), QStringLiteral("$10.01"));
    EXPECT_EQ(moneyText(QVariant()), std::nullopt);
}

TEST_F(CreateStepTextsTest, CountsHighAndLowSuggestionsWithoutTheTags)
{
    SeoSuggestions seo;
    seo.title = AiTextSuggestion{QStringLiteral("Iced coffee"), 80};
    seo.description = AiTextSuggestion{QStringLiteral("Strong and sweet"), 45};
    seo.altText = AiTextSuggestion{QStringLiteral("A glass of iced coffee"), 90};
    seo.keywords = {AiTextSuggestion{QStringLiteral("coffee"), 70}, AiTextSuggestion{QStringLiteral("iced"), 30}};
    seo.tags = {AiTextSuggestion{QStringLiteral("drink"), 10}};
    // High are the title (80), the alt text (90) and the keyword at 70; low are the description
    // (45) and the keyword at 30. That makes 3 and 2. The tag at 10 would make the low count 3 if
    // tags were counted.
    EXPECT_EQ(seoBannerCounts(seo), (SeoBannerCounts{3, 2}));
    EXPECT_EQ(seoBannerText(seo), t("product.create.seo.ai_ready_with_low", {{"high", QStringLiteral("3")}, {"low", QStringLiteral("2")}}));

    SeoSuggestions edge;
    edge.altText = AiTextSuggestion{QStringLiteral("x"), 60};
    edge.keywords = {AiTextSuggestion{QStringLiteral("y"), 59}};
    // The border lies between 59 and 60: a score of 60 is already high, 59 is still low.
    EXPECT_EQ(seoBannerCounts(edge), (SeoBannerCounts{1, 1}));
    // Without a low suggestion the banner takes another key, one that needs no numbers, instead of
    // reporting a low count of 0.
    edge.keywords.clear();
    EXPECT_EQ(seoBannerText(edge), t("product.create.seo.ai_ready_high_only"));
}

TEST_F(CreateStepTextsTest, AChipAppendsItsKeywordAndDropsLaterDuplicatesIgnoringCase)
{
    // The text holds a repeat in another case, a blank piece between two commas and uneven
    // spacing, so one input covers the trimming, the skipping of blanks and the comparison without
    // case.
    const std::optional<QString> text = QStringLiteral("Shoes, shoes , , Bag");
    EXPECT_TRUE(keywordTaken(text, QStringLiteral("bag")));
    EXPECT_TRUE(keywordTaken(text, QStringLiteral(" SHOES ")));
    EXPECT_FALSE(keywordTaken(text, QStringLiteral("Sale")));
    // The first spelling wins: "Shoes" stays, "shoes" and the blank piece go, and the new keyword
    // is put last, all joined again with a comma and one space.
    EXPECT_EQ(keywordsAfterChip(text, QStringLiteral("Sale")), QStringLiteral("Shoes, Bag, Sale"));
    // A field never touched and a field that is null both start a new list, with no leading comma
    // before the chip's trimmed keyword.
    EXPECT_EQ(keywordsAfterChip(std::nullopt, QStringLiteral(" Sale ")), QStringLiteral("Sale"));
    EXPECT_EQ(keywordsAfterChip(QString(), QStringLiteral("Sale")), QStringLiteral("Sale"));
}

TEST_F(CreateStepTextsTest, LabelMarksFollowTheFilledKeysThenTheSuggestions)
{
    SeoSuggestions seo;
    seo.title = AiTextSuggestion{QStringLiteral("Iced coffee"), 72};
    const QSet<QString> filled{QStringLiteral("seo_title")};
    // A filled key is looked at first, so its mark wins even where a suggestion exists, and it
    // needs no suggestions at all. The other mark needs a suggestion for that very key: this one
    // has a title only, so the keywords get an empty mark. Both marks begin with a space because
    // they follow the label's text.
    EXPECT_EQ(seoLabelMark(QStringLiteral("seo_title"), filled, seo), QStringLiteral(" \u2713"));
    EXPECT_EQ(seoLabelMark(QStringLiteral("seo_title"), {}, seo), QStringLiteral(" \u2726"));
    EXPECT_EQ(seoLabelMark(QStringLiteral("seo_keywords"), {}, seo), QString());
    EXPECT_EQ(seoLabelMark(QStringLiteral("seo_title"), {}, std::nullopt), QString());
    EXPECT_EQ(seoLabelMark(QStringLiteral("seo_title"), filled, std::nullopt), QStringLiteral(" \u2713"));
}

TEST_F(CreateStepTextsTest, AnEmptyMapReviewsOnlyTheDefaultFlags)
{
    const QList<ReviewBox> boxes = createReviewBoxes({});
    // These two boxes are present without lines, while the search box is left out altogether when
    // it has nothing to tell.
    EXPECT_TRUE(boxOf(boxes, QStringLiteral("basic"))->lines.isEmpty());
    EXPECT_TRUE(boxOf(boxes, QStringLiteral("pricing"))->lines.isEmpty());
    EXPECT_EQ(boxOf(boxes, QStringLiteral("seo")), nullptr);
    const QMap<QString, QString> inventory = linesOf(boxes, QStringLiteral("inventory"));
    // A missing flag still gets a line with its default: stock tracking counts as on, backorders,
    // fragile and signature as off. Values without a default, such as the weight or the low stock
    // threshold, get no line.
    EXPECT_EQ(inventory.value(QStringLiteral("product.create.review.track_stock")), t("common.yes"));
    EXPECT_EQ(inventory.value(QStringLiteral("product.edit.inventory.allow_backorders_title")), t("common.no"));
    EXPECT_FALSE(inventory.contains(QStringLiteral("product.create.review.low_stock_alert")));
    const QMap<QString, QString> shipping = linesOf(boxes, QStringLiteral("shipping"));
    EXPECT_EQ(shipping.value(QStringLiteral("product.edit.review.fragile")), t("common.no"));
    EXPECT_EQ(shipping.value(QStringLiteral("product.edit.review.signature_required")), t("common.no"));
    EXPECT_FALSE(shipping.contains(QStringLiteral("product.edit.review.weight")));

    // A title typed but empty, and no description: still no search box.
    EXPECT_EQ(boxOf(createReviewBoxes({{QStringLiteral("seo_title"), QString()}}), QStringLiteral("seo")), nullptr);
}

TEST_F(CreateStepTextsTest, ReviewsPricesCoinsStockAndShipping)
{
    // Ints and doubles are mixed on purpose of the checks below: money comes out with two decimals
    // for both, while the rate and the threshold keep the form of a double. The empty barcode
    // stands for a field that was opened and left blank.
    OrderedVariantMap data{{QStringLiteral("name"), QStringLiteral("កាហ្វេទឹកកក Iced Coffee")},
                           {QStringLiteral("barcode"), QString()},
                           {QStringLiteral("selling_price"), 20},
                           {QStringLiteral("cost_price"), 19.5},
                           {QStringLiteral("compare_at_price"), 12.0},
                           {QStringLiteral("coin_config"), QVariant::fromValue(OrderedVariantMap{{QStringLiteral("coin_enabled"), false},
                                                                                                  {QStringLiteral("earn_rate"), 15.0}})},
                           {QStringLiteral("low_stock_threshold"), 7.0},
                           {QStringLiteral("weight"), 2.5},
                           {QStringLiteral("seo_description"), QStringLiteral("Cold brew")}};
    const QList<ReviewBox> boxes = createReviewBoxes(data);
    const QMap<QString, QString> basic = linesOf(boxes, QStringLiteral("basic"));
    // Comparing the complete key list shows that the empty barcode adds no line; looking up the
    // name alone would not.
    EXPECT_EQ(basic.keys(), QStringList{QStringLiteral("product.edit.review.name")});
    const QMap<QString, QString> pricing = linesOf(boxes, QStringLiteral("pricing"));
    EXPECT_EQ(pricing.value(QStringLiteral("product.edit.review.selling_price")), QStringLiteral("$20.00"));
    EXPECT_EQ(pricing.value(QStringLiteral("product.edit.review.cost_price")), QStringLiteral("$19.50"));
    EXPECT_EQ(pricing.value(QStringLiteral("product.edit.review.compare_at")), QStringLiteral("$12.00"));
    EXPECT_EQ(pricing.value(QStringLiteral("product.edit.pricing.coin_payment_title")), t("common.disabled"));
    // With coins off the payment line says so and the coin price is left out, but the earn rate is
    // still reviewed, since it does not depend on the payment flag.
    EXPECT_FALSE(pricing.contains(QStringLiteral("product.edit.pricing.coin_price_label")));
    EXPECT_EQ(pricing.value(QStringLiteral("product.create.review.earn_coins")),
              t("product.create.review.earn_rate_value", {{"rate", QStringLiteral("15.0")}}));
    EXPECT_EQ(linesOf(boxes, QStringLiteral("inventory")).value(QStringLiteral("product.create.review.low_stock_alert")),
              t("product.create.review.low_stock_value", {{"value", QStringLiteral("7.0")}}));
    EXPECT_EQ(linesOf(boxes, QStringLiteral("shipping")).value(QStringLiteral("product.edit.review.weight")), QStringLiteral("2.5 kg"));
    const QMap<QString, QString> seo = linesOf(boxes, QStringLiteral("seo"));
    EXPECT_EQ(seo.keys(), QStringList{QStringLiteral("product.create.seo.meta_description_label")});

    // Coins on, no price and no earn flag: a coin price of 0, the default rate.
    data.insert(QStringLiteral("coin_config"), QVariant::fromValue(OrderedVariantMap{{QStringLiteral("coin_enabled"), true}}));
    const QMap<QString, QString> coins = linesOf(createReviewBoxes(data), QStringLiteral("pricing"));
    EXPECT_EQ(coins.value(QStringLiteral("product.edit.pricing.coin_payment_title")), t("common.enabled"));
    EXPECT_EQ(coins.value(QStringLiteral("product.edit.pricing.coin_price_label")), QStringLiteral("\U0001FA99 0"));
    EXPECT_EQ(coins.value(QStringLiteral("product.create.review.earn_coins")),
              t("product.create.review.earn_rate_value", {{"rate", QStringLiteral("10")}}));
    // An earn flag that is false replaces the rate by the disabled text; a flag that is missing,
    // as in the case above, counts as on.
    data.insert(QStringLiteral("coin_config"), QVariant::fromValue(OrderedVariantMap{{QStringLiteral("earn_coins_on_cash"), false}}));
    EXPECT_EQ(linesOf(createReviewBoxes(data), QStringLiteral("pricing")).value(QStringLiteral("product.create.review.earn_coins")),
              t("common.disabled"));
}

TEST_F(CreateStepTextsTest, VariantsReplaceThePricesWithTheirTypeAndCount)
{
    // The map also has a selling price and coins switched on, so the comparison below would fail
    // if either still added a line beside the variants.
    QVariantList variants;
    for (int i = 0; i < 5; ++i)
        variants.append(QVariant::fromValue(OrderedVariantMap{{QStringLiteral("sku"), QStringLiteral("V%1").arg(i)}}));
    const OrderedVariantMap data{{QStringLiteral("hasVariants"), true},
                                 {QStringLiteral("variants"), variants},
                                 {QStringLiteral("selling_price"), 20.0},
                                 {QStringLiteral("coin_config"), QVariant::fromValue(OrderedVariantMap{{QStringLiteral("coin_enabled"), true}})}};
    const QList<ReviewBox> boxes = createReviewBoxes(data);
    EXPECT_EQ(boxOf(boxes, QStringLiteral("pricing"))->titleKey, QStringLiteral("product.create.pricing.title"));
    // The lists are compared as they are, not through linesOf, so the order of the two lines and
    // the absence of others are both checked.
    const QList<ReviewLine> expected{
        {QStringLiteral("product.create.review.type"), t("product.create.pricing.has_variants_title")},
        {QStringLiteral("product.create.review.count"), t("product.create.review.variants_count", {{"count", QStringLiteral("5")}})}};
    EXPECT_EQ(boxOf(boxes, QStringLiteral("pricing"))->lines, expected);
}

TEST_F(CreateStepTextsTest, OnlyFilesAndNonBlankAddressesArePhotos)
{
    // Of the three entries the blank string is dropped, while the address and the picked file
    // stay, which leaves 2. The file counts by its type; nothing exists at its path here.
    const QVariantList images{QStringLiteral("  "), QStringLiteral("http://127.0.0.1/a.png"),
                              QVariant::fromValue(PickedFile{QStringLiteral("/tmp/b.jpg"), QStringLiteral("b.jpg"), 10})};
    EXPECT_EQ(usableReviewImages(images).size(), 2);
    EXPECT_TRUE(usableReviewImages({QString(), QStringLiteral(" ")}).isEmpty());
}

} // namespace
} // namespace zv::create_page
