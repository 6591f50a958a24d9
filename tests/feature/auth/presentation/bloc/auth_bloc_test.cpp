/*
 * Drives a real AuthBloc and AuthService over a scripted repository and an in-memory secure
 * storage, and checks emitted states, repository calls and the stored session together. A test
 * scripts the repository's answer and passes an event to send(), which returns once the bloc has
 * left its loading state. Every state change is appended to `states`, so the tests can check
 * intermediate steps and the number of emissions as well as the final state. The preferences and
 * secure storage are process-wide shared objects, so set-up installs them before the service is
 * built and tear-down removes them after the bloc is gone.
 */
#include "core/errors/app_exception.h"
#include "core/services/auth_service.h"
#include "core/services/translator.h"
#include "core/storage/preferences.h"
#include "core/storage/secure_storage.h"
#include "../../fake_auth_repository.h"
#include "feature/auth/presentation/bloc/auth_bloc.h"
#include "support/wait.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zv {
namespace {

// Gives equal users for equal ids, so an expected state can be built apart from the answer and
// still compare equal. The user name derives from the id: "u1" becomes "name-u1".
User user(const char *id)
{
    User u;
    u.id = QString::fromLatin1(id);
    u.userName = QStringLiteral("name-") + u.id;
    u.firstName = QStringLiteral("First");
    u.lastName = QStringLiteral("Last");
    return u;
}

// The access token carries the id, "access-u1" for "u1", which lets a test recognise whose session
// is in the raw storage. The refresh token is the same for everyone and cannot serve for that.
AuthResponse signedIn(const char *id)
{
    AuthResponse r;
    r.accessToken = QStringLiteral("access-") + QString::fromLatin1(id);
    r.refreshToken = QStringLiteral("refresh");
    r.user = user(id);
    return r;
}

ExceptionInfo info(const char *message)
{
    ExceptionInfo i;
    i.message = QString::fromLatin1(message);
    return i;
}

// The response is captured by value, so the function outlives the caller's variable and can be
// called any number of times with the same result.
std::function<AuthResponse()> returns(AuthResponse response)
{
    return [response] { return response; };
}

// E is kept as the concrete exception type, so the bloc's handlers see the real class and not a
// sliced base.
template <class E> std::function<AuthResponse()> throws(E error)
{
    // The return type has to be spelled out: a body that only throws would be deduced as void, and
    // the lambda would not convert to a function returning AuthResponse.
    return [error]() -> AuthResponse { throw error; };
}

// Holds one complete set of bloc, service and stores. SetUp() and TearDown() can be called again
// inside a test, which the table-driven tests use to give every case a fresh set.
class AuthBlocTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // AuthService is constructed without a storage argument, yet the tests find its session in
        // `storage`, so the shared objects must be in place before it is created.
        Preferences::setShared(std::make_shared<Preferences>(dir.path() + QStringLiteral("/p.ini")));
        storage = std::make_shared<InMemorySecureStorage>();
        SecureStorage::setShared(storage);
        auth = std::make_shared<AuthService>();
        repository = std::make_shared<testing::FakeAuthRepository>();
        bloc = std::make_unique<AuthBloc>(repository, auth);
        // The initial state is not recorded, because the connection is made after construction and
        // hears changes only. Destroying the bloc ends the connection, so the captured `this` is
        // not used by an old bloc.
        QObject::connect(bloc.get(), &StateHolder::stateChanged, [this] { states.append(bloc->state()); });
    }
    void TearDown() override
    {
        // The bloc goes first, while the shared stores it may reach through the service are still
        // installed.
        bloc.reset();
        Preferences::setShared(nullptr);
        SecureStorage::setShared(nullptr);
    }
    // Sends an event and waits for the step to end (any state but loading).
    void send(AuthEvent event)
    {
        // Counted before the event is added, so a state emitted during add() itself is also
        // noticed.
        const auto before = states.size();
        bloc->add(std::move(event));
        // A timeout here is a fatal failure that leaves send() but not the calling test, so
        // callers check the size of `states` before they index into it.
        ASSERT_TRUE(testing::waitUntil([&] {
            return states.size() > before && !std::holds_alternative<AuthLoading>(states.last());
        }));
        // Spins a little longer so that a surplus state emitted just after the outcome is recorded
        // too and breaks the callers' exact size checks.
        testing::spinFor(20);
    }
    // Writes the session through the service and not the bloc, so `states` and the repository log
    // stay empty for the test that follows.
    void storeSession(const AuthResponse &response)
    {
        testing::await(auth->setAuth(response));
        testing::spinFor(20);
    }
    // Gives nullopt both for no session and for a session without a user; a test that has to tell
    // these apart looks at authResponse() itself.
    std::optional<QString> storedUserId() const
    {
        const auto &session = auth->authResponse();
        if (!session || !session->user)
            return std::nullopt;
        return session->user->id;
    }

    // Lives as long as the test object, so cases that rerun SetUp() reuse the same p.ini path,
    // while the secure storage starts empty for each of them.
    QTemporaryDir dir;
    // The same object that is installed as shared, kept here so that tests can look at the raw
    // entries behind the service.
    std::shared_ptr<InMemorySecureStorage> storage;
    std::shared_ptr<AuthService> auth;
    std::shared_ptr<testing::FakeAuthRepository> repository;
    std::unique_ptr<AuthBloc> bloc;
    QList<AuthState> states;
};

// Runs one event per table row against a fresh fixture and checks five things: loading comes
// first, the outcome follows, the repository got exactly one request, and both the service and the
// raw storage hold the expected session or none.
TEST_F(AuthBlocTest, EachStepPassesThroughLoadingToItsOutcome)
{
    // The e-mail is blank once trimmed, so the phone number has to become the identifier, itself
    // trimmed to "012345678".
    RegisterRequest byPhone;
    byPhone.email = QStringLiteral("   ");
    byPhone.phoneNumber = QStringLiteral("  012345678 ");
    // Both identifiers are present here, and the e-mail is expected to win.
    RegisterRequest byEmail;
    byEmail.email = QStringLiteral(" a@b.kh ");
    byEmail.phoneNumber = QStringLiteral("012");
    RegisterRequest withNeither;
    withNeither.email = QStringLiteral(" ");

    // Carries a complete sign-in besides the second-factor request. The same answer stops a login
    // but completes a store choice or a profile update, which shows that the reaction depends on
    // the event.
    AuthResponse mfa = signedIn("u1");
    mfa.mfaRequired = true;
    mfa.tempToken = QStringLiteral("tmp");
    // The flag is set but there is no temporary token, without which the second step could not be
    // carried out; login is expected to treat this as an ordinary sign-in.
    AuthResponse mfaWithoutToken = signedIn("u1");
    mfaWithoutToken.mfaRequired = true;
    // Has tokens but no user, which login and both code checks must turn into a failure without
    // storing anything.
    AuthResponse noUser = signedIn("u1");
    noUser.user.reset();

    const QList<StoreInfo> stores{StoreInfo{QStringLiteral("s1"), QStringLiteral("One"), QStringLiteral("ONE")},
                                  StoreInfo{QStringLiteral("s2"), QStringLiteral("Two"), QStringLiteral("TWO")}};

    // One row: the event, the scripted answer, the expected final state, the expected log line,
    // and the id of the user whose session must be stored, with nullopt for no session.
    struct Case {
        const char *name;
        AuthEvent event;
        std::function<AuthResponse()> answer;
        AuthState outcome;
        QString call;
        std::optional<QString> storedUser;
    };
    // Looked up through the translator, so the expectation does not depend on the wording of the
    // active language.
    const QString generic = t("error.generic");
    const QList<Case> cases{
        {"login completes", AuthLoginRequested{QStringLiteral("a@b.kh"), QStringLiteral("pw"), QStringLiteral("s1")},
         returns(signedIn("u1")), AuthAuthenticated{user("u1")}, QStringLiteral("login a@b.kh/s1"), QStringLiteral("u1")},
        {"login asks for a second factor", AuthLoginRequested{QStringLiteral("a"), QStringLiteral("pw"), {}},
         returns(mfa), AuthMfaRequired{QStringLiteral("tmp")}, QStringLiteral("login a/-"), std::nullopt},
        {"second factor without a token is a completed sign-in", AuthLoginRequested{QStringLiteral("a"), QStringLiteral("pw"), {}},
         returns(mfaWithoutToken), AuthAuthenticated{user("u1")}, QStringLiteral("login a/-"), QStringLiteral("u1")},
        {"login answer without a user", AuthLoginRequested{QStringLiteral("a"), QStringLiteral("pw"), {}},
         returns(noUser), AuthFailure{QStringLiteral("Unexpected response from server")}, QStringLiteral("login a/-"), std::nullopt},
        {"login needs the e-mail verified", AuthLoginRequested{QStringLiteral("a"), QStringLiteral("pw"), {}},
         throws(VerifyRequiredException(info("verify"), QStringLiteral("x@y.kh"))), AuthOtpRequired{QStringLiteral("x@y.kh")},
         QStringLiteral("login a/-"), std::nullopt},
        {"login verification signal with an empty identifier", AuthLoginRequested{QStringLiteral("a"), QStringLiteral("pw"), {}},
         throws(VerifyRequiredException(info("verify"), QString())), AuthOtpRequired{QString()},
         QStringLiteral("login a/-"), std::nullopt},
        {"login needs a store", AuthLoginRequested{QStringLiteral("a"), QStringLiteral("pw"), {}},
         throws(StoreSelectRequiredException(info("pick"), stores, QStringLiteral("tmp"))),
         AuthStoreSelectRequired{stores, QStringLiteral("tmp")}, QStringLiteral("login a/-"), std::nullopt},
        {"login refused", AuthLoginRequested{QStringLiteral("a"), QStringLiteral("pw"), {}},
         throws(ValidationException(info("Wrong password"))), AuthFailure{QStringLiteral("Wrong password")},
         QStringLiteral("login a/-"), std::nullopt},
        {"an answer without data", AuthLoginRequested{QStringLiteral("a"), QStringLiteral("pw"), {}},
         throws(std::runtime_error("no data")), AuthFailure{generic}, QStringLiteral("login a/-"), std::nullopt},
        {"store choice asking for a second factor still completes", AuthStoreSelected{QStringLiteral("s2"), QStringLiteral("tmp")},
         returns(mfa), AuthAuthenticated{user("u1")}, QStringLiteral("selectStore tmp/s2"), QStringLiteral("u1")},
        {"store choice with the verification signal is a failure", AuthStoreSelected{QStringLiteral("s2"), QStringLiteral("tmp")},
         throws(VerifyRequiredException(info("Verify first"), QStringLiteral("x"))), AuthFailure{QStringLiteral("Verify first")},
         QStringLiteral("selectStore tmp/s2"), std::nullopt},
        {"registration by e-mail", AuthRegisterRequested{byEmail}, returns(AuthResponse{}),
         AuthOtpRequired{QStringLiteral("a@b.kh")}, QStringLiteral("register  a@b.kh "), std::nullopt},
        {"registration by phone", AuthRegisterRequested{byPhone}, returns(AuthResponse{}),
         AuthOtpRequired{QStringLiteral("012345678")}, QStringLiteral("register    "), std::nullopt},
        {"registration without an identifier", AuthRegisterRequested{withNeither}, returns(AuthResponse{}),
         AuthFailure{QStringLiteral("Missing registration identifier")}, QStringLiteral("register  "), std::nullopt},
        {"code verification", AuthVerifyOtpRequested{VerifyOTPRequest{QStringLiteral("a@b.kh"), QStringLiteral("123456")}},
         returns(signedIn("u2")), AuthProfileSetupRequired{user("u2")}, QStringLiteral("verifyOtp a@b.kh/123456"),
         QStringLiteral("u2")},
        {"code verification without a user is not stored",
         AuthVerifyOtpRequested{VerifyOTPRequest{QStringLiteral("a"), QStringLiteral("1")}}, returns(noUser),
         AuthFailure{generic}, QStringLiteral("verifyOtp a/1"), std::nullopt},
        {"resend uses the trimmed address", AuthResendEmailVerificationRequested{QStringLiteral("  a@b.kh  ")},
         returns(AuthResponse{}), AuthVerificationResent{QStringLiteral("a@b.kh")},
         QStringLiteral("resendEmailVerification a@b.kh"), std::nullopt},
        {"profile update completes", AuthUpdateProfileRequested{UpdateProfileRequest{QStringLiteral("Dara")}},
         returns(mfa), AuthAuthenticated{user("u1")}, QStringLiteral("updateProfile Dara"), QStringLiteral("u1")},
        {"second factor completes", AuthVerifyMfaRequested{QStringLiteral("654321"), QStringLiteral("tmp")},
         returns(signedIn("u3")), AuthAuthenticated{user("u3")}, QStringLiteral("verifyMfa 654321/tmp"),
         QStringLiteral("u3")},
        {"second factor without a user", AuthVerifyMfaRequested{QStringLiteral("1"), QStringLiteral("tmp")},
         returns(noUser), AuthFailure{QStringLiteral("Unexpected response from server")},
         QStringLiteral("verifyMfa 1/tmp"), std::nullopt},
        {"reset code sent to the identifier as given", AuthForgotPasswordRequested{QStringLiteral(" 012 ")},
         returns(AuthResponse{}), AuthForgotPasswordOtpSent{QStringLiteral(" 012 ")},
         QStringLiteral("forgotPassword  012 "), std::nullopt},
        {"reset code accepted", AuthVerifyResetOtpRequested{QStringLiteral("012"), QStringLiteral("777")},
         returns(AuthResponse{}), AuthResetOtpVerified{QStringLiteral("012"), QStringLiteral("777")},
         QStringLiteral("verifyResetOtp 012/777"), std::nullopt},
        {"reset code refused", AuthVerifyResetOtpRequested{QStringLiteral("012"), QStringLiteral("000")},
         throws(ValidationException(info("Invalid code"))), AuthFailure{QStringLiteral("Invalid code")},
         QStringLiteral("verifyResetOtp 012/000"), std::nullopt},
        {"password changed", AuthResetPasswordRequested{QStringLiteral("012"), QStringLiteral("777"), QStringLiteral("new")},
         returns(AuthResponse{}), AuthPasswordResetSuccess{}, QStringLiteral("resetPassword 012/777/new"), std::nullopt},
    };

    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The test framework calls SetUp() once per test, so the loop renews the fixture by hand.
        // The first pass tears down the set made by the framework, and the framework's own
        // TearDown() matches the last SetUp() made here.
        TearDown();
        // Cleared after the old bloc is destroyed and before the new one is connected, so the list
        // holds this case's states alone.
        states.clear();
        SetUp();
        repository->answer = c.answer;
        send(c.event);
        // Fatal on purpose: the next checks index states[0] and states[1]. It ends the whole
        // table, and the trace above names the row that failed.
        ASSERT_EQ(states.size(), 2) << toString(states.last()).toStdString();
        EXPECT_TRUE(std::holds_alternative<AuthLoading>(states[0]));
        EXPECT_EQ(states[1], c.outcome) << toString(states[1]).toStdString();
        // Compares the whole list, so a second or unexpected request fails the case as well as a
        // wrong argument.
        EXPECT_EQ(repository->calls, QStringList{c.call});
        EXPECT_EQ(storedUserId(), c.storedUser);
        // The service's memory and the secure storage must agree: the entry exists exactly when a
        // user is expected to be stored.
        EXPECT_EQ(storage->values().contains(QStringLiteral("auth_response")), c.storedUser.has_value());
    }
}

// A session counts as signed in when it has both an access token and a user; lacking either gives
// the same state as having no session. The check works from the stored session and asks the
// repository nothing.
TEST_F(AuthBlocTest, SessionCheckReadsTheStoreWithoutLoading)
{
    AuthResponse noToken = signedIn("u1");
    noToken.accessToken.reset();
    AuthResponse noUser = signedIn("u1");
    noUser.user.reset();
    struct Case {
        const char *name;
        std::optional<AuthResponse> session;
        AuthState outcome;
    };
    const QList<Case> cases{
        {"nothing stored", std::nullopt, AuthUnauthenticated{}},
        {"token and user", signedIn("u1"), AuthAuthenticated{user("u1")}},
        {"no access token", noToken, AuthUnauthenticated{}},
        {"no user", noUser, AuthUnauthenticated{}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        states.clear();
        SetUp();
        // Stored before the event is sent, since the check reads whatever the service holds at
        // that moment.
        if (c.session)
            storeSession(*c.session);
        send(AuthSessionChecked{});
        // A single state shows that no loading step was emitted on the way to the result.
        ASSERT_EQ(states.size(), 1);
        EXPECT_EQ(states[0], c.outcome);
        EXPECT_TRUE(repository->calls.isEmpty());
    }
}

// Both events lead to the same unauthenticated state, and the second must not notify again. The
// first still counts as a change from the initial state, hence one entry and not zero.
TEST_F(AuthBlocTest, RepeatedSessionCheckWithTheSameResultEmitsOnce)
{
    bloc->add(AuthSessionChecked{});
    bloc->add(AuthSessionChecked{});
    // Waits for a fixed time instead of using send(), which would wait in vain for a state after
    // the second event.
    testing::spinFor(50);
    ASSERT_EQ(states.size(), 1);
    EXPECT_EQ(states[0], AuthState{AuthUnauthenticated{}});
}

// Covers two ways to fail: an answer that arrives but has no user, and a refusal by exception.
// Neither may overwrite or remove the session of the earlier user.
TEST_F(AuthBlocTest, FailedSignInLeavesTheStoredSessionAsItWas)
{
    storeSession(signedIn("old"));
    AuthResponse noUser = signedIn("new");
    noUser.user.reset();
    // The second round starts from the failure left by the first, with the "old" session still in
    // place, so the session has to survive both in a row.
    for (const auto &answer : {returns(noUser), throws(ValidationException(info("no")))}) {
        repository->answer = answer;
        send(AuthLoginRequested{QStringLiteral("a"), QStringLiteral("pw"), {}});
        EXPECT_TRUE(std::holds_alternative<AuthFailure>(bloc->state()));
        EXPECT_EQ(storedUserId(), QStringLiteral("old"));
        // Looks into the serialized entry for the old access token, because the user id alone
        // would not show that the tokens were replaced by those of "new".
        EXPECT_TRUE(storage->values().value(QStringLiteral("auth_response")).contains(QStringLiteral("access-old")));
    }
}

// Although the answer holds tokens and a user, nothing may be stored or announced until the second
// factor is confirmed; otherwise listeners of the service would treat the user as signed in.
TEST_F(AuthBlocTest, MfaAnswerLeavesTheSessionStoreUntouched)
{
    QList<std::optional<User>> published;
    QObject::connect(auth.get(), &AuthService::userChanged,
                     [&](const std::optional<User> &u) { published.append(u); });
    AuthResponse mfa = signedIn("u1");
    mfa.mfaRequired = true;
    mfa.tempToken = QStringLiteral("tmp");
    repository->answer = returns(mfa);
    send(AuthLoginRequested{QStringLiteral("a"), QStringLiteral("pw"), {}});
    EXPECT_EQ(bloc->state(), AuthState{AuthMfaRequired{QStringLiteral("tmp")}});
    EXPECT_FALSE(auth->authResponse().has_value());
    EXPECT_TRUE(published.isEmpty());
}

// Signing out has to drop the shift along with the session, in memory and in the secure storage.
TEST_F(AuthBlocTest, SignOutClearsShiftAndSessionAndPublishesNoUser)
{
    storeSession(signedIn("u1"));
    auth->setPosShift(PosShiftEntity{});
    ASSERT_TRUE(auth->posShift().has_value());
    QList<std::optional<User>> published;
    // Connected after the session was stored, so the announcement of that sign-in is not counted
    // and the sign-out alone accounts for the one entry.
    QObject::connect(auth.get(), &AuthService::userChanged,
                     [&](const std::optional<User> &u) { published.append(u); });

    send(AuthLogoutRequested{});

    ASSERT_EQ(states.size(), 2);
    EXPECT_TRUE(std::holds_alternative<AuthLoading>(states[0]));
    EXPECT_EQ(states[1], AuthState{AuthUnauthenticated{}});
    EXPECT_FALSE(auth->authResponse().has_value());
    EXPECT_FALSE(auth->posShift().has_value());
    EXPECT_FALSE(storage->values().contains(QStringLiteral("auth_response")));
    ASSERT_EQ(published.size(), 1);
    EXPECT_FALSE(published[0].has_value());
    // Signing out is local: the repository gets no request, so it does not depend on the server.
    EXPECT_TRUE(repository->calls.isEmpty());
}

// The bloc does not follow the service by itself. After a direct logout of the service it still
// reports the user as authenticated, and code that needs the state to change has to send the
// logout event.
TEST_F(AuthBlocTest, SignOutByTheSessionStoreAloneLeavesTheStateAsItWas)
{
    repository->answer = returns(signedIn("u1"));
    send(AuthLoginRequested{QStringLiteral("a"), QStringLiteral("pw"), {}});
    ASSERT_EQ(bloc->state(), AuthState{AuthAuthenticated{user("u1")}});
    testing::await(auth->logout());
    testing::spinFor(30);
    EXPECT_EQ(bloc->state(), AuthState{AuthAuthenticated{user("u1")}});
}

// The text form may end up in logs, so the one-time code is replaced by "***" and the password is
// absent, while the kind and the identifier stay readable.
TEST_F(AuthBlocTest, StatesNameTheirKindAndMaskCodes)
{
    EXPECT_EQ(toString(AuthState{AuthResetOtpVerified{QStringLiteral("012"), QStringLiteral("777")}}),
              QStringLiteral("AuthState.resetOtpVerified(identifier: 012, code: ***)"));
    const QString event = toString(AuthEvent{AuthLoginRequested{QStringLiteral("a"), QStringLiteral("secret"), {}}});
    EXPECT_TRUE(event.startsWith(QStringLiteral("AuthEvent.loginRequested(")));
    EXPECT_FALSE(event.contains(QStringLiteral("secret")));
}

} // namespace
} // namespace zv
