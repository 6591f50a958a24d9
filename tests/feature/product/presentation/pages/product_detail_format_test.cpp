/*
 * Checks the text, colour and number helpers behind the product detail page, with no widget built.
 * Plain values, a currency settings entity or a small product go in, and the exact string,
 * percentage, colour or translation key is compared. A missing figure is expected as an empty
 * optional rather than a zero or blank text. The tests share no state, so they can run in whatever
 * order, and the tabular ones loop over local case structs.
 */
#include "feature/product/presentation/pages/product_detail_format.h"

#include "feature/pos/domain/entities/currency_settings_entity.h"
#include "feature/product/domain/entities/product.h"
#include "feature/product/presentation/widgets/price_input.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace zv::product_detail {
namespace {

TEST(ProductDetailFormatTest, PriceLinesFollowTheCurrencySettings)
{
    CurrencySettingsEntity defaults;
    // 12.5 at 4100 is 51,250 riel but 51,300 is expected, so the default settings round riel to a
    // step after converting.
    const PriceLines usdFirst = priceLines(12.5, defaults);
    EXPECT_EQ(usdFirst.large, QStringLiteral("$12.50"));
    EXPECT_EQ(usdFirst.small, QStringLiteral("\u17DB51,300"));
    EXPECT_EQ(usdFirst.rate, QStringLiteral("1 USD = 4100 \u17DB"));

    CurrencySettingsEntity typedInRiel = defaults;
    // The currency prices are typed in must not swap the two lines; that takes a change of
    // baseCurrency, as the riel case shows.
    typedInRiel.priceInputCurrency = SupportedCurrency::khr;
    EXPECT_EQ(priceLines(12.5, typedInRiel).large, QStringLiteral("$12.50"));
    CurrencySettingsEntity riel = defaults;
    riel.baseCurrency = SupportedCurrency::khr;
    const PriceLines rielFirst = priceLines(12.5, riel);
    EXPECT_EQ(rielFirst.large, QStringLiteral("\u17DB51,300"));
    EXPECT_EQ(rielFirst.small, QStringLiteral("$12.50"));

    CurrencySettingsEntity off = defaults;
    off.khrEnabled = false;
    EXPECT_EQ(priceLines(12.5, off).large, QStringLiteral("$12.50"));
    EXPECT_FALSE(priceLines(12.5, off).small);
    EXPECT_FALSE(priceLines(12.5, off).rate);
    CurrencySettingsEntity noRate = defaults;
    // A zero rate cannot convert anything, so the rate line is dropped instead of reading "1 USD =
    // 0".
    noRate.usdToKhrRate = 0;
    EXPECT_FALSE(priceLines(12.5, noRate).rate);
    EXPECT_EQ(dollarText(1234.5), QStringLiteral("$1,234.50"));
    EXPECT_EQ(dollarText(-2), QStringLiteral("-$2.00"));
}

// A dollar price shown in riel is its whole cents in riel, rounded once: $0.99 at 4,093.5 is
// 4,052.565 riel, shown as 4,053 (cutting the fraction would show 4,052).
TEST(ProductDetailFormatTest, RielOfADollarPriceIsRoundedOnceNotCut)
{
    CurrencySettingsEntity settings;
    settings.khrEnabled = true;
    settings.usdToKhrRate = 4093.5;
    // With a step of 100, both 4,052 and 4,053 would show as 4,100 and hide a cut fraction; step 0
    // keeps the single riel visible.
    settings.khrRoundingStep = 0;
    settings.baseCurrency = SupportedCurrency::khr;
    EXPECT_EQ(priceLines(0.99, settings).large, QStringLiteral("\u17DB4,053"));
    settings.priceInputCurrency = SupportedCurrency::usd;
    ASSERT_TRUE(price_input::helperFromUsd(0.99, settings).has_value());
    EXPECT_TRUE(price_input::helperFromUsd(0.99, settings)->startsWith(QStringLiteral("\u17DB4,053"))) << price_input::helperFromUsd(0.99, settings)->toStdString();
}

TEST(ProductDetailFormatTest, DiscountAndMarginFigures)
{
    // (15 - 12.5) / 15 is 16.67 %, rounded to 17. An equal or absent compare price gives no
    // discount at all.
    EXPECT_EQ(discountPercent(12.5, 15.0), 17);
    EXPECT_FALSE(discountPercent(12.5, 12.5));
    EXPECT_FALSE(discountPercent(12.5, std::nullopt));

    struct Case {
        double selling;
        std::optional<double> cost;
        std::optional<double> margin;
        QRgb color;
    };
    // Margin is taken on the selling price: (12.5 - 8.75) / 12.5 = 30 %, and (10 - 12) / 10 = -20
    // % for a loss. A zero cost counts as unknown, and a zero selling price would divide by zero,
    // so neither has a margin.
    const Case cases[] = {
        {12.5, 10.0, 20.0, 0xFFF57C00},
        {12.5, 8.75, 30.0, 0xFF2E7D32},
        {10.0, 12.0, -20.0, 0xFFF57C00},
        {12.5, 0.0, std::nullopt, 0},
        {12.5, std::nullopt, std::nullopt, 0},
        {0.0, 3.0, std::nullopt, 0},
    };
    for (const Case &c : cases) {
        const auto margin = marginPercent(c.selling, c.cost);
        ASSERT_EQ(margin.has_value(), c.margin.has_value()) << c.selling;
        if (!margin)
            continue;
        EXPECT_EQ(QString::number(*margin, 'f', 1), QString::number(*c.margin, 'f', 1));
        EXPECT_EQ(marginColor(*margin).rgba(), c.color) << *margin;
    }
}

TEST(ProductDetailFormatTest, CoinsStockAndShippingTexts)
{
    Product product;
    auto config = std::make_shared<ProductCoinConfig>();
    config->coinEnabled = true;
    config->coinPrice = 50;
    // Without a cash price the 50:0 ratio is unusable and 3.5 becomes 350, a hundred coins per
    // dollar. With cashPrice 2 the ratio applies: 3 / 2 * 50 = 75.
    config->cashPrice = 0;
    product.coinConfig = config;
    ProductVariant variant;
    variant.price = 3.5;
    EXPECT_EQ(variantCoins(product, variant), 350);
    EXPECT_EQ(coinForPrice(config.get(), 3.5), 350);
    config->cashPrice = 2;
    EXPECT_EQ(coinForPrice(config.get(), 3.0), 75);
    // The variant's own switch wins over a config that is still enabled.
    variant.coinEnabled = false;
    EXPECT_FALSE(variantCoins(product, variant));

    // The rows are summed before the fraction goes: 2.9 + 0.2 = 3.1 gives 3, where cutting each
    // row first would give 2.
    product.inventories = QList<InventoryEmbed>{{.quantity = 2.9}, {.quantity = 0.2}};
    EXPECT_EQ(inStockTotal(product), 3);
    // Zero and below is red, 1 to 5 orange, and green starts at 6.
    EXPECT_EQ(stockBadgeColor(2).rgba(), 0xFFFB8C00);
    EXPECT_EQ(stockBadgeColor(0).rgba(), 0xFFE53935);
    EXPECT_EQ(stockBadgeColor(5).rgba(), 0xFFFB8C00);
    EXPECT_EQ(stockBadgeColor(6).rgba(), 0xFF43A047);
    EXPECT_EQ(stockBadgeColor(-1).rgba(), 0xFFE53935);

    EXPECT_EQ(weightText(2, std::nullopt), QStringLiteral("2.0 kg"));
    EXPECT_EQ(dimensionsText(10.0, std::nullopt, std::nullopt, std::nullopt), QStringLiteral("10.0 \u00D7 \u2013 \u00D7 \u2013 cm"));
    EXPECT_FALSE(descriptionNeedsToggle(QString(200, u'a')));
    EXPECT_TRUE(descriptionNeedsToggle(QString(201, u'a')));
    // 42.6 rounds to 43 and 0.5 rounds up to 1, while 170 is capped at 100.
    EXPECT_EQ(savingPercent(0.426), 43);
    EXPECT_EQ(savingPercent(1.7), 100);
    EXPECT_EQ(savingPercent(0.005), 1);
}

TEST(ProductDetailFormatTest, MarketplaceTextsAndConfirmation)
{
    using E = EcommerceStatus;
    using S = ProductStatus;
    struct Case {
        S status;
        std::optional<E> ecommerce;
        const char *subtitle;
        const char *helper;
    };
    // The product status matters to the helper for a rejected listing: active may resubmit,
    // inactive may not. A requested listing reads as pending even when the product is inactive.
    const Case cases[] = {
        {S::active, std::nullopt, "off", "submit"},
        {S::active, E::rejected, "rejected", "resubmit"},
        {S::inactive, E::rejected, "rejected", "inactive"},
        {S::active, E::suspended, "suspended", "suspended"},
        {S::active, E::public_, "live", "live"},
        {S::inactive, E::requested, "pending", "pending"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(marketplaceSubtitleKey(c.ecommerce), QStringLiteral("product.marketplace.subtitle.") + QLatin1String(c.subtitle));
        EXPECT_EQ(marketplaceHelperKey(c.status, c.ecommerce), QStringLiteral("product.marketplace.helper.") + QLatin1String(c.helper));
    }
    // Arguments are the status before and after. Arriving at pending from another status confirms;
    // staying there does not.
    EXPECT_TRUE(confirmsListing(E::rejected, E::pending));
    EXPECT_FALSE(confirmsListing(std::nullopt, E::requested));
    EXPECT_FALSE(confirmsListing(E::pending, E::pending));
    EXPECT_FALSE(confirmsListing(E::requested, E::public_));
    EXPECT_EQ(statusLabelKey(S::pendingReview), QStringLiteral("product.status.pendingReview"));
}

TEST(ProductDetailFormatTest, TheLightBandSweepsForwardEvery1400MsAndItsStopsStayInTheBlock)
{
    struct Case {
        qint64 ms;
        double sweep;
    };
    // Eased in and out: slow at both ends, half-way at 700 ms; from -1 again at every period.
    for (const Case &c : {Case{0, -1.0}, Case{700, 0.5}, Case{1399, 2.0}, Case{1400, -1.0}, Case{2100, 0.5}, Case{2800 + 700, 0.5}}) {
        SCOPED_TRACE(c.ms);
        EXPECT_NEAR(shimmerSweep(c.ms), c.sweep, 0.01);
    }
    EXPECT_LT(shimmerSweep(350), -1.0 + 3.0 * 0.25); // still slow after a quarter of the period
    EXPECT_GT(shimmerSweep(1050), -1.0 + 3.0 * 0.75);

    struct Stops {
        double sweep;
        std::array<double, 3> stops;
    };
    // The stops are the sweep less 0.3, the sweep, and the sweep plus 0.3, each clamped to 0..1:
    // at 0.9 that is 0.6, 0.9 and 1.2 cut to 1.0.
    for (const Stops &c : {Stops{-1.0, {0.0, 0.0, 0.0}}, Stops{0.1, {0.0, 0.1, 0.4}}, Stops{0.5, {0.2, 0.5, 0.8}},
                           Stops{0.9, {0.6, 0.9, 1.0}}, Stops{2.0, {1.0, 1.0, 1.0}}}) {
        SCOPED_TRACE(c.sweep);
        const std::array<double, 3> stops = shimmerStops(c.sweep);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(stops[i], c.stops[i], 1e-9);
    }
}

} // namespace
} // namespace zv::product_detail
