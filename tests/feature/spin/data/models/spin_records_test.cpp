/*
 * Pins down how spin games, prizes, coupon settings and statistics are read from JSON and written
 * back, and what the repository sends for them. The first tests work on records alone. The fixture
 * tests run the repository and its ApiClient against a fake service, then inspect the requests it
 * recorded or the records built from its scripted answers. An answer has to be registered with
 * service.on before the call that needs it, and calls are awaited one at a time, so the recorded
 * requests stand in call order.
 */
#include "core/network/api_client.h"
#include "core/services/auth_service.h"
#include "core/services/device_id_service.h"
#include "core/storage/preferences.h"
#include "core/storage/secure_storage.h"
#include "core/utils/api_date_time.h"
#include "feature/spin/data/models/spin_admin_models.h"
#include "feature/spin/data/repositories/spin_admin_repository_impl.h"
#include "support/fake_service.h"
#include "support/wait.h"

#include <QColor>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace zv {
namespace {

using testing::FakeResponse;

// Text that does not parse gives an empty object, not an error, so a typo in a test's JSON shows
// up as default values.
QJsonObject spinJson(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

TEST(SpinRecords, ReadingTakesItsFallbacksAndFailsOnTextNumbers)
{
    // Zero and empty text give way to defaults, here 10 spins and "Lucky Wheel". A fraction is
    // cut, not rounded: 5.9 reads as 5. A flag that is present but not a JSON boolean, such as the
    // text "true", reads as false. The bare 3 among the items is skipped.
    const SpinGameDetail game = SpinGameDetail::fromJson(spinJson(R"({"max_spins_per_day": 0, "name": "", "cost_per_spin": 5.9,
        "is_enabled": "true", "items": [{"image": "k1", "type": ""}, 3, {"image": "k2", "image_url": "u2", "is_enabled": 1}],
        "starts_at": "2026-12-01T00:00:00Z"})"));
    EXPECT_EQ(game.maxSpinsPerDay, 10);
    EXPECT_EQ(game.name, QStringLiteral("Lucky Wheel"));
    EXPECT_EQ(game.costPerSpin, 5);
    EXPECT_FALSE(game.isEnabled);
    EXPECT_FALSE(game.isActive);
    ASSERT_TRUE(game.startsAt);
    EXPECT_EQ(game.startsAt->toUTC(), QDateTime(QDate(2026, 12, 1), QTime(0, 0), Qt::UTC));
    ASSERT_EQ(game.items.size(), 2);
    EXPECT_EQ(game.items[0].type, QStringLiteral("coins"));
    EXPECT_EQ(game.items[0].image, QStringLiteral("k1"));
    EXPECT_EQ(game.items[0].imageUrl, QStringLiteral("k1"));
    // A missing is_enabled means enabled, while the 1 on the second item is present but not a
    // boolean and so means disabled.
    EXPECT_TRUE(game.items[0].isEnabled);
    EXPECT_EQ(game.items[1].imageUrl, QStringLiteral("u2"));
    EXPECT_FALSE(game.items[1].isEnabled);
    EXPECT_FALSE(game.items[0].id);

    EXPECT_TRUE(SpinGameSummary::fromJson(QJsonObject()).isEnabled);
    EXPECT_EQ(SpinCouponConfig::fromJson(spinJson(R"({"expiry_days": 0})")).expiryDays, 7);
    EXPECT_EQ(SpinCouponConfig::fromJson(QJsonObject()).discountType, QStringLiteral("percent"));

    const SpinCouponConfig categories = SpinCouponConfig::fromJson(
        spinJson(R"({"applicable_categories": [{"_id": "a", "name": "A"}, {"name": "B"}, "c", ""]})"));
    // Ids and names are gathered separately, so equal positions need not describe one category:
    // position 1 holds id c and name B. A plain string counts as an id, and an empty one is
    // dropped.
    EXPECT_EQ(categories.categoryIds, (QStringList{QStringLiteral("a"), QStringLiteral("c")}));
    EXPECT_EQ(categories.categoryNames, (QStringList{QStringLiteral("A"), QStringLiteral("B")}));

    // Each text is wrong in one place: a number given as text, or an object where items needs an
    // array. The nested cases show that one bad value in a prize or slice fails the whole record,
    // whereas an entry that is no object is merely skipped.
    const std::vector<std::pair<const char *, std::function<void(const QJsonObject &)>>> failing = {
        {R"({"cost_per_spin": "5"})", [](const QJsonObject &o) { SpinGameDetail::fromJson(o); }},
        {R"({"items": {}})", [](const QJsonObject &o) { SpinGameDetail::fromJson(o); }},
        {R"({"items": [{"weight": "3"}]})", [](const QJsonObject &o) { SpinGameDetail::fromJson(o); }},
        {R"({"priority": "1"})", [](const QJsonObject &o) { SpinGameSummary::fromJson(o); }},
        {R"({"win_rate": "0.5"})", [](const QJsonObject &o) { SpinGameSummary::fromJson(o); }},
        {R"({"paid_spins": "9"})", [](const QJsonObject &o) { SpinStats::fromJson(o); }},
        {R"({"reward_distribution": [{"coins": "1"}]})", [](const QJsonObject &o) { SpinStats::fromJson(o); }},
    };
    for (const auto &[text, read] : failing)
        EXPECT_ANY_THROW(read(spinJson(text))) << text;
    const SpinStats stats = SpinStats::fromJson(
        spinJson(R"({"net_coins": -5, "reward_distribution": [1, {"type": "coins", "count": 3}]})"));
    EXPECT_EQ(stats.netCoins, -5);
    EXPECT_EQ(stats.rewardDistribution, (QList<SpinRewardSlice>{{QStringLiteral("coins"), 3}}));
}

TEST(SpinRecords, GeneralSettingsCarryExactlyTheirElevenKeys)
{
    SpinGameDetail game;
    game.name = QStringLiteral("  Spaced ");
    game.startsAt = QDateTime(QDate(2026, 12, 24), QTime(17, 0), Qt::UTC);
    // The item is there so that the key list below proves that prizes stay out of the general
    // settings.
    game.items.append(SpinItemData::empty(0));
    const json::OrderedObject body = game.generalJson();
    EXPECT_EQ(body.keys(), (QStringList{QStringLiteral("name"), QStringLiteral("description_en"), QStringLiteral("description_km"),
                                        QStringLiteral("is_enabled"), QStringLiteral("priority"), QStringLiteral("cost_per_spin"),
                                        QStringLiteral("free_spins_per_day"), QStringLiteral("max_spins_per_day"),
                                        QStringLiteral("theme_color"), QStringLiteral("starts_at"), QStringLiteral("ends_at")}));
    EXPECT_EQ(body.value(QStringLiteral("name")).toString(), QStringLiteral("  Spaced "));
    EXPECT_EQ(body.value(QStringLiteral("starts_at")).toString(), toApiUtcString(*game.startsAt));
    // An unset end is sent as an explicit null rather than left out, so the set of keys does not
    // depend on which dates are filled in.
    EXPECT_TRUE(body.value(QStringLiteral("ends_at")).isNull());
}

TEST(SpinRecords, CouponKeysAreWrittenOnlyForCouponRewards)
{
    SpinItemData item = SpinItemData::empty(2);
    item.type = QStringLiteral("discount");
    item.couponConfig = SpinCouponConfig(QStringLiteral("percent"), 10, 7);
    item.couponCode = QStringLiteral("X");
    EXPECT_EQ(item.toJson().keys(),
              (QStringList{QStringLiteral("label_en"), QStringLiteral("label_km"), QStringLiteral("type"), QStringLiteral("value"),
                           QStringLiteral("coupon_config"), QStringLiteral("coupon_code"), QStringLiteral("weight"),
                           QStringLiteral("color"), QStringLiteral("image"), QStringLiteral("is_jackpot"),
                           QStringLiteral("is_enabled"), QStringLiteral("order")}));
    EXPECT_TRUE(item.toJson().value(QStringLiteral("image")).isNull());
    // The quote in front of value keeps the match off discount_value, which is also 10.0 here.
    // Whole amounts are written with a decimal part.
    EXPECT_EQ(item.toJson().toJson().count("\"value\":10.0"), 1) << item.toJson().toJson().constData();
    // Changing the type affects only what is written. The settings and the code stay in the
    // record, so they are still there if the type changes back.
    item.type = QStringLiteral("coins");
    EXPECT_FALSE(item.toJson().contains(QStringLiteral("coupon_config")));
    EXPECT_FALSE(item.toJson().contains(QStringLiteral("coupon_code")));
    EXPECT_TRUE(item.couponConfig && item.couponCode);

    // Free shipping writes a discount of 0 even though 15 was set.
    SpinCouponConfig shipping(QStringLiteral("free_shipping"), 15, 7);
    EXPECT_EQ(shipping.toJson().value(QStringLiteral("discount_value")).toDouble(), 0.0);
    // The last two arguments are the minimum order and the maximum discount. The zero minimum is
    // left out, and so is the cap of 20, which appears for the percent discount below but not for
    // a fixed one.
    SpinCouponConfig fixed(QStringLiteral("fixed"), 5, 14, 0.0, 20.0);
    EXPECT_EQ(fixed.toJson().keys(), (QStringList{QStringLiteral("discount_type"), QStringLiteral("discount_value"),
                                                  QStringLiteral("expiry_days")}));
    SpinCouponConfig full(QStringLiteral("percent"), 10, 7, 25.0, 5.0, QStringLiteral("VIP"));
    full.categoryIds = {QStringLiteral("a")};
    full.categoryNames = {QStringLiteral("A")};
    // Comparing bytes fixes the key order and the number format at once: amounts carry .0 while
    // expiry_days is a plain 7. Categories are sent by id, without their names.
    EXPECT_EQ(full.toJson().toJson(),
              QByteArray(R"({"discount_type":"percent","discount_value":10.0,"min_order_amount":25.0,"max_discount":5.0,)"
                         R"("expiry_days":7,"applicable_categories":["a"],"code_prefix":"VIP"})"));

    SpinItemData copy = item.clone();
    copy.couponConfig->categoryIds.append(QStringLiteral("b"));
    EXPECT_TRUE(item.couponConfig->categoryIds.isEmpty()) << "a clone shares no settings";
}

TEST(SpinRecords, ChancesCountOnlyEnabledPositiveWeights)
{
    SpinGameDetail game;
    // The enabled weights above zero are 10 and 30, so the total is 40 and the chances are 10/40
    // and 30/40. The disabled 50 adds nothing to the total.
    const std::pair<qint64, bool> rows[] = {{10, true}, {0, true}, {50, false}, {30, true}};
    for (const auto &[weight, enabled] : rows) {
        SpinItemData item = SpinItemData::empty(game.items.size());
        item.weight = weight;
        item.isEnabled = enabled;
        game.items.append(item);
    }
    EXPECT_EQ(game.totalWeight(), 40);
    const double expected[] = {0.25, 0, 0, 0.75};
    for (int i = 0; i < 4; ++i)
        EXPECT_DOUBLE_EQ(game.probability(game.items[i]), expected[i]) << i;
    // Now no item qualifies. The -2 is ignored instead of lowering the total, and a total of 0
    // gives a chance of 0, where a plain division would give NaN or infinity.
    game.items[0].isEnabled = false;
    game.items[3].weight = -2;
    EXPECT_EQ(game.totalWeight(), 0);
    for (const SpinItemData &item : game.items)
        EXPECT_EQ(game.probability(item), 0.0);
}

class SpinRepositoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(service.start());
        prefs = std::make_shared<Preferences>(dir.path() + QStringLiteral("/p.ini"));
        Preferences::setShared(prefs);
        SecureStorage::setShared(std::make_shared<InMemorySecureStorage>());
        settings.apiBaseUrl = service.baseUrl();
        settings.serviceToken = QStringLiteral("svc");
        client = std::make_shared<ApiClient>(std::make_shared<AuthService>(), settings);
        // The callback reads the member when it is called instead of copying it now, so a test can
        // still clear deviceId after the repository exists.
        repo = std::make_shared<SpinAdminRepositoryImpl>(client, [this] { return deviceId; });
    }
    void TearDown() override
    {
        repo.reset();
        Preferences::setShared(nullptr);
        SecureStorage::setShared(nullptr);
    }
    QTemporaryDir dir;
    testing::FakeService service;
    std::shared_ptr<Preferences> prefs;
    AppSettings settings;
    std::shared_ptr<ApiClient> client;
    QString deviceId = QStringLiteral("3f1c2b4e-9a51-4d3e-8f6a-2c1d5e7b9a30");
    std::shared_ptr<SpinAdminRepositoryImpl> repo;
};

TEST_F(SpinRepositoryTest, EveryRequestCarriesTheStoredDeviceId)
{
    // The preference has to be written before init, so that the service picks up this id. The
    // repository made below gets no callback and must find the id by itself.
    deviceIdPref.set(QStringLiteral("7b0d3c1e-2f4a-4b6c-8d9e-0a1b2c3d4e5f"), *prefs);
    const DeviceIdService &device = DeviceIdService::init(*prefs);
    auto stored = std::make_shared<SpinAdminRepositoryImpl>(client);
    for (const char *method : {"GET", "POST", "PUT", "DELETE"})
        service.on(QLatin1String(method), QStringLiteral("**"), FakeResponse::ok(QJsonObject{}));
    // Takes over from the catch-all for this one path, because a list of games is read from an
    // array.
    service.on(QStringLiteral("GET"), QStringLiteral("super-admin/spin/games"), FakeResponse::ok(QJsonArray{}));
    QTemporaryDir pictures;
    const QString picture = pictures.path() + QStringLiteral("/wheel.png");
    QImage(8, 8, QImage::Format_RGB32).save(picture);

    // The order of these calls matters: the checks below address the requests by position, from 0
    // for listGames to 12 for the upload.
    testing::await(stored->listGames());
    testing::await(stored->createGame({}));
    testing::await(stored->getGame(QStringLiteral("g 1")));
    testing::await(stored->updateGame(QStringLiteral("g1"), {}));
    testing::await(stored->deleteGame(QStringLiteral("g1")));
    testing::await(stored->activateGame(QStringLiteral("g1"), true));
    testing::await(stored->addItem(QStringLiteral("g1"), {}));
    testing::await(stored->updateItem(QStringLiteral("i1"), {}));
    testing::await(stored->deleteItem(QStringLiteral("i1")));
    testing::await(stored->reorderItems(QStringLiteral("g1"), {QStringLiteral("b"), QStringLiteral("a")}));
    testing::await(stored->getStats());
    testing::await(stored->getStats(QStringLiteral("g1")));
    testing::await(stored->uploadItemImage(picture));
    const QList<testing::FakeRequest> sent = service.requests();
    ASSERT_EQ(sent.size(), 13);
    for (const testing::FakeRequest &request : sent)
        EXPECT_EQ(request.header("X-Device-Id"), deviceIdPref.get(*prefs).toUtf8()) << request.path.toStdString();
    EXPECT_EQ(device.deviceId(), deviceIdPref.get(*prefs));
    EXPECT_EQ(sent[2].path, QStringLiteral("super-admin/spin/games/g%201"));
    EXPECT_EQ(sent[5].path, QStringLiteral("super-admin/spin/games/g1/activate"));
    EXPECT_EQ(sent[5].body, QByteArray(R"({"is_active":true})"));
    // The path names no game, so the game id travels in the body, and item_ids keeps the caller's
    // order.
    EXPECT_EQ(sent[9].method + u' ' + sent[9].path, QStringLiteral("PUT super-admin/spin/items/reorder"));
    EXPECT_EQ(sent[9].body, QByteArray(R"({"game_id":"g1","item_ids":["b","a"]})"));
    EXPECT_TRUE(sent[10].query.isEmpty());
    EXPECT_EQ(sent[11].query.toString(), QStringLiteral("game_id=g1"));
    ASSERT_EQ(sent[12].parts.size(), 2);
    EXPECT_EQ(sent[12].parts[0].name, QStringLiteral("directory"));
    EXPECT_EQ(sent[12].parts[0].data, QByteArray("spin"));
    EXPECT_EQ(sent[12].parts[1].name, QStringLiteral("file"));
    // Sent as the JPEG it now is, under a name and type that say so.
    EXPECT_EQ(sent[12].parts[1].fileName, QStringLiteral("wheel.jpg"));
    EXPECT_EQ(sent[12].parts[1].contentType, QByteArray("image/jpeg"));
    // FF D8 are the two bytes a JPEG stream begins with, so this checks the content and not only
    // its label.
    EXPECT_TRUE(sent[12].parts[1].data.startsWith("\xFF\xD8")) << "re-encoded as JPEG";

    // A prize with transparent parts keeps them for the wheel's coloured segment.
    QImage item(16, 16, QImage::Format_ARGB32);
    // The picture is transparent but for one yellow pixel. JPEG has no alpha channel, so this
    // upload has to stay a PNG, and alpha 0 at (0, 0) after decoding shows that nothing was
    // flattened.
    item.fill(Qt::transparent);
    item.setPixelColor(4, 4, Qt::yellow);
    const QString transparent = pictures.path() + QStringLiteral("/transparent-item.png");
    item.save(transparent);
    testing::await(stored->uploadItemImage(transparent));
    const testing::FakeRequest upload = service.requests().last();
    ASSERT_EQ(upload.parts.size(), 2);
    EXPECT_EQ(upload.parts[1].fileName, QStringLiteral("transparent-item.png"));
    EXPECT_EQ(upload.parts[1].contentType, QByteArray("image/png"));
    EXPECT_EQ(qAlpha(QImage::fromData(upload.parts[1].data).pixel(0, 0)), 0);
}

TEST_F(SpinRepositoryTest, WithoutADeviceIdOrAnIdNothingIsSent)
{
    // A GET that did go out would be answered with success, so a throw from getGame or listGames
    // means the repository refused to send it. As a path segment, ".." means the parent and would
    // lead out of the games path.
    service.on(QStringLiteral("GET"), QStringLiteral("**"), FakeResponse::ok(QJsonArray{}));
    EXPECT_ANY_THROW(testing::await(repo->getGame(QStringLiteral(".."))));
    // From here on the callback returns an empty id, which stops the list call before it reaches
    // the service.
    deviceId.clear();
    EXPECT_ANY_THROW(testing::await(repo->listGames()));
    EXPECT_ANY_THROW(testing::await(repo->uploadItemImage(QStringLiteral("/nowhere.png"))));
    EXPECT_TRUE(service.requests().isEmpty());
}

TEST_F(SpinRepositoryTest, AnswersReadAsTheirRecords)
{
    const QString path = QStringLiteral("super-admin/spin/games/g1");
    // A success without a record is an error for a single game, but data of another shape, here an
    // array, reads as a game full of defaults. Registering the same method and path again replaces
    // the earlier answer.
    service.on(QStringLiteral("GET"), path, FakeResponse::body(200, QJsonObject{{QStringLiteral("success"), true}}));
    EXPECT_ANY_THROW(testing::await(repo->getGame(QStringLiteral("g1"))));
    service.on(QStringLiteral("GET"), path, FakeResponse::ok(QJsonArray{1}));
    const SpinGameDetail defaults = testing::await(repo->getGame(QStringLiteral("g1")));
    EXPECT_EQ(defaults.name, QStringLiteral("Lucky Wheel"));
    EXPECT_TRUE(defaults.items.isEmpty());

    service.on(QStringLiteral("GET"), QStringLiteral("super-admin/spin/games"),
               FakeResponse::ok(QJsonArray{QJsonObject{{QStringLiteral("_id"), QStringLiteral("a")}}, 7}));
    EXPECT_EQ(testing::await(repo->listGames()).size(), 1);
    // An answer without data gives an empty list here, where getGame throws.
    service.on(QStringLiteral("GET"), QStringLiteral("super-admin/spin/games"),
               FakeResponse::body(200, QJsonObject{{QStringLiteral("success"), true}}));
    EXPECT_TRUE(testing::await(repo->listGames()).isEmpty());

    json::OrderedObject body;
    body.insert(QStringLiteral("label_en"), QStringLiteral("Ten"));
    service.on(QStringLiteral("POST"), QStringLiteral("super-admin/spin/items"), FakeResponse::ok(QJsonObject{}));
    testing::await(repo->addItem(QStringLiteral("g1"), body));
    EXPECT_FALSE(body.contains(QStringLiteral("game_id"))) << "the caller's body stays as it was";
    EXPECT_EQ(service.requests().last().jsonObject().value(QStringLiteral("game_id")).toString(), QStringLiteral("g1"));

    QTemporaryDir pictures;
    const QString picture = pictures.path() + QStringLiteral("/p.png");
    QImage(4, 4, QImage::Format_RGB32).save(picture);
    // Pairs an answer with the key and address expected from it. cdn_url wins over url, and with
    // neither present the key serves as the address too. An answer with no data gives two empty
    // strings, not an error.
    const std::pair<FakeResponse, SpinUploadedImage> uploads[] = {
        {FakeResponse::ok(QJsonObject{{QStringLiteral("s3_key"), QStringLiteral("k")}, {QStringLiteral("cdn_url"), QStringLiteral("u")},
                                      {QStringLiteral("url"), QStringLiteral("v")}}),
         {QStringLiteral("k"), QStringLiteral("u")}},
        {FakeResponse::ok(QJsonObject{{QStringLiteral("url"), QStringLiteral("u")}}), {QString(), QStringLiteral("u")}},
        {FakeResponse::ok(QJsonObject{{QStringLiteral("s3_key"), QStringLiteral("k")}}), {QStringLiteral("k"), QStringLiteral("k")}},
        {FakeResponse::body(200, QJsonObject{{QStringLiteral("success"), true}}), {}},
    };
    for (const auto &[answer, expected] : uploads) {
        service.on(QStringLiteral("POST"), QStringLiteral("upload/single"), answer);
        EXPECT_EQ(testing::await(repo->uploadItemImage(picture)), expected) << expected.key.toStdString();
    }
}

} // namespace
} // namespace zv
