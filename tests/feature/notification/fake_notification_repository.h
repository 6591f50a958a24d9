/*
 * Stands in for the notification repository in tests of the code that uses it, with scripted
 * answers and control over when they arrive. Each call is recorded at once, then waits at a shared
 * gate, and only after that runs its script function, so a test can watch a pending call, change
 * its outcome or let answers overtake one another. The gate keeps plain coroutine handles it does
 * not own, so a waiting call must still exist when it is released.
 */
#pragma once

#include "core/errors/app_exception.h"
#include "feature/notification/domain/repositories/notification_repository.h"

#include <algorithm>
#include <coroutine>
#include <functional>
#include <vector>

namespace zv::testing {

// Holds answers back until the test opens it; open() resumes the waiting calls in order.
struct NotificationRepositoryGate {
    bool closed = false;
    std::vector<std::coroutine_handle<>> waiting;

    void open()
    {
        // Cleared before resuming, so a resumed call that reaches the gate again passes straight
        // through instead of queueing.
        closed = false;
        releaseOne(waiting.size());
    }
    // Resumes the `count` oldest waiting calls and keeps the gate closed for the rest.
    void releaseOne(size_t count = 1)
    {
        // The handles leave the queue before any of them runs, because a resumed coroutine may
        // wait again and append to the vector, which would invalidate its iterators. A count above
        // the queue length is capped.
        std::vector<std::coroutine_handle<>> now(waiting.begin(), waiting.begin() + std::min(count, waiting.size()));
        waiting.erase(waiting.begin(), waiting.begin() + now.size());
        for (auto handle : now)
            handle.resume();
    }
    // Resumes the newest waiting call only.
    void releaseNewest()
    {
        if (waiting.empty())
            return;
        auto handle = waiting.back();
        waiting.pop_back();
        handle.resume();
    }

    struct Awaiter {
        NotificationRepositoryGate &gate;
        // The gate is tested at the co_await; an open one lets the coroutine continue without
        // suspending.
        bool await_ready() const noexcept { return !gate.closed; }
        void await_suspend(std::coroutine_handle<> handle) { gate.waiting.push_back(handle); }
        void await_resume() const noexcept {}
    };
    Awaiter wait() { return Awaiter{*this}; }
};

struct ListCall {
    std::optional<bool> isRead;
    int limit = 0;
    int page = 0;
};

// A scriptable inbox: answers come from the functions below (a thrown exception is a refusal);
// a closed gate holds every answer until it opens.
class FakeNotificationRepository final : public NotificationRepository {
public:
    std::function<NotificationPageResult(const ListCall &)> onList = [](const ListCall &call) {
        NotificationPageResult page;
        page.page = call.page;
        return page;
    };
    std::function<UnreadCount()> onUnread = [] { return UnreadCount{}; };
    std::function<void(const QString &)> onMark = [](const QString &) {};
    std::function<void()> onMarkAll = [] {};

    QList<ListCall> listCalls;
    QStringList marked;
    int unreadCalls = 0;
    int markAllCalls = 0;
    NotificationRepositoryGate gate;

    QCoro::Task<NotificationPageResult> list(std::optional<bool> isRead, int limit, int page) override
    {
        // Kept in the coroutine frame, so the arguments survive the wait and reach the script
        // unchanged.
        const ListCall call{isRead, limit, page};
        listCalls.append(call);
        co_await hold();
        // The script is looked up after the wait, so replacing it while the call is held changes
        // the answer. An exception thrown here is stored in the task and reaches whoever awaits
        // it.
        co_return onList(call);
    }
    QCoro::Task<UnreadCount> getUnreadCount() override
    {
        ++unreadCalls;
        co_await hold();
        co_return onUnread();
    }
    QCoro::Task<void> markAsRead(QString id) override
    {
        marked.append(id);
        co_await hold();
        onMark(id);
    }
    QCoro::Task<void> markAllAsRead() override
    {
        ++markAllCalls;
        co_await hold();
        onMarkAll();
    }

private:
    // The gate stores the handle of this inner coroutine; when it finishes, the repository call
    // awaiting it continues.
    QCoro::Task<void> hold()
    {
        co_await gate.wait();
    }
};

// Returned rather than thrown, so a script function can write throw refusal().
inline NetworkException refusal()
{
    return NetworkException(ExceptionInfo{QStringLiteral("Refused"), {}, {}, {}, {}});
}

inline NotificationItem entry(const QString &id, const QString &type, bool read = false, const QString &title = {})
{
    NotificationItem item;
    item.id = id;
    item.type = type;
    item.isRead = read;
    // An empty title counts as not given, so id "n1" yields "Entry n1".
    item.title = title.isEmpty() ? QStringLiteral("Entry ") + id : title;
    return item;
}

} // namespace zv::testing
