/*
 * Runs SocketService against a fake service that accepts web sockets, records what it receives and
 * can send frames or drop the line. Signing in through AuthService or calling connect opens the
 * channel; the client then joins, subscribes to its store's topic if it has one, and pings at an
 * interval. Incoming frames pass through NotificationService into a list of shown toasts. Most of
 * this happens in the event loop, so the tests wait for a condition, or spin for a fixed time when
 * they must show that nothing happens. The first tests check the address, delay and channel rules
 * without a connection.
 */
#include "core/services/socket_service.h"

#include "core/routing/navigator.h"
#include "core/services/auth_service.h"
#include "core/services/notification_service.h"
#include "core/storage/preferences.h"
#include "core/storage/secure_storage.h"
#include "support/fake_service.h"
#include "core/services/translator.h"
#include "support/wait.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace zv {
namespace {

using testing::FakeService;
using testing::spinFor;
using testing::waitUntil;

QJsonObject parse(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

QString text(const QJsonObject &o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// Decodes fully, so %2B comes back as + and the result can be compared with the original text.
QString queryValue(const QUrl &url, const QString &key)
{
    return QUrlQuery(url).queryItemValue(key, QUrl::FullyDecoded);
}

// Collects every log line written while it lives.
class LogCapture {
public:
    // The list is shared by all captures, so lines from an earlier one are dropped first. While
    // installed, the handler only collects and passes nothing on to the previous one.
    LogCapture()
    {
        lines().clear();
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    // Static because Qt takes a plain function as its message handler, with no object to carry the
    // list.
    static QStringList &lines()
    {
        static QStringList all;
        return all;
    }

private:
    static void handle(QtMsgType, const QMessageLogContext &, const QString &message) { lines().append(message); }
    QtMessageHandler m_previous;
};

TEST(SocketUrl, IsTheRestOriginWithWebSocketSchemeFixedPathAndSessionQuery)
{
    struct Case {
        const char *base;
        std::optional<QString> token;
        std::optional<QString> userId;
        const char *expected;
    };
    const QList<Case> cases{
        {"https://api.zv.test:8443/gateway/api/v1/", QStringLiteral("tok"), QStringLiteral("u1"),
         "wss://api.zv.test:8443/ws/notifications?token=tok&userId=u1"},
        {"http://0.0.0.0:3000/api/v1/", std::nullopt, QStringLiteral("u1"),
         "ws://127.0.0.1:3000/ws/notifications?userId=u1"},
        {"https://api.zv.test/api/v1/", QStringLiteral("tok"), QStringLiteral("u1"),
         "wss://api.zv.test/ws/notifications?token=tok&userId=u1"},
        {"https://api.zv.test:443/api/v1/", std::nullopt, QStringLiteral("u1"),
         "wss://api.zv.test/ws/notifications?userId=u1"},
        {"http://127.0.0.1:80/api/v1/", std::nullopt, std::nullopt, "ws://127.0.0.1/ws/notifications"},
    };
    for (const Case &c : cases) {
        const QUrl url = SocketService::buildUrl(QString::fromLatin1(c.base), c.token, c.userId);
        EXPECT_EQ(url.toString(QUrl::FullyEncoded).toStdString(), std::string(c.expected)) << c.base;
    }
}

// Each reserved character here could damage the query if left bare: & would start a new parameter
// and + may be read as a space. The check is on the decoded value, so any correct escaping passes.
TEST(SocketUrl, CarriesATokenWithReservedCharactersUnchanged)
{
    const QString token = QStringLiteral("a+b/c=d&e f");
    const QUrl url =
        SocketService::buildUrl(QStringLiteral("http://127.0.0.1:1/api/v1/"), token, QStringLiteral("u&1"));
    EXPECT_EQ(queryValue(url, QStringLiteral("token")), token);
    EXPECT_EQ(queryValue(url, QStringLiteral("userId")), QStringLiteral("u&1"));
}

// Only the token's value is replaced; its key and the user id remain readable in the log.
TEST(SocketUrl, IsLoggedWithTheTokenMasked)
{
    const QUrl url = SocketService::buildUrl(QStringLiteral("https://api.zv.test/api/v1/"),
                                             QStringLiteral("secret-token"), QStringLiteral("u1"));
    const QString masked = SocketService::maskedUrl(url);
    EXPECT_FALSE(masked.contains(QStringLiteral("secret-token"))) << masked.toStdString();
    EXPECT_EQ(masked, QStringLiteral("wss://api.zv.test/ws/notifications?token=***&userId=u1"));
}

// Attempts count from 0 and each delay is one and a half times the last: 800, 1200, 1800, 2700,
// 4050. The next would be 6075 and is cut to 5000, where it stays.
TEST(SocketReconnect, DelaysGrowByHalfFromEightHundredMillisecondsAndStopAtFiveSeconds)
{
    const QList<int> expected{800, 1200, 1800, 2700, 4050, 5000, 5000, 5000};
    for (int attempt = 0; attempt < expected.size(); ++attempt)
        EXPECT_EQ(SocketService::reconnectDelayMs(attempt), expected[attempt]) << "attempt " << attempt;
    EXPECT_EQ(SocketTimings{}.pingIntervalMs, 30000);
}

// order_stock_update mentions stock as well as an order, so the order rule has to be tried before
// the inventory one. Case does not matter, and a type that fits no rule, the empty one included,
// goes to general.
TEST(SocketChannel, NotificationTypesSortIntoChannelsOrdersFirst)
{
    const QList<std::pair<const char *, const char *>> cases{
        {"NEW_ORDER", "order"},       {"order_stock_update", "order"}, {"low_stock", "inventory"},
        {"restock", "inventory"},     {"inventory_alert", "inventory"}, {"pos_sale", "pos"},
        {"payment_received", "pos"}, {"review", "general"},            {"", "general"},
    };
    for (const auto &[type, channel] : cases)
        EXPECT_EQ(SocketService::channelForType(QString::fromLatin1(type)), QString::fromLatin1(channel)) << type;
}

// A copy of the toast's fields that outlives the callback. Keeping onAction lets a test press the
// button later.
struct Shown {
    QString title;
    QString message;
    QString actionLabel;
    int durationMs = 0;
    std::function<void()> onAction;
};

QWidget *socketServiceAnyRoute(const RouteSettings &settings)
{
    return new QLabel(settings.name);
}

class SocketServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Translator::instance().load();
        ASSERT_TRUE(fake.start());
        // Both stores are shared through static setters, so TearDown has to take them out again.
        Preferences::setShared(std::make_shared<Preferences>(dir.path() + QStringLiteral("/prefs.ini")));
        SecureStorage::setShared(std::make_shared<InMemorySecureStorage>());
        auth = std::make_shared<AuthService>();
        navigator.push(QStringLiteral("/"));
        // Gets no box store, since these tests look only at the toasts.
        notifications = std::make_shared<NotificationService>(
            nullptr, [this](QWidget *, const NotificationToast &toast) {
                shown.append(Shown{toast.title, toast.message, toast.actionLabel, toast.durationMs, toast.onAction});
            });
        notifications->setNavigator(&navigator);
    }
    void TearDown() override
    {
        // Destroys the socket while the shared stores are still set, so it is not left running
        // without them.
        socket.reset();
        Preferences::setShared(nullptr);
        SecureStorage::setShared(nullptr);
    }

    // Replaces any earlier socket, so a reference from a previous call is no longer valid. The
    // timings are, in milliseconds, the ping interval, the first reconnect delay and the longest
    // one. init does not open the channel by itself, even with a user signed in, so tests can
    // still choose how it opens.
    SocketService &makeSocket(SocketTimings timings = {}, QString baseUrl = {})
    {
        AppSettings settings;
        settings.apiBaseUrl = baseUrl.isEmpty() ? fake.baseUrl() : baseUrl;
        socket = std::make_unique<SocketService>(auth, notifications, settings, timings);
        testing::await(socket->init());
        return *socket;
    }

    // Signs in and lets the announcement of the user pass before returning.
    void signIn(const QString &userId, std::optional<QString> storeId = std::nullopt,
                const QString &token = QStringLiteral("access-1"))
    {
        // The spy must exist before setAuth, or an announcement made during the call would be
        // missed. Waiting for it matters because a socket reacts to a change of user: one made
        // after this returns does not pick up the old announcement and connect on its own.
        QSignalSpy announced(auth.get(), &AuthService::userChanged);
        AuthResponse response;
        response.accessToken = token;
        response.refreshToken = QStringLiteral("refresh-1");
        User user;
        user.id = userId;
        user.userName = QStringLiteral("seller");
        user.storeId = std::move(storeId);
        response.user = user;
        testing::await(auth->setAuth(response));
        ASSERT_TRUE(waitUntil([&] { return announced.count() == 1; }));
    }

    // The client can count as connected before the service has read anything, so this also waits
    // for the first message to arrive.
    void connectAs(const QString &userId)
    {
        testing::await(socket->connect(userId));
        ASSERT_TRUE(socket->isConnected());
        ASSERT_TRUE(waitUntil([&] { return !fake.socketMessages().isEmpty(); }));
    }

    QList<QJsonObject> received() const
    {
        QList<QJsonObject> out;
        for (const QString &m : fake.socketMessages())
            out.append(parse(m));
        return out;
    }

    // Puts the id under data, where the service looks for it. Without an id there is no data key
    // at all.
    static QString notification(const QString &message, const QString &id = {})
    {
        QJsonObject o{{QStringLiteral("type"), QStringLiteral("notification")}, {QStringLiteral("message"), message}};
        if (!id.isEmpty())
            o.insert(QStringLiteral("data"), QJsonObject{{QStringLiteral("notification_id"), id}});
        return text(o);
    }

    // Sends a last notification and waits until it is shown, so everything before it is done.
    void flush()
    {
        // Frames on one connection arrive in order, so once this is shown the earlier ones have
        // been handled. It has no id and so cannot be dropped as a repeat.
        fake.sendToSockets(notification(QStringLiteral("sentinel")));
        ASSERT_TRUE(waitUntil([&] { return !shown.isEmpty() && shown.last().message == u"sentinel"; }));
        // Removed so that tests count only their own toasts.
        shown.removeLast();
    }

    QTemporaryDir dir;
    FakeService fake;
    std::shared_ptr<AuthService> auth;
    QStackedWidget host;
    Navigator navigator{&host, socketServiceAnyRoute, QStringLiteral("/")};
    QList<Shown> shown;
    std::shared_ptr<NotificationService> notifications;
    std::unique_ptr<SocketService> socket;
};

// The store id has blanks around it, and the topic must use the trimmed form: "  store-9 " gives
// store:store-9. The join has to come first, with the subscription after it.
TEST_F(SocketServiceTest, JoinsThenSubscribesToTheStoreTopicAfterTheHandshakeAndNeverLogsTheToken)
{
    signIn(QStringLiteral("user-1"), QStringLiteral("  store-9 "), QStringLiteral("secret-access"));
    makeSocket();
    // Starts before the connection is opened, so the line with the address is among those
    // collected.
    LogCapture log;
    connectAs(QStringLiteral("user-1"));
    ASSERT_TRUE(waitUntil([&] { return fake.socketMessages().size() >= 2; }));

    EXPECT_EQ(received().value(0), (QJsonObject{{QStringLiteral("type"), QStringLiteral("join")},
                                                {QStringLiteral("userId"), QStringLiteral("user-1")}}));
    EXPECT_EQ(received().value(1), (QJsonObject{{QStringLiteral("type"), QStringLiteral("subscribe")},
                                                {QStringLiteral("topic"), QStringLiteral("store:store-9")}}));
    ASSERT_EQ(fake.socketUrls().size(), 1);
    const QUrl url = fake.socketUrls().first();
    EXPECT_EQ(url.path(), QStringLiteral("/ws/notifications"));
    EXPECT_EQ(queryValue(url, QStringLiteral("token")), QStringLiteral("secret-access"));
    EXPECT_EQ(queryValue(url, QStringLiteral("userId")), QStringLiteral("user-1"));

    // At least one masked address must be found; otherwise the missing token below would prove
    // nothing, as the log might just be empty.
    EXPECT_TRUE(LogCapture::lines().filter(QStringLiteral("token=***")).size() >= 1);
    EXPECT_TRUE(LogCapture::lines().filter(QStringLiteral("secret-access")).isEmpty());
}

TEST_F(SocketServiceTest, AUserWithoutAStoreJoinsButSubscribesToNothing)
{
    // No store, an empty store id and one made of blanks must all behave the same.
    for (const std::optional<QString> &storeId : {std::optional<QString>(), std::optional<QString>(QString()),
                                                  std::optional<QString>(QStringLiteral("   "))}) {
        // The previous socket goes before the next sign-in, so it cannot react to the announcement
        // and add messages.
        socket.reset();
        fake.clearSocketMessages();
        signIn(QStringLiteral("user-1"), storeId);
        makeSocket(SocketTimings{30, 800, 5000});
        connectAs(QStringLiteral("user-1"));
        // The first ping comes after anything sent with the join.
        ASSERT_TRUE(waitUntil([&] { return received().last().value(QLatin1String("type")).toString() == u"ping"; }));
        EXPECT_EQ(received().value(0).value(QLatin1String("type")), QStringLiteral("join"));
        // A ping straight after the join shows that no subscription went out between them.
        EXPECT_EQ(received().value(1).value(QLatin1String("type")), QStringLiteral("ping"));
        testing::await(socket->disconnect());
    }
}

TEST_F(SocketServiceTest, PingsEveryIntervalWhileConnected)
{
    signIn(QStringLiteral("user-1"));
    makeSocket(SocketTimings{60, 800, 5000});
    QElapsedTimer clock;
    clock.start();
    connectAs(QStringLiteral("user-1"));
    auto pings = [&] {
        // Matches complete objects, so a ping with extra fields would not be counted.
        return received().count(QJsonObject{{QStringLiteral("type"), QStringLiteral("ping")}});
    };
    ASSERT_TRUE(waitUntil([&] { return pings() >= 3; }));
    // The clock starts before connecting, so three pings at 60 ms need about 180 ms. The 15 ms
    // taken off allow for timers that fire slightly early.
    EXPECT_GE(clock.elapsed(), 3 * 60 - 15);
    EXPECT_EQ(received().first().value(QLatin1String("type")), QStringLiteral("join"));
}

// Follows the attempt counter through one drop: it becomes 1 when the retry is scheduled and
// returns to 0 once the channel is open again.
TEST_F(SocketServiceTest, ReconnectsAfterTheLineDropsAndJoinsAgain)
{
    signIn(QStringLiteral("user-1"));
    makeSocket(SocketTimings{30000, 200, 5000});
    connectAs(QStringLiteral("user-1"));
    // Clears the first join, so the one checked below must belong to the new connection.
    fake.clearSocketMessages();

    QElapsedTimer clock;
    clock.start();
    fake.dropSockets();
    ASSERT_TRUE(waitUntil([&] { return socket->isReconnectPending(); }));
    EXPECT_EQ(socket->reconnectAttempts(), 1);
    ASSERT_TRUE(waitUntil([&] { return fake.socketUrls().size() == 2 && !fake.socketMessages().isEmpty(); }));
    // The first delay is 200 ms; 180 leaves room for an early timer and would still catch a retry
    // without any delay.
    EXPECT_GE(clock.elapsed(), 180);
    EXPECT_EQ(received().first().value(QLatin1String("type")), QStringLiteral("join"));
    EXPECT_TRUE(socket->isConnected());
    EXPECT_EQ(socket->reconnectAttempts(), 0);
    EXPECT_EQ(fake.openSocketCount(), 1);
}

TEST_F(SocketServiceTest, AnUnreachableServiceIsRetriedWithGrowingDelaysUntilConnectStartsOver)
{
    QString deadBase;
    {
        // Starting a service and letting it go at the end of the block gives an address where
        // nothing listens any more.
        FakeService gone;
        ASSERT_TRUE(gone.start());
        deadBase = gone.baseUrl();
    }
    signIn(QStringLiteral("user-1"));
    makeSocket(SocketTimings{30000, 10, 40}, deadBase);
    testing::await(socket->connect(QStringLiteral("user-1")));
    EXPECT_FALSE(socket->isConnected());
    // connect returns after the failed try instead of waiting for a success, and the first retry
    // is already counted.
    EXPECT_EQ(socket->reconnectAttempts(), 1);
    ASSERT_TRUE(waitUntil([&] { return socket->reconnectAttempts() >= 5; }));

    // A new call starts the counter over: it had reached at least 5, and after one more failure it
    // reads 1 and not 6.
    testing::await(socket->connect(QStringLiteral("user-1")));
    EXPECT_EQ(socket->reconnectAttempts(), 1);
}

// A scheme without a web socket counterpart must be treated like any failed opening: connect
// returns and retries are scheduled.
TEST_F(SocketServiceTest, ABaseUrlTheChannelCannotUseFailsTheOpeningInsteadOfHangingIt)
{
    signIn(QStringLiteral("user-1"));
    makeSocket(SocketTimings{30000, 10, 40}, QStringLiteral("ftp://127.0.0.1:1/api/v1/"));
    testing::await(socket->connect(QStringLiteral("user-1")), 3000);
    EXPECT_FALSE(socket->isConnected());
    EXPECT_TRUE(socket->isReconnectPending());
    ASSERT_TRUE(waitUntil([&] { return socket->reconnectAttempts() >= 3; }));
}

// Repeats are recognised by id and not by text: "again" is dropped because n-1 was already seen,
// while the two "no id" messages are the same and both appear.
TEST_F(SocketServiceTest, ShowsOneToastPerNotificationId)
{
    signIn(QStringLiteral("user-1"));
    makeSocket();
    connectAs(QStringLiteral("user-1"));

    fake.sendToSockets(notification(QStringLiteral("first"), QStringLiteral("n-1")));
    fake.sendToSockets(notification(QStringLiteral("again"), QStringLiteral("n-1")));
    fake.sendToSockets(notification(QStringLiteral("second"), QStringLiteral("n-2")));
    fake.sendToSockets(notification(QStringLiteral("no id")));
    fake.sendToSockets(notification(QStringLiteral("no id")));
    flush();

    QStringList messages;
    for (const Shown &s : shown)
        messages.append(s.message);
    EXPECT_EQ(messages, (QStringList{QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("no id"),
                                     QStringLiteral("no id")}));
    EXPECT_EQ(shown.first().title, QStringLiteral("ZV Store"));
    EXPECT_EQ(shown.first().actionLabel, QStringLiteral("View"));
    EXPECT_EQ(shown.first().durationMs, 4000);
}

// The memory holds 200 ids, oldest out first. id-0 to id-199 fill it, so "0 again" is dropped, and
// that repeat does not renew id-0's place. id-200 then pushes id-0 out, so "0 once more" is shown.
// That makes 200 + 1 + 1 = 202 toasts; had the repeat renewed id-0, the last one would be missing.
TEST_F(SocketServiceTest, AnIdIsShownAgainOnlyOnceTwoHundredNewerIdsHavePassed)
{
    signIn(QStringLiteral("user-1"));
    makeSocket();
    connectAs(QStringLiteral("user-1"));

    for (int i = 0; i < 200; ++i)
        fake.sendToSockets(notification(QString::number(i), QStringLiteral("id-%1").arg(i)));
    fake.sendToSockets(notification(QStringLiteral("0 again"), QStringLiteral("id-0")));
    fake.sendToSockets(notification(QStringLiteral("200"), QStringLiteral("id-200")));
    fake.sendToSockets(notification(QStringLiteral("0 once more"), QStringLiteral("id-0")));
    flush();

    ASSERT_EQ(shown.size(), 202);
    EXPECT_EQ(shown[200].message, QStringLiteral("200"));
    EXPECT_EQ(shown[201].message, QStringLiteral("0 once more"));
}

// A missing title becomes "ZV Store" but an empty one stays empty, and either title or message
// alone is enough. A title, message, id or notification type of the wrong kind drops the whole
// frame, while data that is not an object is merely ignored.
TEST_F(SocketServiceTest, ReadsTitlesTrimmedAndDropsMalformedOrForeignMessages)
{
    signIn(QStringLiteral("user-1"));
    makeSocket();
    connectAs(QStringLiteral("user-1"));

    struct Case {
        const char *frame;
        bool shown;
        const char *title;
        const char *message;
    };
    const QList<Case> cases{
        {R"({"type":"notification","message":"Hi"})", true, "ZV Store", "Hi"},
        {R"({"type":"notification","title":"","message":"Hi"})", true, "", "Hi"},
        {R"({"type":"notification","title":"  New order ","message":"  #12  "})", true, "New order", "#12"},
        {R"({"type":"notification","title":"Only a title"})", true, "Only a title", ""},
        {R"({"type":"notification","message":"x","data":"not an object"})", true, "ZV Store", "x"},
        {R"({"type":"notification","title":"  ","message":" "})", false, "", ""},
        {R"({"type":"notification","title":5,"message":"x"})", false, "", ""},
        {R"({"type":"notification","message":["x"]})", false, "", ""},
        {R"({"type":"notification","message":"x","data":{"notification_id":7}})", false, "", ""},
        {R"({"type":"notification","message":"x","data":{"notification_type":true}})", false, "", ""},
        {R"({"type":"announcement","message":"x"})", false, "", ""},
        {R"(["type","notification"])", false, "", ""},
        {R"(not json at all)", false, "", ""},
    };
    for (const Case &c : cases) {
        shown.clear();
        fake.sendToSockets(QString::fromUtf8(c.frame));
        // Shows that a dropped frame gave no toast without a timed wait, and also that the channel
        // still works after it.
        flush();
        ASSERT_EQ(shown.size(), c.shown ? 1 : 0) << c.frame;
        if (c.shown) {
            EXPECT_EQ(shown.first().title, QString::fromUtf8(c.title)) << c.frame;
            EXPECT_EQ(shown.first().message, QString::fromUtf8(c.message)) << c.frame;
        }
    }

    // A notification with no text is not shown, but its id still counts as seen.
    shown.clear();
    fake.sendToSockets(QStringLiteral(R"({"type":"notification","data":{"notification_id":"quiet"}})"));
    // Has text but repeats the id, so it is dropped as already seen.
    fake.sendToSockets(notification(QStringLiteral("loud"), QStringLiteral("quiet")));
    flush();
    EXPECT_TRUE(shown.isEmpty());
}

// Follows one frame the whole way: socket, notification service, toast, action, navigator. The
// screen and order id sit at the top level of the frame beside the text.
TEST_F(SocketServiceTest, TheToastsActionOpensThePageTheMessageNames)
{
    signIn(QStringLiteral("user-1"));
    makeSocket();
    connectAs(QStringLiteral("user-1"));
    fake.sendToSockets(QStringLiteral(
        R"({"type":"notification","title":"New order","message":"#7","screen":"order_detail","order_id":"ord-7"})"));
    ASSERT_TRUE(waitUntil([&] { return shown.size() == 1; }));

    shown.first().onAction();
    EXPECT_EQ(navigator.currentRoute().name, QStringLiteral("/order-detail"));
    EXPECT_EQ(navigator.currentRoute().arguments.toMap().value(QStringLiteral("orderId")), QStringLiteral("ord-7"));
}

// The user is still signed in here, and a return to the foreground would normally open the channel
// for them. An explicit disconnect must therefore hold until something asks for a connection
// again.
TEST_F(SocketServiceTest, AfterDisconnectNeitherTheTimerNorAForegroundReturnReopens)
{
    signIn(QStringLiteral("user-1"));
    makeSocket(SocketTimings{30000, 50, 5000});
    connectAs(QStringLiteral("user-1"));

    testing::await(socket->disconnect());
    EXPECT_FALSE(socket->isConnected());
    EXPECT_FALSE(socket->userId());
    ASSERT_TRUE(waitUntil([&] { return fake.openSocketCount() == 0; }));
    socket->onApplicationStateChanged(Qt::ApplicationActive);
    // With a first delay of 50 ms, a retry left running would have reached the service well within
    // this time.
    spinFor(300);
    EXPECT_EQ(fake.socketUrls().size(), 1);
    EXPECT_FALSE(socket->isReconnectPending());
}

// Here the line is already down and a retry is waiting, so disconnect has no open socket to close
// and must stop the timer instead. Spinning for 500 ms covers the 200 ms delay.
TEST_F(SocketServiceTest, DisconnectCancelsAPendingReconnect)
{
    signIn(QStringLiteral("user-1"));
    makeSocket(SocketTimings{30000, 200, 5000});
    connectAs(QStringLiteral("user-1"));
    fake.dropSockets();
    ASSERT_TRUE(waitUntil([&] { return socket->isReconnectPending(); }));

    testing::await(socket->disconnect());
    EXPECT_FALSE(socket->isReconnectPending());
    socket->onApplicationStateChanged(Qt::ApplicationActive);
    spinFor(500);
    EXPECT_EQ(fake.socketUrls().size(), 1);
    EXPECT_EQ(fake.openSocketCount(), 0);
}

// connect is never called here: the socket exists before the sign-in and acts on the announcement
// of the user alone.
TEST_F(SocketServiceTest, FollowsTheSignedInUserAcrossSignOutAndSignIn)
{
    makeSocket(SocketTimings{30000, 50, 5000});
    signIn(QStringLiteral("user-1"));
    ASSERT_TRUE(waitUntil([&] { return fake.openSocketCount() == 1 && socket->isConnected(); }));
    EXPECT_EQ(queryValue(fake.socketUrls().last(), QStringLiteral("userId")), QStringLiteral("user-1"));

    testing::await(auth->logout());
    ASSERT_TRUE(waitUntil([&] { return fake.openSocketCount() == 0 && !socket->userId(); }));
    // The closed line after a logout must not be taken for a drop and retried.
    spinFor(300);
    EXPECT_EQ(fake.socketUrls().size(), 1);

    signIn(QStringLiteral("user-2"), std::nullopt, QStringLiteral("access-2"));
    ASSERT_TRUE(waitUntil([&] { return fake.openSocketCount() == 1 && socket->isConnected(); }));
    EXPECT_EQ(queryValue(fake.socketUrls().last(), QStringLiteral("userId")), QStringLiteral("user-2"));
    // The second connection must use the new session's token, not one kept from the first user.
    EXPECT_EQ(queryValue(fake.socketUrls().last(), QStringLiteral("token")), QStringLiteral("access-2"));
}

// Going inactive or hidden opens nothing. Becoming active opens the channel once, and a second
// activation while it is connected must not add another.
TEST_F(SocketServiceTest, ReturningToTheForegroundOpensTheChannelForTheSignedInUserOnce)
{
    signIn(QStringLiteral("user-1"));
    makeSocket();
    socket->onApplicationStateChanged(Qt::ApplicationInactive);
    socket->onApplicationStateChanged(Qt::ApplicationHidden);
    spinFor(100);
    EXPECT_TRUE(fake.socketUrls().isEmpty());

    socket->onApplicationStateChanged(Qt::ApplicationActive);
    ASSERT_TRUE(waitUntil([&] { return socket->isConnected(); }));
    EXPECT_EQ(socket->userId(), QStringLiteral("user-1"));
    socket->onApplicationStateChanged(Qt::ApplicationActive);
    spinFor(100);
    EXPECT_EQ(fake.socketUrls().size(), 1);
    EXPECT_EQ(fake.openSocketCount(), 1);
}

} // namespace
} // namespace zv
