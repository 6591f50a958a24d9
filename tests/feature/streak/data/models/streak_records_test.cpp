/*
 * Checks how the streak records are read from and written to JSON, and which requests the streak
 * repository sends. The plain tests hand literal JSON to fromJson and look at order, defaults and
 * refused types. The fixture's tests run the real repository over an ApiClient aimed at a local
 * fake service, with the shared preferences and secure storage replaced for the length of each
 * test. The device id reaches the repository through a callback, so a test can change it between
 * two requests.
 */
#include "core/errors/app_exception.h"
#include "core/network/api_client.h"
#include "core/services/auth_service.h"
#include "core/storage/preferences.h"
#include "core/storage/secure_storage.h"
#include "feature/streak/data/models/streak_admin_models.h"
#include "feature/streak/data/repositories/streak_admin_repository_impl.h"
#include "support/fake_service.h"
#include "support/wait.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace zv {
namespace {

using testing::FakeResponse;

// Text that is not a JSON object gives an empty object, so a mistyped literal would read as a
// record of defaults and not raise an error here.
QJsonObject streakJson(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

TEST(StreakRecords, ReadingFollowsItsRules)
{
    // The bare 5 is dropped from the four entries and the other three are sorted to 1, 2, 3. Coins
    // of 5.7 become 5, the empty colour gives way to the default, and the absent flag reads as on.
    const StreakConfigAdmin sorted = StreakConfigAdmin::fromJson(
        streakJson(R"({"days": [{"day": 3}, 5, {"day": 1, "coins": 5.7}, {"day": 2}], "theme_color": ""})"));
    ASSERT_EQ(sorted.days.size(), 3);
    EXPECT_EQ(sorted.days[0].day, 1);
    EXPECT_EQ(sorted.days[1].day, 2);
    EXPECT_EQ(sorted.days[2].day, 3);
    EXPECT_EQ(sorted.days[0].coins, 5);
    EXPECT_TRUE(sorted.isEnabled);
    EXPECT_EQ(sorted.themeColor, QStringLiteral("#FFB300"));

    // An absent flag means on, but a flag that is present must be a JSON true: the string "true"
    // and the number 1 both read as off.
    EXPECT_FALSE(StreakConfigAdmin::fromJson(streakJson(R"({"is_enabled": "true"})")).isEnabled);
    EXPECT_FALSE(StreakConfigAdmin::fromJson(streakJson(R"({"is_enabled": 1})")).isEnabled);
    EXPECT_TRUE(StreakConfigAdmin::fromJson(streakJson("{}")).days.isEmpty());

    // A value of the wrong type throws and does not fall back to a default. The lambdas give both
    // record types one signature, so a single table covers them.
    const std::vector<std::pair<const char *, std::function<void(const QJsonObject &)>>> failing = {
        {R"({"days": [{"day": 1, "coins": "5"}]})", [](const QJsonObject &o) { StreakConfigAdmin::fromJson(o); }},
        {R"({"days": {}})", [](const QJsonObject &o) { StreakConfigAdmin::fromJson(o); }},
        {R"({"streak_distribution": {}})", [](const QJsonObject &o) { StreakStats::fromJson(o); }},
        {R"({"total_claims": "9"})", [](const QJsonObject &o) { StreakStats::fromJson(o); }},
        {R"({"streak_distribution": [{"day": "1"}]})", [](const QJsonObject &o) { StreakStats::fromJson(o); }},
    };
    for (const auto &[text, read] : failing)
        EXPECT_ANY_THROW(read(streakJson(text))) << text;
    EXPECT_EQ(StreakStats::fromJson(QJsonObject()), StreakStats{});
    // As with the days, a list entry that is no object is skipped and the rest is still read.
    EXPECT_EQ(StreakStats::fromJson(streakJson(R"({"streak_distribution": [3, {"day": 1, "count": 2}], "claimed_today": 4})")).claimedToday, 4);
}

TEST(StreakRecords, WritingKeepsTheUpdateKeysInOrderWithoutTheFlag)
{
    // The initialiser gives day, coins, bonus coins, English note and Khmer note. A bonus of 0 and
    // empty notes are left out of the JSON.
    StreakDayAdmin plain{1, 10, 0, {}, {}};
    EXPECT_EQ(plain.toJson().keys(), (QStringList{QStringLiteral("day"), QStringLiteral("coins")}));
    // A bonus of -3 is left out just as 0 is, while the 30 below is written.
    StreakDayAdmin negative{7, 70, -3, QStringLiteral("Grand"), {}};
    EXPECT_EQ(negative.toJson().keys(), (QStringList{QStringLiteral("day"), QStringLiteral("coins"), QStringLiteral("note_en")}));
    StreakDayAdmin bonus{7, 70, 30, {}, QStringLiteral("ថ្ងៃធំ")};
    EXPECT_EQ(bonus.toJson().keys(),
              (QStringList{QStringLiteral("day"), QStringLiteral("coins"), QStringLiteral("bonus_coins"), QStringLiteral("note_km")}));

    // The flag is read as off here but must not appear in the update body, because setEnabled
    // sends it in a request of its own.
    const StreakConfigAdmin off = StreakConfigAdmin::fromJson(streakJson(R"({"is_enabled": false, "days": [{"day": 1}]})"));
    const json::OrderedObject body = off.toUpdateJson();
    // The comparison covers order as well as content. A QJsonObject would return its keys sorted,
    // which is why the body is an ordered object.
    EXPECT_EQ(body.keys(), (QStringList{QStringLiteral("theme_color"), QStringLiteral("title_en"), QStringLiteral("title_km"),
                                        QStringLiteral("description_en"), QStringLiteral("description_km"), QStringLiteral("days")}));
    EXPECT_FALSE(body.contains(QStringLiteral("is_enabled")));
}

class StreakRepositoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(service.start());
        // A file in the temporary directory and an in-memory store keep the test away from the
        // settings and secrets of the user who runs it.
        Preferences::setShared(std::make_shared<Preferences>(dir.path() + QStringLiteral("/p.ini")));
        SecureStorage::setShared(std::make_shared<InMemorySecureStorage>());
        AppSettings settings;
        settings.apiBaseUrl = service.baseUrl();
        settings.serviceToken = QStringLiteral("svc");
        // The callback reads the member when it is called, so changing deviceId in a test affects
        // the repository already built.
        repo = std::make_shared<StreakAdminRepositoryImpl>(std::make_shared<ApiClient>(std::make_shared<AuthService>(), settings),
                                                           [this] { return deviceId; });
    }
    void TearDown() override
    {
        // The repository and the client it holds go before the shared stores are taken away.
        repo.reset();
        Preferences::setShared(nullptr);
        SecureStorage::setShared(nullptr);
    }
    QTemporaryDir dir;
    testing::FakeService service;
    QString deviceId = QStringLiteral("3f1c2b4e-9a51-4d3e-8f6a-2c1d5e7b9a30");
    std::shared_ptr<StreakAdminRepositoryImpl> repo;
};

TEST_F(StreakRepositoryTest, EveryRequestNamesTheDeviceAndSendsNoQuery)
{
    // One answer per method serves any path, and an empty object is enough because the records
    // then read as defaults.
    for (const char *method : {"GET", "POST", "PUT"})
        service.on(QLatin1String(method), QStringLiteral("**"), FakeResponse::ok(QJsonObject{}));
    testing::await(repo->getConfig());
    testing::await(repo->getStats());
    testing::await(repo->updateConfig(StreakConfigAdmin{}.toUpdateJson()));
    testing::await(repo->setEnabled(false));
    const QList<testing::FakeRequest> sent = service.requests();
    ASSERT_EQ(sent.size(), 4);
    const QStringList expected{QStringLiteral("GET super-admin/streak/config"), QStringLiteral("GET super-admin/streak/stats"),
                               QStringLiteral("PUT super-admin/streak/config"), QStringLiteral("POST super-admin/streak/enable")};
    // The requests were awaited one after another, so the index pairs each one with its expected
    // line.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(sent[i].method + u' ' + sent[i].path, expected[i]);
        EXPECT_EQ(sent[i].header("X-Device-Id"), deviceId.toUtf8());
        EXPECT_TRUE(sent[i].query.isEmpty());
    }
    EXPECT_EQ(sent[3].body, QByteArray(R"({"is_enabled":false})"));

    // Without a device id the call fails before anything is sent, which the emptied request list
    // shows.
    deviceId.clear();
    service.clearRequests();
    EXPECT_ANY_THROW(testing::await(repo->getConfig()));
    EXPECT_TRUE(service.requests().isEmpty());
}

TEST_F(StreakRepositoryTest, NoDataFailsAndOtherDataReadsAsDefaults)
{
    // A successful answer that carries no data is an error.
    service.on(QStringLiteral("GET"), QStringLiteral("super-admin/streak/config"),
               FakeResponse::body(200, QJsonObject{{QStringLiteral("success"), true}}));
    EXPECT_ANY_THROW(testing::await(repo->getConfig()));
    // Data of another shape, here an array, is not an error and gives the default record. This
    // answer takes the place of the one set for the same route above.
    service.on(QStringLiteral("GET"), QStringLiteral("super-admin/streak/config"), FakeResponse::ok(QJsonArray{1}));
    const StreakConfigAdmin defaults = testing::await(repo->getConfig());
    EXPECT_TRUE(defaults.isEnabled);
    EXPECT_TRUE(defaults.days.isEmpty());
}

} // namespace
} // namespace zv
