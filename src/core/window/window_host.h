#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QLocalServer;
class QProcess;
class QWidget;

namespace zv {

class WindowChannel;
struct WindowCallState;

// What a window's call failed with when the window has not connected or registered its
// handler yet, and when its process ended or its channel closed.
inline constexpr const char *kChannelUnregistered = "CHANNEL_UNREGISTERED";
inline constexpr const char *kChannelNotFound = "CHANNEL_NOT_FOUND";

// A further window of the console, seen from the window that created it. Calls made before
// the window has connected are queued and delivered once it has.
class WindowController final : public QObject {
    Q_OBJECT
public:
    ~WindowController() override;

    int id() const { return m_id; }
    bool isConnected() const;
    bool isRunning() const;
    // The window's process, 0 when it was not started by this host or has ended.
    qint64 processId() const;

    void show();
    void hide();
    void close();
    void invoke(const QString &method, const QString &argument = {});
    // Closes the window and waits (a little) for its process to end, ending it otherwise: the
    // console's further windows end with it.
    void end();

    // Awaited calls: complete once the window's handler has run the call, and fail with a
    // text holding kChannelUnregistered before the window connected and registered its
    // handler, kChannelNotFound once its process ended or its channel closed, and with an
    // ordinary error when no answer comes within the call time-out.
    QCoro::Task<> call(const QString &method, std::optional<QString> argument = std::nullopt);
    QCoro::Task<> showWindow();
    // Completes once the window's process runs; fails when it cannot be started.
    QCoro::Task<> waitUntilStarted();
    void setCallTimeout(int ms) { m_callTimeoutMs = ms; }

Q_SIGNALS:
    void connected();
    void methodCalled(const QString &method, const QString &argument);
    void closed();

private:
    friend class WindowHost;
    WindowController(int id, QString key, QObject *parent);
    void attach(WindowChannel *channel);
    void send(const QString &method, const QString &argument);
    void receive(const QString &method, const QString &argument);
    void loseWindow();
    void finishCall(quint64 id, std::optional<QString> error);

    int m_id;
    QString m_key;
    QPointer<WindowChannel> m_channel;
    QPointer<QProcess> m_process;
    QList<std::pair<QString, QString>> m_pending;
    bool m_lost = false;
    int m_callTimeoutMs = 3000;
    quint64 m_nextCallId = 1;
    QHash<quint64, std::shared_ptr<WindowCallState>> m_calls;
};

// The window host. Every window of the console is the same executable; a further window is
// started with "--window-argument <json>" and connects back over a local socket that only
// this user can open, proving itself with a key handed to it in its environment.
class WindowHost final : public QObject {
    Q_OBJECT
public:
    static WindowHost &instance();

    // The argument this process's window was started with ("" for the main window).
    QString currentArgument() const { return m_argument; }
    int windowId() const { return m_windowId; }
    bool isSubWindow() const { return m_windowId > 0; }
    // Reads "--window-argument", "--window-id" and "--window-channel" from a command line.
    void parseArguments(const QStringList &arguments);

    // Main side: starts a further window. `program` defaults to this executable.
    std::shared_ptr<WindowController> createWindow(const QString &argument, const QString &program = {});
    // For tests: the server a window connects to, and a controller waiting for a window that
    // the test connects itself.
    QString serverName();
    std::shared_ptr<WindowController> expectWindow(int *id, QString *key);

    // Window side: connects to the creating window. The top-level widget answers show, hide
    // and close; every other method reaches methodCalled.
    bool connectToParent(const QString &serverName, int windowId, const QString &key);
    void setWindow(QWidget *window);
    void invokeOnParent(const QString &method, const QString &argument = {});

    // Window side of awaited calls. Until a handler is registered, the creating window's
    // calls fail with kChannelUnregistered. Calls run one after the other, in arrival order;
    // a handler's failure is the caller's failure.
    using CallHandler = std::function<QCoro::Task<>(QString method, std::optional<QString> argument)>;
    void registerHandler(CallHandler handler);
    bool hasHandler() const { return bool(m_handler); }
    void showSelf();
    void hideSelf();

    static constexpr const char *kShow = "__window.show";
    static constexpr const char *kHide = "__window.hide";
    static constexpr const char *kClose = "__window.close";
    static constexpr const char *kCall = "__call";
    static constexpr const char *kReply = "__reply";

Q_SIGNALS:
    // Window side: a method the creating window called.
    void methodCalled(const QString &method, const QString &argument);

private:
    WindowHost() = default;
    bool ensureServer();
    void acceptConnections();
    void handleOwnMethod(const QString &method, const QString &argument);
    void receiveCall(const QString &frame);
    QCoro::Task<> runCalls();

    QString m_argument;
    int m_windowId = 0;
    QString m_parentServer;
    QPointer<QLocalServer> m_server;
    int m_nextId = 1;
    QHash<int, std::weak_ptr<WindowController>> m_windows;
    QPointer<WindowChannel> m_parentChannel;
    QPointer<QWidget> m_window;
    CallHandler m_handler;
    struct IncomingCall {
        QJsonValue id;
        QString method;
        std::optional<QString> argument;
    };
    QList<IncomingCall> m_incoming;
    bool m_runningCalls = false;
};

} // namespace zv
