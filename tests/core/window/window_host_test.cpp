/*
 * Checks the channel between the console and its additional windows: the framing of messages, the
 * handshake, calls in both directions and the errors of awaited calls. Some tests let the single
 * WindowHost act as parent and as child by connecting it to its own server, while others start a
 * real peer process. Signals on the host show what a window receives, and signals on the
 * controller what the parent receives. As the host is shared, a handler registered by a test has
 * to be cleared again.
 */
#include "core/window/window_channel.h"
#include "core/window/window_host.h"
#include "support/wait.h"

#include <QLocalSocket>
#include <QSignalSpy>

#include <coroutine>

#include <signal.h>

#include <gtest/gtest.h>

namespace zv {
namespace {

TEST(WindowChannel, FramesRoundTripAndMalformedOnesAreRejected)
{
    QString method, argument;
    const QByteArray frame = WindowChannel::encode(QStringLiteral("updateCart"), QStringLiteral("{\"items\":[]}\nx"));
    ASSERT_TRUE(frame.endsWith('\n'));
    // Frames are separated by newlines, so the one inside the argument has to travel in escaped
    // form.
    EXPECT_EQ(frame.count('\n'), 1) << "a newline inside the argument must not split the frame";
    // The closing newline is only the separator and is taken off before decoding.
    ASSERT_TRUE(WindowChannel::decode(frame.trimmed(), &method, &argument));
    EXPECT_EQ(method, QStringLiteral("updateCart"));
    EXPECT_EQ(argument, QStringLiteral("{\"items\":[]}\nx"));
    // Besides broken JSON, this covers an array, a missing method, a method that is no string and
    // an empty one.
    for (const char *bad : {"", "not json", "[1,2]", "{\"argument\":\"a\"}", "{\"method\":5}", "{\"method\":\"\"}"})
        EXPECT_FALSE(WindowChannel::decode(QByteArray(bad), &method, &argument)) << bad;
}

TEST(WindowHost, AWindowThatProvesItselfGetsTheQueuedCallsAndCanCallBack)
{
    auto &host = WindowHost::instance();
    int id = 0;
    QString key;
    auto controller = host.expectWindow(&id, &key);
    // Called before any window has connected, so the call has to be held back until one has proved
    // itself.
    controller->invoke(QStringLiteral("updateCart"), QStringLiteral("{\"total\":5}"));

    // An impostor with the wrong key is refused and receives nothing.
    QLocalSocket impostor;
    impostor.connectToServer(host.serverName());
    ASSERT_TRUE(impostor.waitForConnected(2000));
    // The greeting has the form id:key. The id is right here, so the refusal must rest on the key
    // alone.
    impostor.write(WindowChannel::encode(QStringLiteral("__hello"), QString::number(id) + QStringLiteral(":wrong")));
    impostor.flush();
    ASSERT_TRUE(testing::waitUntil([&] { return impostor.state() == QLocalSocket::UnconnectedState; }));
    EXPECT_FALSE(controller->isConnected());

    // The spy has to exist before the connection is made, or it could miss the queued call that is
    // delivered on connecting.
    QSignalSpy received(&host, &WindowHost::methodCalled);
    ASSERT_TRUE(host.connectToParent(host.serverName(), id, key));
    ASSERT_TRUE(testing::waitUntil([&] { return received.count() == 1; }));
    EXPECT_TRUE(controller->isConnected());
    EXPECT_EQ(received.at(0).at(0).toString(), QStringLiteral("updateCart"));
    EXPECT_EQ(received.at(0).at(1).toString(), QStringLiteral("{\"total\":5}"));

    QSignalSpy back(controller.get(), &WindowController::methodCalled);
    host.invokeOnParent(QStringLiteral("displayReady"), QStringLiteral("1"));
    ASSERT_TRUE(testing::waitUntil([&] { return back.count() == 1; }));
    EXPECT_EQ(back.at(0).at(0).toString(), QStringLiteral("displayReady"));
}

} // namespace
} // namespace zv

namespace zv {
namespace {

TEST(WindowHost, ASecondWindowProcessReceivesItsArgumentAndExchangesCallsBothWays)
{
    // ZV_WINDOW_PEER is a macro naming the program to run in place of the console itself.
    auto controller = WindowHost::instance().createWindow(QStringLiteral("{\"type\":\"peer\"}"),
                                                          QStringLiteral(ZV_WINDOW_PEER));
    QSignalSpy calls(controller.get(), &WindowController::methodCalled);
    // The longer limit allows for the start of a real process. The peer's first call returns the
    // argument it was started with, which shows that it arrived unchanged.
    ASSERT_TRUE(testing::waitUntil([&] { return calls.count() >= 1; }, 10000));
    EXPECT_EQ(calls.at(0).at(0).toString(), QStringLiteral("ready"));
    EXPECT_EQ(calls.at(0).at(1).toString(), QStringLiteral("{\"type\":\"peer\"}"));

    controller->invoke(QStringLiteral("ping"), QStringLiteral("42"));
    ASSERT_TRUE(testing::waitUntil([&] { return calls.count() >= 2; }, 10000));
    EXPECT_EQ(calls.at(1).at(0).toString(), QStringLiteral("pong"));
    EXPECT_EQ(calls.at(1).at(1).toString(), QStringLiteral("42"));

    QSignalSpy closed(controller.get(), &WindowController::closed);
    controller->close();
    // Both conditions are needed: the signal tells that the window closed, while isRunning tells
    // about the process.
    EXPECT_TRUE(testing::waitUntil([&] { return closed.count() >= 1 && !controller->isRunning(); }, 10000));
}

} // namespace
} // namespace zv

namespace zv {
namespace {

// Turns an awaited call into text that can be compared: empty when the call succeeded, otherwise
// the exception's message.
QString outcome(WindowController &window, const QString &method, std::optional<QString> argument = std::nullopt)
{
    try {
        testing::await(window.call(method, std::move(argument)));
        return {};
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
}

// Never answers: a call to it can only time out.
struct Never {
    bool await_ready() const noexcept { return false; }
    // Drops the coroutine's handle, so nothing can resume it.
    void await_suspend(std::coroutine_handle<>) const noexcept {}
    void await_resume() const noexcept {}
};

TEST(WindowHost, AwaitedCallsWaitForTheWindowsHandlerAndReportItsState)
{
    auto &host = WindowHost::instance();
    // Clears a handler that may be left on the shared host, since the first part of this test
    // depends on there being none.
    host.registerHandler({});
    int id = 0;
    QString key;
    auto window = host.expectWindow(&id, &key);
    // The same error code stands for a window that has not connected yet and, further down, for
    // one that is connected but has no handler.
    EXPECT_TRUE(outcome(*window, QStringLiteral("updateCart")).contains(u"CHANNEL_UNREGISTERED")) << "not connected";

    ASSERT_TRUE(host.connectToParent(host.serverName(), id, key));
    ASSERT_TRUE(testing::waitUntil([&] { return window->isConnected(); }));
    const QString noHandler = outcome(*window, QStringLiteral("updateCart"));
    EXPECT_TRUE(noHandler.contains(u"CHANNEL_UNREGISTERED")) << noHandler.toStdString();

    QStringList handled;
    // Each of the special method names drives one outcome: an exception, a call that gets no
    // answer, or, for other names, a recorded success. The marker for a missing argument keeps it
    // apart from an empty one.
    host.registerHandler([&handled](QString method, std::optional<QString> argument) -> QCoro::Task<> {
        if (method == u"fail")
            throw std::runtime_error("handler refused");
        if (method == u"hang")
            co_await Never{};
        handled << method + u'=' + argument.value_or(QStringLiteral("<none>"));
    });
    EXPECT_TRUE(outcome(*window, QStringLiteral("updateCart"), QStringLiteral("{}")).isEmpty());
    EXPECT_TRUE(outcome(*window, QStringLiteral("clearCart")).isEmpty());
    EXPECT_EQ(handled, (QStringList{QStringLiteral("updateCart={}"), QStringLiteral("clearCart=<none>")}));
    // The text of the handler's exception has to reach the caller unchanged.
    EXPECT_EQ(outcome(*window, QStringLiteral("fail")), QStringLiteral("handler refused"));
    EXPECT_TRUE(outcome(*window, QString::fromLatin1(WindowHost::kShow)).isEmpty());

    // Shortened only now, so that the calls above keep the normal limit and the unanswered call
    // does not hold up the test.
    window->setCallTimeout(300);
    const QString timedOut = outcome(*window, QStringLiteral("hang"));
    EXPECT_FALSE(timedOut.isEmpty());
    // Without the channel prefix, callers can tell a slow window from one that is absent or has no
    // handler.
    EXPECT_FALSE(timedOut.contains(u"CHANNEL_")) << "a time-out is an ordinary error";
    // The handler refers to the local list, so it has to go before the list does.
    host.registerHandler({});
}

TEST(WindowHost, ACallToAWindowWhoseProcessEndedIsNotFound)
{
    auto window = WindowHost::instance().createWindow(QStringLiteral("{\"type\":\"peer\"}"),
                                                      QStringLiteral(ZV_WINDOW_PEER));
    testing::await(window->waitUntilStarted());
    QSignalSpy calls(window.get(), &WindowController::methodCalled);
    // Waiting for the peer's first call makes sure it is connected, so the error below comes from
    // the missing handler and not from a connection still being made.
    ASSERT_TRUE(testing::waitUntil([&] { return calls.count() >= 1; }, 10000));
    EXPECT_GT(window->processId(), 0);
    // The peer registers no handler.
    EXPECT_TRUE(outcome(*window, QStringLiteral("ping")).contains(u"CHANNEL_UNREGISTERED"));
    window->close();
    ASSERT_TRUE(testing::waitUntil([&] { return !window->isRunning(); }, 10000));
    // Once the process has ended the error changes from unregistered to not found.
    EXPECT_TRUE(outcome(*window, QStringLiteral("ping")).contains(u"CHANNEL_NOT_FOUND"));
}

// Reached through a function because the message handler below is a lambda without captures, as Qt
// takes a plain function pointer.
QStringList &windowHostWarnings()
{
    static QStringList messages;
    return messages;
}

TEST(WindowHost, AWindowStillRunningEndsWithItsControllerAndNothingIsWarned)
{
    auto window = WindowHost::instance().createWindow(QStringLiteral("{\"type\":\"peer\"}"),
                                                      QStringLiteral(ZV_WINDOW_PEER));
    testing::await(window->waitUntilStarted());
    QSignalSpy calls(window.get(), &WindowController::methodCalled);
    ASSERT_TRUE(testing::waitUntil([&] { return calls.count() >= 1; }, 10000));
    // Read beforehand, as the controller that knows it is destroyed below.
    const qint64 pid = window->processId();
    ASSERT_GT(pid, 0);

    windowHostWarnings().clear();
    // Installed only around the destruction, so that messages from the start of the process are
    // not counted.
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &message) { windowHostWarnings().append(message); });
    window.reset();
    qInstallMessageHandler(previous);
    EXPECT_TRUE(windowHostWarnings().isEmpty()) << windowHostWarnings().join(u'\n').toStdString();
    // Signal 0 sends nothing and only asks whether the process exists. An ended child that has not
    // been waited for still counts as existing, so destroying the controller must have ended and
    // collected the process by the time reset returned.
    EXPECT_NE(::kill(pid_t(pid), 0), 0) << "the window's process is gone";
}

TEST(WindowHost, AWindowThatCannotStartFailsItsStart)
{
    // createWindow itself does not throw for a program that is not there; the failure arrives when
    // the start is awaited, and later calls report the window as not found.
    auto window = WindowHost::instance().createWindow(QStringLiteral("{}"), QStringLiteral("/nonexistent/zv-console"));
    EXPECT_THROW(testing::await(window->waitUntilStarted()), std::runtime_error);
    EXPECT_TRUE(outcome(*window, QStringLiteral("ping")).contains(u"CHANNEL_NOT_FOUND"));
}

} // namespace
} // namespace zv
