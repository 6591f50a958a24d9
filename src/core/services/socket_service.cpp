/*
 * Keeps one WebSocket open for the signed-in user and passes the notifications arriving on it to
 * the notification service. Sign-ins, the reconnect timer and the return to the foreground lead to
 * openChannel(), which gets a token, waits for the handshake, then joins, subscribes and starts
 * pinging. A failed handshake or a lost line leads to scheduleReconnect(). The handlers share a
 * few fields: m_channel tells the current socket from replaced ones, m_opening decides who reports
 * a failure, m_manuallyDisconnected blocks reopening, and m_openings keeps an outdated opening
 * from going on past its wait.
 */
#include "core/services/socket_service.h"

#include "core/services/auth_service.h"
#include "core/services/notification_service.h"
#include "core/utils/async.h"

#include <QCoro/QCoroSignal>
#include <QDebug>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QTimer>
#include <QWebSocket>

#include <algorithm>
#include <cmath>
#include <utility>

namespace zv {

namespace {

const QString socketServiceTag = QStringLiteral("SocketService");
// QWebSocket has both a getter and a signal called error, so the signal has to be picked by its
// argument type.
const auto channelError = qOverload<QAbstractSocket::SocketError>(&QWebSocket::error);

// Reports the end of one handshake, once: true when connected, false on an error, a close or
// the channel going away. Once only, because each report is delivered queued and a second one
// would resume the waiting coroutine wherever it stands next.
class HandshakeWaiter final : public QObject {
    Q_OBJECT
public:
    explicit HandshakeWaiter(QWebSocket *channel)
    {
        QObject::connect(channel, &QWebSocket::connected, this, [this] { report(true); });
        QObject::connect(channel, channelError, this, [this] { report(false); });
        QObject::connect(channel, &QWebSocket::disconnected, this, [this] { report(false); });
        QObject::connect(channel, &QObject::destroyed, this, [this] { report(false); });
    }
    // Set once reported; a channel may fail inside open() already (a URL it cannot use).
    std::optional<bool> result() const { return m_result; }
Q_SIGNALS:
    void finished(bool connected);

private:
    void report(bool connected)
    {
        // A failing channel can emit both an error and a disconnect; the stored result lets only
        // the first one through.
        if (m_result)
            return;
        // Stored before the signal goes out, so that result() also answers when nobody was waiting
        // yet.
        m_result = connected;
        Q_EMIT finished(connected);
    }
    std::optional<bool> m_result;
};

// Text of an optional text field: nullopt when absent or null, false in `ok` for another kind.
std::optional<QString> textField(const QJsonObject &o, const char *key, bool &ok)
{
    // `ok` is only ever set to false here, so one flag can collect the outcome of several reads.
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isString()) {
        ok = false;
        return std::nullopt;
    }
    return v.toString();
}

} // namespace

SocketService::SocketService(std::shared_ptr<AuthService> auth, std::shared_ptr<NotificationService> notifications,
                             AppSettings settings, SocketTimings timings, QObject *parent)
    : QObject(parent), m_auth(std::move(auth)), m_notifications(std::move(notifications)),
      m_settings(std::move(settings)), m_timings(timings), m_reconnectTimer(new QTimer(this)),
      m_pingTimer(new QTimer(this))
{
    m_reconnectTimer->setSingleShot(true);
    QObject::connect(m_reconnectTimer, &QTimer::timeout, this, [this] {
        // openChannel() runs as its own job here, as no caller is there to wait for the attempt.
        if (!m_manuallyDisconnected)
            (void)openChannel();
    });
    m_pingTimer->setInterval(m_timings.pingIntervalMs);
    QObject::connect(m_pingTimer, &QTimer::timeout, this, [this] {
        if (m_connected)
            sendJson(QJsonObject{{QStringLiteral("type"), QStringLiteral("ping")}});
    });
    if (m_auth)
        QObject::connect(m_auth.get(), &AuthService::userChanged, this, &SocketService::onUserChanged);
}

SocketService::~SocketService()
{
    // An opening still waiting for its handshake is dropped where it waits.
    m_openings.drop();
    // Set before closing, so that nothing on the way down can schedule a reconnect.
    m_manuallyDisconnected = true;
    closeChannel();
}

bool SocketService::isReconnectPending() const
{
    return m_reconnectTimer->isActive();
}

QCoro::Task<> SocketService::init()
{
    if (m_initialised)
        co_return;
    // Set at the first call, since connecting the state signal twice would run the handler twice
    // per change. Without a GUI application there is no such signal to follow.
    m_initialised = true;
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QObject::connect(app, &QGuiApplication::applicationStateChanged, this,
                         &SocketService::onApplicationStateChanged);
}

QCoro::Task<> SocketService::connect(QString userId)
{
    m_userId = std::move(userId);
    m_manuallyDisconnected = false;
    // A fresh connect starts again at the shortest reconnect delay.
    m_reconnectAttempts = 0;
    co_await openChannel();
}

QCoro::Task<> SocketService::disconnect()
{
    m_manuallyDisconnected = true;
    m_userId.reset();
    m_reconnectAttempts = 0;
    m_reconnectTimer->stop();
    m_openings.drop();
    // The dropped opening never reaches the line that clears this flag, so it is cleared here.
    // Left set, it would make the foreground handler believe an opening is still under way.
    m_opening = false;
    closeChannel();
    co_return;
}

void SocketService::onUserChanged(const std::optional<User> &user)
{
    // A user with an empty id falls through both branches: the current connection is neither
    // replaced nor closed.
    if (user && !user->id.isEmpty())
        detach(connect(user->id), socketServiceTag);
    else if (!user)
        detach(disconnect(), socketServiceTag);
}

void SocketService::onApplicationStateChanged(Qt::ApplicationState state)
{
    if (state != Qt::ApplicationActive || m_manuallyDisconnected)
        return;
    // Before any connect() there is no remembered id, so the signed-in user's id is taken from the
    // auth service.
    std::optional<QString> id = m_userId;
    if (!id && m_auth && m_auth->authResponse() && m_auth->authResponse()->user)
        id = m_auth->authResponse()->user->id;
    if (!id || id->isEmpty())
        return;
    m_userId = id;
    // An opening under way finishes (or schedules its own retry) by itself.
    if (m_connected || m_opening)
        return;
    // Coming to the foreground does not wait out a pending delay: openChannel() stops the timer
    // and tries at once, and a failure counts from the first attempt again.
    m_reconnectAttempts = 0;
    (void)openChannel();
}

Job<> SocketService::openChannel()
{
    if (m_manuallyDisconnected || !m_userId)
        co_return;
    // This opening replaces both the open channel and any pending reconnect. It drops the older
    // openings first: closing may end an older opening's wait at once, and it must not go on.
    m_openings.drop();
    m_reconnectTimer->stop();
    closeChannel();
    // Set after closeChannel() and before the first wait, so that failures during the token
    // request or the handshake are left to this coroutine.
    m_opening = true;

    std::optional<QString> token;
    // The wait goes through m_openings so that a newer opening or a disconnect() can end it.
    // Without a token the URL simply leaves it out.
    if (m_auth)
        token = co_await m_openings.join(m_auth->getAccessToken());

    const QUrl url = buildUrl(m_settings.apiBaseUrl, token, m_userId);
    qInfo().noquote() << "[SocketService] connecting" << maskedUrl(url);
    auto *channel = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    m_channel = channel;
    // The captured channel is compared with m_channel because a replaced socket must not deliver
    // messages into the new connection.
    QObject::connect(channel, &QWebSocket::textMessageReceived, this, [this, channel](const QString &text) {
        if (channel == m_channel)
            onTextMessage(text);
    });
    QObject::connect(channel, channelError, this, [this, channel] { onChannelFailed(channel); });
    QObject::connect(channel, &QWebSocket::disconnected, this, [this, channel] { onChannelFailed(channel); });

    HandshakeWaiter waiter(channel);
    channel->open(url);
    // open() may already have failed by now. Waiting for finished() would then never end, as the
    // signal has gone out before anyone listened.
    bool handshaken = waiter.result().value_or(false);
    if (!waiter.result())
        handshaken = co_await m_openings.join(qCoro(&waiter, &HandshakeWaiter::finished));
    // Cleared before the outcome is handled: from here on, a lost line is onChannelFailed()'s to
    // report.
    m_opening = false;
    if (!handshaken) {
        qInfo().noquote() << "[SocketService] could not connect";
        m_connected = false;
        // The failed socket stays in m_channel until the next opening or disconnect() closes it.
        scheduleReconnect();
        co_return;
    }

    qInfo().noquote() << "[SocketService] connected";
    m_connected = true;
    m_reconnectAttempts = 0;
    // m_userId still has a value here, because disconnect(), the only place that clears it, also
    // drops this opening.
    sendJson(QJsonObject{{QStringLiteral("type"), QStringLiteral("join")}, {QStringLiteral("userId"), *m_userId}});
    if (const std::optional<QString> storeId = signedInStoreId())
        sendJson(QJsonObject{{QStringLiteral("type"), QStringLiteral("subscribe")},
                             {QStringLiteral("topic"), QString(u"store:" % *storeId)}});
    startPingTimer();

    // Messages that came in before m_connected was set were parked in m_pending. The list is taken
    // out first, because a line lost during these waits makes onNotificationEvent() append to
    // m_pending again, which must not change the list being walked.
    const QList<QJsonObject> pending = std::exchange(m_pending, {});
    for (const QJsonObject &message : pending)
        co_await onNotificationEvent(message);
}

void SocketService::closeChannel()
{
    m_connected = false;
    m_pingTimer->stop();
    if (!m_channel)
        return;
    // m_channel is cleared before close(), so code that runs during the closing already sees no
    // current channel.
    QWebSocket *channel = std::exchange(m_channel, nullptr);
    // Our own handlers go first, so that closing is not taken for a lost line.
    QObject::disconnect(channel, nullptr, this, nullptr);
    channel->close();
    // Deleted later rather than at once, since this can run inside one of the socket's own
    // signals.
    channel->deleteLater();
}

void SocketService::onChannelFailed(QWebSocket *channel)
{
    if (channel != m_channel)
        return;
    m_connected = false;
    m_pingTimer->stop();
    // An opening under way reports the failure itself when its handshake ends.
    if (m_opening)
        return;
    scheduleReconnect();
}

void SocketService::sendJson(const QJsonObject &message)
{
    if (!m_channel)
        return;
    m_channel->sendTextMessage(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
}

void SocketService::scheduleReconnect()
{
    // An error followed by a disconnect arrives here twice for one lost line. The running timer
    // absorbs the second call, so the attempt is counted once.
    if (m_manuallyDisconnected || m_reconnectTimer->isActive())
        return;
    // Computed before the counter goes up, so the first retry waits the base delay.
    const int delay = reconnectDelayMs(m_reconnectAttempts, m_timings);
    ++m_reconnectAttempts;
    qInfo().noquote() << "[SocketService] reconnecting in" << delay << "ms";
    m_reconnectTimer->start(delay);
}

void SocketService::startPingTimer()
{
    m_pingTimer->start(m_timings.pingIntervalMs);
}

void SocketService::onTextMessage(const QString &text)
{
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    // Text that is not a JSON object is ignored, and so is any message of a type other than
    // "notification".
    if (!doc.isObject())
        return;
    const QJsonObject message = doc.object();
    if (message.value(QLatin1String("type")).toString() != u"notification")
        return;
    (void)onNotificationEvent(message);
}

Job<> SocketService::onNotificationEvent(QJsonObject message)
{
    if (!m_connected) {
        m_pending.append(message);
        co_return;
    }
    bool ok = true;
    const std::optional<QString> title = textField(message, "title", ok);
    const std::optional<QString> body = textField(message, "message", ok);
    const QJsonValue dataValue = message.value(QLatin1String("data"));
    const QJsonObject data = dataValue.isObject() ? dataValue.toObject() : QJsonObject();
    const std::optional<QString> id = textField(data, "notification_id", ok);
    const std::optional<QString> type = textField(data, "notification_type", ok);
    // One field of the wrong kind discards the whole message, before its id is remembered. Data
    // that is not an object only counts as empty.
    if (!ok)
        co_return;

    // A message without an id cannot be recognised as a repeat and is always passed on. Ids are
    // kept in order of arrival: the 201st pushes out the oldest, which would then count as new
    // again.
    if (id && !id->isEmpty()) {
        if (m_seenIds.contains(*id))
            co_return;
        m_seenIds.append(*id);
        while (m_seenIds.size() > maxSeenIds)
            m_seenIds.removeFirst();
    }
    const QString channel = channelForType(type.value_or(QString()));
    const QString trimmedTitle = title ? title->trimmed() : QString();
    const QString trimmedBody = body ? body->trimmed() : QString();
    if (trimmedTitle.isEmpty() && trimmedBody.isEmpty())
        co_return;
    if (!m_notifications)
        co_return;
    // The default title stands in only for an absent title. One that is present but blank stays
    // empty, and the toast then shows the message alone.
    const QString shownTitle = title ? trimmedTitle : QString::fromLatin1(defaultTitle);
    co_await m_notifications->showSocketNotification(trimmedBody, channel, message, shownTitle);
}

std::optional<QString> SocketService::signedInStoreId() const
{
    if (!m_auth || !m_auth->authResponse() || !m_auth->authResponse()->user)
        return std::nullopt;
    const std::optional<QString> &storeId = m_auth->authResponse()->user->storeId;
    if (!storeId || storeId->trimmed().isEmpty())
        return std::nullopt;
    return storeId->trimmed();
}

QUrl SocketService::buildUrl(const QString &apiBaseUrl, const std::optional<QString> &token,
                             const std::optional<QString> &userId)
{
    // Only scheme, host and port are taken from the base; its path and query are left behind.
    const QUrl base(apiBaseUrl);
    QString scheme = base.scheme().toLower();
    if (scheme == u"https")
        scheme = QStringLiteral("wss");
    else if (scheme == u"http")
        scheme = QStringLiteral("ws");
    QUrl url;
    url.setScheme(scheme);
    // The wildcard address is one to listen on, not to connect to, so the loopback address
    // replaces it.
    url.setHost(base.host() == u"0.0.0.0" ? QStringLiteral("127.0.0.1") : base.host());
    const int port = base.port();
    // The scheme has already been converted: https with 443 written out loses the port, while
    // https with 8443 becomes wss with 8443.
    const bool defaultPort = (port == 443 && scheme == u"wss") || (port == 80 && scheme == u"ws");
    if (port != -1 && !defaultPort)
        url.setPort(port);
    url.setPath(QStringLiteral("/ws/notifications"));

    // Every value is percent-encoded in full: a "+" in a token must not arrive as a blank.
    QStringList items;
    if (token)
        items.append(u"token=" % QString::fromLatin1(QUrl::toPercentEncoding(*token)));
    if (userId)
        items.append(u"userId=" % QString::fromLatin1(QUrl::toPercentEncoding(*userId)));
    if (!items.isEmpty())
        url.setQuery(items.join(u'&'));
    return url;
}

QString SocketService::maskedUrl(const QUrl &url)
{
    if (!url.hasQuery())
        return url.toString();
    QStringList items;
    // Splitting the encoded form matters: an ampersand inside a value is still %26 there, so it
    // cannot cut the token in two and leave its tail in the log.
    for (const QString &item : url.query(QUrl::FullyEncoded).split(u'&')) {
        if (item == u"token" || item.startsWith(u"token="))
            items.append(QStringLiteral("token=***"));
        else
            items.append(item);
    }
    return QString(url.toString(QUrl::RemoveQuery) % u'?' % items.join(u'&'));
}

int SocketService::reconnectDelayMs(int attempt, const SocketTimings &timings)
{
    const double delay = std::round(timings.reconnectBaseMs * std::pow(1.5, std::max(0, attempt)));
    // With the default timings the delays are 800, 1200, 1800, 2700 and 4050 ms; the next would be
    // 6075 and is capped at 5000. The comparison is made on the double, so a large attempt number
    // never reaches the cast to int.
    return delay >= timings.reconnectMaxMs ? timings.reconnectMaxMs : static_cast<int>(delay);
}

QString SocketService::channelForType(const QString &notificationType)
{
    // The tests run in order and the first match wins: "ORDER_PAYMENT" gives "order", not "pos".
    // An empty type ends at "general".
    const QString type = notificationType.toLower();
    if (type.contains(u"order"))
        return QStringLiteral("order");
    if (type.contains(u"inventory") || type.contains(u"restock") || type.contains(u"stock"))
        return QStringLiteral("inventory");
    if (type.contains(u"pos") || type.contains(u"payment"))
        return QStringLiteral("pos");
    return QStringLiteral("general");
}

} // namespace zv

#include "socket_service.moc"
