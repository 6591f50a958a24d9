#pragma once

#include "core/services/app_settings.h"
#include "core/utils/job.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <optional>

class QTimer;
class QWebSocket;

namespace zv {

class AuthService;
class NotificationService;
struct User;

// How often the line is kept alive and how the reconnect delay grows; tests shorten them.
struct SocketTimings {
    int pingIntervalMs = 30000;
    int reconnectBaseMs = 800;
    int reconnectMaxMs = 5000;
};

// The one WebSocket to the service's notification endpoint while a user is signed in.
// After each handshake it joins the user's room, subscribes to the store's topic when the user
// has a store, pings, and hands every new notification to NotificationService. It reconnects
// by itself with a growing delay, reopens when the application comes back to the foreground,
// and follows the signed-in user: a sign-in connects, a sign-out disconnects, and after a
// disconnect nothing reopens it until the next connect. Failures never surface.
//
// The URL carries the access token because the service expects it there; it is only ever
// logged with the token masked.
class SocketService final : public QObject {
    Q_OBJECT
public:
    static constexpr int maxSeenIds = 200;
    static constexpr char defaultTitle[] = "ZV Store";

    SocketService(std::shared_ptr<AuthService> auth, std::shared_ptr<NotificationService> notifications,
                  AppSettings settings = AppSettings::current(), SocketTimings timings = {},
                  QObject *parent = nullptr);
    ~SocketService() override;

    // Once: registers for the application's return to the foreground.
    QCoro::Task<> init();
    // Opens the channel for `userId` (replacing any open one); completes when the opening
    // attempt has finished, successfully or not.
    QCoro::Task<> connect(QString userId);
    // Closes the channel and cancels any pending reconnect until the next connect().
    QCoro::Task<> disconnect();

    bool isConnected() const { return m_connected; }
    std::optional<QString> userId() const { return m_userId; }
    int reconnectAttempts() const { return m_reconnectAttempts; }
    bool isReconnectPending() const;

    // The socket URL for a REST base URL: its origin with ws/wss, "/ws/notifications", and
    // "token" and "userId" in the query when given.
    static QUrl buildUrl(const QString &apiBaseUrl, const std::optional<QString> &token,
                         const std::optional<QString> &userId);
    // The URL as it may be logged: the token's value replaced.
    static QString maskedUrl(const QUrl &url);
    // round(base x 1.5^attempt), at most the cap.
    static int reconnectDelayMs(int attempt, const SocketTimings &timings = {});
    // "order", "inventory", "pos" or "general", from a notification's type.
    static QString channelForType(const QString &notificationType);

public Q_SLOTS:
    void onApplicationStateChanged(Qt::ApplicationState state);

private:
    Job<> openChannel();
    void closeChannel();
    void sendJson(const QJsonObject &message);
    void scheduleReconnect();
    void startPingTimer();
    void onTextMessage(const QString &text);
    void onChannelFailed(QWebSocket *channel);
    Job<> onNotificationEvent(QJsonObject message);
    void onUserChanged(const std::optional<User> &user);
    std::optional<QString> signedInStoreId() const;

    std::shared_ptr<AuthService> m_auth;
    std::shared_ptr<NotificationService> m_notifications;
    AppSettings m_settings;
    SocketTimings m_timings;
    QWebSocket *m_channel = nullptr;
    bool m_connected = false;
    bool m_opening = false;
    Newest m_openings; // a later opening, a disconnect or the end drops an opening under way
    std::optional<QString> m_userId;
    bool m_initialised = false;
    bool m_manuallyDisconnected = false;
    int m_reconnectAttempts = 0;
    QTimer *m_reconnectTimer;
    QTimer *m_pingTimer;
    QList<QJsonObject> m_pending;
    QStringList m_seenIds;
};

} // namespace zv
