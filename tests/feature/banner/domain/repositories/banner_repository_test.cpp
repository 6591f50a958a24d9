/*
 * Checks what the banner repository sends and how it reads the answers, with the service faked. A
 * test registers an answer for a method and path, awaits a repository call, then looks at the
 * returned models or at the requests the service recorded. A later registration for the same
 * method and path takes over from the earlier one, which lets one test step through several
 * answers. Files to upload are really written to disk, and the recorded parts show their names,
 * data and order.
 */
#include "../../banner_fixture.h"
#include "core/errors/app_exception.h"
#include "support/wait.h"

#include <QJsonArray>

#include <stdexcept>

namespace zv {
namespace {

using testing::bannerJson;
using testing::FakeResponse;

using BannerRepositoryTest = testing::BannerServiceFixture;

TEST_F(BannerRepositoryTest, FiltersGoOutOnlyWhenSetPlacementFirst)
{
    // One registration serves all four calls below; the list is empty because only the outgoing
    // query matters here.
    service.on(QStringLiteral("GET"), QStringLiteral("admin/banners"), FakeResponse::ok(QJsonArray{}));
    // An unset filter leaves no key behind, not even an empty one. BannerPlatform::all counts as
    // set and goes out as platform=all, so it is not a way to ask for an unfiltered list.
    const std::pair<BannerListQuery, QString> cases[] = {
        {BannerListQuery{}, QString()},
        {BannerListQuery{BannerPlacement::homepageGrid, std::nullopt}, QStringLiteral("placement=homepage_grid")},
        {BannerListQuery{std::nullopt, BannerPlatform::all}, QStringLiteral("platform=all")},
        {BannerListQuery{BannerPlacement::searchTop, BannerPlatform::web}, QStringLiteral("placement=search_top&platform=web")},
    };
    for (const auto &[query, expected] : cases) {
        testing::await(repo->getBanners(query));
        EXPECT_EQ(service.requests().last().query.toString(), expected);
    }
}

TEST_F(BannerRepositoryTest, EveryListShapeGivesTheSameBannersAndOthersGiveNone)
{
    const QJsonArray list{bannerJson(QStringLiteral("a")), bannerJson(QStringLiteral("b"))};
    // The same two banners are wrapped in three ways and must read alike, so callers need not know
    // which one the service used.
    const FakeResponse shapes[] = {
        FakeResponse::ok(list),
        FakeResponse::ok(QJsonObject{{QStringLiteral("data"), list}}),
        FakeResponse::body(200, list),
    };
    for (const FakeResponse &shape : shapes) {
        service.on(QStringLiteral("GET"), QStringLiteral("admin/banners"), shape);
        const QList<BannerModel> banners = testing::await(repo->getBanners({}));
        ASSERT_EQ(banners.size(), 2);
        EXPECT_EQ(banners[1].id, QStringLiteral("b"));
    }
    // An object without a list gives no banners and no exception, unlike a save, where an answer
    // without a banner throws.
    service.on(QStringLiteral("GET"), QStringLiteral("admin/banners"), FakeResponse::ok(QJsonObject{{QStringLiteral("x"), 1}}));
    EXPECT_TRUE(testing::await(repo->getBanners({})).isEmpty());
}

TEST_F(BannerRepositoryTest, ASaveAnswerIsTheBannerItselfOrUnderDataAndNothingElse)
{
    BannerCreateRequest request;
    request.image = writeFile(QStringLiteral("hero.png"), "png");
    request.title = QStringLiteral("Hero");
    service.on(QStringLiteral("POST"), QStringLiteral("admin/banners"), FakeResponse::ok(bannerJson(QStringLiteral("n1"))));
    EXPECT_EQ(testing::await(repo->createBanner(request)).id, QStringLiteral("n1"));
    service.on(QStringLiteral("POST"), QStringLiteral("admin/banners"),
               FakeResponse::ok(QJsonObject{{QStringLiteral("data"), bannerJson(QStringLiteral("n2"))}}));
    EXPECT_EQ(testing::await(repo->createBanner(request)).id, QStringLiteral("n2"));
    service.on(QStringLiteral("POST"), QStringLiteral("admin/banners"),
               FakeResponse::body(200, QJsonObject{{QStringLiteral("success"), true}}));
    // EXPECT_THROW would not do here: the error must be told apart from AppException and its text
    // compared too. AppException is caught first, so that it cannot land in the broader handler.
    try {
        testing::await(repo->createBanner(request));
        ADD_FAILURE() << "an answer without data was taken";
    } catch (const AppException &) {
        ADD_FAILURE() << "the failure should not be a service failure";
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "Unexpected banner response format");
    }
}

TEST_F(BannerRepositoryTest, TheFormSendsFilesFirstThenTheFieldsInOrder)
{
    service.on(QStringLiteral("POST"), QStringLiteral("admin/banners"), FakeResponse::ok(bannerJson(QStringLiteral("n1"))));
    // The star stands for the identifier segment, so this answer is found whatever the identifier
    // looks like once encoded.
    service.on(QStringLiteral("PATCH"), QStringLiteral("admin/banners/*"), FakeResponse::ok(bannerJson(QStringLiteral("b 1"))));
    // Link type, placement and is_active differ here from what the bare update below goes out
    // with, so a default sent in place of a chosen value would show.
    BannerCreateRequest full;
    full.image = writeFile(QStringLiteral("summer.png"), "image-bytes");
    full.thumbnail = writeFile(QStringLiteral("thumb.jpg"), "thumb-bytes");
    full.title = QStringLiteral("Summer · រដូវក្តៅ");
    full.subtitle = QStringLiteral("Hot deals");
    full.linkType = BannerLinkType::flashSale;
    full.linkRef = QStringLiteral("fs1");
    full.placement = BannerPlacement::categoryTop;
    full.platform = BannerPlatform::ios;
    full.isActive = false;
    full.startsAt = QStringLiteral("2025-03-01T00:00:00.000Z");
    full.endsAt = QStringLiteral("2025-03-08T00:00:00.000Z");
    testing::await(repo->createBanner(full));

    // Only the title is set, yet four parts go out: the request's defaults add url, homepage_hero
    // and true. An update therefore overwrites these fields unless the caller fills in the stored
    // values.
    BannerUpdateRequest bare;
    bare.title = QStringLiteral("Bare");
    testing::await(repo->updateBanner(QStringLiteral("b 1"), bare));

    // The two lists run in parallel: entry i of values is the data expected in the part named by
    // entry i of parts.
    struct Case {
        const char *name;
        QString method;
        QStringList parts;
        QStringList values;
    } cases[] = {
        {"create with everything", QStringLiteral("POST"),
         QStringLiteral("image,thumbnail,title,subtitle,link_type,link_ref,placement,platform,is_active,starts_at,ends_at").split(u','),
         {QStringLiteral("image-bytes"), QStringLiteral("thumb-bytes"), full.title, QStringLiteral("Hot deals"),
          QStringLiteral("flash_sale"), QStringLiteral("fs1"), QStringLiteral("category_top"), QStringLiteral("ios"),
          QStringLiteral("false"), *full.startsAt, *full.endsAt}},
        {"update without a new image", QStringLiteral("PATCH"), QStringLiteral("title,link_type,placement,is_active").split(u','),
         {QStringLiteral("Bare"), QStringLiteral("url"), QStringLiteral("homepage_hero"), QStringLiteral("true")}},
    };
    for (const Case &c : cases) {
        const auto sent = service.requestsTo(c.method, c.method == QLatin1String("POST") ? QStringLiteral("admin/banners")
                                                                                          : QStringLiteral("admin/banners/*"));
        ASSERT_EQ(sent.size(), 1) << c.name;
        QStringList names, values;
        // Names and data are gathered in sending order and compared as whole lists, so an extra
        // part or two swapped parts fail.
        for (const auto &part : sent[0].parts) {
            names.append(part.name);
            values.append(QString::fromUtf8(part.data));
        }
        EXPECT_EQ(names, c.parts) << c.name;
        EXPECT_EQ(values, c.values) << c.name;
    }
    const auto posted = service.requestsTo(QStringLiteral("POST"), QStringLiteral("admin/banners"));
    // Part 0 is the image. Only the last segment of its path goes out as the file name, and the
    // part states no content type.
    EXPECT_EQ(posted[0].parts[0].fileName, QStringLiteral("summer.png"));
    EXPECT_TRUE(posted[0].parts[0].contentType.isEmpty());
    // The identifier is one encoded segment.
    EXPECT_EQ(service.requests().last().path, QStringLiteral("admin/banners/b%201"));
}

TEST_F(BannerRepositoryTest, AFileNameCannotBreakItsPartHeader)
{
    service.on(QStringLiteral("POST"), QStringLiteral("admin/banners"), FakeResponse::ok(bannerJson(QStringLiteral("n1"))));
    BannerCreateRequest request;
    // A quote ends a quoted file name and a line break ends a header line, so written as it stands
    // this name would cut its header short and leave the rest as text of its own.
    request.image = writeFile(QStringLiteral("a\"b\r\nname=\"title.png"), "bytes");
    request.title = QStringLiteral("Kept");
    testing::await(repo->createBanner(request));
    const auto sent = service.requestsTo(QStringLiteral("POST"), QStringLiteral("admin/banners"));
    ASSERT_EQ(sent.size(), 1);
    QStringList names;
    for (const auto &part : sent[0].parts)
        names.append(part.name);
    // Five parts with the title still second show that the file name changed neither its own
    // part's name nor the parts after it.
    EXPECT_EQ(names, QStringLiteral("image,title,link_type,placement,is_active").split(u','));
    EXPECT_EQ(sent[0].parts[1].data, QByteArray("Kept"));
}

TEST_F(BannerRepositoryTest, AnUnreadableFileOrAnEmptyIdSendsNothing)
{
    // Both separators are recognised, so a Windows path is cut down to its file name on other
    // platforms too.
    EXPECT_EQ(bannerFileName(QStringLiteral("C:\\banners\\summer.png")), QStringLiteral("summer.png"));
    EXPECT_EQ(bannerFileName(QStringLiteral("/home/a/b.jpg")), QStringLiteral("b.jpg"));
    BannerCreateRequest missing;
    // Nothing was written under this name, so the file cannot be read.
    missing.image = dir.path() + QStringLiteral("/gone.png");
    missing.title = QStringLiteral("Gone");
    EXPECT_THROW(testing::await(repo->createBanner(missing)), AppException);
    EXPECT_THROW(testing::await(repo->updateBanner(QString(), BannerUpdateRequest{})), AppException);
    EXPECT_THROW(testing::await(repo->deleteBanner(QString())), AppException);
    // All three calls fail before sending. With an empty identifier the path would name no banner.
    EXPECT_TRUE(service.requests().isEmpty());
}

} // namespace
} // namespace zv
