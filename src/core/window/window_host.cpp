#include "core/window/window_host.h"

#include "core/window/window_channel.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QUuid>
#include <QWidget>

namespace zv {

namespace {
const QString kHello = QStringLiteral("__hello");
const char *const kKeyVariable = "ZV_WINDOW_KEY";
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

bool WindowController::isRunning() const
{
    return isConnected() || (m_process && m_process->state() != QProcess::NotRunning);
}

void WindowController::attach(WindowChannel *channel)
{
    m_channel = channel;
    connect(channel, &WindowChannel::methodCalled, this, &WindowController::methodCalled);
    connect(channel, &WindowChannel::disconnected, this, &WindowController::closed);
    const auto pending = std::exchange(m_pending, {});
    for (const auto &[method, argument] : pending)
        channel->send(method, argument);
    Q_EMIT connected();
}

void WindowController::send(const QString &method, const QString &argument)
{
    if (isConnected())
        m_channel->send(method, argument);
    else
        m_pending.append({method, argument});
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

void WindowController::invoke(const QString &method, const QString &argument)
{
    send(method, argument);
}

// ---- WindowHost -------------------------------------------------------------------------------

WindowHost &WindowHost::instance()
{
    static WindowHost *host = new WindowHost;
    return *host;
}

void WindowHost::parseArguments(const QStringList &arguments)
{
    for (qsizetype i = 1; i + 1 < arguments.size(); ++i) {
        const QString &flag = arguments[i];
        if (flag == u"--window-argument")
            m_argument = arguments[i + 1];
        else if (flag == u"--window-id")
            m_windowId = arguments[i + 1].toInt();
        else if (flag == u"--window-channel")
            m_parentServer = arguments[i + 1];
    }
    if (isSubWindow() && !m_parentServer.isEmpty())
        connectToParent(m_parentServer, m_windowId, qEnvironmentVariable(kKeyVariable));
}

bool WindowHost::ensureServer()
{
    if (m_server && m_server->isListening())
        return true;
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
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
    std::shared_ptr<WindowController> controller(new WindowController(*id, *key, nullptr));
    m_windows.insert(*id, controller);
    return controller;
}

std::shared_ptr<WindowController> WindowHost::createWindow(const QString &argument, const QString &program)
{
    int id = 0;
    QString key;
    auto controller = expectWindow(&id, &key);
    auto *process = new QProcess(controller.get());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kKeyVariable), key);
    process->setProcessEnvironment(env);
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    controller->m_process = process;
    QObject::connect(process, &QProcess::finished, controller.get(), [c = controller.get()] {
        if (!c->isConnected())
            Q_EMIT c->closed();
    });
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
            disconnect(*first);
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
    m_parentChannel->send(kHello, QString::number(windowId) + u':' + key);
    return true;
}

void WindowHost::handleOwnMethod(const QString &method, const QString &argument)
{
    if (method == QLatin1String(kShow)) {
        if (m_window)
            m_window->show();
    } else if (method == QLatin1String(kHide)) {
        if (m_window)
            m_window->hide();
    } else if (method == QLatin1String(kClose)) {
        if (m_window)
            m_window->close();
        QCoreApplication::quit();
    } else {
        Q_EMIT methodCalled(method, argument);
    }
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
