/*
 * Pins down the plain functions that turn a product into the texts, numbers and colours of its
 * card, and those that turn the filter sheet's choice into a list query. No widget is created:
 * each test builds values, calls a function and compares the result. Most of the cases sit on
 * edges, such as zero prices, fractions that are cut off, stock that is wholly reserved and widths
 * next to a breakpoint.
 */
#include "feature/product/presentation/widgets/product_card_format.h"

#include "core/services/translator.h"
#include "feature/product/domain/entities/product.h"
#include "feature/product/presentation/widgets/product_filter_sheet.h"

#include <gtest/gtest.h>

namespace zv::testing {
namespace {

Product cardProductWithVariants(std::initializer_list<double> prices)
{
    Product product;
    // The selling price differs from the variant prices used in the tests, so a fallback to it can
    // be recognised.
    product.sellingPrice = 3;
    product.hasVariants = true;
    QList<ProductVariant> variants;
    for (double price : prices) {
        ProductVariant variant;
        variant.price = price;
        variants.append(variant);
    }
    product.variants = variants;
    return product;
}

TEST(ProductCardFormatTest, PriceTextFollowsTheVariantRangeElseTheSellingPrice)
{
    // A zero variant price is left out of the range, which would otherwise start at $0.00. Equal
    // prices shrink to one amount, and variants priced at zero throughout fall back to the selling
    // price of 3.
    EXPECT_EQ(productCardPriceText(cardProductWithVariants({5, 0, 12})), QStringLiteral("$5.00 - $12.00"));
    EXPECT_EQ(productCardPriceText(cardProductWithVariants({7, 7})), QStringLiteral("$7.00"));
    EXPECT_EQ(productCardPriceText(cardProductWithVariants({0, 0})), QStringLiteral("$3.00"));
    Product plain;
    plain.sellingPrice = 12.5;
    EXPECT_EQ(productCardPriceText(plain), QStringLiteral("$12.50"));
    EXPECT_EQ(productCardMoney(1234.5), QStringLiteral("$1,234.50"));
}

TEST(ProductCardFormatTest, DiscountOnlyWithoutARangeAndBelowTheCompareAtPrice)
{
    Product product;
    product.sellingPrice = 15;
    product.compareAtPrice = 20;
    // (20 - 15) / 20 is 25 %.
    EXPECT_EQ(productCardDiscountPercent(product), 25);
    product.sellingPrice = 20;
    // A selling price equal to the compare-at price is no discount, so there is no value rather
    // than 0.
    EXPECT_EQ(productCardDiscountPercent(product), std::nullopt);
    product.sellingPrice = 2;
    product.compareAtPrice = 8; // 75 %
    EXPECT_EQ(productCardDiscountPercent(product), 75);
    product.compareAtPrice = 2.4; // 16.67 % rounds to 17
    product.sellingPrice = 2;
    EXPECT_EQ(productCardDiscountPercent(product), 17);

    Product ranged = cardProductWithVariants({5, 12});
    // Taken alone, 1 against 20 would be 95 % off, but a card that shows a price range gets no
    // discount.
    ranged.sellingPrice = 1;
    ranged.compareAtPrice = 20;
    EXPECT_EQ(productCardDiscountPercent(ranged), std::nullopt);
}

TEST(ProductCardFormatTest, CoinPriceIsTruncatedAndNeedsCoinsOnAndAPrice)
{
    Product product;
    EXPECT_EQ(productCardCoinPrice(product), std::nullopt);
    auto config = std::make_shared<ProductCoinConfig>();
    config->coinEnabled = true;
    config->coinPrice = 12.9;
    product.coinConfig = config;
    // The fraction is cut off, not rounded: 12.9 gives 12.
    EXPECT_EQ(productCardCoinPrice(product), 12);
    // This copy and the one below change a single field of a config that works, so the missing
    // price can have no other cause.
    auto off = std::make_shared<ProductCoinConfig>(*config);
    off->coinEnabled = false;
    product.coinConfig = off;
    EXPECT_EQ(productCardCoinPrice(product), std::nullopt);
    auto zero = std::make_shared<ProductCoinConfig>(*config);
    zero->coinPrice = 0;
    product.coinConfig = zero;
    EXPECT_EQ(productCardCoinPrice(product), std::nullopt);
}

TEST(ProductCardFormatTest, StockSumsTruncateTheTotalAndEachReserve)
{
    Product product;
    EXPECT_EQ(productCardStockTotal(product), 0);
    // The two totals treat fractions differently. Stock is added first and then cut: 2.6 + 1.6 +
    // 1.0 = 5.2 gives 5. Reserves are cut one by one: 1.9 and 1.9 give 1 + 1 = 2, where cutting
    // their sum of 3.8 would give 3. The third entry reserves nothing.
    product.inventories = QList<InventoryEmbed>{{.quantity = 2.6, .quantityReserved = 1.9},
                                                {.quantity = 1.6, .quantityReserved = 1.9},
                                                {.quantity = 1.0}};
    EXPECT_EQ(productCardStockTotal(product), 5); // 5.2
    EXPECT_EQ(productCardReservedTotal(product), 2);
    EXPECT_EQ(productCardRatingText(Product{}), QStringLiteral("0.0 (0)"));
}

TEST(ProductCardFormatTest, StockBadgeTable)
{
    const QColor red(0xFFC62828), blue(0xFF1565C0), orange(0xFFE65100);
    struct Case {
        qint64 stock, reserved;
        QString main;
        QColor color;
        bool emphasised;
        std::optional<QString> reservedText;
    };
    // The amount shown is stock less reserved, and it also picks the look: 10 - 3 = 7 is plain,
    // while 4 and 3 - 2 = 1 are orange and emphasised. When reserves exceed the stock, as with 3
    // and 5, the main text gives the whole reserve and there is no second text. Stock of zero or
    // less is out of stock, whatever is reserved.
    const QList<Case> cases{
        {0, 0, t("product.stock_badge.out_of_stock"), red, false, std::nullopt},
        {10, 0, t("product.stock_badge.in_stock", {{"qty", QStringLiteral("10")}}), QColor(), false, std::nullopt},
        {4, 0, t("product.stock_badge.in_stock", {{"qty", QStringLiteral("4")}}), orange, true, std::nullopt},
        {10, 3, t("product.stock_badge.in_stock", {{"qty", QStringLiteral("7")}}), QColor(), false,
         t("product.stock_badge.reserved", {{"qty", QStringLiteral("3")}})},
        {3, 2, t("product.stock_badge.in_stock", {{"qty", QStringLiteral("1")}}), orange, true,
         t("product.stock_badge.reserved", {{"qty", QStringLiteral("2")}})},
        {3, 5, t("product.stock_badge.all_reserved", {{"qty", QStringLiteral("5")}}), blue, true, std::nullopt},
        {-3, 2, t("product.stock_badge.out_of_stock"), red, false, std::nullopt},
    };
    for (const Case &c : cases) {
        const StockBadgeLook look = stockBadgeLook(c.stock, c.reserved);
        // Packs both inputs into one number for the failure message: 10 and 3 give 1003.
        SCOPED_TRACE(c.stock * 100 + c.reserved);
        EXPECT_EQ(look.mainText, c.main);
        EXPECT_EQ(look.color, c.color);
        EXPECT_EQ(look.emphasised, c.emphasised);
        EXPECT_EQ(look.reservedText, c.reservedText);
    }
}

TEST(ProductCardFormatTest, GridColumnsFollowTheScreenClass)
{
    // The column count changes exactly at 600 and 950, so both sides of each limit are checked.
    EXPECT_EQ(productGridColumnsFor(950), 6);
    EXPECT_EQ(productGridColumnsFor(949), 4);
    EXPECT_EQ(productGridColumnsFor(600), 4);
    EXPECT_EQ(productGridColumnsFor(599), 2);
    EXPECT_EQ(productGridColumnsFor(250), 2);
}

TEST(ProductFilterQueryTest, ApplyKeepsPagingAndSearchAndSendsOnlyWhatTheSheetHolds)
{
    ProductListQuery active;
    active.page = 3;
    active.limit = 20;
    active.search = QStringLiteral("tea");
    active.storeId = QStringLiteral("s1");
    active.brandIds = QStringLiteral("b1");
    active.minRating = 4;
    active.sort = QStringLiteral("newest");

    ProductFilterChoice cleared;
    // A cleared choice drops the brand, rating and sort of the active query but keeps its limit,
    // search and store. The page goes back to 1, since page 3 of the old results means nothing for
    // the new ones.
    const ProductListQuery afterClear = productFilterQuery(active, cleared);
    ProductListQuery expected;
    expected.page = 1;
    expected.limit = 20;
    expected.search = QStringLiteral("tea");
    expected.storeId = QStringLiteral("s1");
    EXPECT_EQ(afterClear, expected);

    EXPECT_EQ(productFilterQuery(std::nullopt, cleared), ProductListQuery{});
}

TEST(ProductFilterQueryTest, PricesStatusCategoriesAndSortTable)
{
    struct Case {
        ProductFilterChoice choice;
        std::optional<double> min, max;
        std::optional<QString> status, categories, sort;
    };
    // A default choice sends no filter, and moving one price bound sends that bound alone.
    // Category ids keep the order in which they were chosen, and an unknown sort passes through
    // unchanged.
    const QList<Case> cases{
        {{}, {}, {}, {}, {}, {}},
        {{.upperPrice = 9900}, {}, 9900, {}, {}, {}},
        {{.lowerPrice = 100}, 100, {}, {}, {}, {}},
        {{.tab = QStringLiteral("draft")}, {}, {}, QStringLiteral("draft"), {}, {}},
        {{.tab = QStringLiteral("outOfStock")}, {}, {}, QStringLiteral("out_of_stock"), {}, {}},
        {{.categoryIds = {QStringLiteral("B"), QStringLiteral("A")}}, {}, {}, {}, QStringLiteral("B,A"), {}},
        {{.sort = QStringLiteral("weird")}, {}, {}, {}, {}, QStringLiteral("weird")},
    };
    for (const Case &c : cases) {
        const ProductListQuery query = productFilterQuery(std::nullopt, c.choice);
        EXPECT_EQ(query.minPrice, c.min);
        EXPECT_EQ(query.maxPrice, c.max);
        EXPECT_EQ(query.status, c.status);
        EXPECT_EQ(query.categoryIds, c.categories);
        EXPECT_EQ(query.sort, c.sort);
        EXPECT_EQ(query.limit, 10);
    }
    // Unlike card prices, the range text has no decimals and no grouping comma.
    EXPECT_EQ(productPriceRangeText(0, 10000), QStringLiteral("$0 – $10000"));
    EXPECT_EQ(productSortLabel(QStringLiteral("price_asc")), t("product.sort.price_asc"));
    EXPECT_EQ(productSortLabel(QStringLiteral("weird")), t("weird"));
}

} // namespace
} // namespace zv::testing
