/*
 * Replaces the surroundings of the customer display channel with parts a test controls: time, the
 * window host and the log. The host stamps each window call with the stepped clock's time, so a
 * test can move the clock and then ask which calls fell in a span. A Gate holds window creation
 * open for as long as the test wants, and failures are scripted through callbacks that return an
 * error text. The clock must outlive the host, and the host its windows, because each keeps a
 * plain reference to the other.
 */
#pragma once

#include "feature/pos/domain/services/customer_display_clock.h"
#include "feature/pos/domain/services/customer_display_window_host.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace zv::testing {

// Time that moves only when the test steps it; timers fire in due order as it passes them.
class SteppedDisplayClock final : public CustomerDisplayClock {
public:
    qint64 nowUs() const override { return m_nowMs * 1000; }
    qint64 nowMs() const { return m_nowMs; }

    // The returned handle owns the timer: dropping it cancels the timer, so a caller that ignores
    // the result gets no callback.
    std::unique_ptr<CustomerDisplayTimer> startTimer(int delayMs, std::function<void()> fire) override
    {
        auto entry = std::make_shared<Entry>(Entry{m_nowMs + delayMs, m_seq++, std::move(fire), true});
        m_entries.push_back(entry);
        return std::make_unique<Handle>(entry);
    }

    // Searches the whole list again after each callback, because a callback may start or cancel
    // timers. With a 100 ms timer that starts another of 100 ms, advanceTo(250) fires at 100 and
    // at 200 and then leaves the clock at 250.
    void advanceTo(qint64 targetMs)
    {
        for (;;) {
            std::shared_ptr<Entry> next;
            // Picks the earliest due time; for equal times the lower sequence number wins, so
            // timers fire in the order they were started.
            for (const auto &e : m_entries)
                if (e->alive && e->dueMs <= targetMs && (!next || e->dueMs < next->dueMs
                                                         || (e->dueMs == next->dueMs && e->seq < next->seq)))
                    next = e;
            if (!next)
                break;
            // The clock stands at the timer's due time while its callback runs, and max keeps a
            // timer that is already overdue from turning time back.
            m_nowMs = std::max(m_nowMs, next->dueMs);
            // Cleared before the callback, so the timer cannot be picked twice and pendingTimers
            // does not count it during its own callback.
            next->alive = false;
            next->fire();
        }
        m_nowMs = std::max(m_nowMs, targetMs);
        // Fired and cancelled entries are removed here and not inside the loop.
        std::erase_if(m_entries, [](const auto &e) { return !e->alive; });
    }
    void advanceBy(qint64 ms) { advanceTo(m_nowMs + ms); }
    int pendingTimers() const
    {
        return int(std::count_if(m_entries.begin(), m_entries.end(), [](const auto &e) { return e->alive; }));
    }

private:
    struct Entry {
        qint64 dueMs;
        qint64 seq;
        std::function<void()> fire;
        bool alive;
    };
    // Shares the entry with the clock's list. Destroying the handle marks the entry dead without
    // touching the list, which works while the list is being stepped and even after the clock is
    // gone.
    struct Handle final : CustomerDisplayTimer {
        explicit Handle(std::shared_ptr<Entry> e) : entry(std::move(e)) {}
        ~Handle() override { entry->alive = false; }
        std::shared_ptr<Entry> entry;
    };
    qint64 m_nowMs = 0;
    qint64 m_seq = 0;
    std::vector<std::shared_ptr<Entry>> m_entries;
};

// One call a fake window received, and when.
struct DisplayCall {
    int window = 0;
    QString method;
    std::optional<QString> argument;
    qint64 atMs = 0;
};

// A coroutine gate the test opens; awaited through wait(), which refers to the gate itself.
class Gate {
public:
    struct Awaiter {
        Gate *gate;
        bool await_ready() const noexcept { return gate->m_open; }
        void await_suspend(std::coroutine_handle<> h) const noexcept { gate->m_waiters.push_back(h); }
        void await_resume() const noexcept {}
    };
    Awaiter wait() { return Awaiter{this}; }
    // Resumes the waiters inside this call, in the order they arrived. The list is emptied first,
    // so opening again resumes nobody twice, and later waiters pass straight through because the
    // gate stays open.
    void open()
    {
        m_open = true;
        for (auto h : std::exchange(m_waiters, {}))
            h.resume();
    }

private:
    bool m_open = false;
    std::vector<std::coroutine_handle<>> m_waiters;
};

// The window host as the channel sees it, scripted by the test.
class FakeDisplayHost final : public CustomerDisplayWindowHost {
public:
    explicit FakeDisplayHost(const SteppedDisplayClock &clock) : m_clock(clock) {}

    // The error text a call fails with, none for success.
    std::function<std::optional<QString>(const DisplayCall &)> callResult = [](const DisplayCall &) {
        return std::optional<QString>();
    };
    std::function<std::optional<QString>(int window)> showResult = [](int) { return std::optional<QString>(); };
    std::optional<QString> createError;
    std::shared_ptr<Gate> creationGate; // while set and closed, creation waits

    int windowsCreated = 0;
    int shows = 0;
    QList<DisplayCall> calls;

    QStringList methods() const
    {
        QStringList out;
        for (const auto &c : calls)
            out << c.method;
        return out;
    }
    // Both ends of the span are included.
    QList<DisplayCall> callsBetween(qint64 fromMs, qint64 toMs) const
    {
        QList<DisplayCall> out;
        for (const auto &c : calls)
            if (c.atMs >= fromMs && c.atMs <= toMs)
                out << c;
        return out;
    }

    QCoro::Task<std::shared_ptr<CustomerDisplayWindow>> createWindow(const QString &argument) override
    {
        lastArgument = argument;
        if (creationGate) {
            // The local copy keeps the gate alive while the coroutine is suspended, even if the
            // test clears or replaces creationGate meanwhile.
            auto gate = creationGate;
            co_await gate->wait();
        }
        // Read after the gate opens, so a test can still choose the outcome while creation is
        // waiting. A failed creation does not raise windowsCreated, and window numbers start at 1.
        if (createError)
            throw std::runtime_error(createError->toStdString());
        co_return std::make_shared<Window>(*this, ++windowsCreated);
    }
    QString lastArgument;

private:
    struct Window final : CustomerDisplayWindow {
        Window(FakeDisplayHost &h, int n) : host(h), number(n) {}
        QCoro::Task<> show() override
        {
            ++host.shows;
            if (const auto error = host.showResult(number))
                throw std::runtime_error(error->toStdString());
            co_return;
        }
        QCoro::Task<> call(const QString &method, std::optional<QString> argument) override
        {
            DisplayCall c{number, method, std::move(argument), host.m_clock.nowMs()};
            // Recorded before the scripted result is asked for, so failed calls appear in the list
            // too.
            host.calls.append(c);
            if (const auto error = host.callResult(c))
                throw std::runtime_error(error->toStdString());
            co_return;
        }
        FakeDisplayHost &host;
        int number;
    };
    const SteppedDisplayClock &m_clock;
};

// The log lines written while it lives.
class DisplayLog {
public:
    DisplayLog() : m_previous(qInstallMessageHandler(&DisplayLog::collect)) { store().clear(); }
    ~DisplayLog() { qInstallMessageHandler(m_previous); }
    QStringList lines(const QString &part) const { return store().filter(part); }

private:
    // The handler is a plain function without an object, so the lines live in a static list. All
    // instances share it, and constructing one clears it.
    static QStringList &store()
    {
        static QStringList lines;
        return lines;
    }
    static void collect(QtMsgType, const QMessageLogContext &, const QString &message) { store().append(message); }
    QtMessageHandler m_previous;
};

} // namespace zv::testing
