/*
 * Drives ApiClient against local servers and checks both what arrives there and what the caller
 * gets back. Each test scripts answers by method and path, sends through the client, and then
 * reads the recorded requests, the stored tokens or the captured log. The main path is the token
 * refresh: an expired-token answer starts one refresh, the request is repeated once with the new
 * token, and a failed refresh signs the user out. The same rules are checked for plain requests,
 * streams and bulk uploads. Calls are coroutines, so a test has to await them or spin the event
 * loop until they end.
 */
#include "core/network/api_client.h"
#include "core/services/auth_service.h"
#include "core/storage/preferences.h"
#include "core/storage/secure_storage.h"
#include "support/dropping_server.h"
#include "support/fake_service.h"
#include "support/refused_port.h"
#include "support/wait.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zv {
namespace {

using testing::FakeRequest;
using testing::FakeResponse;
using testing::FakeService;

// Differs from the session tokens in these tests, so a recorded Authorization header tells which
// of the two was sent.
const QString kServiceToken = QStringLiteral("svc-token-123");

// Without an argument timeoutMs stays unset, so only the time-out test puts a limit of its own on
// the transfer.
RequestOptions bulk(std::optional<int> timeoutMs = {})
{
    RequestOptions options;
    options.bulkUpload = true;
    options.timeoutMs = timeoutMs;
    return options;
}

// The two fields come before the file, so the service sees the file as parts[2]. Tests that index
// the received parts depend on this order.
MultipartForm chunkForm(QByteArray data)
{
    MultipartForm form;
    form.fields = {{QStringLiteral("uploadId"), QStringLiteral("u-1")}, {QStringLiteral("chunkIndex"), QStringLiteral("0")}};
    form.files = {{QStringLiteral("chunk"), QStringLiteral("chunk_0"), "application/octet-stream", std::move(data)}};
    return form;
}

// The message is what marks the token as expired; a 401 with another text would not start a
// refresh.
QJsonObject expired()
{
    return QJsonObject{{QStringLiteral("success"), false}, {QStringLiteral("message"), QStringLiteral("Token expired")}};
}

// Gives each test its own server, stores and client. Requests started with run report into the
// shared failure lists, while their answers go to an Outcome of their own.
class ApiClientTest : public ::testing::Test {
protected:
    // The server starts first because the client's base address is read from it. The shared stores
    // are replaced before the AuthService is created, so the sign-ins of a test begin with an
    // empty in-memory store and a preferences file in the temporary directory.
    void SetUp() override
    {
        ASSERT_TRUE(service.start());
        Preferences::setShared(std::make_shared<Preferences>(dir.path() + QStringLiteral("/prefs.ini")));
        SecureStorage::setShared(std::make_shared<InMemorySecureStorage>());
        auth = std::make_shared<AuthService>();
        AppSettings settings;
        settings.apiBaseUrl = service.baseUrl();
        settings.serviceToken = kServiceToken;
        client = std::make_unique<ApiClient>(auth, settings);
    }
    // The client goes first, while the stores it may still need are in place.
    void TearDown() override
    {
        client.reset();
        Preferences::setShared(nullptr);
        SecureStorage::setShared(nullptr);
    }
    // Waits until the tokens are saved, so a request sent right after this already finds them.
    void signIn(const QString &access, const QString &refresh = QStringLiteral("refresh-1"))
    {
        testing::await(auth->saveAuthResponse(QJsonObject{{QStringLiteral("access_token"), access},
                                                          {QStringLiteral("refresh_token"), refresh}}));
    }
    // Answers as a service does: the new token passes, anything else has expired.
    void scriptExpiringItems()
    {
        // The answer depends on the token of each request and not on a count, so requests may
        // arrive in any order. The path is echoed to show which answer belongs to which request.
        service.onHandler(QStringLiteral("GET"), QStringLiteral("items/*"), [](const FakeRequest &r) {
            if (r.header("authorization") == "Bearer access-2")
                return FakeResponse::ok(r.path);
            return FakeResponse::body(401, expired());
        });
    }
    void scriptRefresh(const FakeResponse &response)
    {
        service.on(QStringLiteral("POST"), QStringLiteral("auth/refresh"), response);
    }
    // The 80 ms delay keeps the refresh under way long enough for the other expired answers to
    // arrive, which is what makes the sharing of one refresh observable. Both tokens change, so a
    // test can see that the new refresh token is stored too.
    static FakeResponse refreshed()
    {
        FakeResponse r = FakeResponse::body(200, QJsonObject{{QStringLiteral("access_token"), QStringLiteral("access-2")},
                                                             {QStringLiteral("refresh_token"), QStringLiteral("refresh-2")}});
        r.delayMs = 80;
        return r;
    }
    // done is kept apart from response because a failed request also ends, but leaves response
    // empty.
    struct Outcome {
        bool done = false;
        std::optional<ApiResponse<QJsonValue>> response;
    };
    // Runs at once up to its first suspension, and goes on from the event loop even when the
    // returned task is dropped. out is held by reference and must outlive the request, so callers
    // wait for done; path is taken by value because the coroutine needs it after the caller's
    // temporary is gone.
    QCoro::Task<> run(Outcome &out, QString path)
    {
        try {
            out.response = co_await client->get(path);
        } catch (const AppException &e) {
            failureTypes.append(QString::fromLatin1(e.typeName()));
            failureMessages.append(e.message());
        }
        // Set on success and on failure alike; otherwise a failed request would leave its test
        // waiting until the time-out.
        out.done = true;
    }

    QTemporaryDir dir;
    FakeService service;
    std::shared_ptr<AuthService> auth;
    std::unique_ptr<ApiClient> client;
    // Filled in order of completion by all requests of a test, so entries cannot be matched to a,
    // b or c by position.
    QStringList failureTypes;
    QStringList failureMessages;
};

TEST_F(ApiClientTest, RequestsThatExpireTogetherShareOneRefreshAndAreEachRetriedOnce)
{
    signIn(QStringLiteral("access-1"));
    scriptExpiringItems();
    scriptRefresh(refreshed());

    // None of the three is awaited, so all are under way together before the loop below lets their
    // answers in.
    Outcome a, b, c;
    run(a, QStringLiteral("items/a"));
    run(b, QStringLiteral("items/b"));
    run(c, QStringLiteral("items/c"));
    ASSERT_TRUE(testing::waitUntil([&] { return a.done && b.done && c.done; }));
    EXPECT_TRUE(failureTypes.isEmpty()) << failureTypes.join(u',').toStdString();
    EXPECT_EQ(a.response->data->toString(), QStringLiteral("items/a"));

    const auto refreshes = service.requestsTo(QStringLiteral("POST"), QStringLiteral("auth/refresh"));
    ASSERT_EQ(refreshes.size(), 1);
    EXPECT_EQ(refreshes[0].jsonObject(), (QJsonObject{{QStringLiteral("refresh_token"), QStringLiteral("refresh-1")}}));
    // The refresh carries the service token, since the session's access token is the one that has
    // just expired.
    EXPECT_EQ(refreshes[0].header("authorization"), "Bearer " + kServiceToken.toUtf8());
    for (const QString &item : {QStringLiteral("items/a"), QStringLiteral("items/b"), QStringLiteral("items/c")}) {
        const auto sent = service.requestsTo(QStringLiteral("GET"), item);
        // One refused attempt and one retry for each item, so six GETs stand against a single
        // refresh.
        ASSERT_EQ(sent.size(), 2) << item.toStdString();
        EXPECT_TRUE(sent[0].header("x-retry").isEmpty());
        EXPECT_EQ(sent[1].header("x-retry"), QByteArray("true"));
        EXPECT_EQ(sent[1].header("authorization"), QByteArray("Bearer access-2"));
    }
    // The next refresh would need the new token, so storing only the access token would not be
    // enough.
    EXPECT_EQ(testing::await(auth->getRefreshToken()).value_or(QString()), QStringLiteral("refresh-2"));
}

TEST_F(ApiClientTest, ARetryThatExpiresAgainIsPassedOnWithoutAnotherRefresh)
{
    signIn(QStringLiteral("access-1"));
    // Refuses the new token as well. Without a limit on retries this would loop between refresh
    // and request.
    service.on(QStringLiteral("GET"), QStringLiteral("items/*"), FakeResponse::body(401, expired()));
    scriptRefresh(refreshed());
    Outcome a;
    run(a, QStringLiteral("items/a"));
    ASSERT_TRUE(testing::waitUntil([&] { return a.done; }));
    EXPECT_EQ(failureTypes, QStringList{QStringLiteral("ExpiredTokenException")});
    EXPECT_EQ(service.countOf(QStringLiteral("POST"), QStringLiteral("auth/refresh")), 1);
    // The first attempt and its one retry; the second expiry goes to the caller.
    EXPECT_EQ(service.countOf(QStringLiteral("GET"), QStringLiteral("items/a")), 2);
}

TEST_F(ApiClientTest, OnlyAnExpiredTokenMessageStartsARefreshWhateverTheStatus)
{
    signIn(QStringLiteral("access-1"));
    scriptRefresh(refreshed());
    // A 401 by status, but its text says nothing of an expired token, so the session is left
    // alone.
    service.on(QStringLiteral("GET"), QStringLiteral("denied"), FakeResponse::failure(401, QStringLiteral("Not allowed")));
    service.onHandler(QStringLiteral("GET"), QStringLiteral("forbidden"), [](const FakeRequest &r) {
        if (r.header("authorization") == "Bearer access-2")
            return FakeResponse::ok(true);
        // The reverse case: the status is 403, yet the text names an expired token and so must
        // start a refresh.
        return FakeResponse::failure(403, QStringLiteral("token expired"));
    });

    Outcome denied;
    run(denied, QStringLiteral("denied"));
    ASSERT_TRUE(testing::waitUntil([&] { return denied.done; }));
    EXPECT_EQ(failureTypes, QStringList{QStringLiteral("UnauthorizedException")});
    EXPECT_EQ(service.countOf(QStringLiteral("POST"), QStringLiteral("auth/refresh")), 0);

    Outcome forbidden;
    run(forbidden, QStringLiteral("forbidden"));
    ASSERT_TRUE(testing::waitUntil([&] { return forbidden.done; }));
    EXPECT_TRUE(forbidden.response.has_value());
    EXPECT_EQ(service.countOf(QStringLiteral("POST"), QStringLiteral("auth/refresh")), 1);
}

TEST_F(ApiClientTest, AFailedRefreshSignsOutOnceAndEveryWaiterGetsItsOwnFailure)
{
    signIn(QStringLiteral("access-1"));
    // error_code echoes the path, so the three refusals have different bodies although their
    // message is the same.
    service.onHandler(QStringLiteral("GET"), QStringLiteral("items/*"), [](const FakeRequest &r) {
        return FakeResponse::body(401, QJsonObject{{QStringLiteral("success"), false},
                                                   {QStringLiteral("message"), QStringLiteral("Token expired")},
                                                   {QStringLiteral("error_code"), r.path}});
    });
    FakeResponse refused = FakeResponse::failure(401, QStringLiteral("Invalid refresh token"));
    // The delay lets all three requests wait on the same refresh before it fails.
    refused.delayMs = 80;
    scriptRefresh(refused);
    testing::spinFor(20); // the sign-in announcement arrives first
    // Created only after the sign-in signal has been handled, so it counts sign-outs alone.
    QSignalSpy signedOut(auth.get(), &AuthService::userChanged);

    Outcome a, b, c;
    run(a, QStringLiteral("items/a"));
    run(b, QStringLiteral("items/b"));
    run(c, QStringLiteral("items/c"));
    ASSERT_TRUE(testing::waitUntil([&] { return a.done && b.done && c.done; }));
    EXPECT_EQ(failureTypes.size(), 3);
    EXPECT_EQ(service.countOf(QStringLiteral("POST"), QStringLiteral("auth/refresh")), 1);
    // One GET for each item: after a failed refresh there is no new token, so nothing is retried.
    EXPECT_EQ(service.countOf(QStringLiteral("GET"), QStringLiteral("items/*")), 3);
    ASSERT_TRUE(testing::waitUntil([&] { return signedOut.count() >= 1; }));
    // The first signal has come by now; the extra 50 ms give a second one time to show up before
    // the exact count.
    testing::spinFor(50);
    EXPECT_EQ(signedOut.count(), 1);
    EXPECT_FALSE(testing::await(auth->getAccessToken()).has_value());
}

TEST_F(ApiClientTest, HeadersCarryOneBearerPrefixTheServiceTokenOnRequestAndTheCallersOwnValues)
{
    // The stored token already has the prefix, so adding it blindly would send "Bearer Bearer
    // stored-token".
    signIn(QStringLiteral("Bearer stored-token"));
    service.on(QStringLiteral("GET"), QStringLiteral("**"), FakeResponse::ok(true));
    service.on(QStringLiteral("POST"), QStringLiteral("**"), FakeResponse::ok(true));

    testing::await(client->get(QStringLiteral("plain")));
    // The last argument asks for the service token, which then replaces the session's token
    // although a user is signed in.
    testing::await(client->get(QStringLiteral("service"), FromJson<QJsonValue>{}, {}, {}, true));
    MultipartForm form;
    form.fields.append({QStringLiteral("folder"), QStringLiteral("p")});
    // A picked file's name with a quote and a line break stays inside its own header.
    form.files.append({QStringLiteral("file"), QStringLiteral("a\".png\r\nX-Part: 1"), "image/png", QByteArray("png")});
    testing::await(client->post(QStringLiteral("upload/single"), form));
    RequestOptions own;
    own.headers.append({QByteArray("content-type"), QByteArray("text/plain")});
    testing::await(client->post(QStringLiteral("own"), QJsonValue(QJsonObject{}), FromJson<QJsonValue>{}, own));

    const auto sent = service.requests();
    // The calls were awaited one after another, so the index in sent is the order of the calls
    // above.
    ASSERT_EQ(sent.size(), 4);
    EXPECT_EQ(sent[0].header("authorization"), QByteArray("Bearer stored-token"));
    EXPECT_EQ(sent[0].header("content-type"), QByteArray("application/json"));
    EXPECT_EQ(sent[0].header("accept"), QByteArray("application/json"));
    EXPECT_EQ(sent[1].header("authorization"), "Bearer " + kServiceToken.toUtf8());
    EXPECT_TRUE(sent[2].header("content-type").startsWith("multipart/form-data"));
    // Multipart requests go without the JSON accept header that the plain GET carries.
    EXPECT_TRUE(sent[2].header("accept").isEmpty());
    ASSERT_EQ(sent[2].parts.size(), 2);
    // The quote becomes %22 and the carriage return and line feed one space each, hence the two
    // spaces. Left as they were, they would end the file name and start a header of their own.
    EXPECT_EQ(sent[2].parts[1].fileName, QStringLiteral("a%22.png  X-Part: 1"));
    // A header given by the caller replaces the default application/json.
    EXPECT_EQ(sent[3].header("content-type"), QByteArray("text/plain"));
}

TEST_F(ApiClientTest, AnswersAreReadAsEnvelopesPayloadsOrFailures)
{
    FakeResponse noContent;
    noContent.status = 204;
    service.on(QStringLiteral("DELETE"), QStringLiteral("thing"), noContent);
    // The envelope sits one level down, under found. Although the status is 422, the call returns
    // it instead of throwing, so the caller sees success false together with the data 7.
    service.on(QStringLiteral("POST"), QStringLiteral("found"),
               FakeResponse::body(422, QJsonObject{{QStringLiteral("found"),
                                                    QJsonObject{{QStringLiteral("success"), false},
                                                                {QStringLiteral("data"), 7}}}}));
    service.on(QStringLiteral("GET"), QStringLiteral("refused"), FakeResponse::body(200, QJsonObject{{QStringLiteral("success"), false}}));
    service.on(QStringLiteral("GET"), QStringLiteral("bare"), FakeResponse::body(200, QJsonObject{{QStringLiteral("id"), 3}}));
    service.on(QStringLiteral("GET"), QStringLiteral("list"),
               FakeResponse::body(200, QJsonObject{{QStringLiteral("success"), true},
                                                   {QStringLiteral("data"), QJsonArray{1, 2}},
                                                   {QStringLiteral("meta"), QJsonObject{{QStringLiteral("total"), 5},
                                                                                        {QStringLiteral("limit"), 2}}}}));

    const auto deleted = testing::await(client->del(QStringLiteral("thing")));
    EXPECT_TRUE(deleted.success);
    // A 204 has no body, so success comes from the status alone and data stays empty.
    EXPECT_FALSE(deleted.data.has_value());

    const auto found = testing::await(client->post(QStringLiteral("found")));
    EXPECT_FALSE(found.success);
    EXPECT_EQ(found.data->toInt(), 7);

    // The status is 200, but success false makes it a failure. With no message and no code in the
    // body, the default text is used and the status becomes the code "200".
    try {
        testing::await(client->get(QStringLiteral("refused")));
        FAIL() << "a refused envelope must fail";
    } catch (const ServerException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Unknown server error"));
        EXPECT_EQ(e.code().value_or(QString()), QStringLiteral("200"));
    }

    // A body without a success field is no envelope, so the converter gets the whole object and
    // not a data member.
    const auto bare = testing::await(client->get<int>(QStringLiteral("bare"),
        [](const QJsonValue &v) { return v.toObject().value(QStringLiteral("id")).toInt(); }));
    EXPECT_TRUE(bare.success);
    EXPECT_EQ(bare.data.value_or(0), 3);

    const auto list = testing::await(client->get(QStringLiteral("list")));
    EXPECT_EQ(list.data->toArray().size(), 2);
    // The service sends only total and limit; five entries at two a page need three pages, rounded
    // up.
    EXPECT_EQ(list.meta->totalPages, 3);
}

TEST_F(ApiClientTest, PathsJoinUnderTheBaseAndIdentifiersAreOneSegment)
{
    // The leading slash must not replace the base path, as ordinary URL resolution would do, nor
    // leave a double slash.
    EXPECT_EQ(client->urlFor(QStringLiteral("/bakong/generate")).toString(), service.baseUrl() + QStringLiteral("bakong/generate"));
    EXPECT_EQ(ApiClient::segment(QStringLiteral("a/b c?d")), QStringLiteral("a%2Fb%20c%3Fd"));
    service.on(QStringLiteral("GET"), QStringLiteral("products/*"), FakeResponse::ok(true));
    // The slash in the identifier is encoded to ..%2Fx, so it remains one segment. The query value
    // holds & and =, which would split it into two parameters if sent unencoded.
    testing::await(client->get(QStringLiteral("products/") + ApiClient::segment(QStringLiteral("../x")),
                               FromJson<QJsonValue>{}, {}, QVariantMap{{QStringLiteral("q"), QStringLiteral("a&b=c")}}));
    const FakeRequest sent = service.requests().last();
    EXPECT_EQ(sent.path, QStringLiteral("products/..%2Fx"));
    EXPECT_EQ(sent.queryValue(QStringLiteral("q")), QStringLiteral("a&b=c"));

    // A dot segment would climb: "pos/sales/" + ".." + "/receipt" is "pos/receipt" to Qt.
    for (const QString &id : {QString(), QStringLiteral("."), QStringLiteral(".."), QStringLiteral("%2E%2E"),
                              QStringLiteral("%2e")})
        EXPECT_THROW(ApiClient::segment(id), ValidationException) << id.toStdString();
    // Only one or two dots have a special meaning in a path; three dots, or a dot inside a name,
    // are ordinary text.
    EXPECT_EQ(ApiClient::segment(QStringLiteral("...")), QStringLiteral("..."));
    EXPECT_EQ(ApiClient::segment(QStringLiteral("v1.2")), QStringLiteral("v1.2"));
}

// Global because Qt takes a plain function pointer as message handler, which cannot capture a
// test's variables.
QStringList g_log;
void collect(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_log.append(message);
}

// Captures every log line while alive.
struct ApiClientLogCapture {
    // Starts with an empty log, so lines from an earlier capture or from the set-up of the test do
    // not count.
    ApiClientLogCapture() : previous(qInstallMessageHandler(collect)) { g_log.clear(); }
    // Restores the previous handler even when an assertion or an exception leaves the test early.
    ~ApiClientLogCapture() { qInstallMessageHandler(previous); }
    QtMessageHandler previous;
};

TEST_F(ApiClientTest, TheRequestLogShowsNoHeaderTokenPasswordOrCode)
{
    signIn(QStringLiteral("secret-access"), QStringLiteral("secret-refresh"));
    service.on(QStringLiteral("POST"), QStringLiteral("auth/login"),
               FakeResponse::ok(QJsonObject{{QStringLiteral("access_token"), QStringLiteral("secret-answer-token")}}));
    // Cleared after the sign-in, so the log holds the lines of the login request only.
    g_log.clear();
    auto previous = qInstallMessageHandler(collect);
    testing::await(client->post(QStringLiteral("auth/login"),
                                QJsonValue(QJsonObject{{QStringLiteral("identifier"), QStringLiteral("dara")},
                                                       {QStringLiteral("password"), QStringLiteral("secret-pass")},
                                                       {QStringLiteral("otp_code"), QStringLiteral("123456")}})));
    qInstallMessageHandler(previous);
    const QString log = g_log.join(u'\n');
    // Proves that the request was logged at all; an empty log would satisfy the checks below
    // without showing anything.
    EXPECT_TRUE(log.contains(QStringLiteral("auth/login")));
    // Covers what was sent, what came back and the header names themselves, since a logged
    // "Bearer" would mean that headers are written out.
    for (const QString &secret : {QStringLiteral("secret-access"), QStringLiteral("secret-pass"), QStringLiteral("123456"),
                                  QStringLiteral("secret-answer-token"), kServiceToken, QStringLiteral("Authorization"),
                                  QStringLiteral("Bearer")})
        EXPECT_FALSE(log.contains(secret)) << secret.toStdString();
}

TEST_F(ApiClientTest, TheLogKeepsMethodPathStatusTimeAndErrorButNoPersonalData)
{
    const QJsonObject customer{{QStringLiteral("name"), QStringLiteral("Sok Dara")},
                               {QStringLiteral("phone"), QStringLiteral("+855 12 345 678")}};
    service.on(QStringLiteral("GET"), QStringLiteral("orders/*"), FakeResponse::ok(QJsonObject{{QStringLiteral("customer"), customer}}));
    service.on(QStringLiteral("POST"), QStringLiteral("customers"),
               FakeResponse::failure(422, QStringLiteral("The phone is already used")));
    ApiClientLogCapture capture;
    // The name travels in the query here and comes back in the answer, so both the logged address
    // and the logged body could give it away.
    testing::await(client->get(QStringLiteral("orders/o-1"), FromJson<QJsonValue>{}, {},
                               {{QStringLiteral("search"), QStringLiteral("Sok Dara")}}));
    EXPECT_THROW(testing::await(client->post(QStringLiteral("customers"), QJsonValue(customer))), AppException);
    const QString log = g_log.join(u'\n');
    // The name is checked in its percent-encoded form too, because an address in the log would
    // contain it that way.
    for (const QString &personal : {QStringLiteral("Sok Dara"), QStringLiteral("Sok%20Dara"), QStringLiteral("345 678")})
        EXPECT_FALSE(log.contains(personal)) << personal.toStdString() << " in " << log.toStdString();
    // \S* lets the line show any address before the path. The time must follow the path directly,
    // so a query string in between would break the match.
    static const QRegularExpression answered(QStringLiteral(R"(\[ApiClient\] <-- 200 GET \S*orders/o-1 \d+ ms)"));
    static const QRegularExpression refused(
        QStringLiteral(R"(\[ApiClient\] <-- failed 422 POST \S*customers \d+ ms \w+ The phone is already used)"));
    EXPECT_TRUE(answered.match(log).hasMatch()) << log.toStdString();
    EXPECT_TRUE(refused.match(log).hasMatch()) << log.toStdString();
}

TEST_F(ApiClientTest, SecretsAreBlankedByValueInLogLinesAndFailures)
{
    // The third row sends an empty body, so its secret is known to the client only through this
    // session.
    signIn(QStringLiteral("session-access-1"), QStringLiteral("session-refresh-1"));
    struct Row {
        const char *name;
        QJsonObject sent;
        FakeResponse answer;
        QString secret;
    };
    // Each answer repeats a secret in free text or under a harmless key such as value. Blanking by
    // field name alone would miss these, so the client has to look for the secret's value.
    const QList<Row> rows{
        {"a 422 that echoes the password under another key",
         QJsonObject{{QStringLiteral("identifier"), QStringLiteral("dara")}, {QStringLiteral("password"), QStringLiteral("s3cret-pass")}},
         FakeResponse::body(422, QJsonObject{{QStringLiteral("success"), false},
                                             {QStringLiteral("message"), QStringLiteral("s3cret-pass is too weak")},
                                             {QStringLiteral("errors"), QJsonArray{QJsonObject{{QStringLiteral("field"), QStringLiteral("password")},
                                                                                              {QStringLiteral("value"), QStringLiteral("s3cret-pass")}}}}}),
         QStringLiteral("s3cret-pass")},
        {"a refused envelope that names the one-time code",
         QJsonObject{{QStringLiteral("code"), QStringLiteral("483920")}, {QStringLiteral("temp_token"), QStringLiteral("tmp-77aa")}},
         FakeResponse::body(200, QJsonObject{{QStringLiteral("success"), false},
                                             {QStringLiteral("message"), QStringLiteral("Code 483920 for tmp-77aa is wrong")}}),
         QStringLiteral("483920")},
        {"an answer that echoes the session's refresh token", QJsonObject{},
         FakeResponse::failure(400, QStringLiteral("Unknown token session-refresh-1")), QStringLiteral("session-refresh-1")},
    };
    for (const Row &row : rows) {
        // The path is the same for every row and gets the row's answer just before the call.
        service.on(QStringLiteral("POST"), QStringLiteral("echo"), row.answer);
        ApiClientLogCapture capture;
        QString message;
        QString details;
        try {
            testing::await(client->post(QStringLiteral("echo"), QJsonValue(row.sent)));
            ADD_FAILURE() << row.name << ": must fail";
        } catch (const AppException &e) {
            message = e.message();
            // Details that are not an object become an empty one here and then contain no secret.
            details = QString::fromUtf8(QJsonDocument(e.details().toObject()).toJson());
        }
        // The mask must be present, which shows that the secret was replaced inside the message
        // and not that the message was dropped.
        EXPECT_TRUE(message.contains(QStringLiteral("***"))) << row.name << ": " << message.toStdString();
        // The log, the message and the details are separate ways out, and a secret blanked in one
        // could still appear in another.
        for (const QString &text : QStringList{g_log.join(u'\n'), message, details}) {
            EXPECT_FALSE(text.contains(row.secret)) << row.name << ": " << text.toStdString();
            EXPECT_FALSE(text.contains(QStringLiteral("tmp-77aa"))) << row.name;
        }
    }
}

TEST_F(ApiClientTest, AnAnswerThatIsNotJsonIsNeverShownAsItIs)
{
    // An answer cut inside the token: the status line says 200, the body ends mid-value.
    testing::DroppingServer cut;
    ASSERT_TRUE(cut.start());
    // Content-Length promises 400 bytes, far more than are sent, so the connection ends in the
    // middle of the token. The text is no valid JSON and must not be quoted in an error or a log
    // line.
    cut.answerWith(QStringLiteral("POST /api/v1/auth/login"),
                   "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 400\r\n\r\n"
                   "{\"success\":true,\"data\":{\"access_token\":\"eyWuuKaoJkTMEjF1JxO8.cut-secret-part");
    AppSettings settings;
    settings.apiBaseUrl = cut.baseUrl();
    settings.serviceToken = kServiceToken;
    ApiClient cutClient(auth, settings);
    FakeResponse page;
    page.status = 404;
    // An undefined json value makes the server send raw instead, here an HTML page that contains a
    // password.
    page.json = QJsonValue::Undefined;
    page.raw = "<html>password=hunter22</html>";
    page.contentType = "text/html";
    service.on(QStringLiteral("GET"), QStringLiteral("page"), page);

    ApiClientLogCapture capture;
    QStringList messages;
    try {
        testing::await(cutClient.post(QStringLiteral("auth/login"), QJsonValue(QJsonObject{})));
        ADD_FAILURE() << "a cut answer must fail";
    } catch (const AppException &e) {
        messages.append(e.message());
    }
    try {
        testing::await(client->get(QStringLiteral("page")));
        ADD_FAILURE() << "a 404 must fail";
    } catch (const NotFoundException &e) {
        messages.append(e.message());
    }
    // Both failures give the same fixed text, although one has status 200 and the other 404. The
    // type still follows the status, as the NotFoundException above shows.
    EXPECT_EQ(messages, (QStringList{QStringLiteral("Unexpected response from server"),
                                     QStringLiteral("Unexpected response from server")}));
    const QString log = g_log.join(u'\n');
    EXPECT_TRUE(log.contains(QStringLiteral("auth/login")));
    EXPECT_FALSE(log.contains(QStringLiteral("eyWuuKaoJkTMEjF1JxO8"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("cut-secret-part")));
}

// Qt sends a buffered request again when the connection drops before any answer byte.
class DroppedConnectionTest : public ApiClientTest {
protected:
    // The base SetUp provides stores and auth and builds a client for the ordinary server; that
    // client is then replaced by one that talks to the dropping server.
    void SetUp() override
    {
        ApiClientTest::SetUp();
        ASSERT_TRUE(dropping.start());
        AppSettings settings;
        settings.apiBaseUrl = dropping.baseUrl();
        settings.serviceToken = kServiceToken;
        client = std::make_unique<ApiClient>(auth, settings);
    }
    // Gives no answer to requests that were not scripted with answerWith, so the client sees a
    // dropped connection.
    testing::DroppingServer dropping;
};

TEST_F(DroppedConnectionTest, AWriteReachesTheServiceOnceAndTheCallerGetsTheFailure)
{
    const QJsonValue sale(QJsonObject{{QStringLiteral("total"), 12.5}});
    MultipartForm form;
    // A picked file's name with a quote and a line break stays inside its own header.
    form.files.append({QStringLiteral("file"), QStringLiteral("a\".png\r\nX-Part: 1"), "image/png", QByteArray("png")});
    // The call is stored as a function, because creating its task already starts the request; this
    // way each one begins only when the loop reaches it.
    struct Row {
        const char *arrival;
        std::function<QCoro::Task<ApiResponse<QJsonValue>>()> call;
    };
    // Covers every writing method, with JSON and multipart bodies and the bulk transport. A
    // repeated write could record a sale twice, so one arrival is the limit for each row.
    const QList<Row> rows{
        {"POST /api/v1/pos/sales", [&] { return client->post(QStringLiteral("pos/sales"), sale); }},
        {"POST /api/v1/upload/single", [&] { return client->post(QStringLiteral("upload/single"), form); }},
        {"PUT /api/v1/items/1", [&] { return client->put(QStringLiteral("items/1"), sale); }},
        {"PATCH /api/v1/items/2", [&] { return client->patch(QStringLiteral("items/2"), sale); }},
        {"DELETE /api/v1/items/3", [&] { return client->del(QStringLiteral("items/3")); }},
        {"POST /api/v1/products/p1/uploads/chunk",
         [&] { return client->post(QStringLiteral("products/p1/uploads/chunk"), form, {}, bulk()); }},
    };
    for (const Row &row : rows) {
        // Qt reports the drop only after its own resends, so they would be counted by now.
        EXPECT_THROW(testing::await(row.call()), NetworkException) << row.arrival;
        EXPECT_EQ(dropping.arrivalsOf(QString::fromLatin1(row.arrival)), 1) << row.arrival;
    }
}

TEST_F(DroppedConnectionTest, ARefreshReachesTheServiceOnceAndSignsOut)
{
    signIn(QStringLiteral("access-1"));
    const QByteArray body = QJsonDocument(expired()).toJson(QJsonDocument::Compact);
    // Only the GET has an answer, so the refresh that follows it is dropped. The length is taken
    // from the compact body, because a wrong Content-Length would make this a cut answer instead
    // of an expired token.
    dropping.answerWith(QStringLiteral("GET /api/v1/items"),
                        "HTTP/1.1 401 Unauthorized\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: "
                            + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    // The caller gets the failure of its own request and not the network error of the refresh
    // behind it.
    EXPECT_THROW(testing::await(client->get(QStringLiteral("items"))), ExpiredTokenException);
    EXPECT_EQ(dropping.arrivalsOf(QStringLiteral("POST /api/v1/auth/refresh")), 1);
    // With the refresh lost there is no new token, so the GET is not repeated either.
    EXPECT_EQ(dropping.arrivalsOf(QStringLiteral("GET /api/v1/items")), 1);
    EXPECT_FALSE(testing::await(auth->getAccessToken()).has_value());
}

TEST_F(ApiClientTest, AStreamEndsWithTheFailureOfARefusedConnection)
{
    // A port on which connections are refused, so the failure comes before any HTTP status exists.
    const quint16 port = testing::refusedPort();
    AppSettings settings;
    settings.apiBaseUrl = QStringLiteral("http://127.0.0.1:%1/api/v1/").arg(port);
    ApiClient refused(auth, settings);
    try {
        // The failure is thrown by the await itself; no stream object is handed out for a
        // connection that never opened.
        testing::await(refused.getStream(QStringLiteral("products/analysis/1/stream")));
        FAIL() << "a refused stream must fail";
    } catch (const NetworkException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("No internet connection"));
    }
}

TEST_F(ApiClientTest, AStreamRefreshesAnExpiredTokenAndOpensOnceMore)
{
    signIn(QStringLiteral("access-1"));
    scriptRefresh(refreshed());
    // The refusal is a normal JSON answer, while the accepted request gets an event stream. The
    // client therefore has to judge the first answer before it hands a stream to the caller.
    service.onHandler(QStringLiteral("GET"), QStringLiteral("jobs/*/stream"), [](const FakeRequest &r) {
        if (r.header("authorization") != "Bearer access-2")
            return FakeResponse::body(401, expired());
        FakeResponse events;
        events.json = QJsonValue::Undefined;
        events.raw = "data: {\"progress\":100}\n\n";
        events.contentType = "text/event-stream";
        return events;
    });
    std::unique_ptr<ByteStream> stream = testing::await(client->getStream(QStringLiteral("jobs/7/stream")));
    ASSERT_TRUE(stream);
    QByteArray received;
    bool ended = false;
    // Both handlers are connected before waitUntil spins the event loop, so chunks delivered from
    // there on are collected.
    QObject::connect(stream.get(), &ByteStream::chunk, [&](const QByteArray &bytes) { received += bytes; });
    QObject::connect(stream.get(), &ByteStream::finished, [&] { ended = true; });
    ASSERT_TRUE(testing::waitUntil([&] { return ended; })) << received.toStdString();
    // The bytes arrive unparsed, with the blank line that ends the event, and without the body of
    // the refused first answer.
    EXPECT_EQ(received, QByteArray("data: {\"progress\":100}\n\n"));

    const auto sent = service.requestsTo(QStringLiteral("GET"), QStringLiteral("jobs/7/stream"));
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].header("accept"), QByteArray("text/event-stream"));
    EXPECT_EQ(sent[1].header("x-retry"), QByteArray("true"));
    EXPECT_EQ(service.countOf(QStringLiteral("POST"), QStringLiteral("auth/refresh")), 1);
}

// The kernel lists each mapped library by path in this file, so a loaded libcurl shows up by name.
// If the file cannot be opened the result is false, which is why the caller tests for its
// existence first.
bool apiClientTestCurlMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/libcurl");
}

// The upload library is loaded by the first bulk upload, not by the program's start.
TEST_F(ApiClientTest, TheFirstBulkUploadLoadsTheUploadLibrary)
{
    if (!QFile::exists(QStringLiteral("/proc/self/maps")))
        GTEST_SKIP() << "no /proc here";
    // A loaded library remains in the process, so this test can only judge the first load if it
    // runs before the other bulk uploads.
    if (apiClientTestCurlMapped())
        GTEST_SKIP() << "an earlier upload in this process loaded it";
    signIn(QStringLiteral("access-1"));
    service.on(QStringLiteral("POST"), QStringLiteral("**"), FakeResponse::ok(true));
    // The same form without the bulk option must take the Qt road and leave the library unloaded.
    testing::await(client->post(QStringLiteral("up/plain"), chunkForm(QByteArray(1024, 'p'))));
    EXPECT_FALSE(apiClientTestCurlMapped());
    const auto answer = testing::await(client->post(QStringLiteral("up/bulk"), chunkForm(QByteArray(1024, 'b')), {}, bulk()));
    EXPECT_EQ(answer.data, QJsonValue(true));
    EXPECT_TRUE(apiClientTestCurlMapped());
    EXPECT_EQ(service.countOf(QStringLiteral("POST"), QStringLiteral("up/bulk")), 1);
}

// Media chunks go over the upload transport; the service must see what the other road sends.
TEST_F(ApiClientTest, ABulkUploadArrivesAsTheSameMultipartRequest)
{
    signIn(QStringLiteral("access-1"));
    service.on(QStringLiteral("POST"), QStringLiteral("**"), FakeResponse::ok(true));
    // 307207 bytes: large and not a round number, so the data does not end on a block boundary. It
    // begins with a zero byte, which would cut it short if it were handled as a C string.
    QByteArray data(300 * 1024 + 7, '\0');
    // The pattern repeats only every 251 bytes, for example 28 at index 9, since 279 % 251 is 28.
    // Blocks that were lost, doubled or swapped would therefore not go unnoticed.
    for (qsizetype i = 0; i < data.size(); ++i)
        data[i] = char(i * 31 % 251);
    RequestOptions options = bulk();
    // A line break in a header value would start another header: such a header is not sent.
    options.headers.append({QByteArray("X-Note"), QByteArray("a\r\nX-Injected: 1")});
    options.headers.append({QByteArray("X-Device"), QByteArray("d-7")});
    const auto answer = testing::await(client->post(QStringLiteral("up/bulk"), chunkForm(data), {}, options));
    EXPECT_EQ(answer.data, QJsonValue(true));
    testing::await(client->post(QStringLiteral("up/plain"), chunkForm(data)));

    const auto sent = service.requests();
    ASSERT_EQ(sent.size(), 2);
    // Index 0 is the bulk upload and index 1 the plain one; both must pass the same checks.
    for (const FakeRequest &r : sent) {
        SCOPED_TRACE(r.path.toStdString());
        EXPECT_EQ(r.header("authorization"), QByteArray("Bearer access-1"));
        EXPECT_TRUE(r.header("content-type").startsWith("multipart/form-data; boundary="));
        // An assertion that ends the test, because the lines below index into parts.
        ASSERT_EQ(r.parts.size(), 3);
        EXPECT_EQ(r.parts[0].name, QStringLiteral("uploadId"));
        EXPECT_EQ(r.parts[1].data, QByteArray("0"));
        EXPECT_EQ(r.parts[2].fileName, QStringLiteral("chunk_0"));
        EXPECT_EQ(r.parts[2].contentType, QByteArray("application/octet-stream"));
        // Compared inside EXPECT_TRUE so that a mismatch does not print some 300 KB of binary
        // data.
        EXPECT_TRUE(r.parts[2].data == data);
    }
    EXPECT_EQ(sent[0].header("x-device"), QByteArray("d-7"));
    EXPECT_TRUE(sent[0].header("x-note").isEmpty());
    EXPECT_TRUE(sent[0].header("x-injected").isEmpty());
    // libcurl can add Expect: 100-continue to a large upload and then wait for the server, so the
    // header must be suppressed.
    EXPECT_TRUE(sent[0].header("expect").isEmpty());
}

TEST_F(ApiClientTest, ABulkUploadRefreshesAnExpiredTokenAndIsSentOnceMore)
{
    signIn(QStringLiteral("access-1"));
    scriptRefresh(refreshed());
    service.onHandler(QStringLiteral("POST"), QStringLiteral("up/*"), [](const FakeRequest &r) {
        if (r.header("authorization") == "Bearer access-2")
            return FakeResponse::ok(r.parts.value(2).data.size());
        return FakeResponse::body(401, expired());
    });
    const auto answer =
        testing::await(client->post(QStringLiteral("up/1"), chunkForm(QByteArray(2048, 'x')), {}, bulk()));
    EXPECT_EQ(answer.data, QJsonValue(2048));
    const auto sent = service.requestsTo(QStringLiteral("POST"), QStringLiteral("up/1"));
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[1].header("x-retry"), QByteArray("true"));
    EXPECT_EQ(service.countOf(QStringLiteral("POST"), QStringLiteral("auth/refresh")), 1);
}

TEST_F(ApiClientTest, ABulkUploadFailsAsTheOtherRequestsDo)
{
    service.on(QStringLiteral("POST"), QStringLiteral("up/missing"),
               FakeResponse::body(404, QJsonObject{{QStringLiteral("success"), false},
                                                   {QStringLiteral("message"), QStringLiteral("Upload not found")}}));
    // The answer comes after 20 seconds while the limit is 300 ms, so only the client's own
    // time-out can end the call early.
    FakeResponse slow = FakeResponse::ok(true);
    slow.delayMs = 20000;
    service.on(QStringLiteral("POST"), QStringLiteral("up/slow"), slow);
    const MultipartForm form = chunkForm(QByteArray(1000, 'c'));
    try {
        testing::await(client->post(QStringLiteral("up/missing"), form, {}, bulk()));
        ADD_FAILURE() << "a 404 must fail";
    } catch (const NotFoundException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Upload not found"));
    }
    // Nothing moves for longer than the limit: a time-out, well before the late answer.
    EXPECT_THROW(testing::await(client->post(QStringLiteral("up/slow"), form, {}, bulk(300))), TimeoutException);

    const quint16 port = testing::refusedPort();
    AppSettings settings;
    settings.apiBaseUrl = QStringLiteral("http://127.0.0.1:%1/api/v1/").arg(port);
    ApiClient refused(auth, settings);
    // The bulk transport reports errors of its own, which have to be translated into the same
    // family as those of Qt.
    EXPECT_THROW(testing::await(refused.post(QStringLiteral("up/1"), form, {}, bulk())), NetworkException);
}

// Destroys the client while a bulk upload is waiting for its answer, and checks that this neither
// blocks for the full delay nor leaves the caller suspended.
TEST_F(ApiClientTest, AClientClosedDuringABulkUploadEndsItAtOnce)
{
    FakeResponse slow = FakeResponse::ok(true);
    slow.delayMs = 60000;
    service.on(QStringLiteral("POST"), QStringLiteral("up/slow"), slow);
    bool ended = false;
    QString failure;
    // The captures live in the lambda object and not in the coroutine, so it is kept in a named
    // variable for as long as the coroutine runs. A temporary lambda would leave dangling
    // references after the first suspension.
    auto run = [&]() -> QCoro::Task<> {
        try {
            co_await client->post(QStringLiteral("up/slow"), chunkForm(QByteArray(4096, 's')), {}, bulk());
        } catch (const AppException &e) {
            failure = QString::fromLatin1(e.typeName());
        }
        ended = true;
    };
    auto task = run();
    // Closing only after the request has reached the server makes sure that a running transfer is
    // interrupted, not one that has yet to begin.
    ASSERT_TRUE(testing::waitUntil([&] { return service.countOf(QStringLiteral("POST"), QStringLiteral("up/slow")) == 1; }));
    QElapsedTimer closing;
    closing.start();
    client.reset();
    // Closing waits only for the transfer to notice, not for the minute-long answer.
    EXPECT_LT(closing.elapsed(), 20000);
    // The coroutine is resumed with an exception and so comes to its end; a caller that was never
    // resumed would leave ended false.
    ASSERT_TRUE(testing::waitUntil([&] { return ended; }));
    EXPECT_FALSE(failure.isEmpty());
}

} // namespace
} // namespace zv
