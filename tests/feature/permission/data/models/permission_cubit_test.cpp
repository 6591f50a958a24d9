/*
 * These tests check how a user's permissions are fetched, read and asked about, with a fake
 * service answering `users/meta` over the real client, repository and auth service. A test signs
 * in, sets the answer, loads the cubit and then puts questions to it through `has`. One test skips
 * the service and turns JSON straight into entities. The shared preferences and secure storage are
 * replaced for each test and cleared afterwards, so no test sees another's session.
 */
#include "core/network/api_client.h"
#include "core/services/auth_service.h"
#include "core/storage/preferences.h"
#include "core/storage/secure_storage.h"
#include "feature/permission/data/models/permission_models.h"
#include "feature/permission/data/repositories/permission_repository_impl.h"
#include "shared/bloc/permission_cubit.h"
#include "support/fake_service.h"
#include "support/wait.h"

#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zv {
namespace {

using testing::FakeResponse;

// Text that is not valid JSON gives an empty object, not an error, so a slip in a test's literal
// shows up only as missing fields.
QJsonObject parse(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

class PermissionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The service has to be running before its base URL is read for the settings below. A
        // failure here ends the set-up and the test body is not run.
        ASSERT_TRUE(service.start());
        // Both shared stores are in place before the auth service is made, so it starts with a
        // temporary file and an in-memory store rather than the machine's own.
        Preferences::setShared(std::make_shared<Preferences>(dir.path() + QStringLiteral("/p.ini")));
        SecureStorage::setShared(std::make_shared<InMemorySecureStorage>());
        auth = std::make_shared<AuthService>();
        AppSettings settings;
        settings.apiBaseUrl = service.baseUrl();
        settings.serviceToken = QStringLiteral("svc");
        repo = std::make_shared<PermissionRepositoryImpl>(std::make_shared<ApiClient>(auth, settings));
        cubit = std::make_unique<PermissionCubit>(repo, auth);
    }
    void TearDown() override
    {
        // The cubit goes first, while the stores that its auth service may still reach are set.
        cubit.reset();
        Preferences::setShared(nullptr);
        SecureStorage::setShared(nullptr);
    }
    // Saves the tokens only, with no user record. The access token "t" is what later appears as
    // `Bearer t`. The last test uses `setAuth` with a user instead, because it needs the user
    // stream.
    void signIn()
    {
        testing::await(auth->saveAuthResponse(QJsonObject{{QStringLiteral("access_token"), QStringLiteral("t")},
                                                          {QStringLiteral("refresh_token"), QStringLiteral("r")}}));
    }
    void answer(const char *data)
    {
        service.on(QStringLiteral("GET"), QStringLiteral("users/meta"), FakeResponse::ok(parse(data)));
    }
    // A null pointer becomes `nullopt`, meaning that half of the question is left open. That
    // differs from an empty string, which would be a value to match.
    bool has(const char *resource, const char *action) const
    {
        return cubit->hasPermission(resource ? std::optional(QString::fromLatin1(resource)) : std::nullopt,
                                    action ? std::optional(QString::fromLatin1(action)) : std::nullopt);
    }

    // Members are destroyed in reverse order, so the directory and the service outlive the auth
    // service, repository and cubit that use them.
    QTemporaryDir dir;
    testing::FakeService service;
    std::shared_ptr<AuthService> auth;
    std::shared_ptr<PermissionRepositoryImpl> repo;
    std::unique_ptr<PermissionCubit> cubit;
};

TEST_F(PermissionTest, QuestionsMatchResourceAndActionExactly)
{
    signIn();
    answer(R"({"roles":[{"_id":"r1","name":"Staff","code":"staff","permissions":[
              {"module":"sales","resource":"order","action":"view"},
              {"module":"sales","resource":"order","action":"manage"}]}]})");
    testing::await(cubit->load());
    ASSERT_TRUE(std::holds_alternative<PermissionLoaded>(cubit->state()));
    EXPECT_EQ(service.requests().last().header("authorization"), QByteArray("Bearer t"));
    // One open half is enough for a yes: order with no action matches, and so does "view" with no
    // resource. With both open the answer is no, although permissions are held. Neither case nor
    // spaces are folded, so "Order" and "order " both fail.
    struct Case {
        const char *resource;
        const char *action;
        bool expected;
    } cases[] = {
        {"order", "manage", true}, {"Order", "manage", false}, {"order", "cancel", false}, {"order", nullptr, true},
        {nullptr, "view", true},   {nullptr, nullptr, false},  {"order ", "view", false},  {"product", "view", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(has(c.resource, c.action), c.expected)
            << (c.resource ? c.resource : "-") << "/" << (c.action ? c.action : "-");
}

TEST_F(PermissionTest, TopLevelPermissionsBecomeTheEffectiveRoleAndKeysFallBackToTheJoinedParts)
{
    // The first permission has neither id nor key: its key is joined to "m.report.view" and the id
    // takes the same value. In the second, a key of blanks counts as missing, giving "m.x.y", and
    // the id "  p2  " is trimmed to "p2".
    const auto catalog = RolePermissionCatalogModel::fromJson(parse(R"({"roles":[],"permissions":[
        {"module":"m","resource":"report","action":"view"},
        {"_id":"  p2  ","permission":"   ","module":"m","resource":"x","action":"y"}]})")).toEntity();
    ASSERT_EQ(catalog.roles.size(), 1);
    EXPECT_EQ(catalog.roles[0].id, QStringLiteral("__effective__"));
    EXPECT_EQ(catalog.roles[0].code, QStringLiteral("__effective__"));
    const auto &p = catalog.roles[0].permissions;
    EXPECT_EQ(p[0].key, QStringLiteral("m.report.view"));
    EXPECT_EQ(p[0].id, QStringLiteral("m.report.view"));
    EXPECT_EQ(p[1].key, QStringLiteral("m.x.y"));
    EXPECT_EQ(p[1].id, QStringLiteral("p2"));
    // The effective role appears only when there are permissions to put in it. Two empty lists
    // give no role at all.
    EXPECT_TRUE(RolePermissionCatalogModel::fromJson(parse(R"({"roles":[],"permissions":[]})")).toEntity().roles.isEmpty());
}

TEST_F(PermissionTest, ARoleWithoutCodeFailsTheLoadAndEveryQuestionAnswersNo)
{
    signIn();
    // Everything but the role's `code` is present, and the permission asked about below is in the
    // answer, so the no comes from the failed load.
    answer(R"({"roles":[{"_id":"r1","name":"Staff","permissions":[{"module":"m","resource":"order","action":"view"}]}]})");
    testing::await(cubit->load());
    EXPECT_TRUE(std::holds_alternative<PermissionFailure>(cubit->state()));
    EXPECT_FALSE(has("order", "view"));
}

TEST_F(PermissionTest, WithoutASessionNothingIsFetchedAndASignOutClears)
{
    // Without tokens, `load` returns and leaves the initial state. The count below shows that it
    // gave up before sending anything.
    testing::await(cubit->load());
    EXPECT_TRUE(std::holds_alternative<PermissionInitial>(cubit->state()));
    EXPECT_EQ(service.countOf(QStringLiteral("GET"), QStringLiteral("users/meta")), 0);

    // A sign-in on the user stream loads; the sign-out clears.
    answer(R"({"roles":[{"_id":"r","name":"n","code":"c","permissions":[{"module":"m","resource":"coin","action":"manage"}]}]})");
    // The answer is set before this call, because the sign-in itself starts the load; the test
    // does not call `load` again.
    testing::await(auth->setAuth(AuthResponse::fromJson(parse(
        R"({"access_token":"t","refresh_token":"r","user":{"_id":"64b7f0c2a1b2c3d4e5f60718","user_name":"dara","first_name":"Dara","last_name":"Sok","user_type":"store_owner"}})"))));
    // The load was started by the stream and there is no job to await, so the test polls until the
    // answer changes. The sign-out below is followed in the same way.
    ASSERT_TRUE(testing::waitUntil([&] { return has("coin", "manage"); }));
    testing::await(auth->logout());
    ASSERT_TRUE(testing::waitUntil([&] { return std::holds_alternative<PermissionInitial>(cubit->state()); }));
    EXPECT_FALSE(has("coin", "manage"));
}

} // namespace
} // namespace zv
