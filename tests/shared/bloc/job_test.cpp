/*
 * Checks how a Job coroutine is tied to the object that owns it. Holder starts jobs that wait at a
 * Gate, and Trace, which outlives the holder, notes whether they started, resumed, failed or had
 * their locals destroyed. A test starts a job, may close or destroy the holder, then opens the
 * gate and reads the trace. A job runs inside the call up to its first wait, so the gate is opened
 * after the call.
 */
#include "shared/bloc/cubit.h"
#include "core/utils/job.h"
#include "support/wait.h"

#include <QCoreApplication>
#include <QCoro/QCoroSignal>
#include <QObject>
#include <QPointer>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace zv {
namespace {

// An answer the test hands over when it chooses.
class Gate : public QObject {
    Q_OBJECT
public:
    // A negative answer plays a failed request: the throw comes out at the co_await of whoever
    // waits. One opening answers all the waits pending at that moment.
    QCoro::Task<int> wait()
    {
        const int value = co_await qCoro(this, &Gate::opened);
        if (value < 0)
            throw std::runtime_error("refused");
        co_return value;
    }
    // Hands over the answer and lets the queued resumption run.
    void open(int value)
    {
        Q_EMIT opened(value);
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
Q_SIGNALS:
    void opened(int value);
};

QCoro::Task<int> readyAnswer(int value)
{
    co_return value;
}

// Counts what a coroutine's locals saw: destroyed frames end their locals too.
struct Trace {
    int started = 0;
    int resumed = 0;
    int localsDestroyed = 0;
    int failures = 0;
    QList<int> values;
};

// Lives in a coroutine frame and counts its own end, whether the body ran through or the frame was
// ended while it waited. The trace is borrowed and must outlive the frame.
struct LocalWitness {
    Trace *trace;
    ~LocalWitness() { ++trace->localsDestroyed; }
};

struct Counter {
    int value = 0;
    bool operator==(const Counter &) const = default;
};

class Holder : public Cubit<Counter> {
public:
    Holder(Gate *gate, Trace *trace) : Cubit(Counter{}), m_gate(gate), m_trace(trace) {}

    Job<> load()
    {
        ++m_trace->started;
        LocalWitness witness{m_trace};
        try {
            const int value = co_await m_gate->wait();
            ++m_trace->resumed;
            m_trace->values.append(value);
            emit(Counter{value});
        } catch (const std::exception &) {
            ++m_trace->failures;
        }
    }

    Job<> search()
    {
        // Each start takes the place of the one before, so an earlier search still waiting ends
        // here and its value is never noted.
        const int value = co_await m_searches.start(m_gate->wait());
        m_trace->values.append(value);
    }
    Job<> more()
    {
        // Waits under the latest start without replacing it, so both can finish, while a later
        // start drops it. The added 100 tells these answers from those of a search: an answer of 2
        // is noted as 102.
        const int value = co_await m_searches.join(m_gate->wait());
        m_trace->values.append(100 + value);
    }

    Job<int> twice()
    {
        const int value = co_await m_gate->wait();
        co_return value * 2;
    }
    Job<> chain()
    {
        const int value = co_await twice();
        ++m_trace->resumed;
        m_trace->values.append(value);
    }

    Job<int> immediate()
    {
        const int value = co_await readyAnswer(7);
        co_return value + 1;
    }

    Job<> failLater()
    {
        (void)co_await m_gate->wait();
        throw std::runtime_error("lost");
    }

private:
    Gate *m_gate;
    Trace *m_trace;
    Newest m_searches;
};

// Members are destroyed in reverse order, so the holder goes first, while the gate and trace it
// points to still exist.
struct JobTest : ::testing::Test {
    Gate gate;
    Trace trace;
    std::unique_ptr<Holder> holder = std::make_unique<Holder>(&gate, &trace);
};

TEST_F(JobTest, GoesOnWithTheAnswerWhileItsOwnerIsThere)
{
    (void)holder->load();
    EXPECT_EQ(trace.started, 1);
    EXPECT_EQ(trace.resumed, 0);
    gate.open(5);
    EXPECT_EQ(trace.resumed, 1);
    EXPECT_EQ(holder->state().value, 5);
    EXPECT_EQ(trace.localsDestroyed, 1);
}

TEST_F(JobTest, AFailureOfTheAwaitedWorkReachesTheJobsOwnHandler)
{
    (void)holder->load();
    gate.open(-1);
    EXPECT_EQ(trace.failures, 1);
}

// The owner goes while its request is in flight, in each way a page or holder ends.
TEST_F(JobTest, EndsWhereItWaitsOnceItsOwnerIsClosedOrDestroyed)
{
    for (const bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destroyed" : "closed");
        trace = {};
        holder = std::make_unique<Holder>(&gate, &trace);
        (void)holder->load();
        if (destroy)
            holder.reset();
        else
            holder->close();
        // The answer still comes after the owner has gone. Zero resumptions and zero failures show
        // that neither the code after the await nor the catch block runs.
        gate.open(5);
        EXPECT_EQ(trace.resumed, 0);
        EXPECT_EQ(trace.failures, 0);
        EXPECT_EQ(trace.localsDestroyed, 1) << "the frame's locals are ended with it";
        if (holder)
            EXPECT_EQ(holder->state().value, 0);
    }
}

TEST_F(JobTest, AnAbandonedInnerJobEndsTheOwnersOuterJobToo)
{
    (void)holder->chain();
    holder.reset();
    gate.open(4);
    EXPECT_EQ(trace.resumed, 0);
}

TEST_F(JobTest, AwaitsAnotherJobAndItsValue)
{
    (void)holder->chain();
    // The inner job doubles 4 to 8, and the outer job notes the 8.
    gate.open(4);
    EXPECT_EQ(trace.values, QList<int>{8});
}

TEST_F(JobTest, WorkThatIsReadyGoesOnAtOnceAndCanBeAwaitedFromATest)
{
    Job<int> job = holder->immediate();
    // Nothing in this job has to wait, so it is done inside the call, and its value of 7 + 1 can
    // still be fetched afterwards.
    EXPECT_TRUE(job.isDone());
    EXPECT_EQ(testing::await(std::move(job)), 8);
}

TEST_F(JobTest, TheNewestOfRequestsThatReplaceEachOtherWins)
{
    (void)holder->search();
    (void)holder->search();
    // Both searches wait on the same signal and are answered alike; the first drops out because
    // the second start replaced it.
    gate.open(1);
    EXPECT_EQ(trace.values, QList<int>{1}) << "only the second search's answer is kept";

    trace.values.clear();
    (void)holder->search();
    (void)holder->more();
    gate.open(2);
    EXPECT_EQ(trace.values, (QList<int>{2, 102})) << "a load-more under the same query goes on";

    trace.values.clear();
    (void)holder->more();
    (void)holder->search();
    gate.open(3);
    EXPECT_EQ(trace.values, QList<int>{3}) << "a load-more begun under an older query is dropped";
}

TEST_F(JobTest, AFailureNobodyAwaitsIsLoggedWithItsOwner)
{
    QString logged;
    // A Qt message handler is a plain function pointer, so the lambda cannot capture the string
    // and reaches it through this static pointer.
    static QString *sink = nullptr;
    sink = &logged;
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &message) { sink->append(message); });
    (void)holder->failLater();
    gate.open(1);
    // The old handler must be back before the local string goes out of scope, or a later message
    // would be written to a dead object.
    qInstallMessageHandler(previous);
    EXPECT_TRUE(logged.contains(QStringLiteral("Holder"))) << logged.toStdString();
    EXPECT_TRUE(logged.contains(QStringLiteral("lost"))) << logged.toStdString();
}

TEST_F(JobTest, AnAbandonedJobWithAValueThrowsToWhoeverAwaitsIt)
{
    Job<int> job = holder->twice();
    holder.reset();
    gate.open(1);
    // The test holds the job, so it can be asked after its owner has gone. There is no int to
    // give, which is why awaiting it throws.
    EXPECT_TRUE(job.isAbandoned());
    EXPECT_THROW(testing::await(std::move(job)), JobAbandoned);
}

// A free coroutine binds to the first owner among its arguments.
Job<> fillLater(QPointer<QObject> owner, Gate *gate, Trace *trace)
{
    trace->values.append(co_await gate->wait());
    (void)owner;
}

TEST_F(JobTest, AFreeCoroutineFollowsTheOwnerPassedToIt)
{
    auto owner = std::make_unique<QObject>();
    (void)fillLater(owner.get(), &gate, &trace);
    (void)fillLater(holder.get(), &gate, &trace);
    owner.reset();
    gate.open(9);
    // Both jobs wait at the same gate, but the one bound to the destroyed object ends there, so 9
    // is noted once.
    EXPECT_EQ(trace.values, QList<int>{9});
}

} // namespace
} // namespace zv

#include "job_test.moc"
