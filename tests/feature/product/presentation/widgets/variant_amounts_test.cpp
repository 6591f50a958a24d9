/*
 * Checks the free functions that turn a variant's dollar price into field text and back, combine
 * attribute axes, compare attribute sets, count coins and describe picture uploads and errors. No
 * widget or service takes part. Prices are held in dollars throughout, and the currency settings
 * passed along decide whether text is read and written in dollars or riel. Default settings stand
 * for dollars, while variantAmountsRiel() supplies riel ones.
 */
#include "core/errors/app_exception.h"
#include "feature/product/domain/entities/product.h"
#include "feature/product/presentation/widgets/variant_amounts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

namespace zv {
namespace {

// Riel settings with a rate of 4100 and rounding to 100 riel. Passing 0 for either one shows what
// happens without a rate or without rounding.
CurrencySettingsEntity variantAmountsRiel(double rate = 4100, int step = 100)
{
    CurrencySettingsEntity settings;
    settings.priceInputCurrency = SupportedCurrency::khr;
    settings.usdToKhrRate = rate;
    settings.khrRoundingStep = step;
    return settings;
}

TEST(VariantAmounts, WritesDollarPricesInTheInputCurrency)
{
    const CurrencySettingsEntity dollars;
    EXPECT_EQ(variantPriceText(12.5, dollars), QStringLiteral("12.50"));
    EXPECT_EQ(variantPriceText(0, dollars), QStringLiteral("0.00"));
    EXPECT_EQ(variantPriceText(-3, dollars), QStringLiteral("0.00"));
    EXPECT_EQ(variantPriceText(2.225, dollars), QStringLiteral("2.23")); // rounded once, half up
    // The third argument turns a zero price into an empty field instead of 0.00.
    EXPECT_EQ(variantPriceText(0, dollars, true), QString());

    EXPECT_EQ(variantPriceText(10, variantAmountsRiel()), QStringLiteral("41000"));
    // 2.5 × 4100 is 10250, halfway between two steps of 100, and goes up to 10300. With a step of
    // 0 the 10250 is written as it is.
    EXPECT_EQ(variantPriceText(2.5, variantAmountsRiel()), QStringLiteral("10300"));
    EXPECT_EQ(variantPriceText(2.5, variantAmountsRiel(4100, 0)), QStringLiteral("10250"));
    // A rate of 0 leaves nothing to convert with, so the text is 0 even for a price above zero.
    EXPECT_EQ(variantPriceText(2.5, variantAmountsRiel(0, 100)), QStringLiteral("0"));
    EXPECT_EQ(variantPriceText(0, variantAmountsRiel()), QStringLiteral("0"));
}

TEST(VariantAmounts, ReadsTypedPricesAsWholeCents)
{
    const CurrencySettingsEntity dollars;
    // A comma counts only as a thousands separator: 1,250.5 has three digits after it, while 1,5
    // has one and gives no price rather than 1.5 or 15.
    EXPECT_EQ(variantPriceToUsd(QStringLiteral("1,250.5"), dollars), 1250.5);
    EXPECT_EQ(variantPriceToUsd(QStringLiteral("1,5"), dollars), std::nullopt);
    EXPECT_EQ(variantPriceToUsd(QStringLiteral("41,000"), variantAmountsRiel()), 10.0);
    // Whole cents from the field on: 10000 riel at 4100 is 2.44, never 2.4390...
    EXPECT_EQ(variantPriceToUsd(QStringLiteral("10000"), variantAmountsRiel()), 2.44);
    EXPECT_EQ(variantPriceToUsd(QStringLiteral("1.555"), dollars), 1.56);
    EXPECT_EQ(variantPriceToUsd(QStringLiteral("74.37"), variantAmountsRiel()), std::nullopt);
    EXPECT_EQ(variantPriceToUsd(QStringLiteral("10000"), variantAmountsRiel(0)), std::nullopt);
}

TEST(VariantAmounts, CombinesAxesFirstSlowestAndMatchesByTrimmedValues)
{
    const QList<OrderedVariantMap> combos = variantCombinations(
        {{QStringLiteral("Size"), {QStringLiteral("S"), QStringLiteral("M")}},
         {QStringLiteral("Color"), {QStringLiteral("Red"), QStringLiteral("Blue")}}});
    QStringList names;
    for (const OrderedVariantMap &combo : combos)
        names.append(combo.value(QStringLiteral("Size")).toString() + u'/' + combo.value(QStringLiteral("Color")).toString());
    EXPECT_EQ(names, QStringList({QStringLiteral("S/Red"), QStringLiteral("S/Blue"), QStringLiteral("M/Red"), QStringLiteral("M/Blue")}));
    EXPECT_EQ(combos.first().keys(), QStringList({QStringLiteral("Size"), QStringLiteral("Color")}));
    // An axis without values leaves no combination at all, not combinations that lack the axis.
    EXPECT_TRUE(variantCombinations({{QStringLiteral("Size"), {}}}).isEmpty());

    const OrderedVariantMap sRed{{QStringLiteral("Size"), QStringLiteral("S")}, {QStringLiteral("Color"), QStringLiteral("Red")}};
    // Spaces around a value are ignored, but names must match in case, and a missing name or no
    // attributes at all means unequal.
    EXPECT_TRUE(variantAttrsEqual(OrderedVariantMap{{QStringLiteral("Size"), QStringLiteral(" S ")},
                                                    {QStringLiteral("Color"), QStringLiteral("Red")}}, sRed));
    EXPECT_FALSE(variantAttrsEqual(OrderedVariantMap{{QStringLiteral("size"), QStringLiteral("S")},
                                                     {QStringLiteral("color"), QStringLiteral("Red")}}, sRed));
    EXPECT_FALSE(variantAttrsEqual(OrderedVariantMap{{QStringLiteral("Size"), QStringLiteral("S")}}, sRed));
    EXPECT_FALSE(variantAttrsEqual(std::nullopt, sRed));
    EXPECT_EQ(variantAttrString(sRed), QStringLiteral("Size: S  ·  Color: Red"));
    EXPECT_EQ(variantAttrString(OrderedVariantMap{}), QStringLiteral("No attributes"));
}

TEST(VariantAmounts, CountsCoinsUnderAPrice)
{
    VariantEditModel variant{QStringLiteral("v")};
    variant.coinEnabled = true;
    variant.price = 1.5;
    // Without product settings one dollar counts as 100 coins, so 1.5 gives 150.
    EXPECT_EQ(variantCoinCount(variant, nullptr), 150);
    ProductCoinConfig config;
    config.cashPrice = 2;
    config.coinPrice = 300;
    // The product's own ratio is 300 / 2 = 150 coins a dollar, and 1.5 × 150 = 225.
    EXPECT_EQ(variantCoinCount(variant, &config), 225);
    variant.coinPrice = 99.9;
    // A coin price on the variant beats the ratio, and its fraction is cut off, not rounded.
    EXPECT_EQ(variantCoinCount(variant, &config), 99);
    VariantEditModel free{QStringLiteral("w")};
    free.coinEnabled = true;
    EXPECT_EQ(variantCoinCount(free, nullptr), 0);
    // Without a flag of its own the variant follows the product.
    VariantEditModel follows{QStringLiteral("x")};
    follows.price = 1;
    EXPECT_EQ(variantCoinCount(follows, &config), 0);
    config.coinEnabled = true;
    EXPECT_EQ(variantCoinCount(follows, &config), 150);
}

TEST(VariantAmounts, NamesUploadsAndFailures)
{
    EXPECT_EQ(variantContentType(QStringLiteral("photo.PNG")), QStringLiteral("image/png"));
    EXPECT_EQ(variantContentType(QStringLiteral("a.webp")), QStringLiteral("image/webp"));
    EXPECT_EQ(variantContentType(QStringLiteral("a.gif")), QStringLiteral("image/gif"));
    EXPECT_TRUE(variantImageExtensionAllowed(QStringLiteral("photo.JPG")));
    // A gif has a content type, yet it is not among the pictures a variant accepts.
    EXPECT_FALSE(variantImageExtensionAllowed(QStringLiteral("photo.gif")));
    EXPECT_FALSE(variantImageExtensionAllowed(QStringLiteral("png"))); // a name without an extension
    EXPECT_EQ(variantChunkCount(0), 1);
    EXPECT_EQ(variantChunkCount(kVariantImageMaxBytes), 5);
    // Two and a half chunks need three. Multiplying before dividing keeps the half.
    EXPECT_EQ(variantChunkCount(kVariantChunkBytes * 5 / 2), 3);

    // A leading "Exception: " is dropped from the message, while the second text passes unchanged.
    EXPECT_EQ(variantFailureText(std::make_exception_ptr(std::runtime_error("Exception: variant not found"))),
              QStringLiteral("variant not found"));
    EXPECT_EQ(variantFailureText(std::make_exception_ptr(std::runtime_error("No upload id"))),
              QStringLiteral("No upload id"));
}

} // namespace
} // namespace zv
