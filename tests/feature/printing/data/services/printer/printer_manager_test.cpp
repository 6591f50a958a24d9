/*
 * Tests how the printer manager carries a job from driver to transport: retries and the pauses
 * between them, errors that stop a job before or during sending, and the order of jobs asked for
 * together. The first tests replace the transport with a scripted one or use a port that refuses
 * connections; the later ones send over real sockets to a local sink. Pauses between attempts are
 * recorded, so their number and length can be compared. The last field of a PrintResult is the
 * number of attempts made.
 */
#include "feature/printing/data/services/printer/adapters/printer_connection_adapter.h"
#include "feature/printing/data/services/printer/drivers/esc_pos_driver.h"
#include "feature/printing/data/services/printer/printer_manager.h"
#include "feature/printing/printer_test_support.h"
#include "support/printer_sink.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <deque>

namespace zv {
namespace {

using testing::await;
using testing::networkConfig;
using testing::PrinterSink;
using testing::RecordedPauses;
using testing::waitUntil;

// A transport whose answers the test scripts; each step of the loop is recorded.
class ScriptedAdapter final : public PrinterConnectionAdapter {
public:
    // Both failures throw; failsForGood passes false to the exception, which tells the manager not
    // to try again.
    enum class Send { ok, fails, failsForGood };
    // Answers are taken from the front, one per call. Once a queue is empty the step succeeds, so
    // a case lists only its failures.
    std::deque<bool> ready;
    std::deque<bool> connects;
    std::deque<Send> sends;
    QStringList steps;
    bool connected = false;

    QCoro::Task<bool> connect(PrinterConfig) override
    {
        steps << QStringLiteral("connect");
        connected = next(connects, true);
        co_return connected;
    }
    bool isConnected() const override { return connected; }
    // The step is recorded before the answer is looked up, so a send that throws is recorded too.
    QCoro::Task<void> sendBytes(QByteArray) override
    {
        steps << QStringLiteral("send");
        switch (next(sends, Send::ok)) {
        case Send::ok:
            co_return;
        case Send::fails:
            throw PrinterAdapterException(QStringLiteral("Network printer not connected"));
        case Send::failsForGood:
            throw PrinterAdapterException(QStringLiteral("Network write timed out"), false);
        }
    }
    QCoro::Task<bool> checkReadiness(PrinterConfig) override
    {
        steps << QStringLiteral("ready?");
        co_return next(ready, true);
    }
    QCoro::Task<bool> checkConnectivity(PrinterConfig) override { co_return connected; }

private:
    // Takes the next scripted answer, or the fallback when none is left.
    template <class T> static T next(std::deque<T> &queue, T fallback)
    {
        if (queue.empty())
            return fallback;
        T v = queue.front();
        queue.pop_front();
        return v;
    }
};

struct RetryCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char *name;
    int maxRetries;
    std::deque<bool> ready;
    std::deque<bool> connects;
    std::deque<ScriptedAdapter::Send> sends;
    PrintResult expected;
    // The expected number of readiness checks. Every attempt starts with one, so it equals the
    // attempts in the expected result.
    int probes;
    // The expected number of pauses, one less than the attempts, since none follows the last.
    int pauses;
};

class PrinterManagerRetry : public ::testing::TestWithParam<RetryCase> {};

TEST_P(PrinterManagerRetry, CountsEveryFailedStepAsAnAttemptAndPausesOnlyBetweenThem)
{
    const RetryCase &c = GetParam();
    RecordedPauses pauses;
    PrinterManager manager(testing::quickOptions(pauses));
    auto adapter = std::make_shared<ScriptedAdapter>();
    adapter->ready = c.ready;
    adapter->connects = c.connects;
    adapter->sends = c.sends;
    manager.setAdapter(PrinterConnectionType::network, adapter);

    // The cash drawer is the simplest job to run through the loop. The port is never contacted,
    // because the scripted adapter stands in for the network.
    const PrintResult result = await(manager.openCashDrawer(networkConfig(9100, c.maxRetries, 750)));
    EXPECT_EQ(result, c.expected);
    EXPECT_EQ(adapter->steps.count(QStringLiteral("ready?")), c.probes);
    EXPECT_EQ(*pauses.pauses, QList<int>(c.pauses, 750));
}

using Send = ScriptedAdapter::Send;
// SucceedsOnTheThirdAttempt shows the count: the first attempt isn't ready, the second is ready by
// default but can't connect, and the third finds both queues empty and sends. That makes three
// probes and two pauses. A maximum of 0 still gives one attempt, and a send that fails for good
// ends the job after one although three are allowed.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrinterManagerRetry,
    ::testing::Values(
        RetryCase{"NeverReady", 3, {false, false, false}, {}, {},
                  {false, QStringLiteral("Printer is offline or not ready on network"), 3}, 3, 2},
        RetryCase{"NoRetriesIsOneAttempt", 0, {false}, {}, {},
                  {false, QStringLiteral("Printer is offline or not ready on network"), 1}, 1, 0},
        RetryCase{"ConnectRefusedAtTheEnd", 2, {}, {false, false}, {}, {false, QStringLiteral("Cannot connect via network"), 2},
                  2, 1},
        RetryCase{"SucceedsOnTheThirdAttempt", 3, {false}, {false}, {}, {true, std::nullopt, 3}, 3, 2},
        RetryCase{"LastErrorWhenEveryAttemptThrows", 2, {}, {}, {Send::fails, Send::fails},
                  {false, QStringLiteral("Network printer not connected"), 2}, 2, 1},
        RetryCase{"APartlySentJobIsNotSentAgain", 3, {}, {}, {Send::failsForGood},
                  {false, QStringLiteral("Network write timed out"), 1}, 1, 0}),
    [](const auto &testCase) { return std::string(testCase.param.name); });

TEST(PrinterManager, AnUnreachableNetworkPrinterIsProbedOncePerAttempt)
{
    RecordedPauses pauses;
    PrinterManager manager(testing::quickOptions(pauses));
    // No adapter is replaced here, so the refused connection comes from a real socket.
    const PrintResult result = await(manager.printTestPage(networkConfig(PrinterSink::refusingPort(), 3, 2000)));
    EXPECT_EQ(result, (PrintResult{false, QStringLiteral("Printer is offline or not ready on network"), 3}));
    EXPECT_EQ(*pauses.pauses, (QList<int>{2000, 2000}));
}

TEST(PrinterManager, FailsBeforeTheFirstAttemptWhenNothingCanBeSent)
{
    RecordedPauses pauses;
    PrinterManager manager(testing::quickOptions(pauses));
    auto adapter = std::make_shared<ScriptedAdapter>();
    manager.setAdapter(PrinterConnectionType::network, adapter);
    auto driver = std::make_shared<testing::ScriptedDriver>(QByteArrayLiteral("x"));
    // Makes the driver fail while it builds the job; the text comes back after the "Failed to
    // build receipt" prefix. The results in this test report 0 attempts.
    driver->failure = QStringLiteral("no such template element");
    manager.setDriver(PrinterLanguage::escPos, driver);

    EXPECT_EQ(await(manager.printReceipt(testing::sampleReceipt(), networkConfig(9100), std::nullopt)),
              (PrintResult{false, QStringLiteral("Failed to build receipt: no such template element"), 0}));
    PrinterConfig tsc = networkConfig(9100);
    tsc.printerLanguage = PrinterLanguage::tsc;
    // Setting a null driver leaves the language without one, which the manager reports as
    // unsupported.
    manager.setDriver(PrinterLanguage::tsc, nullptr);
    EXPECT_EQ(await(manager.printTestPage(tsc)),
              (PrintResult{false, QStringLiteral("Failed to build test page: Unsupported printer language: tsc"), 0}));
    EXPECT_EQ(await(manager.printLabel(ProductLabelConfig(), tsc)),
              (PrintResult{false, QStringLiteral("Failed to build label: Unsupported printer language: tsc"), 0}));
    EXPECT_EQ(await(manager.openCashDrawer(tsc)),
              (PrintResult{false, QStringLiteral("Cash drawer is only supported for ESC/POS printers"), 0}));
    // No probe, connect or send was recorded, so the transport was never touched.
    EXPECT_TRUE(adapter->steps.isEmpty());
}

class PrinterManagerOverSink : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(sink.start()); }
    PrinterSink sink;
    RecordedPauses pauses;
};

TEST_F(PrinterManagerOverSink, ADrawerPulseAndAReceiptAskedTogetherArriveWholeInThatOrder)
{
    PrinterManager::Options options = testing::quickOptions(pauses);
    options.closeDelayMs = 100;
    PrinterManager manager(options);
    const PrinterConfig config = networkConfig(sink.port());
    // The expected bytes come straight from the driver, to compare with what the manager delivers.
    const QByteArray receipt = EscPosDriver().receiptBytes(testing::sampleReceipt(), config, std::nullopt);

    std::optional<PrintResult> drawer;
    std::optional<PrintResult> printed;
    auto firstBody = [&]() -> QCoro::Task<> { drawer = co_await manager.openCashDrawer(config); };
    // The first call is started and not awaited, so the second is asked for before the test has
    // seen the first one finish.
    auto first = firstBody();
    auto secondBody = [&]() -> QCoro::Task<> {
        printed = co_await manager.printReceipt(testing::sampleReceipt(), config, std::nullopt);
    };
    auto second = secondBody();
    ASSERT_TRUE(waitUntil([&] { return drawer && printed; }, 30000));
    EXPECT_EQ(*drawer, (PrintResult{true, std::nullopt, 1}));
    EXPECT_EQ(*printed, (PrintResult{true, std::nullopt, 1}));
    // The results can be there before the sink has read everything, so the test waits for the full
    // count: 5 bytes of drawer pulse plus the receipt.
    ASSERT_TRUE(waitUntil([&] { return sink.allBytes().size() == 5 + receipt.size(); }, 15000));
    // Readiness probes connect without sending; the jobs are the connections with bytes.
    QList<QByteArray> jobs = sink.jobs();
    jobs.removeAll(QByteArray());
    // Two separate entries in this order show that the jobs were neither mixed nor joined.
    EXPECT_EQ(jobs, (QList<QByteArray>{EscPosDriver::cmdOpenCashDrawer(), receipt}));
}

TEST_F(PrinterManagerOverSink, AStalledJobTimesOutOverOneConnection)
{
    sink.setMode(PrinterSink::Mode::Stall);
    PrinterManager::Options options = testing::quickOptions(pauses);
    options.writeTimeoutMs = 300;
    PrinterManager manager(options);
    // 64 MiB is far more than the socket buffers take, so with a sink that stalls the write can't
    // finish within the 300 ms limit.
    manager.setDriver(PrinterLanguage::escPos,
                      std::make_shared<testing::ScriptedDriver>(QByteArray(64 * 1024 * 1024, 'x')));
    const PrinterConfig config = networkConfig(sink.port(), 3);
    // Three attempts are allowed, but the timeout ends the job after one: part of it may already
    // be at the printer, and a second send could print that part twice.
    EXPECT_EQ(await(manager.printReceipt(testing::sampleReceipt(), config, std::nullopt), 60000),
              (PrintResult{false, QStringLiteral("Network write timed out"), 1}));
    // One readiness probe and one job connection: the job was not sent again.
    EXPECT_EQ(sink.connectionCount(), 2);
    // The stalled connection must not be kept for the next job.
    EXPECT_FALSE(manager.isConnectedFor(config));
}

TEST_F(PrinterManagerOverSink, AJobForAnotherPortLeavesTheOpenConnectionAndReachesThatPort)
{
    PrinterSink second;
    ASSERT_TRUE(second.start());
    PrinterManager manager(testing::quickOptions(pauses));
    // Opens the connection to the first sink and leaves it open, which the next check confirms.
    // Without it the test would not show that a job for another port avoids a connection in use.
    ASSERT_TRUE(await(manager.checkConnectivity(networkConfig(sink.port()))));
    ASSERT_TRUE(manager.isConnectedFor(networkConfig(sink.port())));

    EXPECT_TRUE(await(manager.openCashDrawer(networkConfig(second.port()))).success);
    ASSERT_TRUE(waitUntil([&] { return second.allBytes() == EscPosDriver::cmdOpenCashDrawer(); }, 15000));
    // Opening the connection sent no bytes, so anything here would be the drawer pulse at the
    // wrong printer.
    EXPECT_TRUE(sink.allBytes().isEmpty());
}

} // namespace
} // namespace zv
