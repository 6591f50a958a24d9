#pragma once

#include <QTimer>

#include <coroutine>
#include <deque>

namespace zv {

// A lock for coroutines of the interface thread: `co_await lock.acquire()` waits, in call
// order, until every earlier holder has released it. Waiters are resumed from the event
// loop, never from inside release().
class AsyncLock {
public:
    class Guard {
    public:
        explicit Guard(AsyncLock *lock) : m_lock(lock) {}
        Guard(Guard &&other) noexcept : m_lock(other.m_lock) { other.m_lock = nullptr; }
        Guard(const Guard &) = delete;
        Guard &operator=(const Guard &) = delete;
        Guard &operator=(Guard &&) = delete;
        ~Guard()
        {
            if (m_lock)
                m_lock->release();
        }

    private:
        AsyncLock *m_lock;
    };

    struct Awaiter {
        AsyncLock *lock;
        bool await_ready()
        {
            if (lock->m_held)
                return false;
            lock->m_held = true;
            return true;
        }
        void await_suspend(std::coroutine_handle<> waiter) { lock->m_waiters.push_back(waiter); }
        Guard await_resume() { return Guard(lock); }
    };

    Awaiter acquire() { return Awaiter{this}; }
    bool isHeld() const { return m_held; }

private:
    void release()
    {
        if (m_waiters.empty()) {
            m_held = false;
            return;
        }
        // The lock passes straight to the next waiter, so nobody can slip in between.
        const std::coroutine_handle<> next = m_waiters.front();
        m_waiters.pop_front();
        QTimer::singleShot(0, [next] { next.resume(); });
    }

    bool m_held = false;
    std::deque<std::coroutine_handle<>> m_waiters;
};

} // namespace zv
