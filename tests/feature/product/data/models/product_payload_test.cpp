/*
 * Exercises the bodies and queries sent for products: ProductWizardPayload with its nested parts,
 * ProductListQuery and ProductDetailQuery. The payload is a sparse set of optional fields, and
 * toJson leaves out the unset ones, so an empty value and an absent one mean different things. Its
 * fromJson is lenient with numbers, lists and statuses but throws on wrong texts and flags. The
 * queries work the other way round and write their unset parameters as nulls. Equality and hashing
 * go by content, except for coin pricing, which is held by shared pointer.
 */
#include "feature/product/data/models/product_payloads.h"
#include "feature/product/domain/entities/product.h"

#include "core/utils/json_read.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace zv {
namespace {

// Malformed text yields an empty object without an error, and the payload reader accepts an empty
// object, so a typo in a literal can look like a payload with nothing set.
QJsonObject productPayloadObj(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// The array wrapper lets a bare number, text or null be parsed, since QJsonDocument takes only an
// object or array at the top level.
QJsonValue val(const char *json)
{
    return QJsonDocument::fromJson("[" + QByteArray(json) + "]").array().first();
}

QStringList keys(std::initializer_list<const char *> names)
{
    QStringList out;
    for (const char *n : names)
        out << QString::fromLatin1(n);
    return out;
}

// Whether a field is written depends on its being set, not on its content. Empty text, an empty
// list and an empty nested payload all appear in the output, while untouched fields leave no key.
TEST(ProductWizardPayload, WritesOnlyTheFieldsThatHaveAValue)
{
    ProductWizardPayload status;
    status.status = ProductStatus::outOfStock;
    EXPECT_EQ(status.toJson().toJson(), QByteArray(R"({"status":"out_of_stock"})"));
    EXPECT_EQ(ProductWizardPayload().toJson().toJson(), QByteArray("{}"));

    ProductWizardPayload p;
    p.name = QStringLiteral("អាវយឺត");
    // A null QString inside an optional still counts as a value and is written as "".
    p.description = QString();
    p.sellingPrice = 12;
    p.coinDiscountRate = 0.25;
    p.coinConfig = std::make_shared<const ProductCoinConfig>();
    p.dimensions = ProductWizardDimensionsPayload{};
    p.image = QJsonValue(QString());
    p.variants = QList<ProductWizardVariantPayload>{};
    // No quantity is given, so the entry takes zero, which shows up below as 0.0.
    p.initialStock = QList<ProductWizardInitialStockPayload>{
        ProductWizardInitialStockPayload::fromJson(productPayloadObj(R"({"warehouse_id": "wh1"})"))};
    p.seo = ProductWizardSeoPayload{QStringLiteral("Tee"), std::nullopt, QStringList{}};
    p.tags = QStringList{};
    // Keys follow the payload's own order, not the order of assignment: tags is written before seo
    // although it was set after it. Reals keep their decimal, so 12 is written as 12.0.
    EXPECT_EQ(p.toJson().toJson(),
              QByteArray(R"({"name":"អាវយឺត","description":"","selling_price":12.0,"coin_discount_rate":0.25,)"
                         R"("coin_config":{"cash_enabled":true,"coin_enabled":false,"cash_price":0.0,"coin_price":0.0,)"
                         R"("earn_coins_on_cash":true,"earn_rate":10.0,"earn_coins_on_coin":false},)"
                         R"("dimensions":{},"image":"","variants":[],)"
                         R"("initial_stock":[{"warehouse_id":"wh1","quantity":0.0}],"tags":[],)"
                         R"("seo":{"title":"Tee","keywords":[]}})"));

    ProductWizardVariantPayload variant;
    variant.sku = QStringLiteral("TEE-RED");
    variant.price = 5;
    // The attributes are a QJsonObject, which sorts its keys, so colour is written before size
    // whatever the input order.
    variant.attributes = productPayloadObj(R"({"size": "M", "colour": "red"})");
    EXPECT_EQ(variant.toJson().toJson(), QByteArray(R"({"sku":"TEE-RED","price":5.0,"attributes":{"colour":"red","size":"M"}})"));
}

// Number texts are trimmed and parsed, so " 7 " gives 7. Booleans, lists, objects, and the texts
// for NaN and infinity give no value.
TEST(ProductWizardPayload, ConvertsNumbersLeniently)
{
    const struct {
        const char *json;
        std::optional<double> number;
    } cases[] = {
        {R"("12.50")", 12.5}, {R"(" 7 ")", 7.0},          {"12", 12.0},          {"0.5", 0.5},
        {R"("twelve")", std::nullopt}, {R"("")", std::nullopt}, {"true", std::nullopt}, {"null", std::nullopt},
        {R"("NaN")", std::nullopt},    {R"("inf")", std::nullopt}, {R"("Infinity")", std::nullopt},
        {"[1]", std::nullopt},         {R"({"a": 1})", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(toDoubleOrNull(val(c.json)), c.number);
        // The same inputs go through a real field to show that fromJson uses this conversion: a
        // price that can't be read is left unset and does not throw.
        QJsonObject body;
        body.insert(QStringLiteral("selling_price"), val(c.json));
        EXPECT_EQ(ProductWizardPayload::fromJson(body).sellingPrice, c.number);
    }
}

// A list keeps its usable entries and drops the rest, while a value of the wrong shape leaves the
// field unset. Unknown statuses are also left unset, unlike in ProductModel, where they fall back
// to draft or requested. Unknown keys are ignored.
TEST(ProductWizardPayload, ReadsListsObjectsAndStatusesTolerantly)
{
    const ProductWizardPayload p = ProductWizardPayload::fromJson(productPayloadObj(R"({
        "tags": ["a", 1, null], "category_ids": "c1", "status": "archived_forever", "ecommerce_status": "pending",
        "coin_config": "on", "dimensions": [1, 2], "seo": {"title": "T", "keywords": ["k", 2]},
        "variants": [{"sku": "S", "price": "4.5", "attributes": {"size": "M"}, "image": 3}, "stray"],
        "brand_options": [{"brand_option_id": "b1", "value": "v"}], "specifications": {"a": [1]},
        "images": ["i1", 2, null], "unknown_key": 1})"));
    EXPECT_EQ(p.tags, QStringList{QStringLiteral("a")});
    EXPECT_EQ(p.categoryIds, std::nullopt);
    EXPECT_EQ(p.status, std::nullopt);
    EXPECT_EQ(p.ecommerceStatus, EcommerceStatus::pending);
    EXPECT_EQ(p.coinConfig, nullptr);
    EXPECT_EQ(p.dimensions, std::nullopt);
    EXPECT_EQ(p.seo, (ProductWizardSeoPayload{QStringLiteral("T"), std::nullopt, QStringList{QStringLiteral("k")}}));
    ASSERT_TRUE(p.variants);
    // The text "stray" is dropped because it is not an object, and the variant beside it survives
    // with its price converted from "4.5".
    ASSERT_EQ(p.variants->size(), 1);
    EXPECT_EQ(p.variants->at(0).price, 4.5);
    // A variant's image is held as a raw JSON value, so even a number passes through unchanged.
    EXPECT_EQ(p.variants->at(0).image, QJsonValue(3));
    EXPECT_EQ(p.images, QJsonArray({QStringLiteral("i1"), 2, QJsonValue()})) << "any values are kept as they are";

    EXPECT_EQ(ProductWizardPayload::fromJson(productPayloadObj(R"({"status": "pending_review"})")).status,
              ProductStatus::pendingReview);
    // An empty object is still an object, so it produces coin pricing filled with defaults. The
    // text "on" above produced none.
    const ProductWizardPayload coins = ProductWizardPayload::fromJson(productPayloadObj(R"({"coin_config": {}})"));
    ASSERT_TRUE(coins.coinConfig);
    EXPECT_EQ(coins.coinConfig->earnRate, 10.0);
    EXPECT_TRUE(coins.coinConfig->cashEnabled);
}

// Marks where the leniency ends. A text or flag of the wrong type throws, also inside seo,
// variants and coin_config: "on" as the whole coin_config is ignored, but "yes" for its
// coin_enabled fails. A stock entry must have a text warehouse_id, though its quantity may be
// missing.
TEST(ProductWizardPayload, FailsOnWrongTextsFlagsStockEntriesAndCoinObjects)
{
    for (const char *json : {
             R"({"name": 5})",
             R"({"sku": ["s"]})",
             R"({"has_variants": "true"})",
             R"({"initial_stock": [{"quantity": 4}]})",
             R"({"initial_stock": [{"warehouse_id": null, "quantity": 4}]})",
             R"({"initial_stock": [{"warehouse_id": 7}]})",
             R"({"coin_config": {"coin_enabled": "yes"}})",
             R"({"seo": {"title": 1}})",
             R"({"variants": [{"sku": 1}]})",
         }) {
        SCOPED_TRACE(json);
        EXPECT_THROW(ProductWizardPayload::fromJson(productPayloadObj(json)), json::JsonReadError);
    }
}

// coinConfig is left unset in p, so both sides hold a null pointer and the comparison covers the
// other fields. A field added to the payload should be set here too, or a mistake in reading or
// writing it goes unnoticed.
TEST(ProductWizardPayload, ReadsBackWhatItWritesExceptTheCoinPricingIdentity)
{
    ProductWizardPayload p;
    p.name = QStringLiteral("Tee");
    // This is written as "" and read back as empty text. QString treats null and empty as equal,
    // so the comparison still holds.
    p.slug = QString();
    p.status = ProductStatus::active;
    p.ecommerceStatus = EcommerceStatus::requested;
    p.categoryIds = QStringList{QStringLiteral("c1"), QStringLiteral("c2")};
    p.sellingPrice = 12;
    p.costPrice = 6.25;
    p.coinEligible = false;
    p.isPhysical = true;
    p.weight = 0.2;
    // The unset dimension is left out of the JSON and must come back unset, not as zero.
    p.dimensions = ProductWizardDimensionsPayload{30, 20, std::nullopt, QStringLiteral("cm")};
    p.restrictedRegions = QStringList{};
    p.image = QJsonValue(QStringLiteral("img1"));
    p.images = QJsonArray{QStringLiteral("img1"), QStringLiteral("img2")};
    p.video = QJsonValue(QJsonObject{{QStringLiteral("id"), QStringLiteral("vid")}});
    p.videoUrl = QString();
    p.hasVariants = true;
    // The variant is filled by position, so its values depend on the order in which the struct
    // declares its fields.
    p.variants = QList<ProductWizardVariantPayload>{
        {QStringLiteral("S-1"), QStringLiteral("885"), 12, 3, productPayloadObj(R"({"colour": "red"})"), QJsonValue(QStringLiteral("img1")),
         QJsonArray{QStringLiteral("img1")}, QStringLiteral("6109")}};
    p.initialStock = QList<ProductWizardInitialStockPayload>{{QStringLiteral("wh1"), 4}};
    p.brandOptions = QList<ProductWizardBrandOptionPayload>{{QStringLiteral("b1"), std::nullopt}};
    p.keyFeatures = QStringList{QStringLiteral("Soft")};
    p.specifications = productPayloadObj(R"({"material": "cotton"})");
    p.seo = ProductWizardSeoPayload{QStringLiteral("T"), QStringLiteral("D"), QStringList{QStringLiteral("k")}};
    p.shortDescription = QStringLiteral("Short");
    p.videoUploadId = QStringLiteral("up1");

    // The trip goes through a plain QJsonObject, so reading must not depend on the order of the
    // keys.
    const ProductWizardPayload back = ProductWizardPayload::fromJson(p.toJson().toObject());
    EXPECT_EQ(back, p);
    EXPECT_EQ(qHash(back), qHash(p));

    ProductWizardPayload withCoins = p;
    withCoins.coinConfig = std::make_shared<const ProductCoinConfig>();
    // Reading creates a new ProductCoinConfig, and the payload compares the pointers, so equal
    // contents still make the payloads unequal.
    EXPECT_NE(ProductWizardPayload::fromJson(withCoins.toJson().toObject()), withCoins);

    // Copying an empty payload with a status sets that one field, which gives a body that changes
    // the status alone.
    const ProductWizardPayload active = ProductWizardPayload().copyWithStatus(ProductStatus::active);
    EXPECT_EQ(active.toJson().toJson(), QByteArray(R"({"status":"active"})"));
}

// Unlike the payload, a query writes its full key list in a fixed order, so a consumer sees null
// for an unset filter instead of a missing key.
TEST(ProductListQuery, WritesAllFourteenParametersWithNullsForUnsetOnes)
{
    const json::OrderedObject defaults = ProductListQuery().toJson();
    EXPECT_EQ(defaults.keys(), keys({"page", "limit", "search", "store_id", "category_ids", "brand_ids", "status",
                                            "min_price", "max_price", "min_rating", "sort", "tags", "auto_tags",
                                            "projection"}));
    // Collects the keys whose value is not null, which shows that only page and limit have
    // defaults.
    QStringList set;
    for (const QString &key : defaults.keys())
        if (!defaults.value(key).isNull())
            set << key;
    EXPECT_EQ(set, keys({"page", "limit"}));
    EXPECT_EQ(defaults.value(QStringLiteral("page")), QJsonValue(1));
    EXPECT_EQ(defaults.value(QStringLiteral("limit")), QJsonValue(10));

    // Zero and empty text count as set: min_price is written as 0.0 and search as "", not as null.
    // Fields not named here keep their defaults.
    const ProductListQuery priced{.search = QString(), .minPrice = 0, .maxPrice = 25};
    const QByteArray text = priced.toJson().toJson();
    EXPECT_TRUE(text.contains(R"("search":"")"));
    EXPECT_TRUE(text.contains(R"("min_price":0.0,"max_price":25.0)")) << text.constData();

    // The unset id is written as null beside the barcode, the same rule as for the list query.
    EXPECT_EQ(ProductDetailQuery{.barcode = QStringLiteral("885")}.toJson().toJson(),
              QByteArray(R"({"id":null,"barcode":"885"})"));
}

TEST(ProductListQuery, EqualsTheDefaultOnlyWhenEveryFieldMatches)
{
    // Spelling out the default values gives the same query and hash as leaving them out, since a
    // query doesn't record whether a field was set explicitly.
    EXPECT_EQ((ProductListQuery{.page = 1, .limit = 10}), ProductListQuery());
    EXPECT_EQ(qHash(ProductListQuery{.page = 1, .limit = 10}), qHash(ProductListQuery()));
    EXPECT_NE((ProductListQuery{.limit = 20}), ProductListQuery());
    EXPECT_NE((ProductListQuery{.projection = QStringLiteral("name,sku")}), ProductListQuery());
    EXPECT_NE((ProductListQuery{.search = QString()}), ProductListQuery()) << "empty text is a value";
    EXPECT_NE(qHash(ProductListQuery{.projection = QStringLiteral("name")}), qHash(ProductListQuery()));

    EXPECT_TRUE(ProductListQuery().toString().startsWith(QStringLiteral("ProductListQuery(page: 1, limit: 10, search: null")));
    EXPECT_TRUE(ProductListQuery().toString().endsWith(QStringLiteral("projection: null)")));
    EXPECT_EQ((ProductDetailQuery{.id = QStringLiteral("p1")}).toString(),
              QStringLiteral("ProductDetailQuery(id: p1, barcode: null)"));
    // The same text in a different field makes a different query, so an id lookup and a barcode
    // lookup for "p1" are not confused.
    EXPECT_NE((ProductDetailQuery{.id = QStringLiteral("p1")}), (ProductDetailQuery{.barcode = QStringLiteral("p1")}));
}

} // namespace
} // namespace zv
