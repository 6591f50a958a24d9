/*
 * Runs AuthService against replaceable stores: the session goes to the credential store as
 * "auth_response", the open shift to the preferences as "pos_shift_v1". The fixture installs an
 * in-memory credential store and a preferences file in a temporary folder as the shared instances,
 * so a second AuthService built within a test reads what the first one wrote, as after a restart.
 * Calls are run to their end with QCoro::waitFor, but userChanged comes later from the event loop,
 * so tests wait for the recorded events before counting them.
 */
#include "core/services/auth_service.h"

#include "core/storage/preferences.h"
#include "core/storage/secure_storage.h"
#include "core/utils/json_read.h"
#include "support/wait.h"

#include <QCoro/QCoroTask>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace zv {
namespace {

using zv::testing::spinFor;
using zv::testing::waitUntil;

// Only the id varies, so two calls with the same id compare equal and a different id stands for
// another person.
User makeUser(const char *id)
{
    User u;
    u.id = QString::fromLatin1(id);
    u.userName = QStringLiteral("cashier");
    u.firstName = QStringLiteral("Dara");
    u.lastName = QStringLiteral("Keo");
    u.userType = UserType::posUser;
    return u;
}

AuthResponse signIn(const char *userId, const char *access = "acc-1", const char *refresh = "ref-1")
{
    AuthResponse r;
    r.accessToken = QString::fromLatin1(access);
    r.refreshToken = QString::fromLatin1(refresh);
    r.user = makeUser(userId);
    r.message = QStringLiteral("ok");
    return r;
}

// The cashier is the "u1" that most sign-ins here use. The status is left at its default, which
// the round-trip test expects to be written as "open".
PosShiftEntity openShift()
{
    PosShiftEntity s;
    s.id = QStringLiteral("sh1");
    s.terminalId = QStringLiteral("t1");
    s.cashierId = QStringLiteral("u1");
    s.openingFloat = 25.5;
    s.openedAt = QDateTime(QDate(2024, 3, 5), QTime(8, 0));
    return s;
}

// QCoro's waitFor never returns when the task throws, so failures are caught inside.
struct Outcome {
    // Null when the task ended normally.
    std::exception_ptr error;
};

// Takes the task by value so that this coroutine's frame owns it until it ends. Awaiting rethrows
// what the task threw, and the handler turns that into a plain value that waitFor can return.
QCoro::Task<Outcome> outcomeOf(QCoro::Task<> task)
{
    try {
        co_await std::move(task);
    } catch (...) {
        co_return Outcome{std::current_exception()};
    }
    co_return Outcome{};
}

// Text that is not a JSON object gives an empty object without any error, so a typo in a test's
// literal shows up only as an odd result later.
QJsonObject authServiceObj(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

class AuthServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_secure = std::make_shared<InMemorySecureStorage>();
        SecureStorage::setShared(m_secure);
        m_prefs = std::make_shared<Preferences>(m_dir.filePath(QStringLiteral("prefs.ini")));
        Preferences::setShared(m_prefs);
        connectRecorder(m_service);
    }
    void TearDown() override
    {
        // The shared instances outlive a test, so an empty store takes the place of this one;
        // otherwise the next user of the shared store would find this test's session.
        SecureStorage::setShared(std::make_shared<InMemorySecureStorage>());
        Preferences::setShared(nullptr);
    }
    // The service is also the context object, so the connection ends with it. Every service
    // connected here adds to the same m_events, so a count covers all of them together.
    void connectRecorder(AuthService &service)
    {
        QObject::connect(&service, &AuthService::userChanged, &service,
                         [this](const std::optional<User> &user) { m_events.push_back(user); });
    }
    QString storedShift() const { return m_prefs->string(QStringLiteral("pos_shift_v1")); }
    bool sessionStored() const { return m_secure->values().contains(QStringLiteral("auth_response")); }

    // Declared before m_prefs, so it is destroyed after it and the folder is still there when the
    // fixture lets go of the preferences.
    QTemporaryDir m_dir;
    std::shared_ptr<InMemorySecureStorage> m_secure;
    std::shared_ptr<Preferences> m_prefs;
    // Built with the fixture, before SetUp installs the stores, so the tests depend on the service
    // looking the shared stores up when used and not in its constructor.
    AuthService m_service;
    std::vector<std::optional<User>> m_events;
};

TEST_F(AuthServiceTest, RestoresTheStoredShiftByItsReadingRules)
{
    // Missing or null fields take defaults: float 0, status open, opening time the epoch. An
    // unknown status such as "OPEN" or 1 also reads as open, and text that is no date as the
    // epoch. A time without a zone is local, one ending in Z is UTC. No session is stored here, so
    // a shift must come back without one.
    const struct {
        const char *json;
        double openingFloat;
        PosShiftStatus status;
        QDateTime openedAt;
        std::optional<double> closingCash;
    } cases[] = {
        {R"({"id":"s1","terminalId":"t1","cashierId":"c1"})", 0.0, PosShiftStatus::open, QDateTime::fromMSecsSinceEpoch(0), {}},
        {R"({"id":"s1","openingFloat":null,"status":null,"openedAt":null})", 0.0, PosShiftStatus::open, QDateTime::fromMSecsSinceEpoch(0), {}},
        {R"({"id":"s1","openingFloat":12,"status":"closed","closingCash":40.25,"openedAt":"2024-03-05T14:07:00.000"})", 12.0,
         PosShiftStatus::closed, QDateTime(QDate(2024, 3, 5), QTime(14, 7)), 40.25},
        {R"({"status":"OPEN","openedAt":"yesterday"})", 0.0, PosShiftStatus::open, QDateTime::fromMSecsSinceEpoch(0), {}},
        {R"({"status":1,"openedAt":"2024-03-05T07:00:00Z"})", 0.0, PosShiftStatus::open, QDateTime(QDate(2024, 3, 5), QTime(7, 0), Qt::UTC), {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json);
        m_prefs->setValue(QStringLiteral("pos_shift_v1"), QString::fromLatin1(c.json));
        AuthService service;
        QCoro::waitFor(service.init());
        ASSERT_TRUE(service.posShift());
        EXPECT_EQ(service.posShift()->openingFloat, c.openingFloat);
        EXPECT_EQ(service.posShift()->status, c.status);
        EXPECT_EQ(service.posShift()->openedAt, c.openedAt);
        EXPECT_EQ(service.posShift()->closingCash, c.closingCash);
        EXPECT_EQ(service.posShift()->closedAt, std::nullopt);
    }
}

TEST_F(AuthServiceTest, RestoresSessionAndShiftWrittenEarlierWithoutAnnouncingAnything)
{
    QCoro::waitFor(m_service.setAuth(signIn("u1")));
    m_service.setPosShift(openShift());
    // The sign-in's own event has to be in before the restart; arriving later, it would look like
    // one from the restarted service.
    ASSERT_TRUE(waitUntil([&] { return m_events.size() == 1; }));

    AuthService restarted;
    connectRecorder(restarted);
    QCoro::waitFor(restarted.init());
    EXPECT_EQ(restarted.authResponse(), signIn("u1"));
    EXPECT_EQ(restarted.posShift(), openShift());
    // An event that must not come cannot be waited for, so the loop runs for a while to give a
    // stray one the chance to show.
    spinFor(50);
    EXPECT_EQ(m_events.size(), 1u);
}

// An empty string means no shift, unlike text that cannot be parsed, which costs the session as
// well.
TEST_F(AuthServiceTest, AnEmptyStoredShiftRestoresNoShiftAndKeepsTheSession)
{
    QCoro::waitFor(m_service.setAuth(signIn("u1")));
    m_prefs->setValue(QStringLiteral("pos_shift_v1"), QString());
    AuthService restarted;
    QCoro::waitFor(restarted.init());
    EXPECT_FALSE(restarted.posShift());
    EXPECT_TRUE(restarted.authResponse());
}

// One bad entry is enough to drop both: the first four cases pair a good session with a bad shift,
// the last two a bad session with a good shift. The user's id is read from "_id", so a user with
// only "id" is unreadable.
TEST_F(AuthServiceTest, UnreadableStoredDataWipesBothEntriesAndSignsOut)
{
    const QString goodSession = QString::fromUtf8(signIn("u1").toJson().toJson());
    const struct {
        const char *name;
        QString session;
        QString shift;
    } cases[] = {
        {"numeric shift id", goodSession, QStringLiteral(R"({"id":5})")},
        {"text opening float", goodSession, QStringLiteral(R"({"id":"s","openingFloat":"12"})")},
        {"numeric opening time", goodSession, QStringLiteral(R"({"id":"s","openedAt":12})")},
        {"shift not json", goodSession, QStringLiteral("{oops")},
        {"session not json", QStringLiteral("garbage"), QStringLiteral(R"({"id":"s"})")},
        {"session user without _id", QStringLiteral(R"({"access_token":"a","user":{"id":"u"}})"), QStringLiteral(R"({"id":"s"})")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The service and recorder are reused, so each round starts from an empty list and waits
        // for exactly one event before the next begins.
        m_events.clear();
        QCoro::waitFor(m_secure->write(QStringLiteral("auth_response"), c.session));
        m_prefs->setValue(QStringLiteral("pos_shift_v1"), c.shift);

        QCoro::waitFor(m_service.init());
        EXPECT_FALSE(m_service.authResponse());
        EXPECT_FALSE(m_service.posShift());
        EXPECT_FALSE(sessionStored());
        EXPECT_FALSE(m_prefs->contains(QStringLiteral("pos_shift_v1")));
        ASSERT_TRUE(waitUntil([&] { return m_events.size() == 1; }));
        EXPECT_EQ(m_events.front(), std::nullopt);
    }
}

// The stored shift is readable here, yet it goes too, because the session it belongs with could
// not be read.
TEST_F(AuthServiceTest, AFailingCredentialStoreAtStartSignsOut)
{
    m_prefs->setValue(QStringLiteral("pos_shift_v1"), QStringLiteral(R"({"id":"s"})"));
    m_secure->setFailing(true);
    QCoro::waitFor(m_service.init());
    EXPECT_FALSE(m_service.authResponse());
    EXPECT_FALSE(m_service.posShift());
    EXPECT_FALSE(m_prefs->contains(QStringLiteral("pos_shift_v1")));
    ASSERT_TRUE(waitUntil([&] { return m_events.size() == 1; }));
}

// A null refresh token counts as not given: acc-1 becomes acc-2 while ref-1, the user and the
// message stay.
TEST_F(AuthServiceTest, ARefreshWithTokensOnlyKeepsEverythingElse)
{
    QCoro::waitFor(m_service.setAuth(signIn("u1")));
    QCoro::waitFor(m_service.saveAuthResponse(authServiceObj(R"({"access_token":"acc-2","refresh_token":null})")));
    AuthResponse expected = signIn("u1");
    expected.accessToken = QStringLiteral("acc-2");
    EXPECT_EQ(m_service.authResponse(), expected);
    EXPECT_EQ(QCoro::waitFor(m_service.getAccessToken()), QStringLiteral("acc-2"));
    EXPECT_EQ(QCoro::waitFor(m_service.getRefreshToken()), QStringLiteral("ref-1"));
}

// The presence of the "user" key decides, even with a null value: nothing is merged, so ref-1 and
// the message are gone and only acc-3 is left.
TEST_F(AuthServiceTest, AnAnswerWithAUserKeyReplacesTheWholeAnswer)
{
    QCoro::waitFor(m_service.setAuth(signIn("u1")));
    QCoro::waitFor(m_service.saveAuthResponse(authServiceObj(R"({"access_token":"acc-3","user":null})")));
    AuthResponse expected;
    expected.accessToken = QStringLiteral("acc-3");
    EXPECT_EQ(m_service.authResponse(), expected);
}

TEST_F(AuthServiceTest, WithNothingHeldAnAnswerWithoutUserBecomesTheWholeAnswer)
{
    QCoro::waitFor(m_service.saveAuthResponse(authServiceObj(R"({"access_token":"a","refresh_token":"r"})")));
    ASSERT_TRUE(m_service.authResponse());
    EXPECT_EQ(m_service.authResponse()->refreshToken, QStringLiteral("r"));
    EXPECT_FALSE(m_service.authResponse()->user);
    // Tokens are held but no user is known, so the event carries nullopt.
    ASSERT_TRUE(waitUntil([&] { return m_events.size() == 1; }));
    EXPECT_EQ(m_events.front(), std::nullopt);
}

TEST_F(AuthServiceTest, AMistypedTokenFailsAndChangesNothing)
{
    QCoro::waitFor(m_service.setAuth(signIn("u1")));
    const std::exception_ptr failure = QCoro::waitFor(outcomeOf(m_service.saveAuthResponse(authServiceObj(R"({"access_token":5})")))).error;
    // Has to stop the test here, since rethrowing a null exception_ptr is undefined behaviour.
    ASSERT_TRUE(failure);
    EXPECT_THROW(std::rethrow_exception(failure), json::JsonReadError);
    EXPECT_EQ(m_service.authResponse(), signIn("u1"));
}

// The shift follows the user: it stays while the answer leaves u1 signed in, and goes from memory
// and preferences alike when the answer names u2 or no user.
TEST_F(AuthServiceTest, TheOpenShiftSurvivesARefreshOfTheSameUserOnly)
{
    const struct {
        const char *name;
        QJsonObject answer;
        bool keepsShift;
    } cases[] = {
        {"tokens only", authServiceObj(R"({"access_token":"acc-2"})"), true},
        {"same user again", signIn("u1", "acc-2", "ref-2").toJson().toObject(), true},
        {"another user", signIn("u2").toJson().toObject(), false},
        {"no user", authServiceObj(R"({"user":null,"mfa_required":true,"temp_token":"t"})"), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Puts u1 and a shift back each round, as the round before may have left another user or
        // none.
        QCoro::waitFor(m_service.setAuth(signIn("u1")));
        m_service.setPosShift(openShift());
        QCoro::waitFor(m_service.saveAuthResponse(c.answer));
        EXPECT_EQ(m_service.posShift().has_value(), c.keepsShift);
        EXPECT_EQ(!storedShift().isEmpty(), c.keepsShift);
    }
}

TEST_F(AuthServiceTest, LogoutForgetsEverythingAndAnnouncesNoUserAfterReturning)
{
    QCoro::waitFor(m_service.setAuth(signIn("u1")));
    m_service.setPosShift(openShift());
    ASSERT_TRUE(waitUntil([&] { return m_events.size() == 1; }));
    EXPECT_EQ(m_events.back(), makeUser("u1"));

    QCoro::waitFor(m_service.logout());
    // Still only the sign-in's event; the one for the logout is delivered once the event loop runs
    // again.
    EXPECT_EQ(m_events.size(), 1u) << "the user stream must not fire inside the call";
    EXPECT_EQ(QCoro::waitFor(m_service.getAccessToken()), std::nullopt);
    EXPECT_EQ(QCoro::waitFor(m_service.getRefreshToken()), std::nullopt);
    EXPECT_FALSE(m_service.posShift());
    EXPECT_FALSE(sessionStored());
    EXPECT_TRUE(storedShift().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return m_events.size() == 2; }));
    EXPECT_EQ(m_events.back(), std::nullopt);
}

TEST_F(AuthServiceTest, LogoutSignsOutEvenWhenTheStoreFails)
{
    QCoro::waitFor(m_service.setAuth(signIn("u1")));
    // Set after the sign-in, so a session is held and it is the logout that meets the failing
    // store.
    m_secure->setFailing(true);
    QCoro::waitFor(m_service.logout());
    EXPECT_FALSE(m_service.authResponse());
}

// A write that fails neither throws out of setAuth nor undoes the sign-in: the session is held in
// memory and announced as usual.
TEST_F(AuthServiceTest, ASessionThatCannotBeStoredStillHoldsForThisRun)
{
    m_secure->setFailing(true);
    QCoro::waitFor(m_service.setAuth(signIn("u1")));
    EXPECT_EQ(m_service.authResponse(), signIn("u1"));
    ASSERT_TRUE(waitUntil([&] { return m_events.size() == 1; }));
    EXPECT_EQ(m_events.back(), makeUser("u1"));
}

TEST_F(AuthServiceTest, TheSessionLivesOnlyInTheCredentialStore)
{
    QCoro::waitFor(m_service.setAuth(signIn("u1", "acc-secret", "ref-secret")));
    m_service.setPosShift(openShift());
    // Brings the file up to date, since it is read directly below and not through Preferences.
    m_prefs->sync();

    const QJsonObject stored =
        QJsonDocument::fromJson(m_secure->values().value(QStringLiteral("auth_response")).toUtf8()).object();
    EXPECT_EQ(AuthResponse::fromJson(stored), signIn("u1", "acc-secret", "ref-secret"));
    QFile prefsFile(m_prefs->filePath());
    ASSERT_TRUE(prefsFile.open(QIODevice::ReadOnly));
    const QByteArray prefsText = prefsFile.readAll();
    // Both tokens contain "secret", so one search covers them. Finding the shift's key afterwards
    // shows that the file was really written and the search did not pass on an empty one.
    EXPECT_FALSE(prefsText.contains("secret"));
    EXPECT_TRUE(prefsText.contains("pos_shift_v1"));
}

TEST_F(AuthServiceTest, TheShiftRoundTripsThroughItsStoredForm)
{
    PosShiftEntity full = openShift();
    full.status = PosShiftStatus::closed;
    full.closingCash = 80.0;
    // The 125 milliseconds make the comparison fail if the stored form keeps whole seconds only.
    full.closedAt = QDateTime(QDate(2024, 3, 5), QTime(20, 30, 0, 125));
    full.notes = QStringLiteral("short by 1 riel, \"really\"");
    for (const PosShiftEntity &shift : {openShift(), full}) {
        const QJsonObject json = AuthService::posShiftToJson(shift);
        EXPECT_EQ(AuthService::posShiftFromJson(json), shift);
    }
    EXPECT_EQ(AuthService::posShiftToJson(openShift()).value(QStringLiteral("status")).toString(), QStringLiteral("open"));
    // A missing key would read as undefined, for which isNull() is false, so the key must be
    // present with a null value.
    EXPECT_TRUE(AuthService::posShiftToJson(openShift()).value(QStringLiteral("closingCash")).isNull());
}

} // namespace
} // namespace zv
