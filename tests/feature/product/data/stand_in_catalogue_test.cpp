#include "product_repository_fixture.h"
#include "stand_in_routes.h"

#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>

namespace zv::testing {
namespace {

// Adds no state of its own: repo, service and the file helper come from the base fixture.
class StandInCatalogueTest : public ProductRepositoryFixture {
protected:
    void SetUp() override
    {
        ProductRepositoryFixture::SetUp();
        service.clearRoutes();
        standin::installRoutes(service);
    }
    // Reads page one with at most 100 rows. Products after that are not seen, which is why the
    // label test walks the pages itself.
    QList<Product> everything()
    {
        return await(repo->listProducts(ProductListQuery{.page = 1, .limit = 100}));
    }
};

TEST_F(StandInCatalogueTest, TheCatalogueHoldsEveryStatusListingAndPictureCount)
{
    const QList<Product> products = everything();
    // Sets drop repeats, so their sizes below count the distinct values met, not the products.
    QSet<ProductStatus> statuses;
    QSet<EcommerceStatus> listings;
    QSet<qsizetype> pictureCounts;
    bool rejectedWithReason = false, reservedInTwo = false, coinVariant = false;
    for (const Product &p : products) {
        statuses.insert(p.status);
        if (p.ecommerceStatus)
            listings.insert(*p.ecommerceStatus);
        // An empty optional compares unequal to a plain value, so a product that was never listed
        // needs no separate check here.
        rejectedWithReason |= p.ecommerceStatus == EcommerceStatus::rejected && p.ecommerceRejectionReason.has_value();
        pictureCounts.insert(p.images.size());
        // Only products with exactly two inventory rows are looked at, and only their first row
        // has to carry a reservation.
        if (p.inventories && p.inventories->size() == 2)
            reservedInTwo |= p.inventories->at(0).quantityReserved.has_value();
        // value_or returns a list by value, and the range-for keeps that temporary alive until the
        // loop ends.
        for (const ProductVariant &v : p.variants.value_or(QList<ProductVariant>()))
            coinVariant |= v.coinPrice.value_or(0) > 0;
    }
    // Each of the eight statuses and five listing states has to occur within the first 100 rows,
    // so moving seeded products to a later page can break these counts.
    EXPECT_EQ(statuses.size(), 8);
    EXPECT_EQ(listings.size(), 5);
    EXPECT_TRUE(pictureCounts.contains(0) && pictureCounts.contains(1) && pictureCounts.contains(3));
    EXPECT_TRUE(rejectedWithReason);
    EXPECT_TRUE(reservedInTwo);
    EXPECT_TRUE(coinVariant);
}

TEST_F(StandInCatalogueTest, TheLabelCasesAreSeeded)
{
    // The flags are gathered with |=, so the three cases may sit on different products and on
    // different pages, up to 300 rows in all.
    bool twoAxesWithOneOff = false, twelveDigits = false, noSku = false;
    for (int page = 1; page <= 3; ++page) {
        for (const Product &p : await(repo->listProducts(ProductListQuery{.page = page, .limit = 100}))) {
            const QList<ProductVariant> variants = p.variants.value_or(QList<ProductVariant>());
            // Both axes must be on the same variant, under the capitalised names.
            const bool twoAxes = std::any_of(variants.begin(), variants.end(), [](const ProductVariant &v) {
                return v.options && v.options->contains(QStringLiteral("Color")) && v.options->contains(QStringLiteral("Size"));
            });
            // The inactive variant may be another one than the variant with both axes, as long as
            // it belongs to the same product.
            const bool oneOff = std::any_of(variants.begin(), variants.end(),
                                            [](const ProductVariant &v) { return v.isActive == false; });
            twoAxesWithOneOff |= twoAxes && oneOff;
            // all_of is true for an empty range, so the length check is what keeps a product
            // without a SKU from counting as all digits.
            twelveDigits |= p.sku.size() == 12 && std::all_of(p.sku.begin(), p.sku.end(), [](QChar c) { return c.isDigit(); });
            noSku |= p.sku.isEmpty();
        }
    }
    EXPECT_TRUE(twoAxesWithOneOff);
    EXPECT_TRUE(twelveDigits);
    EXPECT_TRUE(noSku);
}

TEST_F(StandInCatalogueTest, TheListSendsOnlyTheProjectedFieldsAndItsPicturesAreServed)
{
    // The projection leaves out sku, so an empty sku on every parsed row shows that the field was
    // not sent.
    const QList<Product> projected = await(repo->listProducts(
        ProductListQuery{.page = 1, .limit = 100, .projection = QStringLiteral("name,selling_price,images")}));
    ASSERT_FALSE(projected.isEmpty());
    QString pictureUrl;
    for (const Product &p : projected) {
        EXPECT_TRUE(p.sku.isEmpty());
        // Takes the middle picture of the first product that has three, so the address fetched is
        // not simply a product's first one.
        if (p.images.size() == 3 && pictureUrl.isEmpty())
            pictureUrl = p.images.at(1).url;
    }
    // Without a product with three pictures the address stays empty, and the test stops here
    // before any fetch.
    ASSERT_TRUE(pictureUrl.startsWith(service.origin() + QStringLiteral("/media/"))) << pictureUrl.toStdString();
    QNetworkAccessManager network;
    // The manager is the parent of its replies. Declared after it, the reply is destroyed first;
    // in the other order the manager would delete it and the unique_ptr would delete it again.
    std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(QUrl(pictureUrl))));
    // get returns before the data has arrived, so the reply must be finished before readAll is
    // called.
    ASSERT_TRUE(waitUntil([&] { return reply->isFinished(); }));
    // Bytes that do not decode as PNG give a null image of size 0 by 0, so the size check covers
    // that case too.
    const QImage picture = QImage::fromData(reply->readAll(), "PNG");
    EXPECT_EQ(picture.size(), QSize(240, 240));
}

TEST_F(StandInCatalogueTest, APhotoSearchRanksTheProductWhosePictureMatchesFirst)
{
    QList<Product> withPicture;
    for (const Product &p : everything())
        if (p.image && !p.image->isEmpty())
            withPicture.append(p);
    // Three are needed for at(1) and last() to be different products: with two, both would be
    // index 1.
    ASSERT_GE(withPicture.size(), 3);
    // The first product with a picture is left out, so an answer in plain catalogue order would
    // not pass.
    for (const Product &wanted : {withPicture.at(1), withPicture.last()}) {
        QNetworkAccessManager network;
        std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(QUrl(*wanted.image))));
        ASSERT_TRUE(waitUntil([&] { return reply->isFinished(); }));
        // The photo is the product's own picture, byte for byte, so this tests the rank of an
        // exact match.
        const QString path = writeFile(QStringLiteral("photo.png"), reply->readAll());
        const QList<Product> found = await(repo->searchByImage(PickedFile{path, QStringLiteral("photo.png")}, 1, 20, std::nullopt));
        ASSERT_FALSE(found.isEmpty());
        EXPECT_EQ(found.first().id, wanted.id) << wanted.name.toStdString();
    }
}

TEST_F(StandInCatalogueTest, TheListHonoursTagsRatingAndBrand)
{
    // Takes the query by value and raises its limit. The result is the size of one page, so it
    // stops at 100.
    const auto count = [&](ProductListQuery q) {
        q.limit = 100;
        return await(repo->listProducts(q)).size();
    };
    const qsizetype all = count({});
    // The two bounds work as a pair: fewer than all shows that the filter dropped something, more
    // than zero that it kept something.
    EXPECT_LT(count({.tags = QStringLiteral("local")}), all);
    EXPECT_GT(count({.tags = QStringLiteral("local")}), 0);
    // Bokor Coffee, the seeded brand the drinks carry.
    EXPECT_LT(count({.brandIds = QStringLiteral("67d000000000000000000011")}), all);
    EXPECT_GT(count({.brandIds = QStringLiteral("67d000000000000000000011")}), 0);
    // No seeded product may reach a rating of 9. A bound that was ignored would give the full
    // count.
    EXPECT_EQ(count({.minRating = 9.0}), 0);
}

TEST_F(StandInCatalogueTest, AVariantKeepsLowerCasedOptionsAndItsUploadedPicture)
{
    const Product product = everything().first();
    json::OrderedObject attributes;
    attributes.insert(QStringLiteral("Size"), QStringLiteral("XL"));
    // The leading blank and the capital are there to be removed: " Color" has to come back as
    // "color".
    attributes.insert(QStringLiteral(" Color"), QStringLiteral("ក្រហម Red"));
    const ProductVariant created = await(repo->createVariant(attributes, product.id, 9.5, 3));
    ASSERT_TRUE(created.options.has_value());
    // The keys are expected in alphabetical order, although Size was inserted first.
    EXPECT_EQ(created.options->keys(), QStringList({QStringLiteral("color"), QStringLiteral("size")}));

    const QByteArray bytes(1500, 'p');
    // The id from this call ties the chunk and the completion together. The 1500 bytes go up as
    // one chunk, and completion returns the file id looked for below.
    const QString uploadId = await(repo->initVariantUpload(QStringLiteral("image/png"), QStringLiteral("red.png"), product.id,
                                                           1, bytes.size(), created.id));
    await(repo->uploadVariantChunk(bytes, 0, product.id, uploadId, created.id));
    const QString fileId = await(repo->completeVariantUpload(product.id, uploadId, created.id));
    // The picture was attached after created was returned, so the product is read again.
    const Product reopened = await(repo->getProductById(ProductDetailQuery{product.id, std::nullopt}));
    bool found = false;
    for (const ProductVariant &v : reopened.variants.value_or(QList<ProductVariant>()))
        if (v.id == created.id) {
            found = true;
            EXPECT_EQ(v.imageIds, QStringList({fileId}));
        }
    EXPECT_TRUE(found);
    EXPECT_TRUE(std::any_of(reopened.images.begin(), reopened.images.end(),
                            [&](const ImageEmbed &image) { return image.imageId == fileId && image.url.endsWith(u"/red.png"); }));
}

// What the creation and editing wizards send, as the walk with the console sends it: the stand-in
// keeps every variant's opening stock, the category's name and the cover the save names.
TEST_F(StandInCatalogueTest, ACreatedProductKeepsItsOpeningStockCategoryAndTheCoverEachSaveNames)
{
    // The variants and photos are attached to the draft first, and createProduct then takes the
    // same id.
    const Product draft = await(repo->getOrCreateDraft(QStringLiteral("desk-walk")));
    json::OrderedObject red, blue;
    red.insert(QStringLiteral("Color"), QStringLiteral("Red"));
    blue.insert(QStringLiteral("Color"), QStringLiteral("Blue"));
    const ProductVariant first = await(repo->createVariant(red, draft.id, 12.5, 5));
    const ProductVariant second = await(repo->createVariant(blue, draft.id, 13, 7));
    QStringList urls, ids;
    // Each completed upload is expected last in images, so urls and ids stay parallel: index 0 is
    // a.png and index 1 is b.png.
    for (const char *name : {"a.png", "b.png"}) {
        const QByteArray bytes(900, 'q');
        const QString upload = await(repo->initDraftUpload(QStringLiteral("image/png"), draft.id, QString::fromLatin1(name),
                                                           QStringLiteral("gallery"), 1, bytes.size()));
        await(repo->uploadDraftChunk(bytes, 0, draft.id, upload));
        const Product after = await(repo->completeDraftUpload(draft.id, QStringLiteral("gallery"), upload));
        urls.append(after.images.last().url);
        ids.append(after.images.last().imageId.value_or(QString()));
    }

    // On creation the photos are named by address, and the cover by repeating the address of the
    // first.
    ProductWizardPayload create{.name = QStringLiteral("Walk Tee"), .primaryCategoryId = QStringLiteral("pc-running-shoes"),
                                .sellingPrice = 12.5, .image = QJsonValue(urls[0]), .images = QJsonArray{urls[0], urls[1]},
                                .hasVariants = true};
    // These rows repeat the ids and stock of variants that already exist, so 5 and 7 must be
    // counted once, not added again.
    create.variants = QList<ProductWizardVariantPayload>{
        {.sku = first.sku, .price = 12.5, .stock = 5, .id = first.id},
        {.sku = second.sku, .price = 13, .stock = 7, .id = second.id}};
    const QString id = await(repo->createProduct(draft.id, create)).id;
    // Saving it again books no second opening stock.
    (void)await(repo->updateProduct(id, ProductWizardPayload{.name = QStringLiteral("Walk Tee")}));

    Product saved = await(repo->getProductById(ProductDetailQuery{id, std::nullopt}));
    // 5 + 7 gives 12. Stock booked twice, by the creation or by the save after it, would raise the
    // sum.
    double onHand = 0;
    for (const InventoryEmbed &row : saved.inventories.value_or(QList<InventoryEmbed>()))
        onHand += row.quantity;
    EXPECT_EQ(onHand, 12);
    ASSERT_TRUE(saved.primaryCategory.has_value());
    // The payload carried only the category's id, so the name has to come from the service.
    EXPECT_EQ(saved.primaryCategory->name, QStringLiteral("Running Shoes"));
    ASSERT_EQ(saved.images.size(), 2);
    EXPECT_EQ(saved.images[0].isCover, true);
    EXPECT_EQ(saved.thumbnail, urls[0]);

    // The editing wizard names the photos by id in their new order and the cover apart.
    (void)await(repo->updateProduct(id, ProductWizardPayload{.image = QJsonValue(ids[0]), .images = QJsonArray{ids[1], ids[0]}}));
    saved = await(repo->getProductById(ProductDetailQuery{id, std::nullopt}));
    ASSERT_EQ(saved.images.size(), 2);
    // The order is now b.png, a.png while the cover is still a.png, so the cover mark moves to
    // index 1 and image and thumbnail stay at urls[0]. A cover taken from the first position would
    // fail here.
    EXPECT_EQ(saved.images[0].url, urls[1]);
    EXPECT_EQ(saved.images[0].isCover, false);
    EXPECT_EQ(saved.images[1].isCover, true);
    EXPECT_EQ(saved.image, urls[0]);
    EXPECT_EQ(saved.thumbnail, urls[0]);
}

} // namespace
} // namespace zv::testing
