/*
 * Fixes the rules of the product entities as plain values, with no repository or service involved.
 * The tests cover who may ask for a listing, which picture and price range stand for a product,
 * how a variant is named, and how statuses and coin settings are read from JSON. Most of them walk
 * a table of inputs and trace each row, so a failure names the row it came from.
 */
#include "feature/product/domain/entities/product.h"

#include "core/utils/json_read.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace zv {
namespace {

// Text that does not parse, or whose root is not an object, gives an empty object and no error. A
// typing slip in a literal would thus read like "{}".
QJsonObject productEntityObj(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// Every variant gets the same id, which is enough where only the prices matter.
ProductVariant pricedVariant(double price)
{
    ProductVariant v;
    v.id = QStringLiteral("v");
    v.price = price;
    return v;
}

TEST(Product, OnlyAnActiveProductNeverListedOrRejectedCanRequestAListing)
{
    // The rejected rows under draft and inactive show that the status is checked on its own: a
    // rejected listing reopens the request only for an active product.
    const struct {
        ProductStatus status;
        std::optional<EcommerceStatus> listing;
        bool can;
    } cases[] = {
        {ProductStatus::active, std::nullopt, true},
        {ProductStatus::active, EcommerceStatus::rejected, true},
        {ProductStatus::active, EcommerceStatus::pending, false},
        {ProductStatus::active, EcommerceStatus::requested, false},
        {ProductStatus::active, EcommerceStatus::public_, false},
        {ProductStatus::active, EcommerceStatus::suspended, false},
        {ProductStatus::draft, std::nullopt, false},
        {ProductStatus::draft, EcommerceStatus::rejected, false},
        {ProductStatus::inactive, std::nullopt, false},
        {ProductStatus::inactive, EcommerceStatus::rejected, false},
    };
    for (const auto &c : cases) {
        // The listing is read only when it is set; an empty one appears as "none" in the trace.
        SCOPED_TRACE(identifierOf(c.status).toStdString() + " / " +
                     (c.listing ? identifierOf(*c.listing).toStdString() : std::string("none")));
        Product p;
        p.status = c.status;
        p.ecommerceStatus = c.listing;
        EXPECT_EQ(p.canRequestMarketplaceListing(), c.can);
    }
}

TEST(Product, ImageUrlPrefersThumbnailThenImageThenFirstGalleryEntry)
{
    ImageEmbed cover;
    cover.url = QStringLiteral("https://cdn.example/cover.jpg");
    cover.isCover = true;
    ImageEmbed first;
    first.url = QStringLiteral("https://cdn.example/first.jpg");

    Product p;
    // This fills the optional with an empty string, which is not the same as the reset() further
    // down.
    p.thumbnail = QString();
    p.image = QStringLiteral("https://cdn.example/main.jpg");
    p.images = {first, cover};
    EXPECT_EQ(p.imageUrl(), QString()) << "an empty thumbnail is still the thumbnail";

    // From here each step removes the source that has just won and so uncovers the next: main
    // image, first gallery entry, and at last an empty string.
    p.thumbnail.reset();
    EXPECT_EQ(p.imageUrl(), QStringLiteral("https://cdn.example/main.jpg"));

    p.image.reset();
    EXPECT_EQ(p.imageUrl(), QStringLiteral("https://cdn.example/first.jpg")) << "list order, not the cover mark";

    p.images.clear();
    EXPECT_EQ(p.imageUrl(), QString());
}

TEST(Product, VariantPriceRangeSpansThePositivePricesOfAProductSoldInVariants)
{
    // Only hasVariants set to true gives a range; unset counts like false. For 12, 0, 5, -3 the
    // zero and the negative fall out, and 12 and 5 remain as 5 to 12. NaN fails every ordered
    // comparison, so a test for a positive price drops it too.
    const struct {
        const char *name;
        std::optional<bool> hasVariants;
        std::vector<double> prices;
        std::optional<PriceRange> range;
    } cases[] = {
        {"not marked as variants", std::nullopt, {12, 5}, std::nullopt},
        {"marked no", false, {12, 5}, std::nullopt},
        {"no variants", true, {}, std::nullopt},
        {"only zero prices", true, {0, 0}, std::nullopt},
        {"zero and negative dropped", true, {12, 0, 5, -3}, PriceRange{5, 12}},
        {"one priced variant", true, {7.5}, PriceRange{7.5, 7.5}},
        {"not a number dropped", true, {qQNaN(), 4}, PriceRange{4, 4}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Product p;
        p.hasVariants = c.hasVariants;
        QList<ProductVariant> variants;
        for (double price : c.prices)
            variants << pricedVariant(price);
        // Set even when there are no prices, so the "no variants" row tests an empty list and not
        // an absent one.
        p.variants = variants;
        EXPECT_EQ(p.variantPriceRange(), c.range);
    }
}

TEST(ProductVariant, IsNamedByItsCapitalisedOptionsOrItsSku)
{
    // Names are trimmed and only the first letter is raised: " colour " becomes "Colour" and "xL"
    // becomes "XL". A blank name shrinks to nothing and leaves ": red". Null, numbers and booleans
    // are written out as text.
    const struct {
        const char *options;
        const char *sku;
        const char *name;
    } cases[] = {
        {R"({" colour ": "red", "size": "XL"})", "SKU-1", "Colour: red, Size: XL"},
        {R"({" ": "red"})", "SKU-1", ": red"},
        {R"({"colour": null})", "SKU-1", "Colour: null"},
        {R"({"pack": 6, "xL": true})", "SKU-1", "Pack: 6, XL: true"},
        {R"({"ពណ៌": "ក្រហម"})", "SKU-1", "ពណ៌: ក្រហម"},
        {"{}", "SKU-1", "SKU-1"},
        {nullptr, "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.options ? c.options : "no options");
        ProductVariant v;
        v.sku = QString::fromUtf8(c.sku);
        // The nullptr row leaves options unset while "{}" sets them empty; both fall back to the
        // SKU.
        if (c.options)
            v.options = productEntityObj(c.options);
        EXPECT_EQ(v.name(), QString::fromUtf8(c.name));
    }
}

TEST(StatusReaders, AcceptExactWireNamesAndMembersOnly)
{
    // The text must match the wire name exactly. Another case, a leading blank or the member's own
    // spelling "pendingReview" gives no status, and so do a number and null, without an exception.
    const struct {
        QJsonValue value;
        std::optional<ProductStatus> status;
    } cases[] = {
        {QStringLiteral("pending_review"), ProductStatus::pendingReview},
        {QStringLiteral("out_of_stock"), ProductStatus::outOfStock},
        {QStringLiteral("Active"), std::nullopt},
        {QStringLiteral(" active"), std::nullopt},
        {QStringLiteral("pendingReview"), std::nullopt},
        {3, std::nullopt},
        {QJsonValue(), std::nullopt},
    };
    for (const auto &c : cases) {
        // A JSON document takes only an object or an array as its root, so the value is wrapped in
        // an array for printing.
        SCOPED_TRACE(QJsonDocument(QJsonArray{c.value}).toJson(QJsonDocument::Compact).toStdString());
        EXPECT_EQ(productStatusFromJson(c.value), c.status);
    }
    // A value that is already a member passes through unchanged.
    EXPECT_EQ(productStatusFromJson(ProductStatus::outOfStock), ProductStatus::outOfStock);

    // The member ends in an underscore because public is a C++ keyword; the wire name has none.
    EXPECT_EQ(ecommerceStatusFromJson(QJsonValue(QStringLiteral("public"))), EcommerceStatus::public_);
    EXPECT_EQ(ecommerceStatusFromJson(QJsonValue(QStringLiteral("Public"))), std::nullopt);
    EXPECT_EQ(ecommerceStatusFromJson(QJsonValue(1)), std::nullopt);
    EXPECT_EQ(ecommerceStatusFromJson(EcommerceStatus::suspended), EcommerceStatus::suspended);
}

TEST(ProductCoinConfig, TakesDefaultsForMissingKeysAndRoundTripsWithRealNumbers)
{
    // The defaults are not all zero or false: cash and earning on cash start switched on, and the
    // rate starts at 10.
    const ProductCoinConfig defaults = ProductCoinConfig::fromJson(productEntityObj("{}"));
    EXPECT_TRUE(defaults.cashEnabled);
    EXPECT_FALSE(defaults.coinEnabled);
    EXPECT_EQ(defaults.cashPrice, 0.0);
    EXPECT_EQ(defaults.coinPrice, 0.0);
    EXPECT_TRUE(defaults.earnCoinsOnCash);
    EXPECT_EQ(defaults.earnRate, 10.0);
    EXPECT_FALSE(defaults.earnCoinsOnCoin);
    // Compared as text, so the key order counts, and whole numbers must keep their decimal: 10.0,
    // not 10.
    EXPECT_EQ(defaults.toJson().toJson(),
              QByteArray(R"({"cash_enabled":true,"coin_enabled":false,"cash_price":0.0,"coin_price":0.0,)"
                         R"("earn_coins_on_cash":true,"earn_rate":10.0,"earn_coins_on_coin":false})"));

    // A whole number is read as a real one, and a null price does not make the reader throw.
    EXPECT_EQ(ProductCoinConfig::fromJson(productEntityObj(R"({"earn_rate": 7, "cash_price": null})")).earnRate, 7.0);

    // Every value here differs from its default, so a key lost while reading or writing would show
    // up as the default. The unknown key "other" does no harm.
    const ProductCoinConfig custom = ProductCoinConfig::fromJson(
        productEntityObj(R"({"cash_enabled": false, "coin_enabled": true, "cash_price": 4.5, "coin_price": 450,)"
            R"( "earn_coins_on_cash": false, "earn_rate": 2.5, "earn_coins_on_coin": true, "other": "x"})"));
    const ProductCoinConfig back = ProductCoinConfig::fromJson(custom.toJson().toObject());
    EXPECT_FALSE(back.cashEnabled);
    EXPECT_TRUE(back.coinEnabled);
    EXPECT_EQ(back.cashPrice, 4.5);
    EXPECT_EQ(back.coinPrice, 450.0);
    EXPECT_FALSE(back.earnCoinsOnCash);
    EXPECT_EQ(back.earnRate, 2.5);
    EXPECT_TRUE(back.earnCoinsOnCoin);
}

TEST(ProductCoinConfig, RejectsAValueOfTheWrongKind)
{
    // Nothing is converted, not even "10" or 1, which could be. A missing key takes its default,
    // but a present value of the wrong kind throws.
    for (const char *json : {R"({"coin_enabled": "yes"})", R"({"cash_enabled": 1})", R"({"earn_rate": "10"})",
                             R"({"coin_price": true})"}) {
        SCOPED_TRACE(json);
        EXPECT_THROW(ProductCoinConfig::fromJson(productEntityObj(json)), json::JsonReadError);
    }
}

} // namespace
} // namespace zv
