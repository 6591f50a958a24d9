/*
 * Checks how banner JSON becomes a model and goes back: older names are mapped to current enum
 * values, unreadable records throw, and a model that is written out must read back as an equal
 * one. The cases start from the fixture's record and change a few keys, so a result can be traced
 * to that change. Writing is checked for key order as well as for content.
 */
#include "../../banner_fixture.h"
#include "core/utils/json_read.h"
#include "core/utils/ordered_json.h"
#include "feature/banner/data/models/banner_model.h"

#include <QJsonArray>

namespace zv {
namespace {

using testing::bannerJson;

// Builds a model from a record that differs from the fixture's in a single key; insert replaces
// the key if it is already there. An error from fromJson passes through to the caller, which the
// throwing checks below rely on.
BannerModel bannerWith(const char *key, const QJsonValue &value)
{
    QJsonObject json = bannerJson(QStringLiteral("b1"));
    json.insert(QLatin1String(key), value);
    return BannerModel::fromJson(json);
}

TEST(BannerModelTest, OlderPlacementAndPlatformNamesReadAsTheCurrentOnes)
{
    // Several wire names share one value: sidebar and home_middle both read as homepageGrid, so
    // the name a record was stored under cannot be told from the model. Homepage_Hero shows that
    // capitals make no difference there.
    const std::pair<const char *, BannerPlacement> placements[] = {
        {"home_top", BannerPlacement::homepageHero},       {"sidebar", BannerPlacement::homepageGrid},
        {"home_middle", BannerPlacement::homepageGrid},    {"home_bottom", BannerPlacement::homepageStrip},
        {"checkout", BannerPlacement::productDetailBottom}, {"product_top", BannerPlacement::productDetailBottom},
        {"footer", BannerPlacement::homepageHero},         {"Homepage_Hero", BannerPlacement::homepageHero},
        {"search_top", BannerPlacement::searchTop},        {"category_deal_strip", BannerPlacement::categoryDealStrip},
    };
    for (const auto &[wire, value] : placements)
        EXPECT_EQ(bannerWith("placement", QString::fromLatin1(wire)).placement, value) << wire;

    // The wire side is a QJsonValue and not a string because null has to be one of the cases: it
    // gives no platform, while tv gives all.
    const std::pair<QJsonValue, std::optional<BannerPlatform>> platforms[] = {
        {QStringLiteral("mobile"), BannerPlatform::android}, {QStringLiteral("desktop"), BannerPlatform::web},
        {QStringLiteral("tv"), BannerPlatform::all},         {QStringLiteral("ios"), BannerPlatform::ios},
        {QJsonValue(QJsonValue::Null), std::nullopt},
    };
    for (const auto &[wire, value] : platforms)
        EXPECT_EQ(bannerWith("platform", wire).platform, value) << wire.toString().toStdString();

    // Writing uses the current name, so home_top goes in and homepage_hero comes out: reading and
    // writing a record renames its placement.
    const json::OrderedObject written = bannerWith("placement", QStringLiteral("home_top")).toJson();
    EXPECT_EQ(written.value(QStringLiteral("placement")).toString(), QStringLiteral("homepage_hero"));
    EXPECT_TRUE(written.value(QStringLiteral("platform")).isNull());
    EXPECT_EQ(bannerWith("link_type", QStringLiteral("flash_sale")).linkType, BannerLinkType::flashSale);
}

TEST(BannerModelTest, ABadRecordFailsAndTakesItsListWithIt)
{
    // One record lacks link_type; the other has its identifier under id, which is not accepted in
    // place of _id.
    QJsonObject noLink = bannerJson(QStringLiteral("b2"));
    noLink.remove(QStringLiteral("link_type"));
    QJsonObject onlyId = bannerJson(QStringLiteral("b3"));
    onlyId.remove(QStringLiteral("_id"));
    onlyId.insert(QStringLiteral("id"), QStringLiteral("b3"));
    const QJsonObject bad[] = {noLink, onlyId};
    for (const QJsonObject &json : bad)
        EXPECT_THROW(BannerModel::fromJson(json), json::JsonReadError);
    // Values are not converted or guessed: "3" is not taken for a number nor "yes" for true, and
    // an unknown link type is an error.
    EXPECT_THROW(bannerWith("link_type", QStringLiteral("banner")), json::JsonReadError);
    EXPECT_THROW(bannerWith("sort_order", QStringLiteral("3")), json::JsonReadError);
    EXPECT_THROW(bannerWith("is_active", QStringLiteral("yes")), json::JsonReadError);
    EXPECT_THROW(bannerWith("starts_at", QStringLiteral("tomorrow")), json::JsonReadError);
    // In a list, the rows that do not read are left out and the others stay.
    const QList<BannerModel> listed = BannerModel::fromJsonList(QJsonArray{bannerJson(QStringLiteral("a")), noLink, 7});
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed.first().id, QStringLiteral("a"));
}

TEST(BannerModelTest, DefaultsTruncatesAndWritesTheNineteenKeysInOrder)
{
    QJsonObject json = bannerJson(QStringLiteral("b1"));
    // A fraction is cut off, not rounded: 3.7 reads as 3.
    json.insert(QStringLiteral("sort_order"), 3.7);
    // One time has the Z designator and one has none, to see that each keeps its form on the way
    // out.
    json.insert(QStringLiteral("starts_at"), QStringLiteral("2025-01-31T17:00:00.000Z"));
    json.insert(QStringLiteral("ends_at"), QStringLiteral("2025-02-07T00:00:00.000"));
    const BannerModel banner = BannerModel::fromJson(json);
    EXPECT_EQ(banner.sortOrder, 3);
    EXPECT_TRUE(banner.isActive);
    EXPECT_EQ(banner.clickCount, 0);
    EXPECT_FALSE(bannerWith("is_active", false).isActive);

    const json::OrderedObject out = banner.toJson();
    // The whole key list is compared, so moving a key fails as surely as dropping one.
    EXPECT_EQ(out.keys(), QStringLiteral("_id,title,subtitle,image_url,thumbnail_url,link_type,link_ref,placement,platform,"
                                         "lang,sort_order,is_active,starts_at,ends_at,click_count,impression_count,"
                                         "created_by,created_at,updated_at")
                              .split(u','));
    EXPECT_EQ(out.value(QStringLiteral("starts_at")).toString(), QStringLiteral("2025-01-31T17:00:00.000Z"));
    // A time without a designator is local and is written back without one.
    EXPECT_EQ(out.value(QStringLiteral("ends_at")).toString(), QStringLiteral("2025-02-07T00:00:00.000"));
    EXPECT_TRUE(out.value(QStringLiteral("subtitle")).isNull());
    EXPECT_EQ(BannerModel::fromJson(out.toObject()), banner);
    // Equal models must hash alike, or a QSet or QHash could hold the same banner twice.
    EXPECT_EQ(qHash(BannerModel::fromJson(out.toObject())), qHash(banner));
    EXPECT_TRUE(banner.toString().startsWith(QStringLiteral("BannerModel(id: b1, title: ")));
    EXPECT_TRUE(banner.toString().contains(QStringLiteral("placement: BannerPlacement.homepageHero, platform: null")));
}

} // namespace
} // namespace zv
