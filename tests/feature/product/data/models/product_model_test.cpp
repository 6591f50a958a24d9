/*
 * Exercises reading product JSON into ProductModel, turning that model into the Product entity,
 * and writing it back out. Small JSON literals pass through the helpers at the top, and
 * minimalWith builds a valid answer with one key altered, so a case's result can be traced to that
 * key. The larger checks start from the shared full fixture. Reading is strict about kinds and
 * required keys, with named fallbacks for statuses, thumbnails, image ids and category slugs. Coin
 * pricing appears only on conversion to the entity, which is why models compare by content while
 * entities may not.
 */
#include "feature/product/data/models/product_model.h"

#include "core/utils/json_read.h"
#include "../../product_fixture_test.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace zv {
namespace {

// Malformed text gives an empty object rather than an error, so a typo in a test literal shows up
// as missing required keys.
QJsonObject productModelObj(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// QJsonDocument parses only an object or array at the top level, so the value is wrapped in a
// one-element array and taken out again. Malformed text yields an undefined value, and inserting
// that into a QJsonObject removes the key instead of setting it.
QJsonValue productModelVal(const char *json)
{
    return QJsonDocument::fromJson("[" + QByteArray(json) + "]").array().first();
}

QStringList productModelKeys(std::initializer_list<const char *> names)
{
    QStringList out;
    for (const char *n : names)
        out << QString::fromLatin1(n);
    return out;
}

// The smallest answer the reader accepts, with one key changed (or removed when json is null).
QJsonObject minimalWith(const char *key = nullptr, const char *json = nullptr)
{
    QJsonObject o = productModelObj(R"({"_id": "p1", "name": "Tee", "slug": "tee", "sku": "T-1", "status": "active",
                           "selling_price": 12, "store_id": "s1"})");
    // A null json pointer removes the key, while the text "null" stores a JSON null. The tests
    // rely on the two being different: a missing ecommerce_status is read as null, and a missing
    // status is an error.
    if (key) {
        if (json)
            o.insert(QLatin1String(key), productModelVal(json));
        else
            o.remove(QLatin1String(key));
    }
    return o;
}

QString written(const ProductModel &m, const char *key)
{
    const QJsonValue v = m.toJson().value(QLatin1String(key));
    return QString::fromUtf8(QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact));
}

// The expected values mirror testing::fullProductObject(), so a change to that fixture has to be
// matched here.
TEST(ProductModel, ReadsAFullAnswerIntoTheEntity)
{
    const ProductModel m = ProductModel::fromJson(testing::fullProductObject());
    const Product p = m.toEntity();

    EXPECT_EQ(p.name, QStringLiteral("អាវយឺត Cotton Tee"));
    EXPECT_EQ(p.status, ProductStatus::active);
    EXPECT_EQ(p.ecommerceStatus, EcommerceStatus::public_);
    EXPECT_EQ(p.thumbnail, QStringLiteral("https://cdn.example/tee-thumb.jpg"));
    ASSERT_TRUE(p.primaryCategory);
    EXPECT_EQ(p.primaryCategory->slug, QStringLiteral("clothing"));
    ASSERT_TRUE(p.additionalCategories);
    // The slug here is an id: a category without a usable slug takes its id instead, as the
    // category cases in the next test show.
    EXPECT_EQ(p.additionalCategories->at(0).slug, QStringLiteral("65f1c0ffee00000000000102"));
    ASSERT_EQ(p.images.size(), 2);
    EXPECT_EQ(p.images[0].imageId, QStringLiteral("img1"));
    EXPECT_EQ(p.images[1].imageId, QStringLiteral("img2"));
    EXPECT_EQ(p.images[1].sortOrder, 2.0);
    EXPECT_EQ(p.tax->rate, 10.0);
    ASSERT_TRUE(p.variants);
    ASSERT_EQ(p.variants->size(), 3);
    EXPECT_EQ(p.variants->at(2).sortOrder, 2) << "a variant's sort order is truncated";
    // The variant's name is put together from its attributes as "key: value" pairs joined by
    // commas.
    EXPECT_EQ(p.variants->at(0).name(), QStringLiteral("Colour: red, Size: M"));
    EXPECT_EQ(p.variantPriceRange(), (PriceRange{12, 13.5}));
    ASSERT_TRUE(p.inventories);
    EXPECT_EQ(p.inventories->at(0).warehouse->name, QStringLiteral("ឃ្លាំងភ្នំពេញ"));
    EXPECT_EQ(p.soldCount, 3.0);
    EXPECT_EQ(p.specifications->value(QLatin1String("weight_g")).toDouble(), 180.0);
    EXPECT_EQ(p.ecommerceRejectedAt, QDateTime(QDate(2024, 4, 20), QTime(3, 0), Qt::UTC));
    // A timestamp without a zone stays in local time, unlike ecommerceRejectedAt above, which is
    // UTC.
    EXPECT_EQ(p.updatedAt->timeSpec(), Qt::LocalTime);
    EXPECT_EQ(*p.updatedAt, QDateTime(QDate(2024, 5, 2), QTime(9, 30), Qt::LocalTime));
    EXPECT_FALSE(p.isDeleted);
}

TEST(ProductModel, PicksThumbnailsImageIdsAndCategorySlugsFromTheirAlternatives)
{
    // A missing images key and an explicit null both end as an empty list, not as an error or an
    // unset value.
    EXPECT_EQ(ProductModel::fromJson(minimalWith()).images, QList<ImageEmbedModel>());
    EXPECT_EQ(ProductModel::fromJson(minimalWith("images", "null")).toEntity().images, QList<ImageEmbed>());

    QJsonObject o = minimalWith("thumbnail", R"("https://cdn.example/t.jpg")");
    // A null thumbnail_url counts as absent, so the plain thumbnail key is used. Whichever key
    // supplied the text, it is written back only as thumbnail_url.
    o.insert(QStringLiteral("thumbnail_url"), QJsonValue());
    const ProductModel fromPlain = ProductModel::fromJson(o);
    EXPECT_EQ(fromPlain.thumbnail, QStringLiteral("https://cdn.example/t.jpg"));
    const json::OrderedObject out = fromPlain.toJson();
    EXPECT_TRUE(out.contains(QStringLiteral("thumbnail_url")));
    EXPECT_FALSE(out.contains(QStringLiteral("thumbnail")));
    o.insert(QStringLiteral("thumbnail_url"), QStringLiteral("https://cdn.example/u.jpg"));
    EXPECT_EQ(ProductModel::fromJson(o).thumbnail, QStringLiteral("https://cdn.example/u.jpg"));
    // The choice between the keys depends on null alone, not on type. The number 5 is therefore
    // chosen over the valid text still held in thumbnail, and the read then throws.
    o.insert(QStringLiteral("thumbnail_url"), 5);
    EXPECT_THROW(ProductModel::fromJson(o), json::JsonReadError) << "a non-text thumbnail_url wins and fails";

    // image_id comes first, and a null one is skipped. _id is preferred to id, and file_id is used
    // when image_id is missing. No case here ranks file_id against _id.
    const struct {
        const char *image;
        std::optional<QString> id;
    } images[] = {
        {R"({"url": "u", "file_id": "f1"})", QStringLiteral("f1")},
        {R"({"url": "u", "image_id": null, "_id": "a1", "id": "b1"})", QStringLiteral("a1")},
        {R"({"url": "u", "image_id": "i1", "file_id": "f1"})", QStringLiteral("i1")},
        {R"({"url": "u", "id": "b1"})", QStringLiteral("b1")},
        {R"({"url": "u"})", std::nullopt},
    };
    for (const auto &c : images) {
        SCOPED_TRACE(c.image);
        const ImageEmbedModel image = ImageEmbedModel::fromJson(productModelObj(c.image));
        EXPECT_EQ(image.imageId, c.id);
        // The written keys are the same six in the same order whichever key held the id. They
        // include image_id even when no id was found.
        EXPECT_EQ(image.toJson().keys(),
                  productModelKeys({"type", "image_id", "url", "sort_order", "is_cover", "variant_ids"}));
    }

    // A missing, null or blank slug falls back to the id, and a blank id falls back further to
    // "unknown". Blankness is judged on trimmed text, but a kept slug is not trimmed: " kept "
    // keeps its spaces.
    const struct {
        const char *category;
        const char *slug;
    } categories[] = {
        {R"({"_id": "c1", "name": "N", "slug": "   "})", "c1"},
        {R"({"_id": "c1", "name": "N"})", "c1"},
        {R"({"_id": "c1", "name": "N", "slug": null})", "c1"},
        {R"({"_id": "c1", "name": "N", "slug": " kept "})", " kept "},
        {R"({"_id": " ", "name": "N"})", "unknown"},
    };
    for (const auto &c : categories) {
        SCOPED_TRACE(c.category);
        EXPECT_EQ(CategoryEmbedModel::fromJson(productModelObj(c.category)).slug, QString::fromLatin1(c.slug));
    }
    EXPECT_THROW(CategoryEmbedModel::fromJson(productModelObj(R"({"name": "N"})")), json::JsonReadError)
        << "without an id the slug is \"unknown\" and the read fails on the id";
}

// Status matching is case-sensitive, so "Active" is unknown. Unknown texts and numbers don't fail:
// status becomes draft and ecommerce_status becomes requested. Only ecommerce_status may be
// missing, since status throws when it is absent or null.
TEST(ProductModel, ReadsStatusesWithItsOwnFallbacks)
{
    const struct {
        const char *key;
        const char *json;
        const char *written;
    } cases[] = {
        {"status", R"("pending_review")", R"(["pending_review"])"},
        {"status", R"("Active")", R"(["draft"])"},
        {"status", "3", R"(["draft"])"},
        {"ecommerce_status", R"("suspended")", R"(["suspended"])"},
        {"ecommerce_status", R"("listed")", R"(["requested"])"},
        {"ecommerce_status", "7", R"(["requested"])"},
        {"ecommerce_status", nullptr, "[null]"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + (c.json ? c.json : "missing"));
        EXPECT_EQ(written(ProductModel::fromJson(minimalWith(c.key, c.json)), c.key), QString::fromLatin1(c.written));
    }
    EXPECT_THROW(ProductModel::fromJson(minimalWith("status", nullptr)), json::JsonReadError);
    EXPECT_THROW(ProductModel::fromJson(minimalWith("status", "null")), json::JsonReadError);
}

TEST(ProductModel, ReadsDatesWithAZoneAsUtcAndWithoutOneAsLocalTime)
{
    // An offset is converted to UTC, so 08:00 at +07:00 becomes 01:00 and is written with Z.
    // Without a zone the clock time is kept as local and written without Z. A space may stand in
    // for the T, a bare date means local midnight, and milliseconds are written with three digits
    // even when zero.
    const struct {
        const char *text;
        QDateTime time;
        const char *written;
    } cases[] = {
        {"2024-05-01T08:00:00.000Z", QDateTime(QDate(2024, 5, 1), QTime(8, 0), Qt::UTC), "2024-05-01T08:00:00.000Z"},
        {"2024-05-01T08:00:00+07:00", QDateTime(QDate(2024, 5, 1), QTime(1, 0), Qt::UTC), "2024-05-01T01:00:00.000Z"},
        {"2024-05-01 08:00:00.250Z", QDateTime(QDate(2024, 5, 1), QTime(8, 0, 0, 250), Qt::UTC),
         "2024-05-01T08:00:00.250Z"},
        {"2024-05-01T08:00:00", QDateTime(QDate(2024, 5, 1), QTime(8, 0), Qt::LocalTime), "2024-05-01T08:00:00.000"},
        {"2024-05-01", QDateTime(QDate(2024, 5, 1), QTime(0, 0), Qt::LocalTime), "2024-05-01T00:00:00.000"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // productModelVal parses JSON, so the date needs its quotes added to arrive as a string.
        const QByteArray json = '"' + QByteArray(c.text) + '"';
        const ProductModel m = ProductModel::fromJson(minimalWith("created_at", json.constData()));
        ASSERT_TRUE(m.createdAt);
        EXPECT_EQ(*m.createdAt, c.time);
        // QDateTime equality compares moments, not how they are expressed. On a machine running in
        // UTC, a local and a UTC time could compare equal, so the time spec is checked separately.
        EXPECT_EQ(m.createdAt->timeSpec(), c.time.timeSpec());
        EXPECT_EQ(written(m, "created_at"), u"[\"" + QString::fromLatin1(c.written) + u"\"]");
    }
    // Month 13 is rejected rather than rolled into the next year, and a number is not taken as a
    // timestamp.
    for (const char *bad : {R"("yesterday")", R"("2024-13-01T00:00:00Z")", R"("")", "1714550400000"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(ProductModel::fromJson(minimalWith("created_at", bad)), json::JsonReadError);
    }
}

TEST(ProductModel, DerivesCoinPricingUnlessTheAnswerCarriesIt)
{
    // Coin pricing is derived only when coin_eligible is present; a rate alone gives none. The
    // expected earn rates fit ten times coin_discount_rate held between 1 and 100: 0.25 gives 2.5,
    // 0.05 gives 0.5 and is raised to 1, and 20 gives 200 and is cut to 100. Without a rate the
    // result is 10.
    const struct {
        const char *eligible;
        const char *rate;
        bool configured;
        bool coinEnabled;
        double earnRate;
    } cases[] = {
        {"false", nullptr, true, false, 10},
        {"true", nullptr, true, true, 10},
        {"true", "0.05", true, true, 1},
        {"true", "0.25", true, true, 2.5},
        {"true", "20", true, true, 100},
        {nullptr, "0.25", false, false, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.eligible ? c.eligible : "missing") + " " + (c.rate ? c.rate : "missing"));
        QJsonObject o = minimalWith("coin_eligible", c.eligible);
        if (c.rate)
            o.insert(QStringLiteral("coin_discount_rate"), productModelVal(c.rate));
        const Product p = ProductModel::fromJson(o).toEntity();
        ASSERT_EQ(bool(p.coinConfig), c.configured);
        // coinConfig is null in this case, so the checks below must not dereference it.
        if (!c.configured)
            continue;
        EXPECT_TRUE(p.coinConfig->cashEnabled);
        EXPECT_EQ(p.coinConfig->coinEnabled, c.coinEnabled);
        // The derived prices stay at zero even though the minimal answer has a selling price of
        // 12.
        EXPECT_EQ(p.coinConfig->cashPrice, 0.0);
        EXPECT_EQ(p.coinConfig->coinPrice, 0.0);
        EXPECT_TRUE(p.coinConfig->earnCoinsOnCash);
        EXPECT_EQ(p.coinConfig->earnRate, c.earnRate);
        EXPECT_FALSE(p.coinConfig->earnCoinsOnCoin);
    }

    // Derivation from this model would give coins disabled and a rate of 10. The passed object
    // says the opposite on both, so the checks show which source was used.
    const ProductModel m = ProductModel::fromJson(minimalWith("coin_eligible", "false"));
    const Product given = m.toEntityWithCoinConfig(productModelObj(R"({"coin_enabled": true, "earn_rate": 3})"));
    EXPECT_TRUE(given.coinConfig->coinEnabled) << "the answer's object wins over the derived one";
    EXPECT_EQ(given.coinConfig->earnRate, 3.0);
    EXPECT_THROW(m.toEntityWithCoinConfig(productModelObj(R"({"coin_enabled": "yes"})")), json::JsonReadError);
}

// No conversion or skipping happens here: the text "12.50" is not a price, 1 is not a flag, and
// one bad tag fails the whole list instead of being dropped. Errors inside nested objects and
// lists also reach the caller of ProductModel::fromJson, so no partly filled model is returned.
TEST(ProductModel, FailsTheWholeReadOnAValueOfTheWrongKind)
{
    const struct {
        const char *key;
        const char *json;
    } cases[] = {
        {"selling_price", R"("12.50")"},
        {"selling_price", nullptr},
        {"primary_category", R"("65f1c0ffee00000000000101")"},
        {"primary_category", R"({"name": "No id"})"},
        {"tags", R"(["a", 1])"},
        {"tags", R"(["a", null])"},
        {"tags", R"("a")"},
        {"name", "5"},
        {"store_id", nullptr},
        {"has_variants", "1"},
        {"images", R"([{"url": "u"}, "v"])"},
        {"images", R"([{"image_id": "i"}])"},
        {"variants", R"([{"_id": "v", "sku": "s", "price": "1"}])"},
        {"inventories", R"([{"_id": "i", "warehouse": {"_id": "w"}, "quantity": 1}])"},
        {"specifications", R"(["a"])"},
        {"tax", R"({"_id": "t", "name": "VAT"})"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + (c.json ? c.json : "missing"));
        EXPECT_THROW(ProductModel::fromJson(minimalWith(c.key, c.json)), json::JsonReadError);
    }
}

TEST(ProductModel, WritesEveryFieldInOrderWithNullsAndReals)
{
    const ProductModel minimal = ProductModel::fromJson(minimalWith());
    const json::OrderedObject out = minimal.toJson();
    // A new or removed field in toJson changes this count. Keys are written for unset fields too,
    // which is why the minimal answer yields the full set.
    ASSERT_EQ(out.size(), 69);
    EXPECT_EQ(out.keys().first(), QStringLiteral("_id"));
    EXPECT_EQ(out.keys().last(), QStringLiteral("is_deleted"));
    // Coin pricing belongs to the entity conversion and is not part of the model's output.
    EXPECT_FALSE(out.contains(QStringLiteral("coin_config")));
    EXPECT_EQ(written(minimal, "description"), QStringLiteral("[null]"));
    EXPECT_EQ(written(minimal, "is_deleted"), QStringLiteral("[false]"));
    EXPECT_EQ(written(minimal, "images"), QStringLiteral("[[]]"));

    // The ordered object's own writer is used because it keeps the decimal in whole reals, giving
    // 12.0 where QJsonDocument would give 12.
    const QByteArray text = ProductModel::fromJson(testing::fullProductObject()).toJson().toJson();
    // The pieces include neighbouring keys and closing braces on purpose. "sort_order":2} shows a
    // variant's order is written as an integer, and "is_deleted":false} shows that the key closes
    // its object.
    for (const char *piece : {R"("selling_price":12.0,)", R"("sold_count":3.0,)", R"("is_active":false,"sort_order":2})",
                              R"({"_id":"65f1c0ffee00000000000401","name":"VAT","rate":10.0})",
                              R"("ecommerce_rejected_at":"2024-04-20T03:00:00.000Z")",
                              R"("updated_at":"2024-05-02T09:30:00.000")", R"("is_deleted":false})"}) {
        SCOPED_TRACE(piece);
        EXPECT_TRUE(text.contains(piece)) << text.constData();
    }
}

TEST(ProductModel, ComparesAndHashesByContent)
{
    const ProductModel a = ProductModel::fromJson(testing::fullProductObject());
    const ProductModel b = ProductModel::fromJson(testing::fullProductObject());
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    // toObject() gives up the written key order, because QJsonObject sorts its keys, so this also
    // shows that reading doesn't depend on order.
    EXPECT_EQ(ProductModel::fromJson(a.toJson().toObject()), a) << "what is written reads back the same";

    // c differs from a only in its tags, so these checks fail if equality or the hash leaves that
    // list out.
    QJsonObject swapped = testing::fullProductObject();
    swapped.insert(QStringLiteral("tags"), QJsonArray{QStringLiteral("summer"), QStringLiteral("tee")});
    const ProductModel c = ProductModel::fromJson(swapped);
    EXPECT_NE(c, a);
    EXPECT_NE(qHash(c), qHash(a));

    EXPECT_TRUE(a.toString().startsWith(QStringLiteral("ProductModel(id: 65f1c0ffee00000000000001, name: ")));

    // Products compare their coin pricing by identity.
    const ProductModel plain = ProductModel::fromJson(minimalWith());
    // The minimal answer has no coin_eligible, so both conversions leave coinConfig null and
    // identity comparison still finds them equal.
    EXPECT_EQ(plain.toEntity(), plain.toEntity());
    EXPECT_EQ(qHash(plain.toEntity()), qHash(plain.toEntity()));
    // a and b are equal as models, but each conversion holds its own coin pricing object, so the
    // entities differ. Code that looks for changes by comparing entities will see one here.
    EXPECT_NE(a.toEntity(), b.toEntity());
}

} // namespace
} // namespace zv
