/*
 * Runs the repository through the API client against a local fake service and checks both
 * directions: what each operation sends, and how answers become results or exceptions. The saved
 * user token differs from the configured service token, so the authorization header reveals which
 * one an operation used. SetUp gives every path a plain successful answer, and tests then register
 * narrower or replacement answers for the case at hand. Calls are coroutines, so each one is
 * awaited before the recorded request or its result is read.
 */
#include "core/network/api_client.h"
#include "core/services/auth_service.h"
#include "core/storage/preferences.h"
#include "core/storage/secure_storage.h"
#include "feature/auth/data/repositories/auth_repository_impl.h"
#include "support/fake_service.h"
#include "support/wait.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zv {
namespace {

using testing::FakeResponse;

// Both values must match the tokens that SetUp puts in the settings and in the auth service.
const QByteArray kServiceBearer = "Bearer svc";
const QByteArray kUserBearer = "Bearer user-token";

// A minimal successful sign-in payload; the tests recognise its tokens by the values "a" and "r".
QJsonObject authData()
{
    return QJsonObject{{QStringLiteral("access_token"), QStringLiteral("a")},
                       {QStringLiteral("refresh_token"), QStringLiteral("r")}};
}

class AuthRepositoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(service.start());
        Preferences::setShared(std::make_shared<Preferences>(dir.path() + QStringLiteral("/p.ini")));
        SecureStorage::setShared(std::make_shared<InMemorySecureStorage>());
        auth = std::make_shared<AuthService>();
        // Awaited so that the user token is stored before the first request; otherwise the bearer
        // checks could run without it.
        testing::await(auth->saveAuthResponse(QJsonObject{{QStringLiteral("access_token"), QStringLiteral("user-token")},
                                                          {QStringLiteral("refresh_token"), QStringLiteral("r")}}));
        AppSettings settings;
        settings.apiBaseUrl = service.baseUrl();
        settings.serviceToken = QStringLiteral("svc");
        repo = std::make_unique<AuthRepositoryImpl>(std::make_shared<ApiClient>(auth, settings));
        // The "**" pattern answers any path, so a test registers only the answers whose content
        // matters to it.
        for (const QString &m : {QStringLiteral("GET"), QStringLiteral("POST"), QStringLiteral("PATCH")})
            service.on(m, QStringLiteral("**"), FakeResponse::ok(authData()));
    }
    void TearDown() override
    {
        // The repository goes first, while the shared stores it was set up with are still in
        // place.
        repo.reset();
        Preferences::setShared(nullptr);
        SecureStorage::setShared(nullptr);
    }
    // The keys of the last request's body, in the order they were sent.
    QStringList sentKeys() const
    {
        // Needs at least one recorded request, since last() on an empty list is invalid.
        const QByteArray raw = service.requests().last().body;
        QStringList keys;
        // QJsonObject lists its keys alphabetically, so it tells which keys were sent but not
        // their order.
        const QJsonObject o = QJsonDocument::fromJson(raw).object();
        for (const QString &k : o.keys())
            keys.append(k);
        // Restores the sent order by each key's position in the raw bytes. For
        // {"temp_token":"tmp","store_id":"s1"} the parsed order is store_id, temp_token, but the
        // positions 20 and 1 put temp_token first. The search expects no space before the colon
        // and finds the first occurrence, so it suits flat, compact bodies.
        std::sort(keys.begin(), keys.end(), [&](const QString &a, const QString &b) {
            return raw.indexOf(QByteArray('"' + a.toUtf8() + "\":")) < raw.indexOf(QByteArray('"' + b.toUtf8() + "\":"));
        });
        return keys;
    }

    QTemporaryDir dir;
    testing::FakeService service;
    std::shared_ptr<AuthService> auth;
    std::unique_ptr<AuthRepositoryImpl> repo;
};

TEST_F(AuthRepositoryTest, EachOperationSendsItsMethodPathBodyAndToken)
{
    // One expected request together with the call that produces it. An empty key list means that
    // the body is not checked for that row.
    struct Row {
        const char *method;
        const char *path;
        QStringList keys;
        QByteArray bearer;
        std::function<QCoro::Task<>(AuthRepository &)> call;
    };
    // The lambdas capture nothing, so their coroutines never refer to a destroyed closure; the
    // repository they take by reference outlives each await.
    const QList<Row> rows{
        {"POST", "auth/login", {QStringLiteral("identifier"), QStringLiteral("password")}, kServiceBearer,
         [](AuthRepository &r) -> QCoro::Task<> { co_await r.login(LoginRequest{QStringLiteral("dara"), QStringLiteral("pw"), {}}); }},
        {"POST", "auth/select-store", {QStringLiteral("temp_token"), QStringLiteral("store_id")}, kServiceBearer,
         [](AuthRepository &r) -> QCoro::Task<> { co_await r.selectStore(QStringLiteral("tmp"), QStringLiteral("s1")); }},
        {"POST", "auth/mfa/verify", {QStringLiteral("code"), QStringLiteral("temp_token")}, kUserBearer,
         [](AuthRepository &r) -> QCoro::Task<> { co_await r.verifyMfa(QStringLiteral("123456"), QStringLiteral("tmp")); }},
        {"POST", "auth/resend-verification", {}, kServiceBearer,
         [](AuthRepository &r) -> QCoro::Task<> { co_await r.resendEmailVerification(ResendEmailVerificationRequest{}); }},
        {"POST", "auth/verify-otp", {}, kServiceBearer,
         [](AuthRepository &r) -> QCoro::Task<> { co_await r.verifyOtp(VerifyOTPRequest{}); }},
        {"POST", "auth/register/store", {}, kServiceBearer,
         [](AuthRepository &r) -> QCoro::Task<> { co_await r.registerStore(RegisterRequest{}); }},
        {"PATCH", "my/profile", {}, kUserBearer,
         [](AuthRepository &r) -> QCoro::Task<> { co_await r.updateProfile(UpdateProfileRequest{}); }},
        {"POST", "auth/forgot-password", {}, kUserBearer,
         [](AuthRepository &r) -> QCoro::Task<> { co_await r.forgotPassword(ForgotPasswordRequest{}); }},
        {"POST", "auth/verify-reset-otp", {}, kUserBearer,
         [](AuthRepository &r) -> QCoro::Task<> { co_await r.verifyResetOtp(VerifyResetOtpRequest{}); }},
        {"PATCH", "auth/reset-password", {}, kUserBearer,
         [](AuthRepository &r) -> QCoro::Task<> { co_await r.resetPassword(ResetPasswordRequest{}); }},
    };
    for (const Row &row : rows) {
        // Finishing the call first makes the last recorded request the one from this row.
        testing::await(row.call(*repo));
        const auto sent = service.requests().last();
        EXPECT_EQ(sent.method, QString::fromLatin1(row.method)) << row.path;
        EXPECT_EQ(sent.path, QString::fromLatin1(row.path));
        EXPECT_EQ(sent.header("authorization"), row.bearer) << row.path;
        // Rows without keys still have their method, path and token checked above.
        if (!row.keys.isEmpty()) {
            EXPECT_EQ(sentKeys(), row.keys) << row.path;
        }
    }
}

TEST_F(AuthRepositoryTest, TheStoreLookupSendsTheIdentifierWithTheServiceTokenAndReadsFoundAndStores)
{
    // Takes the place of the general GET answer for this path. The store carries no status, so
    // reading must succeed without one.
    service.on(QStringLiteral("GET"), QStringLiteral("auth/user-stores"),
               FakeResponse::ok(QJsonObject{{QStringLiteral("found"), true},
                                            {QStringLiteral("stores"),
                                             QJsonArray{QJsonObject{{QStringLiteral("_id"), QStringLiteral("s1")},
                                                                    {QStringLiteral("name"), QStringLiteral("Shop")},
                                                                    {QStringLiteral("code"), QStringLiteral("SH")}}}}}));
    const auto result = testing::await(repo->getUserStores(QStringLiteral("dara@example.com")));
    EXPECT_TRUE(result.found);
    ASSERT_EQ(result.stores.size(), 1);
    // The identifier is looked for in the query, as a GET lookup carries it there.
    const auto sent = service.requests().last();
    EXPECT_EQ(sent.queryValue(QStringLiteral("identifier")), QStringLiteral("dara@example.com"));
    EXPECT_EQ(sent.header("authorization"), kServiceBearer);

    // An empty data object must read as not found with no stores, rather than as an error.
    service.on(QStringLiteral("GET"), QStringLiteral("auth/user-stores"), FakeResponse::ok(QJsonObject{}));
    const auto empty = testing::await(repo->getUserStores(QStringLiteral("x")));
    EXPECT_FALSE(empty.found);
    EXPECT_TRUE(empty.stores.isEmpty());
}

TEST_F(AuthRepositoryTest, TheLoginReaderTurnsOnlyTrueFlagsIntoTheirFailures)
{
    // Replaces the login answer on each call. The HTTP status stays 200 throughout, so only the
    // envelope and its data decide the outcome.
    auto answer = [&](const QJsonObject &data, bool success = true) {
        service.on(QStringLiteral("POST"), QStringLiteral("auth/login"),
                   FakeResponse::body(200, QJsonObject{{QStringLiteral("success"), success}, {QStringLiteral("data"), data}}));
    };
    const LoginRequest request{QStringLiteral("dara"), QStringLiteral("pw"), QStringLiteral("s1")};

    // Both flags are set here: the verification failure must win over the store choice.
    answer(QJsonObject{{QStringLiteral("verify_required"), true}, {QStringLiteral("identifier"), QStringLiteral("d@x")},
                       {QStringLiteral("store_select_required"), true}});
    try {
        testing::await(repo->login(request));
        // Reached only when login returned normally, which would otherwise let the test pass
        // without checking the exception.
        FAIL();
    } catch (const VerifyRequiredException &e) {
        EXPECT_EQ(e.identifier(), QStringLiteral("d@x"));
        EXPECT_EQ(e.message(), QStringLiteral("Email verification required"));
    }

    // Even a refused envelope must give the verification failure when its data carries the flag,
    // so callers can still react to it.
    answer(QJsonObject{{QStringLiteral("verify_required"), true}}, false);
    EXPECT_THROW(testing::await(repo->login(request)), VerifyRequiredException);

    // With neither stores nor a token in the answer, the exception must still be raised and hold
    // empty values.
    answer(QJsonObject{{QStringLiteral("store_select_required"), true}});
    try {
        testing::await(repo->login(request));
        FAIL();
    } catch (const StoreSelectRequiredException &e) {
        EXPECT_TRUE(e.stores().isEmpty());
        EXPECT_TRUE(e.tempToken().isEmpty());
        EXPECT_EQ(e.message(), QStringLiteral("Multiple stores available — please select one"));
    }

    // The flag is the text "true" instead of a boolean, so it must be ignored: login succeeds and
    // returns access token "a".
    QJsonObject textFlag = authData();
    textFlag.insert(QStringLiteral("verify_required"), QStringLiteral("true"));
    answer(textFlag);
    EXPECT_EQ(testing::await(repo->login(request)).accessToken.value_or(QString()), QStringLiteral("a"));
    // The request names a store this time, so store_id must follow the other two keys.
    EXPECT_EQ(sentKeys(), (QStringList{QStringLiteral("identifier"), QStringLiteral("password"), QStringLiteral("store_id")}));
}

TEST_F(AuthRepositoryTest, AnAnswerWithoutDataFailsReadingStepsButNotTheResend)
{
    // Replaces the general POST answer with a success that has no data at all.
    service.on(QStringLiteral("POST"), QStringLiteral("**"),
               FakeResponse::body(200, QJsonObject{{QStringLiteral("success"), true}}));
    // Verifying a code has to read a result from the data, so its absence is an error; the resend
    // has nothing to read and must complete.
    EXPECT_THROW(testing::await(repo->verifyOtp(VerifyOTPRequest{})), std::runtime_error);
    EXPECT_NO_THROW(testing::await(repo->resendEmailVerification(ResendEmailVerificationRequest{})));

    // A body without "success" is read whole.
    service.on(QStringLiteral("POST"), QStringLiteral("auth/login"), FakeResponse::body(200, authData()));
    // The tokens stand at the top level of this body, so the refresh token "r" proves that the
    // body itself was taken as the data.
    EXPECT_EQ(testing::await(repo->login(LoginRequest{})).refreshToken.value_or(QString()), QStringLiteral("r"));
}

TEST_F(AuthRepositoryTest, ADataThatIsNoObjectIsAnUnexpectedAnswer)
{
    // Array, text and number: each is valid JSON but not an object, and each must give the same
    // failure message.
    for (const QJsonValue &data : {QJsonValue(QJsonArray{}), QJsonValue(QStringLiteral("sent")), QJsonValue(1)}) {
        service.on(QStringLiteral("POST"), QStringLiteral("auth/forgot-password"), FakeResponse::ok(data));
        try {
            testing::await(repo->forgotPassword(ForgotPasswordRequest{QStringLiteral("dara")}));
            // Records the failure without leaving the test, so the remaining kinds of data are
            // still tried; FAIL() would return at once.
            ADD_FAILURE() << "a data of " << data.toVariant().toString().toStdString() << " must fail";
        } catch (const UnknownException &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Unexpected response from server"));
        }
    }
    // A refused envelope keeps its own failure whatever its data holds.
    service.on(QStringLiteral("POST"), QStringLiteral("auth/login"),
               FakeResponse::body(200, QJsonObject{{QStringLiteral("success"), false},
                                                   {QStringLiteral("message"), QStringLiteral("Wrong password")},
                                                   {QStringLiteral("data"), QJsonArray{}}}));
    // The data here is an array, which a successful answer could not hold. Because "success" is
    // false, the service's own message must come through instead of the unexpected-response one.
    try {
        testing::await(repo->login(LoginRequest{QStringLiteral("dara"), QStringLiteral("pw"), {}}));
        FAIL();
    } catch (const ServerException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Wrong password"));
    }
}

} // namespace
} // namespace zv
