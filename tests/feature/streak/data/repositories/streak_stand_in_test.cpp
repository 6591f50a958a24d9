#include "core/network/api_client.h"
#include "core/services/auth_service.h"
#include "core/storage/preferences.h"
#include "core/storage/secure_storage.h"
#include "feature/streak/data/repositories/streak_admin_repository_impl.h"
#include "feature/streak/presentation/cubit/streak_config_cubit.h"
#include "stand_in_accounts.h"
#include "stand_in_routes.h"
#include "support/fake_service.h"
#include "support/wait.h"

#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zv {
namespace {

// The demo streak as the administrator edits it through the console's holder.
class StreakStandInTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        standin::installRoutes(service);
        ASSERT_TRUE(service.start());
        Preferences::setShared(std::make_shared<Preferences>(dir.path() + QStringLiteral("/p.ini")));
        SecureStorage::setShared(std::make_shared<InMemorySecureStorage>());
        AppSettings settings;
        settings.apiBaseUrl = service.baseUrl();
        settings.serviceToken = QStringLiteral("svc");
        // Kept as a member because signInAs must save into the same object that the client reads.
        auth = std::make_shared<AuthService>();
        repo = std::make_shared<StreakAdminRepositoryImpl>(std::make_shared<ApiClient>(auth, settings),
                                                           [] { return QStringLiteral("5d2c1b4e-9a51-4d3e-8f6a-2c1d5e7b9a30"); });
    }
    void TearDown() override
    {
        repo.reset();
        Preferences::setShared(nullptr);
        SecureStorage::setShared(nullptr);
    }
    void signInAs(const QString &type)
    {
        const QString token = type + QStringLiteral("-streak-token");
        const QJsonObject user{{QStringLiteral("_id"), QStringLiteral("67b000000000000000000004")},
                               {QStringLiteral("user_name"), type},
                               {QStringLiteral("first_name"), QStringLiteral("Sophea")},
                               {QStringLiteral("last_name"), QStringLiteral("Chan")},
                               {QStringLiteral("user_type"), type}};
        standin::recordIssuedToken(token, type, user);
        testing::await(auth->saveAuthResponse(QJsonObject{{QStringLiteral("access_token"), token},
                                                           {QStringLiteral("refresh_token"), QStringLiteral("r")},
                                                           {QStringLiteral("user"), user}}));
    }
    QTemporaryDir dir;
    testing::FakeService service;
    std::shared_ptr<AuthService> auth;
    std::shared_ptr<StreakAdminRepositoryImpl> repo;
};

TEST_F(StreakStandInTest, TheAdministratorRaisesTheGrandBonusAndSwitchesTheStreak)
{
    signInAs(QStringLiteral("store"));
    EXPECT_ANY_THROW(testing::await(repo->getConfig())) << "administrators only";

    signInAs(QStringLiteral("admin"));
    StreakConfigCubit cubit(repo);
    testing::await(cubit.load());
    ASSERT_TRUE(cubit.state().config);
    // Fatal, because days[6] is read below and needs all seven days.
    ASSERT_EQ(cubit.state().config->days.size(), 7);
    EXPECT_EQ(cubit.state().config->days[6].bonusCoins, 30);
    ASSERT_TRUE(cubit.state().stats);
    EXPECT_EQ(cubit.state().stats->activeParticipants, 1284);

    // Changes the cubit's copy only. The save that follows sends it, and an empty optional from
    // save means that no error was reported.
    cubit.mutate([](StreakConfigAdmin &c) { c.days[6].bonusCoins = 50; });
    EXPECT_EQ(testing::await(cubit.save()), std::nullopt);
    EXPECT_EQ(cubit.state().config->days[6].bonusCoins, 50);
    // A title the edit never touched is still there after the save.
    EXPECT_FALSE(cubit.state().config->titleKm.isEmpty());

    EXPECT_EQ(testing::await(cubit.toggleEnabled()), std::nullopt);
    EXPECT_FALSE(cubit.state().config->isEnabled);
    EXPECT_EQ(testing::await(cubit.toggleEnabled()), std::nullopt);
    EXPECT_TRUE(cubit.state().config->isEnabled);
    // Two switches later the bonus is still 50, so the raised value was stored and switching the
    // streak did not bring back the demo's 30.
    EXPECT_EQ(cubit.state().config->days[6].bonusCoins, 50);
}

} // namespace
} // namespace zv
