/*
 * Runs further windows of the console as separate processes and passes method calls between them.
 * In the creating process WindowHost registers a controller under an id and a random key, starts
 * the program and listens on a local server; a process that connects must first send a hello with
 * both. In the started process the same class connects back, sends the hello and acts on what
 * arrives. Plain messages get no answer, while an awaited call carries an id whose reply resumes
 * the waiting coroutine. Frames, timeouts and resumptions all depend on a running event loop.
 */
#include "core/window/window_host.h"

#include "core/window/window_channel.h"

#include <QCoreApplication>
#include <QCoro/QCoroProcess>
#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QTimer>
#include <QUuid>
#include <QWidget>

#include <coroutine>
#include <stdexcept>

namespace zv {

// One awaited call in flight: its answer, and the coroutine waiting for it.
struct WindowCallState {
    // Lets a call that is finished before its coroutine suspends go straight on: await_ready()
    // sees the flag and there is no suspension.
    bool done = false;
    std::optional<QString> error;
    // Empty until the coroutine suspends. Whoever finishes the call takes the handle out with
    // std::exchange, so it is resumed once.
    std::coroutine_handle<> waiter;
    QTimer *timeout = nullptr;
};

namespace {
const QString kHello = QStringLiteral("__hello");
const char *const kKeyVariable = "ZV_WINDOW_KEY";

struct CallAwaiter {
    // Shared, so the result outlives its entry in m_calls and even the controller itself.
    std::shared_ptr<WindowCallState> state;
    bool await_ready() const noexcept { return state->done; }
    void await_suspend(std::coroutine_handle<> handle) noexcept { state->waiter = handle; }
    void await_resume() const noexcept {}
};

QString windowHostChannelError(const char *code, const QString &detail)
{
    return QString::fromLatin1(code) + QStringLiteral(": ") + detail;
}

// The id goes back just as it came, and a null error stands for success;
// WindowController::receive() reads a string there as a failure.
QByteArray replyFrame(const QJsonValue &id, const std::optional<QString> &error)
{
    QJsonObject reply{{QStringLiteral("id"), id}};
    reply.insert(QStringLiteral("error"), error ? QJsonValue(*error) : QJsonValue(QJsonValue::Null));
    return QJsonDocument(reply).toJson(QJsonDocument::Compact);
}
} // namespace

// ---- WindowController -------------------------------------------------------------------------

WindowController::WindowController(int id, QString key, QObject *parent)
    : QObject(parent), m_id(id), m_key(std::move(key))
{
}

bool WindowController::isConnected() const
{
    return m_channel && m_channel->isOpen();
}

// A window announced through expectWindow() has no process here, so its connection is the one sign
// that it runs.
bool WindowController::isRunning() const
{
    return isConnected() || (m_process && m_process->state() != QProcess::NotRunning);
}

WindowController::~WindowController()
{
    // A window still running when its controller goes ends with it, told nothing of it here.
    if (m_process)
        QObject::disconnect(m_process, nullptr, this, nullptr);
    // Can block for some seconds while the process is given time to finish.
    end();
    // Nobody may wait for ever on a window that is gone.
    const auto calls = std::exchange(m_calls, {});
    for (const auto &state : calls) {
        state->done = true;
        state->error = windowHostChannelError(kChannelNotFound, QStringLiteral("the window was released"));
        if (state->timeout)
            state->timeout->deleteLater();
        // The application is the context object, because this controller is destroyed before the
        // timer fires.
        if (auto waiter = std::exchange(state->waiter, {}))
            QTimer::singleShot(0, qApp, [waiter] { waiter.resume(); });
    }
}

qint64 WindowController::processId() const
{
    return m_process && m_process->state() != QProcess::NotRunning ? m_process->processId() : 0;
}

void WindowController::attach(WindowChannel *channel)
{
    m_channel = channel;
    connect(channel, &WindowChannel::methodCalled, this, &WindowController::receive);
    connect(channel, &WindowChannel::disconnected, this, [this] {
        loseWindow();
        Q_EMIT closed();
    });
    // The queue is emptied before connected() is emitted, so whatever listeners send in response
    // comes after the older messages. Taking the list out first also keeps it untouched by the
    // loop.
    const auto pending = std::exchange(m_pending, {});
    for (const auto &[method, argument] : pending)
        channel->send(method, argument);
    Q_EMIT connected();
}

// Messages sent before the window has connected are kept in order and delivered by attach().
void WindowController::send(const QString &method, const QString &argument)
{
    if (isConnected())
        m_channel->send(method, argument);
    else
        m_pending.append({method, argument});
}

void WindowController::receive(const QString &method, const QString &argument)
{
    if (method != QLatin1String(WindowHost::kReply)) {
        Q_EMIT methodCalled(method, argument);
        return;
    }
    const QJsonObject reply = QJsonDocument::fromJson(argument.toUtf8()).object();
    const QJsonValue error = reply.value(QStringLiteral("error"));
    // Ids travel as JSON numbers, that is as doubles, which hold whole numbers exactly up to 2^53.
    finishCall(quint64(reply.value(QStringLiteral("id")).toDouble()),
               error.isString() ? std::optional(error.toString()) : std::nullopt);
}

void WindowController::loseWindow()
{
    m_lost = true;
    // A copy of the ids is walked, since finishCall() removes entries from m_calls.
    const QList<quint64> ids = m_calls.keys();
    for (quint64 callId : ids)
        finishCall(callId, windowHostChannelError(kChannelNotFound, QStringLiteral("the window is gone")));
}

void WindowController::finishCall(quint64 callId, std::optional<QString> error)
{
    // Taking the entry out makes the first outcome final: a reply that comes after the timeout
    // finds nothing and is ignored.
    const auto state = m_calls.take(callId);
    if (!state)
        return;
    state->done = true;
    state->error = std::move(error);
    if (state->timeout)
        state->timeout->deleteLater();
    // Resumed from the event loop, never from inside this controller's own slot: the caller
    // may release the controller as it goes on.
    if (auto waiter = std::exchange(state->waiter, {}))
        QTimer::singleShot(0, qApp, [waiter] { waiter.resume(); });
}

QCoro::Task<> WindowController::call(const QString &method, std::optional<QString> argument)
{
    // Tells a window that is gone from one that has not connected yet. Unlike send(), a call is
    // not queued but fails at once in both cases.
    if (m_lost)
        throw std::runtime_error(windowHostChannelError(kChannelNotFound, method).toStdString());
    if (!isConnected())
        throw std::runtime_error(windowHostChannelError(kChannelUnregistered, method).toStdString());
    const quint64 callId = m_nextCallId++;
    auto state = std::make_shared<WindowCallState>();
    // Registered before the frame is sent, so an answer or a lost connection always finds the
    // call.
    m_calls.insert(callId, state);
    state->timeout = new QTimer(this);
    state->timeout->setSingleShot(true);
    connect(state->timeout, &QTimer::timeout, this, [this, callId, method] {
        finishCall(callId, QStringLiteral("no answer from the window to ") + method);
    });
    state->timeout->start(m_callTimeoutMs);
    QJsonObject frame{{QStringLiteral("id"), double(callId)}, {QStringLiteral("method"), method}};
    frame.insert(QStringLiteral("argument"), argument ? QJsonValue(*argument) : QJsonValue(QJsonValue::Null));
    m_channel->send(QString::fromLatin1(WindowHost::kCall),
                    QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact)));
    CallAwaiter answer{state};
    co_await answer;
    // From the resumption on, only the state held by this coroutine is used and no member, because
    // the controller may have been released meanwhile.
    if (state->error)
        throw std::runtime_error(state->error->toStdString());
}

QCoro::Task<> WindowController::waitUntilStarted()
{
    // A guarded pointer, since the process can be deleted together with the controller while this
    // coroutine is suspended; the error text below checks for that.
    QPointer<QProcess> process = m_process;
    if (!process)
        co_return;
    const bool started = co_await qCoro(process.data()).waitForStarted(std::chrono::milliseconds(m_callTimeoutMs));
    if (!started)
        throw std::runtime_error(
            QString(QStringLiteral("the window could not be started: ")
                    + (process ? process->errorString() : QStringLiteral("process released")))
                .toStdString());
}

QCoro::Task<> WindowController::showWindow()
{
    // Goes out as an awaited call, so it throws when the window does not answer, whereas show()
    // sends a plain message and learns nothing of the outcome.
    co_await call(QString::fromLatin1(WindowHost::kShow));
}

void WindowController::show()
{
    send(QString::fromLatin1(WindowHost::kShow), {});
}

void WindowController::hide()
{
    send(QString::fromLatin1(WindowHost::kHide), {});
}

void WindowController::close()
{
    send(QString::fromLatin1(WindowHost::kClose), {});
}

void WindowController::end()
{
    QProcess *process = m_process;
    if (!process || process->state() == QProcess::NotRunning)
        return;
    if (isConnected())
        close();
    // Escalates from the close message to terminate() and then kill(). The waits block this thread
    // for up to 1.5 + 1 + 1 = 3.5 seconds in the worst case.
    if (!process->waitForFinished(1500)) {
        process->terminate();
        if (!process->waitForFinished(1000)) {
            process->kill();
            process->waitForFinished(1000);
        }
    }
}

void WindowController::invoke(const QString &method, const QString &argument)
{
    send(method, argument);
}

// ---- WindowHost -------------------------------------------------------------------------------

WindowHost &WindowHost::instance()
{
    // Allocated on first use and never deleted, so no destructor runs among the statics after the
    // application object has gone.
    static WindowHost *host = new WindowHost;
    return *host;
}

void WindowHost::parseArguments(const QStringList &arguments)
{
    // Stops one short of the end, because a flag counts only with a value after it.
    for (qsizetype i = 1; i + 1 < arguments.size(); ++i) {
        const QString &flag = arguments[i];
        if (flag == u"--window-argument")
            m_argument = arguments[i + 1];
        else if (flag == u"--window-id")
            m_windowId = arguments[i + 1].toInt();
        else if (flag == u"--window-channel")
            m_parentServer = arguments[i + 1];
    }
    // The key is read from the environment, where createWindow() put it, and not from the
    // arguments.
    if (isSubWindow() && !m_parentServer.isEmpty())
        connectToParent(m_parentServer, m_windowId, qEnvironmentVariable(kKeyVariable));
}

bool WindowHost::ensureServer()
{
    if (m_server && m_server->isListening())
        return true;
    m_server = new QLocalServer(this);
    // Limits access to the socket to the user who runs the console.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // A random part in the name keeps several consoles on one machine from colliding.
    const QString name = QStringLiteral("zv-console-") + QUuid::createUuid().toString(QUuid::Id128);
    if (!m_server->listen(name)) {
        qWarning().noquote() << "[WindowHost] cannot open the window channel:" << m_server->errorString();
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, &WindowHost::acceptConnections);
    return true;
}

QString WindowHost::serverName()
{
    ensureServer();
    return m_server ? m_server->serverName() : QString();
}

std::shared_ptr<WindowController> WindowHost::expectWindow(int *id, QString *key)
{
    ensureServer();
    *id = m_nextId++;
    *key = QUuid::createUuid().toString(QUuid::Id128);
    // The host can reach the controller only as long as the caller holds it. Dropping the last
    // reference destroys it, which also ends the window's process.
    std::shared_ptr<WindowController> controller(new WindowController(*id, *key, nullptr));
    m_windows.insert(*id, controller);
    return controller;
}

std::shared_ptr<WindowController> WindowHost::createWindow(const QString &argument, const QString &program)
{
    int id = 0;
    QString key;
    auto controller = expectWindow(&id, &key);
    // A child of the controller, so it is deleted with it. The handlers below capture a bare
    // pointer and name the controller as context, which disconnects them when it goes.
    auto *process = new QProcess(controller.get());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kKeyVariable), key);
    process->setProcessEnvironment(env);
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    controller->m_process = process;
    QObject::connect(process, &QProcess::finished, controller.get(), [c = controller.get()] {
        const bool wasConnected = c->isConnected();
        c->loseWindow();
        if (!wasConnected)
            Q_EMIT c->closed();
    });
    QObject::connect(process, &QProcess::errorOccurred, controller.get(), [c = controller.get()](QProcess::ProcessError error) {
        // QProcess does not emit finished() for a program that never started, so waiting calls are
        // failed from here.
        if (error == QProcess::FailedToStart)
            c->loseWindow();
    });
    // The window ends with the console, before the console's objects go.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, controller.get(), [c = controller.get()] { c->end(); });
    // Started after the handlers are connected, so that an early failure is not missed. Without a
    // program name the console starts itself again.
    process->start(program.isEmpty() ? QCoreApplication::applicationFilePath() : program,
                   {QStringLiteral("--window-argument"), argument, QStringLiteral("--window-id"),
                    QString::number(id), QStringLiteral("--window-channel"), serverName()});
    return controller;
}

void WindowHost::acceptConnections()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        auto *channel = new WindowChannel(socket, this);
        // The first frame must be the hello with a known window id and its key.
        auto first = std::make_shared<QMetaObject::Connection>();
        *first = connect(channel, &WindowChannel::methodCalled, this,
                         [this, channel, first](const QString &method, const QString &argument) {
            // Only the first frame is examined here; later ones go to the controller, or nowhere
            // if the window was refused.
            disconnect(*first);
            // The hello reads "<id>:<key>": from "3:abc" come id 3 and key "abc". An id whose
            // controller has been released gives a null pointer and is refused, as is a second
            // connection while the first is open.
            const int sep = int(argument.indexOf(u':'));
            const int id = argument.left(sep).toInt();
            auto controller = m_windows.value(id).lock();
            if (method != kHello || sep < 0 || !controller || controller->m_key != argument.mid(sep + 1)
                || controller->isConnected()) {
                qWarning() << "[WindowHost] refused a window that did not prove itself";
                channel->close();
                channel->deleteLater();
                return;
            }
            // From now on the channel lives as long as its controller, and the handler below no
            // longer deletes it on disconnection.
            channel->setParent(controller.get());
            controller->attach(channel);
        });
        connect(channel, &WindowChannel::disconnected, channel, [channel] {
            if (!channel->parent() || qobject_cast<WindowHost *>(channel->parent()))
                channel->deleteLater();
        });
    }
}

bool WindowHost::connectToParent(const QString &serverName, int windowId, const QString &key)
{
    auto *socket = new QLocalSocket;
    socket->connectToServer(serverName);
    // Blocks for up to 3 seconds; on failure the process keeps running without a parent channel.
    if (!socket->waitForConnected(3000)) {
        qWarning().noquote() << "[WindowHost] cannot reach the creating window:" << socket->errorString();
        delete socket;
        return false;
    }
    m_windowId = windowId;
    m_parentChannel = new WindowChannel(socket, this);
    connect(m_parentChannel, &WindowChannel::methodCalled, this, &WindowHost::handleOwnMethod);
    connect(m_parentChannel, &WindowChannel::disconnected, this, [] {
        // The creating window is gone: so is this one.
        QCoreApplication::quit();
    });
    // Must be the first frame on the channel, since the other end judges the connection by it.
    m_parentChannel->send(kHello, QString::number(windowId) + u':' + key);
    return true;
}

void WindowHost::handleOwnMethod(const QString &method, const QString &argument)
{
    if (method == QLatin1String(kCall)) {
        receiveCall(argument);
    } else if (method == QLatin1String(kShow)) {
        if (m_window)
            m_window->show();
    } else if (method == QLatin1String(kHide)) {
        if (m_window)
            m_window->hide();
    } else if (method == QLatin1String(kClose)) {
        if (m_window)
            m_window->close();
        // Closing the window may not end the process by itself, for example when there is no
        // window, so quitting is asked for explicitly.
        QCoreApplication::quit();
    } else {
        Q_EMIT methodCalled(method, argument);
    }
}

void WindowHost::receiveCall(const QString &frame)
{
    const QJsonObject call = QJsonDocument::fromJson(frame.toUtf8()).object();
    const QJsonValue argument = call.value(QStringLiteral("argument"));
    IncomingCall incoming{call.value(QStringLiteral("id")), call.value(QStringLiteral("method")).toString(),
                          argument.isString() ? std::optional(argument.toString()) : std::nullopt};
    // Checked before the method is looked at, so even an awaited show is answered with an error
    // until a handler is registered.
    if (!m_handler) {
        if (m_parentChannel)
            m_parentChannel->send(QString::fromLatin1(kReply),
                                  QString::fromUtf8(replyFrame(incoming.id,
                                                               windowHostChannelError(kChannelUnregistered, incoming.method))));
        return;
    }
    m_incoming.append(std::move(incoming));
    // A running loop picks up the new entry by itself. Starting a second one would let calls
    // overlap while a handler is suspended.
    if (!m_runningCalls)
        runCalls();
}

QCoro::Task<> WindowHost::runCalls()
{
    m_runningCalls = true;
    while (!m_incoming.isEmpty()) {
        // Moved out of the list by value, because new calls may be appended while the handler is
        // awaited.
        const IncomingCall next = m_incoming.takeFirst();
        std::optional<QString> error;
        try {
            if (next.method == QLatin1String(kShow)) {
                showSelf();
            } else if (next.method == QLatin1String(kHide)) {
                hideSelf();
            } else {
                co_await m_handler(next.method, next.argument);
            }
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
        } catch (...) {
            error = QStringLiteral("unknown error");
        }
        // Sent after the handler has finished, so the caller resumes only once the work is done,
        // and replies leave in the order the calls came. The channel is checked after the await,
        // since it may have gone meanwhile.
        if (m_parentChannel)
            m_parentChannel->send(QString::fromLatin1(kReply), QString::fromUtf8(replyFrame(next.id, error)));
    }
    m_runningCalls = false;
}

void WindowHost::registerHandler(CallHandler handler)
{
    m_handler = std::move(handler);
}

// Also raises the window, which the plain show message in handleOwnMethod() does not.
void WindowHost::showSelf()
{
    if (m_window) {
        m_window->show();
        m_window->raise();
    }
}

void WindowHost::hideSelf()
{
    if (m_window)
        m_window->hide();
}

void WindowHost::setWindow(QWidget *window)
{
    m_window = window;
}

void WindowHost::invokeOnParent(const QString &method, const QString &argument)
{
    if (m_parentChannel)
        m_parentChannel->send(method, argument);
}

} // namespace zv
