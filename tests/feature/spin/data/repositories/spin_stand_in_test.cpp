/*
 * Runs the spin repository and its two cubits over HTTP against a fake service that is started for
 * each test. The fixture wires routes, service, shared stores, auth, client and repository in that
 * order, and a test signs in before it sends a request. Calls are either awaited directly or
 * observed by polling a cubit's state until its load has arrived. One test reads the demo wheels,
 * the other builds a wheel through the editor and reads it back from the service.
 */
#include "core/network/api_client.h"
#include "core/services/auth_service.h"
#include "core/storage/preferences.h"
#include "core/storage/secure_storage.h"
#include "feature/spin/data/repositories/spin_admin_repository_impl.h"
#include "feature/spin/presentation/cubit/spin_game_editor_cubit.h"
#include "feature/spin/presentation/cubit/spin_games_cubit.h"
#include "stand_in_accounts.h"
#include "stand_in_routes.h"
#include "support/fake_service.h"
#include "support/wait.h"

#include <QImage>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zv {
namespace {

// The demo wheels as the administrator edits them through the console's holders.
class SpinStandInTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The routes go in before the service starts, and baseUrl() is read after it, because the
        // client's settings need the address of the running service.
        standin::installRoutes(service);
        ASSERT_TRUE(service.start());
        // The preferences file lives in this fixture's own temporary directory, so one test's
        // values do not reach the next.
        Preferences::setShared(std::make_shared<Preferences>(dir.path() + QStringLiteral("/p.ini")));
        SecureStorage::setShared(std::make_shared<InMemorySecureStorage>());
        AppSettings settings;
        settings.apiBaseUrl = service.baseUrl();
        settings.serviceToken = QStringLiteral("svc");
        auth = std::make_shared<AuthService>();
        client = std::make_shared<ApiClient>(auth, settings);
        // The repository gets its device id from this callback; a request made straight through
        // the client does not pass it.
        repo = std::make_shared<SpinAdminRepositoryImpl>(client, [] { return QStringLiteral("5d2c1b4e-9a51-4d3e-8f6a-2c1d5e7b9a31"); });
    }
    void TearDown() override
    {
        // The repository is dropped before the shared stores are cleared. The other members go
        // with the fixture in reverse order of declaration, the temporary directory last.
        repo.reset();
        Preferences::setShared(nullptr);
        SecureStorage::setShared(nullptr);
    }
    // Registers the token with the fake service and saves the same one in AuthService, so both
    // sides agree on who is calling. For "admin" the token is "admin-spin-token". A second call
    // replaces the session, which lets one test act as two users.
    void signInAs(const QString &type)
    {
        const QString token = type + QStringLiteral("-spin-token");
        const QJsonObject user{{QStringLiteral("_id"), QStringLiteral("67b000000000000000000005")},
                               {QStringLiteral("user_name"), type},
                               {QStringLiteral("first_name"), QStringLiteral("Dara")},
                               {QStringLiteral("last_name"), QStringLiteral("Kim")},
                               {QStringLiteral("user_type"), type}};
        standin::recordIssuedToken(token, type, user);
        testing::await(auth->saveAuthResponse(QJsonObject{{QStringLiteral("access_token"), token},
                                                           {QStringLiteral("refresh_token"), QStringLiteral("r")},
                                                           {QStringLiteral("user"), user}}));
    }
    QTemporaryDir dir;
    testing::FakeService service;
    std::shared_ptr<AuthService> auth;
    std::shared_ptr<ApiClient> client;
    std::shared_ptr<SpinAdminRepositoryImpl> repo;
};

TEST_F(SpinStandInTest, TheDemoWheelsAreForAdministratorsOnDevicesTheyName)
{
    signInAs(QStringLiteral("store"));
    EXPECT_ANY_THROW(testing::await(repo->listGames())) << "403 to store tokens";
    signInAs(QStringLiteral("admin"));
    EXPECT_ANY_THROW(testing::await(client->get(QStringLiteral("super-admin/spin/games")))) << "400 without the device";

    SpinGamesCubit games(repo);
    // Waits for the statistics because the last check dereferences them.
    ASSERT_TRUE(testing::waitUntil([&] { return games.state().stats.has_value(); }));
    ASSERT_EQ(games.state().games.size(), 3);
    EXPECT_EQ(games.state().games[0].name, QStringLiteral("Lucky Wheel"));
    EXPECT_EQ(games.state().games[1].name, QStringLiteral("ឆ្នោតសំណាង"));
    EXPECT_EQ(games.state().games[1].enabledItemCount, 6);
    EXPECT_EQ(games.state().games[2].enabledItemCount, 1);
    EXPECT_TRUE(games.state().games[2].isActive);
    EXPECT_FALSE(games.state().stats->rewardDistribution.isEmpty());
}

TEST_F(SpinStandInTest, TheAdministratorBuildsANewWheelAndSwitchesItLive)
{
    signInAs(QStringLiteral("admin"));
    SpinGamesCubit games(repo);
    ASSERT_TRUE(testing::waitUntil([&] { return !games.state().loading; }));
    // The three demo wheels and this one make the four expected below.
    const QString id = testing::await(games.createGame(QStringLiteral("ឆ្នោតថ្មី")));
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(games.state().games.size(), 4);

    SpinGameEditorCubit editor(repo, id);
    // Game and statistics are waited for together, as either may still be unset when the other is
    // there.
    ASSERT_TRUE(testing::waitUntil([&] { return editor.state().game && editor.state().stats; }));
    EXPECT_EQ(editor.state().game->name, QStringLiteral("ឆ្នោតថ្មី"));

    SpinItemData coins = SpinItemData::empty(0);
    coins.labelEn = QStringLiteral("100 coins");
    coins.labelKm = QStringLiteral("១០០ កាក់");
    coins.value = 100;
    EXPECT_EQ(testing::await(editor.upsertItem(coins)), std::nullopt);

    const QString picture = dir.path() + QStringLiteral("/ticket.png");
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(QColor(0xFF, 0x70, 0x43));
    // A real PNG is saved because the upload takes a file path.
    ASSERT_TRUE(image.save(picture));
    const SpinUploadedImage uploaded = testing::await(repo->uploadItemImage(picture));
    EXPECT_TRUE(uploaded.key.startsWith(QStringLiteral("spin/")));
    SpinItemData coupon = SpinItemData::empty(0);
    coupon.labelEn = QStringLiteral("15% off");
    coupon.labelKm = QStringLiteral("បញ្ចុះ ១៥%");
    coupon.type = QStringLiteral("coupon");
    coupon.couponConfig = SpinCouponConfig(QStringLiteral("percent"), 15, 14);
    coupon.value = 15;
    // The key is what the item stores; the address is what a picture is fetched from.
    coupon.image = uploaded.key;
    coupon.imageUrl = uploaded.url;
    EXPECT_EQ(testing::await(editor.upsertItem(coupon)), std::nullopt);
    ASSERT_EQ(editor.state().game->items.size(), 2);
    EXPECT_EQ(editor.state().game->items[1].imageUrl, uploaded.url);

    QNetworkAccessManager network;
    QNetworkReply *reply = network.get(QNetworkRequest(QUrl(uploaded.url)));
    ASSERT_TRUE(testing::waitUntil([&] { return reply->isFinished(); }));
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    // FF D8 are the first bytes of a JPEG, so the PNG that went up is served as a JPEG.
    EXPECT_TRUE(reply->readAll().startsWith("\xFF\xD8"));
    reply->deleteLater();

    // Moves the coupon from index 1 to the front, ahead of the coins.
    EXPECT_EQ(testing::await(editor.reorder(1, 0)), std::nullopt);
    EXPECT_EQ(editor.state().game->items[0].labelEn, QStringLiteral("15% off"));
    EXPECT_FALSE(editor.state().busyItems);
    EXPECT_EQ(testing::await(editor.toggleActive()), std::nullopt);
    EXPECT_TRUE(editor.state().game->isActive);

    // Reads through the repository instead of the editor's state, which shows that the service
    // itself holds the order, the coupon settings and the live flag.
    const SpinGameDetail stored = testing::await(repo->getGame(id));
    ASSERT_EQ(stored.items.size(), 2);
    EXPECT_EQ(stored.items[0].labelEn, QStringLiteral("15% off"));
    ASSERT_TRUE(stored.items[0].couponConfig);
    EXPECT_EQ(stored.items[0].couponConfig->expiryDays, 14);
    EXPECT_TRUE(stored.isActive);
    testing::await(games.load());
    EXPECT_EQ(games.state().games.last().enabledItemCount, 2);
}

} // namespace
} // namespace zv
