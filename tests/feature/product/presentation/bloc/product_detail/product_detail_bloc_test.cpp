#include "feature/product/presentation/bloc/product_detail/product_detail_bloc.h"

#include "../../../data/product_repository_fixture.h"
#include "../../fake_product_repository_test.h"
#include "core/services/translator.h"
#include "feature/category/data/models/category_model.h"
#include "feature/product/data/models/variant_edit_model.h"
#include "feature/product/presentation/bloc/product_detail/product_edit_payload.h"
#include "stand_in_routes.h"
#include "support/wait.h"

#include <QJsonArray>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

namespace zv::testing {
namespace {

const QString detailProductId = QStringLiteral("65f1c0ffee00000000000001");

// Builds on the shared product JSON and adds a category, a tag, a picture and a variant, so edit
// data has something to be filled from in each of these places.
QJsonObject detailProductJson()
{
    QJsonObject json = productJson(detailProductId);
    json.insert(QStringLiteral("primary_category_id"), QStringLiteral("cat-1"));
    json.insert(QStringLiteral("primary_category"),
                QJsonObject{{QStringLiteral("_id"), QStringLiteral("cat-1")}, {QStringLiteral("name"), QStringLiteral("ភេសជ្ជៈ Drinks")}});
    json.insert(QStringLiteral("tags"), QJsonArray{QStringLiteral("a")});
    json.insert(QStringLiteral("images"), QJsonArray{QJsonObject{{QStringLiteral("_id"), QStringLiteral("img-1")},
                                                                  {QStringLiteral("url"), QStringLiteral("http://x/1.png")}}});
    json.insert(QStringLiteral("variants"),
                QJsonArray{QJsonObject{{QStringLiteral("_id"), QStringLiteral("v1")}, {QStringLiteral("sku"), QStringLiteral("CF-001-L")},
                                       {QStringLiteral("price"), 3.0}, {QStringLiteral("hs_code"), QStringLiteral("0901")}}});
    return json;
}

// Gives each test a fresh bloc over canned answers. Loading and patching return the same JSON, so
// a saved edit never shows in the answer; tests look at the request body instead.
class ProductDetailBlocTest : public ProductRepositoryFixture {
protected:
    void SetUp() override
    {
        ProductRepositoryFixture::SetUp();
        service.on(QStringLiteral("GET"), QStringLiteral("products/detail"), FakeResponse::ok(detailProductJson()));
        service.on(QStringLiteral("PATCH"), QStringLiteral("products/*"), FakeResponse::ok(detailProductJson()));
        bloc = std::make_unique<ProductDetailBloc>(repo);
    }
    void TearDown() override
    {
        // Closing comes before destruction, and both come before the base tear-down takes the
        // fixture down.
        bloc->close();
        bloc.reset();
        ProductRepositoryFixture::TearDown();
    }
    const ProductDetailState &state() const { return bloc->state(); }
    // An ASSERT that fails in here returns from this helper alone; the calling test carries on
    // with its next line.
    void loadAndEdit()
    {
        bloc->add(ProductDetailLoad{ProductDetailQuery{.id = detailProductId}});
        ASSERT_TRUE(waitUntil([&] { return state().status == ProductDetailStatus::loaded; }));
        bloc->add(ProductDetailEditToggled{});
        // Checked without a wait: toggling the edit has to take effect before add() returns.
        ASSERT_TRUE(state().isEditing);
    }
    void set(const QString &key, const QVariant &value) { bloc->add(ProductDetailFieldUpdated{key, value}); }
    // Saves and waits for the outcome; the body of the PATCH, when one was sent.
    std::optional<QJsonObject> save()
    {
        // Recorded requests pile up over a test, so the count from before the save tells a new
        // PATCH from an earlier one.
        const int before = service.countOf(QStringLiteral("PATCH"), QStringLiteral("products/") + detailProductId);
        bloc->add(ProductDetailSaved{});
        // The status is already loaded when the save starts. A refused save can end this wait at
        // once, while one that is sent must leave that status inside add(), or the wait would end
        // before the answer. EXPECT is used because ASSERT can't return from a function with a
        // result.
        EXPECT_TRUE(waitUntil([&] { return state().status == ProductDetailStatus::loaded; }));
        const auto sent = service.requestsTo(QStringLiteral("PATCH"), QStringLiteral("products/") + detailProductId);
        if (sent.size() == before)
            return std::nullopt;
        // The newest request is the one this save made, even when the test has saved before.
        return sent.last().jsonObject();
    }
    // Wraps the pairs as an ordered map inside a QVariant, the form in which a media entry sits in
    // the edit data.
    static QVariant media(std::initializer_list<std::pair<QString, QVariant>> entry)
    {
        return QVariant::fromValue(OrderedVariantMap(entry));
    }

    std::unique_ptr<ProductDetailBloc> bloc;
};

// Pins the number of keys and a few positions, so adding, dropping or moving a key in the edit
// data shows up here.
TEST_F(ProductDetailBlocTest, EditStartWritesTheFortyKeysInOrder)
{
    loadAndEdit();
    const QStringList keys = state().editData.keys();
    ASSERT_EQ(keys.size(), 40);
    EXPECT_EQ(keys.first(), QStringLiteral("name"));
    EXPECT_EQ(keys.at(3), QStringLiteral("status"));
    EXPECT_EQ(keys.last(), QStringLiteral("variants"));
    EXPECT_EQ(state().editData.value(QStringLiteral("low_stock_threshold")), QVariant(5.0));
    EXPECT_EQ(state().editData.value(QStringLiteral("dim_unit")), QVariant(QStringLiteral("cm")));
    EXPECT_EQ(state().editData.value(QStringLiteral("selected_primary_category")).value<CategoryModel>().name,
              QStringLiteral("ភេសជ្ជៈ Drinks"));
    const auto variant = orderedMapFrom(state().editData.value(QStringLiteral("variants")).toList().first());
    ASSERT_TRUE(variant.has_value());
    // A variant that came from the server uses its own id as the local one too.
    EXPECT_EQ(variant->value(QStringLiteral("id")), variant->value(QStringLiteral("_localId")));
    // The code set as hs_code in the loaded JSON has to survive the trip into the edit map and
    // back into a model.
    EXPECT_EQ(VariantEditModel::fromLegacyMap(*variant).hsCode, QStringLiteral("0901"));
}

// Both the id and the chosen category have to be emptied, since a chosen category is enough to
// pass even when the id is blank.
TEST_F(ProductDetailBlocTest, ASaveWithoutACategoryStopsAtTheFirstStep)
{
    loadAndEdit();
    set(QStringLiteral("primary_category_id"), QStringLiteral("  "));
    set(QStringLiteral("selected_primary_category"), QVariant());
    // Moves away from the first step, so that finding step 0 after the save proves the refusal
    // moved it back.
    bloc->add(ProductDetailStepChanged{3});
    EXPECT_FALSE(save().has_value());
    EXPECT_EQ(state().currentEditStep, 0);
    EXPECT_EQ(state().errorMessage, t("product.edit.validation.primary_category_required"));
    EXPECT_EQ(state().editData.value(QStringLiteral("primary_category_missing")), QVariant(true));
    EXPECT_TRUE(state().isEditing);
}

// The entry has a local path but neither a url nor an id, which marks it as not uploaded yet. The
// save is refused before a PATCH goes out, and the edit stays open with its changes.
TEST_F(ProductDetailBlocTest, APictureStillUploadingFailsTheSaveAndKeepsEditing)
{
    loadAndEdit();
    set(QStringLiteral("edit_media_items"), QVariantList{media({{QStringLiteral("local_path"), QStringLiteral("/tmp/a.png")}})});
    EXPECT_FALSE(save().has_value());
    EXPECT_EQ(state().errorMessage, QStringLiteral("Upload pending. Please wait or retry failed uploads."));
    EXPECT_TRUE(state().isEditing);
    EXPECT_TRUE(state().hasUnsavedChanges);
}

// A number where the name's text belongs doesn't get converted to "42"; the save ends with the
// generic error and no request.
TEST_F(ProductDetailBlocTest, AValueOfTheWrongKindGivesTheGenericText)
{
    loadAndEdit();
    set(QStringLiteral("name"), 42);
    EXPECT_FALSE(save().has_value());
    EXPECT_EQ(state().errorMessage, t("error.generic"));
}

// Sets apart what was cleared from what was left alone. The emptied tag list goes out as an empty
// array, whereas untouched pictures and variants leave their keys out of the body altogether. A
// picked video file that has no url yet adds no video_url either.
TEST_F(ProductDetailBlocTest, TheSavedBodyFollowsTheMediaVideoAndClearedFieldRules)
{
    loadAndEdit();
    set(QStringLiteral("tags"), QStringList());
    set(QStringLiteral("edit_video_file"), QVariant::fromValue(PickedFile{QStringLiteral("/tmp/v.mp4"), QStringLiteral("v.mp4")}));
    const auto body = save();
    ASSERT_TRUE(body.has_value());
    EXPECT_EQ(body->value(QStringLiteral("tags")), QJsonValue(QJsonArray()));
    EXPECT_FALSE(body->contains(QStringLiteral("video_url")));
    EXPECT_FALSE(body->contains(QStringLiteral("image")));
    EXPECT_FALSE(body->contains(QStringLiteral("images")));
    EXPECT_FALSE(body->contains(QStringLiteral("variants")));
    // With no sizes set, the dimensions still go out, holding just the unit.
    EXPECT_EQ(body->value(QStringLiteral("dimensions")).toObject(), (QJsonObject{{QStringLiteral("unit"), QStringLiteral("cm")}}));
    EXPECT_EQ(state().successMessage, QStringLiteral("Product updated successfully"));
    EXPECT_FALSE(state().isEditing);
    // A successful save ends the edit and throws its data away, so a new edit has to start from
    // the product again.
    EXPECT_TRUE(state().editData.isEmpty());
}

// The one loaded picture is marked deleted, which leaves nothing to send. The body then carries an
// empty array and an empty cover text, unlike an untouched gallery, whose keys are missing.
TEST_F(ProductDetailBlocTest, EveryPictureRemovedSendsAnEmptyGallery)
{
    loadAndEdit();
    set(QStringLiteral("edit_media_items"),
        QVariantList{media({{QStringLiteral("id"), QStringLiteral("img-1")}, {QStringLiteral("is_deleted"), true}})});
    const auto body = save();
    ASSERT_TRUE(body.has_value());
    EXPECT_EQ(body->value(QStringLiteral("images")), QJsonValue(QJsonArray()));
    EXPECT_EQ(body->value(QStringLiteral("image")), QJsonValue(QString()));
}

// Feeds mixed entries straight into the conversion. Of the three media entries, the first gives
// its url with the blanks trimmed, the plain text is skipped, and the third has no url and gives
// its id. Being marked as cover, that third one also becomes the main image, though it isn't
// first.
TEST(ProductEditPayloadTest, MediaCoverAndVariantRules)
{
    Product loaded;
    OrderedVariantMap data;
    data.insert(QStringLiteral("edit_media_items"),
                QVariantList{QVariant::fromValue(OrderedVariantMap{{QStringLiteral("url"), QStringLiteral(" http://a ")}}),
                             QStringLiteral("skipped"),
                             QVariant::fromValue(OrderedVariantMap{{QStringLiteral("id"), QStringLiteral("i2")},
                                                                   {QStringLiteral("is_cover"), true}})});
    // Variants may arrive as models or as maps, and both kinds are mixed in one list here.
    VariantEditModel model;
    model.localId = QStringLiteral("l1");
    model.sku = QStringLiteral("S1");
    model.hsCode = QStringLiteral("0901");
    data.insert(QStringLiteral("variants"),
                QVariantList{QVariant::fromValue(model),
                             QVariant::fromValue(OrderedVariantMap{{QStringLiteral("sku"), QStringLiteral("S2")},
                                                                   {QStringLiteral("hsCode"), QStringLiteral("x")},
                                                                   {QStringLiteral("barcode"), QStringLiteral("  ")}}),
                             QVariant::fromValue(OrderedVariantMap{{QStringLiteral("_deleted"), true}})});
    const ProductWizardPayload p = productPayloadFromEditData(data, loaded);
    EXPECT_EQ(p.images, (QJsonArray{QStringLiteral("http://a"), QStringLiteral("i2")}));
    EXPECT_EQ(p.image, QJsonValue(QStringLiteral("i2")));
    ASSERT_TRUE(p.variants.has_value());
    // Three variants go in and two come out, because the one marked _deleted is dropped.
    ASSERT_EQ(p.variants->size(), 2);
    EXPECT_EQ(p.variants->at(0).hsCode, QStringLiteral("0901"));
    // For the map entry, the value under the hsCode key isn't taken over, and a barcode made of
    // blanks counts as none.
    EXPECT_FALSE(p.variants->at(1).hsCode.has_value());
    EXPECT_FALSE(p.variants->at(1).barcode.has_value());
    EXPECT_FALSE(p.seo.has_value());
}

// An empty text means something different depending on the loaded product: where there was no
// value before, nothing is sent, and where there was one, the emptiness itself has to be sent.
TEST(ProductEditPayloadTest, SeoAndClearedTextsAreSentOnlyWhenSetOrCleared)
{
    Product plain;
    Product withSeo;
    withSeo.seo = SEOEmbed{QStringLiteral("Old title"), std::nullopt, std::nullopt};
    withSeo.description = QStringLiteral("ពិពណ៌នា");
    OrderedVariantMap data = productEditDataFrom(plain);
    // Edit data straight from a product without SEO texts or a description gives neither an SEO
    // part nor fields to keep empty.
    EXPECT_FALSE(productPayloadFromEditData(data, plain).seo.has_value());
    EXPECT_TRUE(productPayloadFromEditData(data, plain).keepEmpty.isEmpty());

    data = productEditDataFrom(withSeo);
    data.insert(QStringLiteral("seo_title"), QString());
    data.insert(QStringLiteral("description"), QString());
    const ProductWizardPayload cleared = productPayloadFromEditData(data, withSeo);
    // The old title was emptied, so the SEO part must be there to carry the empty title. The SEO
    // description never had a value and stays unset.
    ASSERT_TRUE(cleared.seo.has_value());
    EXPECT_EQ(cleared.seo->title, QString());
    EXPECT_FALSE(cleared.seo->description.has_value());
    // Listing the field in keepEmpty is how the payload tells a cleared description from one that
    // was never filled.
    EXPECT_TRUE(cleared.keepEmpty.contains(QStringLiteral("description")));
}

// The check trims the id, so two blanks alone count as no category. Once a category is chosen the
// check passes, yet the payload still takes the id as it stands, with both blanks.
TEST(ProductEditPayloadTest, ABlankCategoryIdPassesWithAChosenCategoryAndIsSentUntrimmed)
{
    OrderedVariantMap data;
    data.insert(QStringLiteral("primary_category_id"), QStringLiteral("  "));
    EXPECT_FALSE(productEditHasPrimaryCategory(data));
    data.insert(QStringLiteral("selected_primary_category"), QVariant::fromValue(CategoryModel{}));
    EXPECT_TRUE(productEditHasPrimaryCategory(data));
    EXPECT_EQ(productPayloadFromEditData(data, Product{}).primaryCategoryId, QStringLiteral("  "));
}

// Adds nothing to the fixture; TEST_F takes the suite name from the class, so these tests get a
// suite of their own.
class ProductDetailActionTest : public ProductDetailBlocTest {};

// The message shows the enum member's name, pendingReview, while the request carries the wire
// form, pending_review.
TEST_F(ProductDetailActionTest, StatusChangeNamesTheMemberAndStepsAreClamped)
{
    service.on(QStringLiteral("PATCH"), QStringLiteral("products/*/status"), FakeResponse::ok(detailProductJson()));
    bloc->add(ProductDetailLoad{ProductDetailQuery{.id = detailProductId}});
    ASSERT_TRUE(waitUntil([&] { return state().status == ProductDetailStatus::loaded; }));
    bloc->add(ProductDetailStatusChanged{ProductStatus::pendingReview});
    ASSERT_TRUE(waitUntil([&] { return state().successMessage.has_value(); }));
    EXPECT_EQ(state().successMessage, QStringLiteral("Status updated to pendingReview"));
    EXPECT_EQ(service.requestsTo(QStringLiteral("PATCH"), QStringLiteral("products/") + detailProductId + QStringLiteral("/status"))
                  .last()
                  .jsonObject(),
              (QJsonObject{{QStringLiteral("status"), QStringLiteral("pending_review")}}));
    // Steps run from 0 to 6: -1 is raised to 0, 9 is lowered to 6, and 4 stays as it is.
    for (const auto &[step, expected] : {std::pair{-1, 0}, std::pair{9, 6}, std::pair{4, 4}}) {
        bloc->add(ProductDetailStepChanged{step});
        EXPECT_EQ(state().currentEditStep, expected);
    }
}

// After the delete the status changes but the product stays in the state, so whoever reads the
// state can still use it.
TEST_F(ProductDetailActionTest, DeleteKeepsTheProduct)
{
    service.on(QStringLiteral("DELETE"), QStringLiteral("products/*"), FakeResponse::ok(QJsonObject{{QStringLiteral("id"), detailProductId}}));
    bloc->add(ProductDetailLoad{ProductDetailQuery{.id = detailProductId}});
    ASSERT_TRUE(waitUntil([&] { return state().status == ProductDetailStatus::loaded; }));
    bloc->add(ProductDetailDeleted{});
    ASSERT_TRUE(waitUntil([&] { return state().status == ProductDetailStatus::deleted; }));
    EXPECT_TRUE(state().product.has_value());
    EXPECT_EQ(state().successMessage, QStringLiteral("Product deleted successfully"));
}

// A product whose listing is already requested sends nothing, while a rejected one, or one with no
// such status at all, may ask.
TEST_F(ProductDetailActionTest, AListingIsRequestedOnlyWhenAllowed)
{
    struct Case {
        const char *ecommerce;
        bool sent;
    };
    for (const Case &c : {Case{"requested", false}, Case{"rejected", true}, Case{nullptr, true}}) {
        QJsonObject json = detailProductJson();
        if (c.ecommerce)
            json.insert(QStringLiteral("ecommerce_status"), QString::fromLatin1(c.ecommerce));
        // One bloc and one service serve all three turns, so each turn registers its own detail
        // answer and loads again.
        service.on(QStringLiteral("GET"), QStringLiteral("products/detail"), FakeResponse::ok(json));
        // Without this the PATCH from the turn before would still count, and the checks for
        // exactly one or none would be off.
        service.clearRequests();
        bloc->add(ProductDetailLoad{ProductDetailQuery{.id = detailProductId}});
        ASSERT_TRUE(waitUntil([&] { return state().status == ProductDetailStatus::loaded; }));
        bloc->add(ProductDetailMarketplaceListingRequested{});
        if (c.sent) {
            ASSERT_TRUE(waitUntil([&] { return service.countOf(QStringLiteral("PATCH"), QStringLiteral("products/") + detailProductId) == 1; }));
            EXPECT_EQ(service.requestsTo(QStringLiteral("PATCH"), QStringLiteral("products/") + detailProductId).last().jsonObject(),
                      (QJsonObject{{QStringLiteral("ecommerce_status"), QStringLiteral("requested")}}));
            // Lets the answer to the PATCH arrive before the next turn replaces the route and
            // loads again.
            ASSERT_TRUE(waitUntil([&] { return state().status == ProductDetailStatus::loaded; }));
        } else {
            EXPECT_EQ(state().status, ProductDetailStatus::loaded);
            // Runs the event loop for a while, so a request that was queued rather than sent at
            // once would still be seen.
            spinFor(30);
            EXPECT_EQ(service.countOf(QStringLiteral("PATCH"), QStringLiteral("products/") + detailProductId), 0);
        }
    }
}

// The page ends its holder (closes it, or destroys it with itself) while a request on the
// product is out; the answer that comes later, good or refused, changes nothing and reaches no
// freed holder.
TEST_F(ProductDetailBlocTest, BadPricesAreRefusedOnThePricingStepBeforeAnythingIsSent)
{
    loadAndEdit();
    struct Case {
        QVariant selling;
        QVariant cost;
        QString refusal;
    } cases[] = {
        {-1.0, {}, t("product.edit.pricing.price_negative")},
        {0.0, {}, t("product.create.validation.selling_price_gt0")},
        {QVariant(), {}, t("product.create.validation.selling_price_gt0")},
        {2.5, QStringLiteral("1,5"), t("shared_widgets.money.unreadable")},
        {2.5, -0.5, t("product.edit.pricing.price_negative")},
    };
    // A price of -1 gets the text for negative amounts, while 0 and a missing selling price share
    // the one that asks for more than zero. The text "1,5" can't be read as an amount, and a cost
    // of -0.5 is refused as negative too. Both fields are set in each turn, so no bad value
    // lingers from the turn before.
    for (const Case &c : cases) {
        set(QStringLiteral("selling_price"), c.selling);
        set(QStringLiteral("cost_price"), c.cost);
        EXPECT_FALSE(save().has_value()) << c.refusal.toStdString();
        EXPECT_EQ(state().errorMessage, c.refusal);
        // The refusal moves the edit to step 2, where the prices are entered.
        EXPECT_EQ(state().currentEditStep, 2);
        EXPECT_TRUE(state().isEditing);
    }
    // Prices go out as whole cents, rounded once.
    set(QStringLiteral("selling_price"), 10.012195121951219);
    set(QStringLiteral("cost_price"), 1.555);
    const auto body = save();
    ASSERT_TRUE(body.has_value());
    // The raw bytes are checked rather than the parsed JSON, because the point is how the digits
    // are written.
    const QByteArray raw = service.requestsTo(QStringLiteral("PATCH"), QStringLiteral("products/") + detailProductId).last().body;
    // 10.012195121951219 becomes 10.01 and 1.555 becomes 1.56.
    EXPECT_TRUE(raw.contains("\"selling_price\":10.01")) << raw.toStdString();
    EXPECT_TRUE(raw.contains("\"cost_price\":1.56")) << raw.toStdString();
    // Needed beside the checks above: an unrounded 10.012 also contains the text 10.01 and would
    // pass the first of them.
    EXPECT_FALSE(raw.contains("10.012") || raw.contains("1.555")) << raw.toStdString();
}

class ProductDetailClearedFieldsTest : public ProductRepositoryFixture {
protected:
    void SetUp() override
    {
        ProductRepositoryFixture::SetUp();
        service.clearRoutes();
        standin::installRoutes(service);
        bloc = std::make_unique<ProductDetailBloc>(repo);
    }
    void TearDown() override
    {
        bloc->close();
        bloc.reset();
        ProductRepositoryFixture::TearDown();
    }
    const ProductDetailState &state() const { return bloc->state(); }
    std::unique_ptr<ProductDetailBloc> bloc;
};

// Empties fields that had values, then checks both ends: the body that was sent and the product
// that is read back afterwards.
TEST_F(ProductDetailClearedFieldsTest, ClearedFieldsAreSentAsNullAndTheDetailShowsThemGone)
{
    // A seeded product with every field the edit can empty.
    // The catalogue opens with the till's plain products; the fuller ones follow on later pages.
    std::optional<Product> full;
    // Looks through at most ten pages of 20, so 200 products, and stops at the first match or at
    // an empty page.
    for (qint64 page = 1; page <= 10 && !full; ++page) {
        // waitFor runs the event loop until the coroutine is done, so the test can use the result
        // directly.
        const QList<Product> listed = QCoro::waitFor(repo->listProducts(ProductListQuery{.page = page, .limit = 20}));
        if (listed.isEmpty())
            break;
        for (const Product &row : listed) {
            // The row gives just the id; the fields are judged on the detail answer, the same kind
            // of answer the bloc will load.
            const Product p = QCoro::waitFor(repo->getProductById(ProductDetailQuery{.id = row.id}));
            // These test whether a value is there, not how big it is, so a cost of 0 would still
            // qualify. The dimensions are checked before their length is read.
            if (p.compareAtPrice && p.costPrice && p.brandId && p.hsCode && p.weight && p.lowStockThreshold
                && p.dimensions && p.dimensions->length) {
                full = p;
                break;
            }
        }
    }
    ASSERT_TRUE(full.has_value());
    bloc->add(ProductDetailLoad{ProductDetailQuery{.id = full->id}});
    ASSERT_TRUE(waitUntil([&] { return state().status == ProductDetailStatus::loaded && state().product; }));
    bloc->add(ProductDetailEditToggled{});
    // Takes plain C strings to keep the calls short. The HS code is emptied with an empty text and
    // the others with an empty QVariant; both have to arrive as null.
    const auto set = [&](const char *key, const QVariant &value) {
        bloc->add(ProductDetailFieldUpdated{QString::fromLatin1(key), value});
    };
    set("compare_at_price", QVariant());
    set("cost_price", QVariant());
    set("brand_id", QVariant());
    set("hs_code", QString());
    set("weight", QVariant());
    set("low_stock_threshold", QVariant());
    set("dim_length", QVariant());
    bloc->add(ProductDetailSaved{});
    // Waiting for either message lets a refused save fail right away with its own text instead of
    // running into the timeout.
    ASSERT_TRUE(waitUntil([&] { return state().successMessage.has_value() || state().errorMessage.has_value(); }));
    ASSERT_EQ(state().successMessage, QStringLiteral("Product updated successfully"))
        << state().errorMessage.value_or(QString()).toStdString();

    const QJsonObject body =
        service.requestsTo(QStringLiteral("PATCH"), QStringLiteral("products/") + full->id).last().jsonObject();
    // A key missing from the body gives an undefined value, for which isNull() is false, so this
    // proves that null was really sent.
    for (const char *key : {"compare_at_price", "cost_price", "brand_id", "hs_code", "weight", "low_stock_threshold"})
        EXPECT_TRUE(body.value(QLatin1String(key)).isNull()) << key;
    EXPECT_TRUE(body.value(QStringLiteral("dimensions")).toObject().value(QStringLiteral("length")).isNull());
    // A price the edit left alone goes out as it was, never as null.
    ASSERT_TRUE(full->basePrice.has_value());
    EXPECT_EQ(body.value(QStringLiteral("base_price")).toDouble(), *full->basePrice);

    // Asks the repository again rather than reading the bloc's state, so the check rests on what
    // the service kept.
    const Product after = QCoro::waitFor(repo->getProductById(ProductDetailQuery{.id = full->id}));
    EXPECT_FALSE(after.compareAtPrice.has_value());
    EXPECT_FALSE(after.costPrice.has_value());
    EXPECT_FALSE(after.brandId.has_value());
    // Clearing the brand id must take the embedded brand with it.
    EXPECT_FALSE(after.brand.has_value());
    EXPECT_FALSE(after.hsCode.has_value());
    EXPECT_FALSE(after.weight.has_value());
    EXPECT_FALSE(after.lowStockThreshold.has_value());
    ASSERT_TRUE(after.dimensions.has_value());
    EXPECT_FALSE(after.dimensions->length.has_value());
    // Clearing the length leaves its neighbour alone: the width and the selling price are as they
    // were.
    EXPECT_EQ(after.dimensions->width, full->dimensions->width);
    EXPECT_EQ(after.sellingPrice, full->sellingPrice);
}

// Five kinds of request, each with the holder closed or destroyed and the answer good or refused,
// make 20 runs. The repository keeps each call open until the test answers it, so the ending falls
// between request and answer every time.
TEST(ProductDetailBlocEnding, AnAnswerAfterTheHolderEndedIsDropped)
{
    Product loaded;
    loaded.id = detailProductId;
    loaded.name = QStringLiteral("កាហ្វេ Coffee");
    loaded.status = ProductStatus::active;
    loaded.primaryCategoryId = QStringLiteral("cat-1");
    // Every request but the load starts from the loaded product.
    const auto open = [loaded](ProductDetailBloc &bloc, HeldProductRepository &repo) {
        bloc.add(ProductDetailLoad{ProductDetailQuery{.id = detailProductId}});
        repo.answerDetail(0, loaded);
    };
    struct Request {
        const char *name;
        std::function<void(ProductDetailBloc &, HeldProductRepository &)> start;
    };
    const QList<Request> requests{
        {"load", [](auto &bloc, auto &) { bloc.add(ProductDetailLoad{ProductDetailQuery{.id = detailProductId}}); }},
        {"save",
         [open](auto &bloc, auto &repo) {
             open(bloc, repo);
             bloc.add(ProductDetailEditToggled{});
             bloc.add(ProductDetailFieldUpdated{QStringLiteral("name"), QStringLiteral("Iced Coffee")});
             bloc.add(ProductDetailSaved{});
         }},
        {"status",
         [open](auto &bloc, auto &repo) {
             open(bloc, repo);
             bloc.add(ProductDetailStatusChanged{ProductStatus::inactive});
         }},
        {"delete",
         [open](auto &bloc, auto &repo) {
             open(bloc, repo);
             bloc.add(ProductDetailDeleted{});
         }},
        {"listing request",
         [open](auto &bloc, auto &repo) {
             open(bloc, repo);
             bloc.add(ProductDetailMarketplaceListingRequested{});
         }},
    };
    for (const Request &request : requests) {
        for (const bool destroy : {false, true}) {
            for (const bool refused : {false, true}) {
                SCOPED_TRACE(std::string(request.name) + (destroy ? ", destroyed" : ", closed") + (refused ? ", refused" : ", answered"));
                // The test keeps its own share of the repository, so it can still answer after the
                // bloc is gone.
                auto repo = std::make_shared<HeldProductRepository>();
                auto bloc = std::make_unique<ProductDetailBloc>(repo);
                request.start(*bloc, *repo);
                ASSERT_FALSE(repo->detailCalls.isEmpty());
                // For the load this is call 0; for the others call 0 was answered while opening,
                // so the last call is the one under test.
                ASSERT_FALSE(repo->detailCalls.last()->answer.has_value()) << "the request is still out";
                const ProductDetailState before = bloc->state();
                // Set up after the request has started, so the state changes made by starting it
                // aren't counted.
                QSignalSpy emitted(bloc.get(), &StateHolder::stateChanged);
                if (destroy)
                    bloc.reset();
                else
                    bloc->close();
                // A different name makes the late answer visible: had it been taken in, the state
                // would no longer equal the copy from before.
                Product late = loaded;
                late.name = QStringLiteral("late");
                if (refused)
                    repo->refuseDetail(repo->detailCalls.size() - 1);
                else
                    repo->answerDetail(repo->detailCalls.size() - 1, late);
                EXPECT_EQ(emitted.count(), 0);
                // After a destroy there is no state left to compare; that run checks that no
                // signal was counted and that the late answer does no harm.
                if (bloc)
                    EXPECT_TRUE(bloc->state() == before);
            }
        }
    }
}

} // namespace
} // namespace zv::testing
