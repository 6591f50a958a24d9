/*
 * Checks the repository against a fake service from both ends: the exact request each operation
 * sends, and how answers of many shapes are read or refused. A test registers answers on service,
 * awaits a call on repo, and looks at the result or at the recorded request through last() and
 * requests(). The table in the first test pins the wire format for most operations. The later
 * tests take up refused ids, image search, normalising, list rows, deletes, variant fields and
 * uploads. Registering a path again within a test replaces its answer, so the order of those lines
 * matters.
 */
#include "../../data/product_repository_fixture.h"

#include "core/errors/app_exception.h"
#include "feature/product/data/models/product_payloads.h"

#include <QJsonArray>

#include <functional>

namespace zv {
namespace {

using testing::FakeResponse;
using testing::keysInOrder;
using testing::obj;
using testing::productJson;

// An empty subclass that gives these tests a suite name in this namespace; set-up and helpers come
// from the base.
class ProductRepositoryTest : public testing::ProductRepositoryFixture {};

// One row of the request table: call starts an operation, and the other fields hold the request
// expected from it.
struct OperationCase {
    const char *name;
    // The plain task type lets operations with different results share one table; drop below makes
    // them fit.
    std::function<QCoro::Task<>(ProductRepositoryImpl &)> call;
    const char *method;
    const char *path;
    const char *query; // as it arrived, encoded
    const char *body;  // the exact JSON text, or "" for none / a form
};

// Awaits a task and discards its value, while an exception still passes through. The task is taken
// by value so that it lives in this coroutine's frame; a reference could dangle once the calling
// lambda has returned.
template <class T> QCoro::Task<> drop(QCoro::Task<T> task)
{
    co_await std::move(task);
}

TEST_F(ProductRepositoryTest, EachOperationSendsItsMethodPathQueryAndBody)
{
    // Mixes two kinds of empty value. The create row expects the blank name and the empty tag list
    // to be left out, but the empty video URL and the empty SEO title to be sent as "".
    ProductWizardPayload payload;
    payload.name = QStringLiteral("  ");
    payload.videoUrl = QString();
    payload.tags = QStringList();
    payload.sellingPrice = 12;
    ProductWizardSeoPayload seo;
    seo.title = QString();
    payload.seo = seo;
    ProductWizardPayload withVariants;
    withVariants.sku = QStringLiteral("TEE-1");
    // One default variant is enough to show that an update leaves the variants out and sends the
    // SKU alone.
    withVariants.variants = QList<ProductWizardVariantPayload>{ProductWizardVariantPayload{}};

    ProductListQuery filtered;
    // Khmer text shows that the search is sent as percent-encoded UTF-8: each letter takes three
    // bytes, the first being %E1%9E%80.
    filtered.search = QStringLiteral("កាហ្វេ");
    // A minimum of zero still has to be sent, as min_price=0.0. What counts is that the filter is
    // set, not that it differs from zero.
    filtered.minPrice = 0.0;
    filtered.maxPrice = 25.0;
    filtered.sort = QStringLiteral("price_asc");

    // Bodies are compared as text, so the order of the keys and the form of the numbers belong to
    // what is fixed here. Adding a field to a payload or moving one changes the expected strings.
    const OperationCase cases[] = {
        {"list", [](auto &r) { return drop(r.listProducts(ProductListQuery{})); }, "GET", "products", "page=1&limit=10", ""},
        {"list filtered", [&](auto &r) { return drop(r.listProducts(filtered)); }, "GET", "products",
         "page=1&limit=10&search=%E1%9E%80%E1%9E%B6%E1%9E%A0%E1%9F%92%E1%9E%9C%E1%9F%81&min_price=0.0&max_price=25.0&sort=price_asc", ""},
        {"detail by barcode", [](auto &r) { return drop(r.getProductById(ProductDetailQuery{{}, QStringLiteral("885 0")})); },
         "GET", "products/detail", "barcode=885%200", ""},
        {"draft with device", [](auto &r) { return drop(r.getOrCreateDraft(QStringLiteral("dev-1"))); }, "POST",
         "products/draft", "", R"({"device_id":"dev-1"})"},
        {"draft without device", [](auto &r) { return drop(r.getOrCreateDraft(QString())); }, "POST", "products/draft",
         "", "{}"},
        {"patch draft", [](auto &r) {
             // A draft patch sends the changes as they are, so the empty barcode stays in the
             // body.
             json::OrderedObject changes;
             changes.insert(QStringLiteral("name"), QStringLiteral("ស្រា"));
             changes.insert(QStringLiteral("barcode"), QString());
             return drop(r.patchDraft(QStringLiteral("d1"), changes));
         }, "PATCH", "products/d1", "", R"({"name":"ស្រា","barcode":""})"},
        {"create", [&](auto &r) { return drop(r.createProduct(QStringLiteral("d1"), payload)); }, "POST", "products/d1",
         "", R"({"selling_price":12.0,"video_url":"","seo":{"title":""}})"},
        {"update drops variants", [&](auto &r) { return drop(r.updateProduct(QStringLiteral("p1"), withVariants)); },
         "PATCH", "products/p1", "", R"({"sku":"TEE-1"})"},
        {"status", [](auto &r) { return drop(r.updateProductStatus(QStringLiteral("p1"), ProductStatus::outOfStock)); },
         "PATCH", "products/p1/status", "", R"({"status":"out_of_stock"})"},
        {"marketplace", [](auto &r) { return drop(r.requestMarketplaceListing(QStringLiteral("p1"))); }, "PATCH",
         "products/p1", "", R"({"ecommerce_status":"requested"})"},
        {"delete", [](auto &r) { return drop(r.deleteProduct(QStringLiteral("p1"))); }, "DELETE", "products/p1", "", ""},
        {"create variant", [](auto &r) {
             // Creating a variant keeps the attribute names as written and in the order of
             // insertion, while the update row below lowers them.
             json::OrderedObject attributes;
             attributes.insert(QStringLiteral("Size"), QStringLiteral("XL"));
             attributes.insert(QStringLiteral("Colour"), QStringLiteral("ក្រហម"));
             NewVariantOptions o;
             // An empty SKU is left out of the body and not sent as "".
             o.sku = QString();
             o.barcode = QStringLiteral("885");
             o.coinPrice = 12.5;
             o.cashEnabled = true;
             o.inventoryCount = 4.4;
             // Prices and counts go out as text. 5 becomes "5.00" and 12.5 becomes "12.50", while
             // the stock of 2.6 is rounded to "3" and the count of 4.4 to "4".
             return drop(r.createVariant(attributes, QStringLiteral("p1"), 5, 2.6, o));
         }, "POST", "products/p1/variants", "",
         R"({"price":"5.00","stock":"3","attributes":{"Size":"XL","Colour":"ក្រហម"},"barcode":"885","coin_price":"12.50","cash_enabled":true,"inventory_count":"4"})"},
        {"update variant", [](auto &r) {
             VariantChanges c;
             // The two empty texts are treated differently: the SKU is left out, but the barcode
             // is sent as "", which lets a caller clear it.
             c.sku = QString();
             c.barcode = QString();
             // Rounded to two places, 9.999 is sent as "10.00".
             c.price = 9.999;
             json::OrderedObject attributes;
             // The name is lowered and the value trimmed, giving "colour":"Red". SIZE has an empty
             // value and is dropped.
             attributes.insert(QStringLiteral("Colour"), QStringLiteral("Red "));
             attributes.insert(QStringLiteral("SIZE"), QString());
             c.attributes = attributes;
             c.isActive = false;
             c.sortOrder = 3;
             // The blank in the variant id must arrive encoded, as v%201, within its own path
             // segment.
             return drop(r.updateVariant(QStringLiteral("p1"), QStringLiteral("v 1"), c));
         }, "PATCH", "products/p1/variants/v%201", "",
         R"({"barcode":"","price":"10.00","attributes":{"colour":"Red"},"is_active":false,"sort_order":3})"},
        {"delete variant", [](auto &r) { return drop(r.deleteVariant(QStringLiteral("p1"), QStringLiteral("v1"))); },
         "DELETE", "products/p1/variants/v1", "", ""},
        {"init draft upload", [](auto &r) {
             return drop(r.initDraftUpload(QStringLiteral("image/jpeg"), QStringLiteral("d1"), QStringLiteral("a.jpg"),
                                           QStringLiteral("cover"), 3, 2621440));
         }, "POST", "products/d1/uploads/init", "",
         R"({"filename":"a.jpg","contentType":"image/jpeg","totalSize":2621440,"totalChunks":3,"purpose":"cover"})"},
        {"complete draft upload", [](auto &r) {
             // Without completion options there is no is_cover, sort_order or imageQuality in the
             // body, yet generateThumbnail is still sent as true.
             return drop(r.completeDraftUpload(QStringLiteral("d1"), QStringLiteral("video"), QStringLiteral("u1")));
         }, "POST", "products/d1/uploads/complete", "", R"({"uploadId":"u1","purpose":"video","generateThumbnail":true})"},
        {"complete draft upload with options", [](auto &r) {
             // With options given, is_cover is sent even though it is false, so the service can
             // tell "not the cover" from "not stated".
             return drop(r.completeDraftUpload(QStringLiteral("d1"), QStringLiteral("gallery"), QStringLiteral("u1"),
                                               UploadCompletion{false, 2, 85}));
         }, "POST", "products/d1/uploads/complete", "",
         R"({"uploadId":"u1","purpose":"gallery","is_cover":false,"sort_order":2,"generateThumbnail":true,"imageQuality":85})"},
        {"init variant upload", [](auto &r) {
             // A size of zero is sent as it is; the repository does not refuse it.
             return drop(r.initVariantUpload(QStringLiteral("image/png"), QStringLiteral("v.png"), QStringLiteral("p1"), 1,
                                             0, QStringLiteral("v1")));
         }, "POST", "products/p1/variants/v1/uploads/init", "",
         R"({"filename":"v.png","contentType":"image/png","totalSize":0,"totalChunks":1})"},
        {"complete variant upload", [](auto &r) {
             // The variant call takes no options, yet its body carries an imageQuality of 85,
             // unlike the plain draft completion.
             return drop(r.completeVariantUpload(QStringLiteral("p1"), QStringLiteral("u1"), QStringLiteral("v1")));
         }, "POST", "products/p1/variants/v1/uploads/complete", "",
         R"({"uploadId":"u1","generateThumbnail":true,"imageQuality":85})"},
    };

    // One answer that every reader accepts.
    QJsonObject answer = productJson();
    // uploadId serves the init calls and the file's _id the variant completion; the product fields
    // around them serve the calls that return a product.
    answer.insert(QStringLiteral("uploadId"), QStringLiteral("u1"));
    answer.insert(QStringLiteral("file"), QJsonObject{{QStringLiteral("_id"), QStringLiteral("f1")}});
    // The list call needs an array, so it gets a route of its own. The pattern after it covers the
    // paths below products.
    service.on(QStringLiteral("GET"), QStringLiteral("products"), FakeResponse::ok(QJsonArray{productJson()}));
    for (const char *method : {"GET", "POST", "PATCH", "DELETE"})
        service.on(QString::fromLatin1(method), QStringLiteral("products/**"), FakeResponse::ok(answer));

    for (const OperationCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each row, so the size check means exactly one request per operation and
        // last() cannot show the request of an earlier row.
        service.clearRequests();
        testing::await(c.call(*repo));
        ASSERT_EQ(service.requests().size(), 1);
        const testing::FakeRequest r = last();
        EXPECT_EQ(r.method, QString::fromLatin1(c.method));
        EXPECT_EQ(r.path, QString::fromLatin1(c.path));
        // The encoded form is compared, so that %20 and the Khmer bytes are seen as they were
        // sent.
        EXPECT_EQ(r.query.query(QUrl::FullyEncoded), QString::fromLatin1(c.query));
        // An empty expected body means that the row says nothing about the body.
        if (*c.body) {
            EXPECT_EQ(QString::fromUtf8(r.body), QString::fromUtf8(c.body));
        }
    }
}

TEST_F(ProductRepositoryTest, AnEmptyOrDottedIdFailsBeforeAnyRequest)
{
    // No answers are registered in this test. The refusal has to come from the repository's own
    // check of the ids, before anything is sent.
    EXPECT_THROW(testing::await(repo->deleteProduct(QString())), ValidationException);
    EXPECT_THROW(testing::await(repo->updateProduct(QString(), ProductWizardPayload{})), ValidationException);
    EXPECT_THROW(testing::await(repo->deleteVariant(QStringLiteral("p1"), QStringLiteral(".."))), ValidationException);
    // %2e is an encoded dot, which URL handling may treat like a plain one. It has to be refused
    // as ".." is, or the request could end up on another path.
    EXPECT_THROW(testing::await(repo->uploadDraftChunk({}, 0, QStringLiteral("%2e"), QStringLiteral("u"))),
                 ValidationException);
    EXPECT_TRUE(service.requests().isEmpty());
}

TEST_F(ProductRepositoryTest, ImageSearchSendsTheFileFirstAndReadsWrappedAndBareProducts)
{
    // The first two bytes are not valid UTF-8, so any detour through text would change them. All
    // six must arrive as they are.
    const QString path = writeFile(QStringLiteral("shoe.jpg"), QByteArray("\xff\xd8jpeg", 6));
    QJsonObject bare = productJson(QStringLiteral("b"));
    // The answer mixes three shapes: a product wrapped beside its score, a bare product, and a
    // plain text. The text is skipped, so two of the three rows come back, in the order of the
    // answer.
    service.on(QStringLiteral("POST"), QStringLiteral("products/search-by-image"),
               FakeResponse::ok(QJsonArray{QJsonObject{{QStringLiteral("product"), productJson(QStringLiteral("a"))},
                                                       {QStringLiteral("score"), 0.9}},
                                           bare, QStringLiteral("noise")}));
    const QList<Product> found =
        testing::await(repo->searchByImage(PickedFile{path, QStringLiteral("shoe.jpg")}, 1, 20, QStringLiteral("c1")));
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found[0].id, QStringLiteral("a"));
    EXPECT_EQ(found[1].id, QStringLiteral("b"));
    const auto parts = last().parts;
    // The parts are checked by position, so image, category_id, page_size, page is a fixed order.
    // The numbers travel as text.
    ASSERT_EQ(parts.size(), 4);
    EXPECT_EQ(parts[0].name, QStringLiteral("image"));
    EXPECT_EQ(parts[0].fileName, QStringLiteral("shoe.jpg"));
    EXPECT_EQ(parts[0].contentType, QByteArray("image/jpeg"));
    EXPECT_EQ(parts[0].data, QByteArray("\xff\xd8jpeg", 6));
    EXPECT_EQ(parts[1].name + u'=' + QString::fromUtf8(parts[1].data), QStringLiteral("category_id=c1"));
    EXPECT_EQ(parts[2].name + u'=' + QString::fromUtf8(parts[2].data), QStringLiteral("page_size=20"));
    EXPECT_EQ(parts[3].name + u'=' + QString::fromUtf8(parts[3].data), QStringLiteral("page=1"));
}

TEST_F(ProductRepositoryTest, ProductAnswersAreNormalisedBeforeTheModelReadsThem)
{
    // Nearly every field is missing or of an odd kind. Numeric ids become text (123 gives "123", 7
    // gives "7"), a missing status becomes draft, and missing numbers become 0. The null picture
    // address must not make the whole product unreadable.
    const QJsonObject sparse = obj(R"({"id": 123, "tax": {"id": 7, "name": "VAT"},
        "inventories": [{"warehouse": {"id": "w1"}}], "variants": [{"id": "v1"}], "coin_config": [1, 2],
        "primary_category": {"id": "c1"}, "images": [{"url": null}]})");
    // Called on the class itself, so no request is made and no route is needed.
    const Product p = ProductRepositoryImpl::parseProduct(sparse);
    EXPECT_EQ(p.id, QStringLiteral("123"));
    EXPECT_EQ(p.status, ProductStatus::draft);
    EXPECT_EQ(p.sellingPrice, 0.0);
    ASSERT_TRUE(p.tax);
    EXPECT_EQ(p.tax->id, QStringLiteral("7"));
    EXPECT_EQ(p.tax->rate, 0.0);
    ASSERT_TRUE(p.inventories && p.inventories->size() == 1);
    EXPECT_EQ(p.inventories->first().quantity, 0.0);
    ASSERT_TRUE(p.variants && p.variants->size() == 1);
    EXPECT_EQ(p.variants->first().price, 0.0);
    EXPECT_EQ(p.variants->first().id, QStringLiteral("v1"));
    EXPECT_TRUE(!p.coinConfig || !p.coinConfig->coinEnabled); // the list is ignored

    QJsonObject withCoins = productJson();
    // An object under the same key is read, which shows that the list above was passed over
    // because of its kind.
    withCoins.insert(QStringLiteral("coin_config"), obj(R"({"coin_enabled": true, "coin_price": 40, "cash_enabled": true, "cash_price": 2.5})"));
    EXPECT_TRUE(ProductRepositoryImpl::parseProduct(withCoins).coinConfig->coinEnabled);

    // An empty object is not an error: it gives a product with an empty id.
    EXPECT_EQ(ProductRepositoryImpl::parseProduct(QJsonObject{}).id, QString());
    // A value of the wrong kind is left for the model to refuse.
    EXPECT_THROW(ProductRepositoryImpl::parseProduct(obj(R"({"selling_price": "12"})")), std::runtime_error);
}

TEST_F(ProductRepositoryTest, ListAnswersAreReadInOrderAndSkipTheRowsThatCannotBeRead)
{
    QJsonObject badPhotos = productJson(QStringLiteral("bad"));
    // The price as text is what makes this row unreadable, since parseProduct refuses a value of
    // the wrong kind.
    badPhotos.insert(QStringLiteral("selling_price"), QStringLiteral("12"));
    // One answer is used up per call, so the five listProducts calls below must keep this order:
    // no data, three rows, a mixed list, a list wrapped in "data", and a plain text.
    service.onSequence(QStringLiteral("GET"), QStringLiteral("products"),
                       {FakeResponse::body(200, QJsonObject{{QStringLiteral("success"), true}}),
                        FakeResponse::ok(QJsonArray{productJson(QStringLiteral("1")), productJson(QStringLiteral("2")),
                                                    productJson(QStringLiteral("3"))}),
                        FakeResponse::ok(QJsonArray{productJson(QStringLiteral("4")), 5, badPhotos, productJson(QStringLiteral("5"))}),
                        FakeResponse::ok(QJsonObject{{QStringLiteral("data"), QJsonArray{productJson(QStringLiteral("6"))}}}),
                        FakeResponse::ok(QStringLiteral("not a list"))});
    // An answer without data counts as an empty list, in contrast to the last call, where data is
    // present but of the wrong kind.
    EXPECT_TRUE(testing::await(repo->listProducts({})).isEmpty());
    const QList<Product> three = testing::await(repo->listProducts({}));
    ASSERT_EQ(three.size(), 3);
    EXPECT_EQ(three[2].id, QStringLiteral("3"));
    // Of the four rows, the number 5 and the row with the unreadable price fall out. The products
    // "4" and "5" remain in their order.
    const QList<Product> kept = testing::await(repo->listProducts({}));
    ASSERT_EQ(kept.size(), 2) << "a row that is no product, and one that cannot be read, are left out";
    EXPECT_EQ(kept[0].id, QStringLiteral("4"));
    EXPECT_EQ(kept[1].id, QStringLiteral("5"));
    const QList<Product> wrapped = testing::await(repo->listProducts({}));
    ASSERT_EQ(wrapped.size(), 1);
    EXPECT_EQ(wrapped[0].id, QStringLiteral("6"));
    // A single bad row is skipped, but an answer that is no list at all fails as a whole.
    EXPECT_THROW(testing::await(repo->listProducts({})), std::runtime_error);
}

TEST_F(ProductRepositoryTest, SingleProductAnswersWithoutDataFailAsProgramErrors)
{
    // The service reports success but sends no data, which a call for a single product cannot turn
    // into a result.
    service.on(QStringLiteral("POST"), QStringLiteral("products/draft"),
               FakeResponse::body(200, QJsonObject{{QStringLiteral("success"), true}}));
    // EXPECT_THROW could not tell the two kinds of failure apart. The AppException handler must
    // stand first: if that class derives from std::runtime_error, the second handler would
    // otherwise take it.
    try {
        testing::await(repo->getOrCreateDraft(QStringLiteral("dev")));
        FAIL() << "no failure";
    } catch (const AppException &) {
        FAIL() << "a client failure";
    } catch (const std::runtime_error &e) {
        EXPECT_NE(std::string(e.what()).find("no data"), std::string::npos);
    }
}

TEST_F(ProductRepositoryTest, DeleteAnswersNameTheDeletedRecord)
{
    // For a product, the _id inside "data" wins over the outer id, and without an id in the answer
    // the caller's own is returned. For a variant only variant_id counts, and there the outer one
    // wins over the inner. A numeric 9 is returned as "9".
    const struct {
        QJsonValue answer;
        const char *product;
        const char *variant;
    } cases[] = {
        {obj(R"({"data": {"_id": "inner"}, "id": "outer"})"), "inner", "v-given"},
        {obj(R"({"_id": "outer"})"), "outer", "v-given"},
        {QJsonValue(), "p-given", "v-given"},
        {obj(R"({"data": {"variant_id": 9}})"), "p-given", "9"},
        {obj(R"({"variant_id": "top", "data": {"variant_id": "inner"}})"), "p-given", "top"},
    };
    for (const auto &c : cases) {
        service.on(QStringLiteral("DELETE"), QStringLiteral("products/**"),
                   c.answer.isUndefined() ? FakeResponse::body(200, QJsonObject{{QStringLiteral("success"), true}})
                                          : FakeResponse::ok(c.answer));
        // One pattern answers both deletes, so every row tests how the same answer is read for a
        // product and for a variant.
        EXPECT_EQ(testing::await(repo->deleteProduct(QStringLiteral("p-given"))), QString::fromLatin1(c.product));
        EXPECT_EQ(testing::await(repo->deleteVariant(QStringLiteral("p1"), QStringLiteral("v-given"))),
                  QString::fromLatin1(c.variant));
    }
}

TEST_F(ProductRepositoryTest, VariantAnswersAreReadFieldByField)
{
    // Three answers for the three calls below, in this order: one that can be read, one with a
    // price that is no number, and one with a text where a boolean belongs.
    service.onSequence(QStringLiteral("PATCH"), QStringLiteral("products/p1/variants/v1"),
                       {FakeResponse::ok(obj(R"({"data": {"id": 5, "price": "12.30", "coin_price": 40, "sort_order": 2.9,
                                                           "image_ids": [1, "b"], "options": {"size": "M"}, "is_active": true}})")),
                        FakeResponse::ok(obj(R"({"price": "abc"})")),
                        FakeResponse::ok(obj(R"({"coin_enabled": "yes"})"))});
    const ProductVariant v = testing::await(repo->updateVariant(QStringLiteral("p1"), QStringLiteral("v1"), {}));
    EXPECT_EQ(v.id, QStringLiteral("5"));
    // The price came as the text "12.30" and the coin price as a number, and both are read as
    // numbers.
    EXPECT_DOUBLE_EQ(v.price, 12.3);
    EXPECT_EQ(v.coinPrice, 40.0);
    // 2.9 is cut to 2, not rounded to 3.
    EXPECT_EQ(v.sortOrder, 2);
    EXPECT_EQ(v.imageIds, QStringList({QStringLiteral("1"), QStringLiteral("b")}));
    EXPECT_EQ(v.isActive, true);
    // A missing SKU is read as an empty string, while a missing barcode stays unset.
    EXPECT_EQ(v.sku, QString());
    EXPECT_FALSE(v.barcode);
    // With no changes given, the request is still sent, with an empty object as its body.
    EXPECT_EQ(last().body, QByteArray("{}"));
    EXPECT_THROW(testing::await(repo->updateVariant(QStringLiteral("p1"), QStringLiteral("v1"), {})), std::runtime_error);
    EXPECT_THROW(testing::await(repo->updateVariant(QStringLiteral("p1"), QStringLiteral("v1"), {})), std::runtime_error);
}

TEST_F(ProductRepositoryTest, UpdateAttributesAreLowerCasedTrimmedTextOrLeftOut)
{
    // Returns "none" when the function gives no map at all, so that this cannot be confused with
    // an empty object.
    auto normalised = [](std::initializer_list<std::pair<const char *, QJsonValue>> entries) {
        json::OrderedObject map;
        for (const auto &[k, v] : entries)
            map.insert(QString::fromUtf8(k), v);
        const auto out = ProductRepositoryImpl::normalizeUpdateAttributes(map);
        return out ? out->toJson() : QByteArray("none");
    };
    // "  XL " is trimmed to "XL"; the null and the value made of blanks are left out.
    EXPECT_EQ(normalised({{"Size", QStringLiteral("  XL ")}, {"Color", QJsonValue()}, {"Note", QStringLiteral("  ")}}),
              QByteArray(R"({"size":"XL"})"));
    // When no entry survives, there is no map at all instead of an empty one.
    EXPECT_EQ(normalised({{"Colour", QJsonValue()}}), QByteArray("none"));
    EXPECT_EQ(normalised({}), QByteArray("none"));
    // An entry without a name is dropped, and the number 6 is turned into the text "6".
    EXPECT_EQ(normalised({{"", QStringLiteral("x")}, {"Pack", 6}}), QByteArray(R"({"pack":"6"})"));
}

TEST_F(ProductRepositoryTest, UploadAnswersAreReadOrFailWithTheirFixedMessages)
{
    // Turns the outcome of a task into text: "ok", the bare message of a program error, or
    // "client: " and the message for an AppException. The AppException handler stands first so
    // that the general one cannot take its place.
    auto message = [](auto task) -> std::string {
        try {
            testing::await(std::move(task));
        } catch (const AppException &e) {
            return "client: " + e.message().toStdString();
        } catch (const std::exception &e) {
            return e.what();
        }
        return "ok";
    };
    const QString complete = QStringLiteral("products/d1/uploads/complete");
    QJsonObject draft = productJson(QStringLiteral("draft"));
    draft.insert(QStringLiteral("status"), QStringLiteral("draft"));
    // With both keys present the draft is returned, not the product.
    service.on(QStringLiteral("POST"), complete,
               FakeResponse::ok(QJsonObject{{QStringLiteral("draft"), draft}, {QStringLiteral("product"), productJson()}}));
    EXPECT_EQ(testing::await(repo->completeDraftUpload(QStringLiteral("d1"), QStringLiteral("cover"), QStringLiteral("u"))).id,
              QStringLiteral("draft"));
    // Without either key, the answer itself is read as the product.
    service.on(QStringLiteral("POST"), complete, FakeResponse::ok(productJson(QStringLiteral("itself"))));
    EXPECT_EQ(testing::await(repo->completeDraftUpload(QStringLiteral("d1"), QStringLiteral("cover"), QStringLiteral("u"))).id,
              QStringLiteral("itself"));
    // A draft that is only an id in text form cannot be read as a product, so the fixed message is
    // expected.
    service.on(QStringLiteral("POST"), complete, FakeResponse::ok(obj(R"({"draft": "d1"})")));
    EXPECT_EQ(message(repo->completeDraftUpload(QStringLiteral("d1"), QStringLiteral("cover"), QStringLiteral("u"))),
              "Invalid upload completion response");

    const QString init = QStringLiteral("products/p1/variants/v1/uploads/init");
    // A lambda, so that every use starts a new request against the answer registered just before
    // it.
    auto initVariant = [&] {
        return repo->initVariantUpload(QStringLiteral("image/png"), QStringLiteral("v.png"), QStringLiteral("p1"), 1, 3,
                                       QStringLiteral("v1"));
    };
    // The id is also found one level down, inside "data".
    service.on(QStringLiteral("POST"), init, FakeResponse::ok(obj(R"({"data": {"uploadId": "inner"}})")));
    EXPECT_EQ(testing::await(initVariant()), QStringLiteral("inner"));
    // An empty id counts as missing; otherwise the chunks would be sent under no upload.
    service.on(QStringLiteral("POST"), init, FakeResponse::ok(obj(R"({"uploadId": ""})")));
    EXPECT_EQ(message(initVariant()), "Upload init did not return an uploadId");

    const QString variantComplete = QStringLiteral("products/p1/variants/v1/uploads/complete");
    auto completeVariant = [&] {
        return repo->completeVariantUpload(QStringLiteral("p1"), QStringLiteral("u"), QStringLiteral("v1"));
    };
    // The file's id may be called id or _id, may be a number, and may sit one level down in
    // "data". Here 7 becomes "7".
    service.on(QStringLiteral("POST"), variantComplete, FakeResponse::ok(obj(R"({"file": {"id": 7}})")));
    EXPECT_EQ(testing::await(completeVariant()), QStringLiteral("7"));
    service.on(QStringLiteral("POST"), variantComplete, FakeResponse::ok(obj(R"({"data": {"file": {"_id": "f9"}}})")));
    EXPECT_EQ(testing::await(completeVariant()), QStringLiteral("f9"));
    service.on(QStringLiteral("POST"), variantComplete, FakeResponse::body(200, QJsonObject{{QStringLiteral("success"), true}}));
    EXPECT_EQ(message(completeVariant()), "Variant upload completion did not return a file ID");

    const QString draftInit = QStringLiteral("products/d1/uploads/init");
    auto initDraft = [&] {
        return repo->initDraftUpload(QStringLiteral("image/png"), QStringLiteral("d1"), QStringLiteral("a.png"),
                                     QStringLiteral("cover"), 1, 3);
    };
    // A draft upload does not turn a numeric uploadId into text, unlike the file id above. Only
    // the mention of the field is checked, not the whole message.
    service.on(QStringLiteral("POST"), draftInit, FakeResponse::ok(obj(R"({"uploadId": 5})")));
    EXPECT_NE(message(initDraft()).find("uploadId"), std::string::npos);
    // A refusal by the service has to arrive as an AppException. Searching from position 0 gives 0
    // only if the text begins with "client: ".
    service.on(QStringLiteral("POST"), draftInit, FakeResponse::failure(413, QStringLiteral("Too large")));
    EXPECT_EQ(message(initDraft()).rfind("client: ", 0), 0u);
}

TEST_F(ProductRepositoryTest, ChunkCallsSendTheIdTheIndexAndTheNamedBytes)
{
    // The pattern takes any POST, so the path is checked by hand below.
    service.on(QStringLiteral("POST"), QStringLiteral("**"), FakeResponse::ok(QJsonObject{}));
    testing::await(repo->uploadVariantChunk(QByteArray("abc"), 12, QStringLiteral("p1"), QStringLiteral("u-1"),
                                            QStringLiteral("v1")));
    const testing::FakeRequest r = last();
    EXPECT_EQ(r.path, QStringLiteral("products/p1/variants/v1/uploads/chunk"));
    // The order is fixed: the upload id, the index as text, then the bytes. The file name is built
    // from the index, so chunk 12 is sent as chunk_12.
    ASSERT_EQ(r.parts.size(), 3);
    EXPECT_EQ(r.parts[0].name + u'=' + QString::fromUtf8(r.parts[0].data), QStringLiteral("uploadId=u-1"));
    EXPECT_EQ(r.parts[1].name + u'=' + QString::fromUtf8(r.parts[1].data), QStringLiteral("chunkIndex=12"));
    EXPECT_EQ(r.parts[2].name, QStringLiteral("chunk"));
    EXPECT_EQ(r.parts[2].fileName, QStringLiteral("chunk_12"));
    EXPECT_EQ(r.parts[2].data, QByteArray("abc"));
}

} // namespace
} // namespace zv
