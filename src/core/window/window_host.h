#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

class QLocalServer;
class QProcess;
class QWidget;

namespace zv {

class WindowChannel;

// A further window of the console, seen from the window that created it. Calls made before
// the window has connected are queued and delivered once it has.
class WindowController final : public QObject {
    Q_OBJECT
public:
    int id() const { return m_id; }
    bool isConnected() const;
    bool isRunning() const;

    void show();
    void hide();
    void close();
    void invoke(const QString &method, const QString &argument = {});

Q_SIGNALS:
    void connected();
    void methodCalled(const QString &method, const QString &argument);
    void closed();

private:
    friend class WindowHost;
    WindowController(int id, QString key, QObject *parent);
    void attach(WindowChannel *channel);
    void send(const QString &method, const QString &argument);

    int m_id;
    QString m_key;
    QPointer<WindowChannel> m_channel;
    QPointer<QProcess> m_process;
    QList<std::pair<QString, QString>> m_pending;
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

    static constexpr const char *kShow = "__window.show";
    static constexpr const char *kHide = "__window.hide";
    static constexpr const char *kClose = "__window.close";

Q_SIGNALS:
    // Window side: a method the creating window called.
    void methodCalled(const QString &method, const QString &argument);

private:
    WindowHost() = default;
    bool ensureServer();
    void acceptConnections();
    void handleOwnMethod(const QString &method, const QString &argument);

    QString m_argument;
    int m_windowId = 0;
    QString m_parentServer;
    QPointer<QLocalServer> m_server;
    int m_nextId = 1;
    QHash<int, std::weak_ptr<WindowController>> m_windows;
    QPointer<WindowChannel> m_parentChannel;
    QPointer<QWidget> m_window;
};

} // namespace zv
