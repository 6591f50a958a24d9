// The customer display for real: the built console started as a display window, over the
// window host's local socket.
#include "core/window/customer_display_role.h"
#include "core/window/window_host.h"
#include "feature/pos/data/services/customer_display_controller_impl.h"
#include "feature/pos/data/services/customer_display_window_service_impl.h"
#include "feature/pos/data/services/window_host_display_host.h"
#include "feature/pos/domain/services/customer_display_clock.h"
#include "feature/pos/presentation/cubit/cart_state.h"
#include "support/wait.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

namespace zv {
namespace {

// The path of the console binary is compiled in through a build definition.
const QString kConsole = QStringLiteral(ZV_CONSOLE_BINARY);

// The display process inherits this process's error output; while it lives, that is a file.
class ChildLog {
public:
    // The redirection is done on the descriptor itself, since a child process inherits
    // descriptors, not this process's stream objects.
    ChildLog() : m_path(m_dir.filePath(QStringLiteral("display.log")))
    {
        m_saved = ::dup(STDERR_FILENO);
        FILE *file = std::fopen(m_path.toLocal8Bit().constData(), "w");
        ::dup2(::fileno(file), STDERR_FILENO);
        // Descriptor 2 keeps the file open after this; dup2 gave it its own reference.
        std::fclose(file);
    }
    // Called once the child is started: this process writes to its own error output again.
    void restore()
    {
        // The -1 marks the descriptor as already restored, so the destructor does nothing after an
        // explicit call. A child already started keeps its own copy and goes on writing to the
        // file.
        if (m_saved >= 0) {
            ::dup2(m_saved, STDERR_FILENO);
            ::close(m_saved);
            m_saved = -1;
        }
    }
    ~ChildLog() { restore(); }
    // Opens the file anew on each call, so a polling test sees what the display has added since. A
    // file that cannot be opened reads as empty.
    QString text() const
    {
        QFile f(m_path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

private:
    // Must stay above m_path, which is initialised from it.
    QTemporaryDir m_dir;
    QString m_path;
    int m_saved = -1;
};

// Outcome of an awaited call: empty for success, else the error text.
QString callOutcome(WindowController &window, const QString &method, std::optional<QString> argument)
{
    // Turning the exception into text lets a test compare error codes and retry without a try
    // block of its own.
    try {
        testing::await(window.call(method, std::move(argument)), 20000);
        return {};
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
}

// Forwards to the real host and remembers each call's outcome.
class RecordingHost final : public CustomerDisplayWindowHost {
public:
    struct Call {
        int window;
        QString method;
        std::optional<QString> argument;
        QString error;
    };
    // Filled when a call ends, so one still in progress is not listed yet.
    QList<Call> calls;
    int windows = 0;

    QCoro::Task<std::shared_ptr<CustomerDisplayWindow>> createWindow(const QString &argument) override
    {
        auto inner = co_await m_real.createWindow(argument);
        // Numbers start at 1 and advance only once the real host has delivered a window; a failed
        // creation throws before this and uses up no number.
        co_return std::make_shared<Window>(*this, ++windows, std::move(inner));
    }

private:
    struct Window final : CustomerDisplayWindow {
        Window(RecordingHost &h, int n, std::shared_ptr<CustomerDisplayWindow> w) : host(h), number(n), inner(std::move(w)) {}
        QCoro::Task<> show() override { co_await inner->show(); }
        QCoro::Task<> call(const QString &method, std::optional<QString> argument) override
        {
            QString error;
            try {
                co_await inner->call(method, argument);
            } catch (const std::exception &e) {
                error = QString::fromUtf8(e.what());
            }
            host.calls.append({number, method, argument, error});
            // The failure is passed on after being recorded, so the caller still sees it, though
            // as a runtime_error with the same text whatever its original type was.
            if (!error.isEmpty())
                throw std::runtime_error(error.toStdString());
        }
        qint64 processId() const override { return inner->processId(); }
        // A plain reference: the recording host has to outlive every window it hands out.
        RecordingHost &host;
        int number;
        std::shared_ptr<CustomerDisplayWindow> inner;
    };
    WindowHostDisplayHost m_real{kConsole};
};

class CustomerDisplayWindowProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The display reads its stored language; it gets a settings folder of its own.
        qputenv("XDG_CONFIG_HOME", m_home.path().toLocal8Bit());
        qputenv("HOME", m_home.path().toLocal8Bit());
    }
    QTemporaryDir m_home;
};

TEST_F(CustomerDisplayWindowProcessTest, CallsWaitForTheHandlerAndABadPayloadIsTheDisplaysOwnError)
{
    // The log must exist before the window is created, or the child would inherit the normal error
    // output. It is restored after the start so that this process's own messages do not land in
    // the file.
    ChildLog log;
    auto window = WindowHost::instance().createWindow(customerDisplayWindowArgs(), kConsole);
    testing::await(window->waitUntilStarted());
    log.restore();

    // Until the display has connected and registered its handler, calls are refused.
    QString outcome = callOutcome(*window, QStringLiteral("clearCart"), std::nullopt);
    EXPECT_TRUE(outcome.contains(u"CHANNEL_UNREGISTERED")) << outcome.toStdString();
    // Three outcomes: an empty one ends the wait, CHANNEL_UNREGISTERED pauses and retries, and any
    // other error ends it too, so the assertion below prints that error instead of the wait
    // running to its limit.
    ASSERT_TRUE(testing::waitUntil([&] {
        outcome = callOutcome(*window, QStringLiteral("clearCart"), std::nullopt);
        if (!outcome.isEmpty() && !outcome.contains(u"CHANNEL_UNREGISTERED"))
            return true;
        if (!outcome.isEmpty())
            testing::spinFor(50);
        return outcome.isEmpty();
    }, 60000));
    ASSERT_TRUE(outcome.isEmpty()) << outcome.toStdString();

    EXPECT_TRUE(callOutcome(*window, QStringLiteral("updateCart"), QStringLiteral("x")).isEmpty());
    EXPECT_TRUE(callOutcome(*window, QStringLiteral("updateCart"), std::nullopt).isEmpty());
    EXPECT_TRUE(callOutcome(*window, QStringLiteral("noSuchMethod"), QStringLiteral("{}")).isEmpty());
    // The three calls above succeed for the sender even with text that is not JSON or no argument
    // at all; the errors show up only in the display's own log, where at least two are expected.
    ASSERT_TRUE(testing::waitUntil([&] { return log.text().count(QStringLiteral("[CustomerDisplayWindow] IPC handler error: ")) >= 2; }, 20000))
        << log.text().toStdString();

    // Closing only hides it: it still answers, and shows again.
    EXPECT_TRUE(callOutcome(*window, QStringLiteral("window_close"), std::nullopt).isEmpty());
    EXPECT_TRUE(window->isRunning());
    EXPECT_TRUE(callOutcome(*window, QStringLiteral("updateCart"), QStringLiteral("{\"items\":[]}")).isEmpty());
    EXPECT_NO_THROW(testing::await(window->showWindow(), 20000));

    const qint64 pid = window->processId();
    // A pid of 0 would make kill signal this whole process group, and -1 every process it may
    // signal, so the test must stop here on either.
    ASSERT_GT(pid, 0);
    ::kill(pid_t(pid), SIGKILL);
    ASSERT_TRUE(testing::waitUntil([&] { return !window->isRunning(); }, 20000));
    // A dead window gives a different code from a live one without a handler: CHANNEL_NOT_FOUND
    // here, CHANNEL_UNREGISTERED at the start.
    outcome = callOutcome(*window, QStringLiteral("clearCart"), std::nullopt);
    EXPECT_TRUE(outcome.contains(u"CHANNEL_NOT_FOUND")) << outcome.toStdString();
}

TEST_F(CustomerDisplayWindowProcessTest, AKilledDisplayIsForgottenAndTheNextOpenStartsOneWithTheLatestState)
{
    auto host = std::make_shared<RecordingHost>();
    auto service = std::make_shared<CustomerDisplayWindowServiceImpl>(host, systemCustomerDisplayClock());
    CustomerDisplayControllerImpl controller(service);

    PosCartItemEntity tea;
    tea.name = QStringLiteral("តែ Jasmine Tea");
    tea.qty = 1;
    tea.unitPriceCents = 125;
    tea.lineTotalCents = 125;
    CartState cart;
    cart.items = {tea};
    cart.totalCents = 125;
    // The cart is set before any display is open, so the first delivery proves that the state was
    // kept until the window could take it.
    controller.updateFromCart(cart);
    testing::await(service->openDisplay(), 30000);
    // Counts only calls that ended without error, and matches the window number so that a delivery
    // to window 1 cannot satisfy the check for window 2.
    auto delivered = [&](int window, const QString &part) {
        for (const auto &c : host->calls)
            if (c.window == window && c.method == u"updateCart" && c.error.isEmpty() && c.argument
                && c.argument->contains(part))
                return true;
        return false;
    };
    ASSERT_TRUE(testing::waitUntil([&] { return delivered(1, QStringLiteral("Jasmine")); }, 60000));

    // Shown again after a close, it keeps its state and gets the latest one again.
    testing::await(service->openDisplay(), 30000);
    // Still 1: the second open reused the existing window instead of creating another.
    EXPECT_EQ(host->windows, 1);

    const qint64 pid = service->windowProcessId();
    ASSERT_GT(pid, 0);
    ::kill(pid_t(pid), SIGKILL);
    // Changed only after the kill, so "Num Pang" cannot have reached the first display.
    tea.name = QStringLiteral("នំបុ័ង Num Pang");
    cart.items = {tea, tea};
    // Updating while the display is dead must neither throw nor lose the cart: the controller
    // still holds both items.
    EXPECT_NO_THROW(controller.updateFromCart(cart));
    EXPECT_EQ(controller.items().size(), 2);
    // Keeps sending updates while it waits, with a pause in each round for the loss of the process
    // to be handled, until the service has dropped the window.
    ASSERT_TRUE(testing::waitUntil([&] {
        controller.updateFromCart(cart);
        testing::spinFor(100);
        return !service->hasWindow();
    }, 60000));

    testing::await(service->openDisplay(), 30000);
    EXPECT_EQ(host->windows, 2);
    // No update is sent after this open, so the new name can reach window 2 only from state kept
    // earlier.
    ASSERT_TRUE(testing::waitUntil([&] { return delivered(2, QStringLiteral("Num Pang")); }, 60000));
}

} // namespace
} // namespace zv
