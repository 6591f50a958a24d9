#pragma once

#include "core/utils/job_fwd.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <coroutine>
#include <exception>
#include <memory>
#include <type_traits>
#include <utility>
#include <optional>
#include <variant>

namespace zv {

// Thrown to whoever awaits a Job<T> with a value that its owner's end cut short.
class JobAbandoned : public std::exception {
public:
    const char *what() const noexcept override { return "the work was abandoned with its owner"; }
};

namespace job_detail {

// Whether a Job may go on: its owner exists and, for an owner that can be closed (a state holder's
// `closedFlag()`), is not closed. The flag is read only while the owner exists.
class OwnerWatch {
public:
    OwnerWatch() = default;
    OwnerWatch(const QObject *owner, const bool *closed) : m_owner(owner), m_closed(closed) {}
    bool alive() const { return !m_owner.isNull() && (m_closed == nullptr || !*m_closed); }
    const char *ownerName() const;

private:
    QPointer<const QObject> m_owner;
    const bool *m_closed = nullptr;
};

template <class D> struct IsQPointer : std::false_type {};
template <class O> struct IsQPointer<QPointer<O>> : std::true_type {
    using Object = O;
};

// The owner a coroutine's argument names: a QObject (a member coroutine's `*this`), a pointer or
// QPointer to one, or anything with `lifetimeOwner()` (a page's private parts).
template <class A> constexpr bool namesOwner()
{
    using D = std::remove_cvref_t<A>;
    if constexpr (std::is_pointer_v<D>)
        return std::is_base_of_v<QObject, std::remove_cv_t<std::remove_pointer_t<D>>>;
    else if constexpr (IsQPointer<D>::value)
        return true;
    else if constexpr (std::is_base_of_v<QObject, D>)
        return true;
    else
        return requires(const D &d) { d.lifetimeOwner(); };
}

template <class O> OwnerWatch watchOf(O *object)
{
    if constexpr (requires { object->closedFlag(); })
        return OwnerWatch(object, object ? object->closedFlag() : nullptr);
    else
        return OwnerWatch(object, nullptr);
}

template <class A> OwnerWatch ownerOf(const A &arg)
{
    using D = std::remove_cvref_t<A>;
    if constexpr (std::is_pointer_v<D>)
        return watchOf(arg);
    else if constexpr (IsQPointer<D>::value)
        return watchOf(arg.data());
    else if constexpr (std::is_base_of_v<QObject, D>)
        return watchOf(&arg);
    else
        return watchOf(arg.lifetimeOwner());
}

template <class... A> OwnerWatch firstOwner(const A &...args)
{
    OwnerWatch found;
    bool have = false;
    const auto take = [&](const auto &arg) {
        if constexpr (namesOwner<decltype(arg)>()) {
            if (!have) {
                found = ownerOf(arg);
                have = true;
            }
        }
    };
    (take(args), ...);
    return found;
}

// What a Job's frame and its handle share: the outcome and whoever waits for it. It outlives the
// frame, so that a handle can still ask after an abandoned Job.
struct SharedBase {
    virtual ~SharedBase();
    bool done = false;
    bool abandoned = false;
    bool observed = false;
    std::coroutine_handle<> continuation;
    std::exception_ptr failure;
    const char *owner = "";
};

template <class T> struct Shared final : SharedBase {
    std::optional<T> value;
};
template <> struct Shared<void> final : SharedBase {};

class PromiseBase {
public:
    std::suspend_never initial_suspend() const noexcept { return {}; }
    void unhandled_exception() noexcept { m_shared->failure = std::current_exception(); }

    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        template <class P> std::coroutine_handle<> await_suspend(std::coroutine_handle<P> frame) noexcept
        {
            const std::shared_ptr<SharedBase> shared = frame.promise().m_shared;
            shared->done = true;
            frame.destroy();
            const std::coroutine_handle<> next = std::exchange(shared->continuation, {});
            return next ? next : std::noop_coroutine();
        }
        void await_resume() const noexcept {}
    };
    FinalAwaiter final_suspend() const noexcept { return {}; }

    bool mayResume() const { return m_watch.alive(); }
    // Ends the suspended frame without running the rest of its body, then wakes whoever waits.
    void abandon(std::coroutine_handle<> frame);

protected:
    PromiseBase(OwnerWatch watch, std::shared_ptr<SharedBase> shared);

    OwnerWatch m_watch;
    std::shared_ptr<SharedBase> m_shared;

    template <class A> friend class Bound;
};

// Computes what awaiting `A` yields, the way a QCoro task would await it.
template <class A>
using AwaitedBy = decltype(std::declval<QCoro::detail::TaskPromiseBase &>().await_transform(std::declval<A>()));
template <class A>
using ResultOf = QCoro::detail::awaitable_return_type_t<std::remove_reference_t<AwaitedBy<A>>>;

// Awaits `A` on behalf of a Job: a relay task does the waiting, and only when the Job's owner is
// still there (and no newer request took its place) is the Job resumed; otherwise its frame is ended.
template <class A> class Bound {
public:
    using Result = ResultOf<A>;

    Bound(A &&awaitable, const Newest *newest, quint64 ticket)
        : m_awaitable(std::forward<A>(awaitable)), m_newest(newest), m_ticket(ticket)
    {
    }
    Bound(const Bound &) = delete;
    Bound &operator=(const Bound &) = delete;

    bool await_ready() const noexcept { return false; }

    template <class P> bool await_suspend(std::coroutine_handle<P> frame)
    {
        m_frame = frame;
        m_promise = &frame.promise();
        relay(this);
        if (m_doneAtOnce)
            return false;
        m_suspended = true;
        return true;
    }

    Result await_resume()
    {
        if (m_failure)
            std::rethrow_exception(m_failure);
        if constexpr (!std::is_void_v<Result>)
            return std::move(*m_value);
    }

private:
    bool stillWanted() const;

    static QCoro::Task<> relay(Bound *self)
    {
        try {
            if constexpr (std::is_void_v<Result>)
                co_await std::forward<A>(self->m_awaitable);
            else
                self->m_value.emplace(co_await std::forward<A>(self->m_awaitable));
        } catch (...) {
            self->m_failure = std::current_exception();
        }
        if (!self->m_suspended) {
            self->m_doneAtOnce = true;
            co_return;
        }
        // `self` lives in the Job's frame: nothing of it is touched once the frame goes on or ends.
        const std::coroutine_handle<> frame = self->m_frame;
        PromiseBase *promise = self->m_promise;
        if (promise->mayResume() && self->stillWanted())
            frame.resume();
        else
            promise->abandon(frame);
    }

    A m_awaitable;
    const Newest *m_newest;
    quint64 m_ticket;
    std::coroutine_handle<> m_frame;
    PromiseBase *m_promise = nullptr;
    std::conditional_t<std::is_void_v<Result>, bool, std::optional<Result>> m_value{};
    std::exception_ptr m_failure;
    bool m_suspended = false;
    bool m_doneAtOnce = false;
};

template <class A> struct Superseding {
    A awaitable;
    const Newest *newest;
    quint64 ticket;
};

template <class T> class Promise;

template <class T> class JobAwaiter {
public:
    explicit JobAwaiter(std::shared_ptr<Shared<T>> shared) : m_shared(std::move(shared)) {}
    bool await_ready() const noexcept { return m_shared->done || m_shared->abandoned; }
    void await_suspend(std::coroutine_handle<> waiting) noexcept { m_shared->continuation = waiting; }
    T await_resume()
    {
        m_shared->observed = true;
        if (m_shared->failure)
            std::rethrow_exception(m_shared->failure);
        if constexpr (!std::is_void_v<T>) {
            if (m_shared->abandoned || !m_shared->value)
                throw JobAbandoned();
            return std::move(*m_shared->value);
        }
    }

private:
    std::shared_ptr<Shared<T>> m_shared;
};

template <class T> class PromiseOf : public PromiseBase {
public:
    template <class... A>
    explicit PromiseOf(const A &...args) : PromiseBase(firstOwner(args...), std::make_shared<Shared<T>>())
    {
        static_assert((namesOwner<A>() || ...),
                      "a Job serves an owner: make it a member of a QObject, or pass the owner (a pointer, a "
                      "QPointer or something with lifetimeOwner()) as an argument");
    }

    Job<T> get_return_object() noexcept;

    template <class A> auto await_transform(A &&awaitable)
    {
        return Bound<A>(std::forward<A>(awaitable), nullptr, 0);
    }
    template <class A> auto await_transform(Superseding<A> &&superseding)
    {
        return Bound<A>(std::forward<A>(superseding.awaitable), superseding.newest, superseding.ticket);
    }

protected:
    Shared<T> &shared() { return static_cast<Shared<T> &>(*m_shared); }
};

template <class T> class Promise final : public PromiseOf<T> {
public:
    using PromiseOf<T>::PromiseOf;
    template <class U> void return_value(U &&value) { this->shared().value.emplace(std::forward<U>(value)); }
};
template <> class Promise<void> final : public PromiseOf<void> {
public:
    using PromiseOf<void>::PromiseOf;
    void return_void() noexcept {}
};

} // namespace job_detail

// The coroutine of a state holder, page or widget. It starts at once and is bound to its owner
// (the object of a member coroutine, or the first QObject among its arguments): after each await
// it goes on only while the owner exists and, for a state holder, is not closed; otherwise its
// frame is ended where it waits, its locals destroyed and nothing after the await runs. A Job
// nobody awaits runs on by itself, and a failure that escapes it is logged with its owner's name.
// Awaiting an abandoned Job<T> throws JobAbandoned; an abandoned Job<> just ends.
template <class T> class [[nodiscard("a Job runs on by itself; drop it with (void) or await it")]] Job {
public:
    using promise_type = job_detail::Promise<T>;

    bool isDone() const { return m_shared->done; }
    bool isAbandoned() const { return m_shared->abandoned; }

    auto operator co_await() const noexcept { return job_detail::JobAwaiter<T>(m_shared); }

private:
    explicit Job(std::shared_ptr<job_detail::Shared<T>> shared) : m_shared(std::move(shared)) {}
    friend class job_detail::PromiseOf<T>;

    std::shared_ptr<job_detail::Shared<T>> m_shared;
};

template <class T> Job<T> job_detail::PromiseOf<T>::get_return_object() noexcept
{
    return Job<T>(std::static_pointer_cast<Shared<T>>(m_shared));
}

// "Newest wins" for requests that replace each other (a search, a page load, a detail load):
//     auto page = co_await m_loads.start(m_repository->list(query));
// A Job awaiting `start` is ended at its resumption once a later `start` on the same member began,
// and one awaiting `join` (a load-more under the current query, say) once any later `start` began.
class Newest {
public:
    template <class A> job_detail::Superseding<A> start(A &&awaitable)
    {
        return {std::forward<A>(awaitable), this, ++m_serial};
    }
    template <class A> job_detail::Superseding<A> join(A &&awaitable)
    {
        return {std::forward<A>(awaitable), this, m_serial};
    }
    // Drops whatever is in flight, as a later start would.
    void drop() { ++m_serial; }
    quint64 serial() const { return m_serial; }

private:
    quint64 m_serial = 0;
};

template <class A> bool job_detail::Bound<A>::stillWanted() const
{
    return m_newest == nullptr || m_newest->serial() == m_ticket;
}

} // namespace zv
