/*
 * Runs AppConfigRepositoryImpl through a real ApiClient against a local fake HTTP service, and
 * checks both the requests sent and how replies are turned into values or exceptions. The fixture
 * signs a user in and sets a different service token, so the Authorization header shows which of
 * the two a call used. Each test scripts its replies first, then awaits the call and reads the
 * recorded requests.
 */
#include "core/errors/app_exception.h"
#include "core/network/api_client.h"
#include "core/services/auth_service.h"
#include "core/storage/preferences.h"
#include "core/storage/secure_storage.h"
#include "core/utils/ordered_json.h"
#include "feature/app_config/data/repositories/app_config_repository_impl.h"
#include "support/fake_service.h"
#include "support/wait.h"

#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zv {
namespace {

using testing::FakeResponse;

// Holds the fake service and the signed-in client stack that each test starts from.
class AppConfigRepositoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed start ends SetUp and googletest skips the test body, though TearDown still
        // runs. The base URL is read further down, after the service is up.
        ASSERT_TRUE(service.start());
        Preferences::setShared(std::make_shared<Preferences>(dir.path() + QStringLiteral("/p.ini")));
        SecureStorage::setShared(std::make_shared<InMemorySecureStorage>());
        auth = std::make_shared<AuthService>();
        // The shared stores are set before the tokens are saved, so nothing touches the machine's
        // real settings or keychain.
        testing::await(auth->saveAuthResponse(QJsonObject{{QStringLiteral("access_token"), QStringLiteral("user-token")},
                                                          {QStringLiteral("refresh_token"), QStringLiteral("r")}}));
        AppSettings settings;
        settings.apiBaseUrl = service.baseUrl();
        settings.serviceToken = QStringLiteral("svc");
        repo = std::make_unique<AppConfigRepositoryImpl>(std::make_shared<ApiClient>(auth, settings));
    }
    void TearDown() override
    {
        // The repository goes first, then the shared stores are cleared so that the next test does
        // not inherit this one's tokens.
        repo.reset();
        Preferences::setShared(nullptr);
        SecureStorage::setShared(nullptr);
    }

    QTemporaryDir dir;
    testing::FakeService service;
    std::shared_ptr<AuthService> auth;
    std::unique_ptr<AppConfigRepositoryImpl> repo;
};

TEST_F(AppConfigRepositoryTest, ReadsTheTargetsRecordWithOrderedQueryAndTheServiceToken)
{
    const QJsonObject record{{QStringLiteral("primary_color"), QStringLiteral("#FF6D00")}};
    service.on(QStringLiteral("GET"), QStringLiteral("app/config"), FakeResponse::ok(record));
    EXPECT_EQ(testing::await(repo->getConfig(QStringLiteral("seller"))), record);

    const auto sent = service.requestsTo(QStringLiteral("GET"), QStringLiteral("app/config"));
    ASSERT_EQ(sent.size(), 1);
    // Comparing the whole query string fixes the parameter order as well as the values.
    EXPECT_EQ(sent[0].query.query(QUrl::FullyDecoded), QStringLiteral("platform=mobile&country=KH&app_type=seller"));
    // Reads carry the service token even though a user is signed in.
    EXPECT_EQ(sent[0].header("Authorization"), QByteArray("Bearer svc"));
}

TEST_F(AppConfigRepositoryTest, MissingDataIsAnEmptyRecordAndOtherKindsFail)
{
    // Replies are handed out in order, one per call: null data, no data key, an array, a string.
    // The first two mean that no record exists yet, and the other two are errors.
    service.onSequence(QStringLiteral("GET"), QStringLiteral("app/config"),
                       {FakeResponse::ok(QJsonValue::Null), FakeResponse::body(200, QJsonObject{{QStringLiteral("success"), true}}),
                        FakeResponse::ok(QJsonArray{1, 2}), FakeResponse::ok(QStringLiteral("x"))});
    EXPECT_TRUE(testing::await(repo->getConfig(QStringLiteral("customer"))).isEmpty());
    EXPECT_TRUE(testing::await(repo->getConfig(QStringLiteral("customer"))).isEmpty());
    EXPECT_THROW(testing::await(repo->getConfig(QStringLiteral("customer"))), std::exception);
    EXPECT_THROW(testing::await(repo->getConfig(QStringLiteral("customer"))), std::exception);
}

TEST_F(AppConfigRepositoryTest, WritesWithPutUnderTheUsersTokenAndPassesFailuresOn)
{
    service.onSequence(QStringLiteral("PUT"), QStringLiteral("admin/app-config/"),
                       {FakeResponse::ok(QJsonValue::Null), FakeResponse::failure(403, QStringLiteral("Forbidden"))});
    // An OrderedObject keeps insertion order. A QJsonObject would sort its keys and put app_type
    // before platform, and the byte comparison below would fail.
    json::OrderedObject body;
    body.insert(QStringLiteral("platform"), QStringLiteral("mobile"));
    body.insert(QStringLiteral("app_type"), QStringLiteral("customer"));
    testing::await(repo->upsertConfig(body));

    const auto sent = service.requestsTo(QStringLiteral("PUT"), QStringLiteral("admin/app-config/"));
    // Taken before the second write, so exactly one request is expected.
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].body, QByteArray(R"({"platform":"mobile","app_type":"customer"})"));
    EXPECT_EQ(sent[0].header("Authorization"), QByteArray("Bearer user-token"));
    // The second scripted reply, a 403, must reach the caller as an AppException.
    EXPECT_THROW(testing::await(repo->upsertConfig(body)), AppException);
}

} // namespace
} // namespace zv
