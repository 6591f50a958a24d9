#include "banner_fixture.h"
#include "core/errors/app_exception.h"
#include "stand_in_accounts.h"
#include "stand_in_routes.h"
#include "support/wait.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSet>

namespace zv {
namespace {

// The stand-in's demo banners, read through the console's own repository.
class BannerStandInTest : public testing::BannerServiceFixture {
protected:
    void SetUp() override
    {
        // The routes go onto the service before the base SetUp runs, so whatever the base does
        // with the service already finds them there.
        standin::installRoutes(service);
        BannerServiceFixture::SetUp();
    }
    void signInAs(const QString &type)
    {
        // The token is derived from the account type: "admin" gives "admin-banner-token", so two
        // types never share one.
        const QString token = type + QStringLiteral("-banner-token");
        const QJsonObject user{{QStringLiteral("_id"), QStringLiteral("67b000000000000000000002")},
                               {QStringLiteral("user_name"), type},
                               {QStringLiteral("first_name"), QStringLiteral("Sophea")},
                               {QStringLiteral("last_name"), QStringLiteral("Chan")},
                               {QStringLiteral("user_type"), type}};
        standin::recordIssuedToken(token, type, user);
        testing::await(auth->saveAuthResponse(QJsonObject{{QStringLiteral("access_token"), token},
                                                           {QStringLiteral("refresh_token"), QStringLiteral("r")},
                                                           {QStringLiteral("user"), user}}));
    }
    QByteArray fetch(const QString &url)
    {
        // This manager carries no session token, so the image has to be readable by a bare GET.
        QNetworkAccessManager network;
        QNetworkReply *reply = network.get(QNetworkRequest(QUrl(url)));
        EXPECT_TRUE(testing::waitUntil([reply] { return reply->isFinished(); }));
        const QByteArray bytes = reply->readAll();
        reply->deleteLater();
        return bytes;
    }
};

TEST_F(BannerStandInTest, TheDemoBannersCoverEveryPlacementAndReadUnderTheirCurrentNames)
{
    signInAs(QStringLiteral("admin"));
    const QList<BannerModel> banners = testing::await(repo->getBanners({}));
    EXPECT_GE(banners.size(), 14);
    QSet<int> placements, links;
    int withoutPlatform = 0, inactive = 0;
    for (const BannerModel &b : banners) {
        placements.insert(int(b.placement));
        links.insert(int(b.linkType));
        // A bool adds 0 or 1. An unset platform is counted here, which is a different thing from
        // BannerPlatform::all.
        withoutPlatform += !b.platform;
        inactive += !b.isActive;
    }
    EXPECT_EQ(placements.size(), 7);
    EXPECT_EQ(links.size(), 5);
    EXPECT_GT(withoutPlatform, 0);
    EXPECT_GT(inactive, 0);
    // P is not a hex digit, so the escape ends after 89 and the literal is the first four bytes of
    // the PNG signature.
    EXPECT_TRUE(fetch(banners.first().imageUrl).startsWith("\x89PNG"));

    // A filter on the current name also finds the banners stored under an older one.
    const QList<BannerModel> grid = testing::await(repo->getBanners(BannerListQuery{BannerPlacement::homepageGrid, std::nullopt}));
    EXPECT_GE(grid.size(), 3);
    for (const BannerModel &b : grid)
        EXPECT_EQ(b.placement, BannerPlacement::homepageGrid);
    const QList<BannerModel> android = testing::await(repo->getBanners(BannerListQuery{std::nullopt, BannerPlatform::android}));
    // Stops on an empty list, for which the loop below would pass without checking anything.
    ASSERT_FALSE(android.isEmpty());
    for (const BannerModel &b : android)
        EXPECT_EQ(b.platform, BannerPlatform::android);
}

TEST_F(BannerStandInTest, ACreatedBannerKeepsItsImageAndATitleIsRequired)
{
    signInAs(QStringLiteral("admin"));
    BannerCreateRequest request;
    request.image = writeFile(QStringLiteral("summer.png"), "uploaded-picture");
    request.title = QStringLiteral("Summer · រដូវក្តៅ");
    request.platform = BannerPlatform::web;
    const BannerModel created = testing::await(repo->createBanner(request));
    EXPECT_EQ(created.title, request.title);
    EXPECT_EQ(created.platform, BannerPlatform::web);
    // The file holds plain text under a .png name, so equality shows that the bytes are stored
    // unchanged.
    EXPECT_EQ(fetch(created.imageUrl), QByteArray("uploaded-picture"));

    BannerUpdateRequest update;
    update.title = QStringLiteral("Summer sale");
    update.isActive = false;
    const BannerModel updated = testing::await(repo->updateBanner(created.id, update));
    EXPECT_FALSE(updated.isActive);
    // The update names no image, and the banner keeps the address it had.
    EXPECT_EQ(updated.imageUrl, created.imageUrl);

    // Only the title differs from the request that succeeded, so the exception can be put down to
    // it.
    request.title = QString();
    EXPECT_THROW(testing::await(repo->createBanner(request)), ValidationException);
    testing::await(repo->deleteBanner(created.id));
    for (const BannerModel &b : testing::await(repo->getBanners({})))
        EXPECT_NE(b.id, created.id);
}

TEST_F(BannerStandInTest, AStoreAccountIsRefused)
{
    signInAs(QStringLiteral("store"));
    EXPECT_THROW(testing::await(repo->getBanners({})), AppException);
    EXPECT_THROW(testing::await(repo->deleteBanner(QStringLiteral("67ba00000000000000000001"))), AppException);
}

} // namespace
} // namespace zv
