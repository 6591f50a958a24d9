/*
 * Checks that work given to a thread pool runs there while the awaiting coroutine continues on the
 * thread it started from, with a value, without one and with an exception. Each test wraps the
 * call in a small coroutine and drives it to its end with testing::await.
 */
#include "core/utils/worker.h"

#include "support/wait.h"

#include <QAtomicInt>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <stdexcept>

namespace zv::worker {
namespace {

class WorkerTest : public ::testing::Test {
protected:
    QThreadPool pool;
    QThread *const caller = QThread::currentThread();
};

TEST_F(WorkerTest, AValueIsWorkedOutOnThePoolAndHandedBackOnTheCallersThread)
{
    QThread *workedOn = nullptr;
    QThread *resumedOn = nullptr;
    // The lambda is kept in a named variable because a coroutine reaches its captures through the
    // lambda object, which must outlive the suspended coroutine.
    auto job = [&]() -> QCoro::Task<QString> {
        QString text = co_await run(&pool, [&] {
            workedOn = QThread::currentThread();
            return QStringLiteral("done");
        });
        resumedOn = QThread::currentThread();
        co_return text;
    };
    EXPECT_EQ(testing::await(job()), QStringLiteral("done"));
    EXPECT_NE(workedOn, caller);
    EXPECT_EQ(resumedOn, caller);
}

TEST_F(WorkerTest, VoidWorkFinishesBeforeTheCallerResumes)
{
    QAtomicInt ran = 0;
    auto job = [&]() -> QCoro::Task<int> {
        // If the coroutine resumed before the work was done, the load below could still see 0.
        co_await run(&pool, [&] { ran.storeRelease(1); });
        co_return ran.loadAcquire();
    };
    EXPECT_EQ(testing::await(job()), 1);
}

TEST_F(WorkerTest, TheWorksExceptionIsRethrownOnTheCallersThread)
{
    QThread *caughtOn = nullptr;
    auto job = [&]() -> QCoro::Task<QString> {
        try {
            // The return type is spelled out because a body that only throws would be deduced as
            // void, and this test is about work that yields a value.
            co_await run(&pool, []() -> int { throw std::invalid_argument("bad input"); });
        } catch (const std::invalid_argument &e) {
            caughtOn = QThread::currentThread();
            co_return QString::fromUtf8(e.what());
        }
        co_return QString();
    };
    EXPECT_EQ(testing::await(job()), QStringLiteral("bad input"));
    EXPECT_EQ(caughtOn, caller);
}

} // namespace
} // namespace zv::worker
