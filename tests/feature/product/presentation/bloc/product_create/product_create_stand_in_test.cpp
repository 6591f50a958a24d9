/*
 * Drives a product creation bloc from its draft check through a photo upload to submission, with
 * the fixture's service answering over installed routes. Events are sent one after another, and
 * since answers come back asynchronously, the test waits on the bloc's state before it goes on.
 * The draft id has to be there before the upload is asked for. Submission happens twice, first
 * refused for the missing name and then accepted once a name and price are set.
 */
#include "feature/product/presentation/bloc/product_create/product_create_bloc.h"

#include "../../../data/product_repository_fixture.h"
#include "stand_in_routes.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <memory>

namespace zv::testing {
namespace {

using namespace product_create;

class ProductCreateStandInTest : public ProductRepositoryFixture {
protected:
    void SetUp() override
    {
        ProductRepositoryFixture::SetUp();
        // Whatever routes the base set-up registered are dropped first, so they don't mix with the
        // ones installed next.
        service.clearRoutes();
        standin::installRoutes(service);
        ProductCreateServices services;
        services.deviceId = [] { return QStringLiteral("desk-1"); };
        bloc = std::make_unique<ProductCreateBloc>(repo, services);
    }
    void TearDown() override
    {
        // The bloc was built on the fixture's repo, so it goes before the base tear-down.
        bloc.reset();
        ProductRepositoryFixture::TearDown();
    }
    const ProductCreateState &st() const { return bloc->state(); }
    std::unique_ptr<ProductCreateBloc> bloc;
};

TEST_F(ProductCreateStandInTest, APhotoGoesUpIsServedAndTheDraftNeedsANameToBecomeAProduct)
{
    bloc->add(CheckDrafts{});
    ASSERT_TRUE(waitUntil([&] { return st().draftId.has_value(); }));
    // 1048586 bytes, ten more than 1 MiB, so the size is no whole multiple of 1 MiB.
    const QByteArray bytes(1048576 + 10, 'p');
    const PickedFile photo{writeFile(QStringLiteral("num-pang.jpg"), bytes), QStringLiteral("num-pang.jpg")};
    bloc->add(DataUpdated{OrderedVariantMap{{QStringLiteral("images"), QVariantList{QVariant::fromValue(photo)}}}});
    bloc->add(MediaChunkedUploadRequested{photo, QStringLiteral("cover"), true, 0});
    // The default of true makes a path without an entry count as still uploading, so the wait
    // can't end before the upload has left its mark.
    ASSERT_TRUE(waitUntil([&] { return !st().mediaUploadingByPath.value(photo.path, true); }));
    ASSERT_FALSE(st().mediaUploadFailedByPath.value(photo.path)) << st().mediaMessage.value_or(QString()).toStdString();
    const QString url = st().imagesRaw().value(0).toString();
    ASSERT_TRUE(url.startsWith(service.origin() + QStringLiteral("/media/uploads/"))) << url.toStdString();

    QNetworkAccessManager network;
    // The caller owns the reply that get() returns. Declared after the manager, it is also
    // destroyed before it.
    std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(QUrl(url))));
    ASSERT_TRUE(waitUntil([&] { return reply->isFinished(); }));
    EXPECT_EQ(reply->readAll(), bytes);

    bloc->add(Submitted{});
    ASSERT_TRUE(waitUntil([&] { return st().status == ProductCreateStatus::failure; }));
    EXPECT_TRUE(st().errorMessage->contains(QStringLiteral("name is required"))) << st().errorMessage->toStdString();

    bloc->add(DataUpdated{OrderedVariantMap{{QStringLiteral("name"), QStringLiteral("នំបុ័ងសាច់ Num Pang")},
                                            {QStringLiteral("selling_price"), 2.25}}});
    bloc->add(Submitted{});
    ASSERT_TRUE(waitUntil([&] { return st().status == ProductCreateStatus::success; }));
    EXPECT_EQ(st().createdProduct->status, ProductStatus::active);
    EXPECT_EQ(st().createdProduct->sellingPrice, 2.25);
}

} // namespace
} // namespace zv::testing
