#include "core/services/translator.h"
#include "feature/product/data/product_repository_fixture.h"
#include "feature/product/presentation/bloc/product_detail/product_edit_payload.h"
#include "feature/product/presentation/widgets/variant_edit_sheet.h"
#include "feature/product/presentation/widgets/variant_section.h"
#include "stand_in_routes.h"
#include "support/wait.h"

#include <QBuffer>
#include <QImage>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace zv::testing {
namespace {

// A seller's way through the variants of a stand-in product: generate sizes, add one through
// the real edit sheet, set SKUs in bulk, attach a picture, then open the product again and find
// all of it on the service.
class VariantWalkTest : public ProductRepositoryFixture {
protected:
    void SetUp() override
    {
        ProductRepositoryFixture::SetUp();
        service.clearRoutes();
        standin::installRoutes(service);
        host = std::make_unique<QWidget>();
        host->resize(1366, 768);
        host->show();
    }
    void TearDown() override
    {
        // If an ASSERT ends the test early, the section is still a child of host. Dropping host
        // here deletes it before the base fixture takes its own parts down.
        host.reset();
        ProductRepositoryFixture::TearDown();
    }

    // Goes through the edit payload: each item of its "variants" list holds an OrderedVariantMap,
    // from which one edit model is read. An item of another type would give an empty map, not an
    // error.
    static QList<VariantEditModel> editable(const Product &product)
    {
        QList<VariantEditModel> out;
        for (const QVariant &item : productEditDataFrom(product).value(QStringLiteral("variants")).toList())
            out.append(VariantEditModel::fromLegacyMap(item.value<OrderedVariantMap>()));
        return out;
    }
    // Reads the lower-case key. A variant without options or without a size gives an empty string,
    // which matches none of the sizes looked for.
    static QString sizeOf(const ProductVariant &v)
    {
        return v.options ? v.options->value(QStringLiteral("size")).toString() : QString();
    }

    std::unique_ptr<QWidget> host;
};

TEST_F(VariantWalkTest, GenerateAddSkusAndAPictureSurviveReopening)
{
    // A product of the catalogue with sizes.
    QList<Product> catalogue = await(repo->listProducts(ProductListQuery{.page = 1, .limit = 100}));
    // Looks only at the first variant of each product, and checks that the list is not empty
    // before calling first().
    const auto sized = std::find_if(catalogue.begin(), catalogue.end(), [](const Product &p) {
        const QList<ProductVariant> vs = p.variants.value_or(QList<ProductVariant>());
        return !vs.isEmpty() && vs.first().options && vs.first().options->contains(QStringLiteral("size"));
    });
    ASSERT_NE(sized, catalogue.end());
    const QString productId = sized->id;
    const Product opened = await(repo->getProductById(ProductDetailQuery{.id = productId}));
    // The walk adds two generated variants and one from the sheet, so before + 3 is expected
    // later.
    const qsizetype before = opened.variants.value_or(QList<ProductVariant>()).size();

    // Draws a real PNG in memory; the buffer writes into bytes and has to be open before the image
    // is saved.
    const QString picture = writeFile(QStringLiteral("tee.png"), [] {
        QImage image(64, 64, QImage::Format_RGB32);
        image.fill(QColor(0x1565C0));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }());

    VariantSectionDeps deps;
    deps.repository = repo;
    deps.confirm = [](QWidget *, QString, QString, QString) -> Job<bool> { co_return true; };
    // The answer is lower-case on purpose: the SKUs expected below are TEE-1, TEE-2 and so on, so
    // raising the letters and numbering them is left to the code under test.
    deps.askText = [](QWidget *, VariantTextPrompt) -> Job<std::optional<QString>> { co_return QStringLiteral("tee"); };
    // A coroutine lambda reaches its captures through the closure object, so the stored callback
    // has to outlive the call.
    deps.pickImage = [picture](QWidget *) -> Job<std::optional<PickedFile>> {
        co_return PickedFile{picture, QStringLiteral("tee.png")};
    };
    // The real edit sheet, filled as a seller would: size 3XL at $9.
    deps.openEditSheet = [this](QWidget *, VariantEditRequest request,
                                std::shared_ptr<CurrencyRepository> currency) -> Job<std::optional<VariantEditModel>> {
        auto *sheet = new VariantEditSheet(host.get(), request, currency);
        // With delete-on-close, a sheet that closes on submit could be gone before result() is
        // read. It is therefore deleted by hand once the result is copied.
        sheet->setAttribute(Qt::WA_DeleteOnClose, false);
        sheet->open();
        sheet->priceField()->setText(QStringLiteral("9"));
        // Typed keys pass through the field's key handling, which setText skips.
        QTest::keyClicks(sheet->stockField(), QStringLiteral("3"));
        // The attribute row has to be added before attributeValue(0) can be filled.
        sheet->addPreset(QStringLiteral("Size"));
        sheet->attributeValue(0)->setText(QStringLiteral("3XL"));
        co_await sheet->submit();
        const std::optional<VariantEditModel> result = sheet->result();
        delete sheet;
        co_return result;
    };
    // deps is moved in, so every callback must be set by now. host is the parent and cleans up if
    // the test stops early.
    auto *section = new VariantManagementSection(editable(opened), productId, opened, std::move(deps), host.get());
    section->show();

    // Generate two more sizes.
    VariantAxisChoice choice;
    // One axis with two values makes two variants.
    choice.axes.append({QStringLiteral("Size"), QStringList{QStringLiteral("XL"), QStringLiteral("XXL")}});
    choice.defaultPrice = 6.5;
    choice.defaultStock = 4;
    await(section->generateVariants(choice));
    // Add one through the sheet.
    await(section->openAddVariantSheet());
    ASSERT_EQ(section->variants().size(), before + 3);
    for (const VariantEditModel &v : section->variants())
        ASSERT_TRUE(v.id.has_value() && !v.id->isEmpty()) << "every variant reached the service";

    // SKUs for all of them in bulk, then a picture on the added one.
    section->selectAll(true);
    await(section->bulkEditSku());
    // The sheet ran after the generation, so its variant is the last one. Its local id is the
    // handle for the upload calls below.
    const QString added = section->variants().last().localId;
    await(section->pickAndUploadImage(added));
    // The upload may still be running when the call returns, and the failure flag says something
    // only after it has ended.
    ASSERT_TRUE(waitUntil([&] { return !section->uploading(added); }));
    EXPECT_FALSE(section->uploadFailed(added));

    // Opened again, the service has it all.
    const Product reopened = await(repo->getProductById(ProductDetailQuery{.id = productId}));
    const QList<ProductVariant> variants = reopened.variants.value_or(QList<ProductVariant>());
    ASSERT_EQ(variants.size(), before + 3);
    QStringList sizes, skus;
    for (const ProductVariant &v : variants) {
        sizes.append(sizeOf(v));
        skus.append(v.sku);
    }
    for (const QString &size : {QStringLiteral("XL"), QStringLiteral("XXL"), QStringLiteral("3XL")})
        EXPECT_TRUE(sizes.contains(size)) << qPrintable(sizes.join(u','));
    // The numbers follow the service's order and include the variants that were there before: with
    // two at the start, the SKUs run from TEE-1 to TEE-5.
    for (qsizetype i = 0; i < skus.size(); ++i)
        EXPECT_EQ(skus[i], QStringLiteral("TEE-%1").arg(i + 1)) << qPrintable(skus.join(u','));
    const auto withPicture = std::find_if(variants.begin(), variants.end(), [](const ProductVariant &v) {
        return sizeOf(v) == u"3XL";
    });
    ASSERT_NE(withPicture, variants.end());
    EXPECT_FALSE(withPicture->imageIds.value_or(QStringList()).isEmpty()) << "the picture is on its variant";
    // Deleted while host still exists, the section leaves its parent's child list and is not
    // deleted a second time.
    delete section;
}

} // namespace
} // namespace zv::testing
