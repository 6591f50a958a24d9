#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>

namespace zv {

// The producer's side of a Stream: values, then one end (after one failure, or plainly).
// After the listener cancels, isCancelled() holds and nothing more reaches the listener; the
// producer checks it at its next value and stops.
template <class T> class StreamSink {
public:
    bool isCancelled() const { return m_cancelled; }
    bool isOpen() const { return !m_cancelled && !m_ended; }

    void add(const T &value)
    {
        if (isOpen() && m_onValue)
            m_onValue(value);
    }
    void fail(const QString &message)
    {
        if (!isOpen())
            return;
        m_ended = true;
        if (m_onError)
            m_onError(message);
        if (m_onDone)
            m_onDone();
    }
    void close()
    {
        if (!isOpen())
            return;
        m_ended = true;
        if (m_onDone)
            m_onDone();
    }

private:
    template <class> friend class Stream;
    std::function<void(const T &)> m_onValue;
    std::function<void(const QString &)> m_onError;
    std::function<void()> m_onDone;
    bool m_cancelled = false;
    bool m_ended = false;
};

// What listen() hands back; cancel() is safe to call more than once, also after the end.
class StreamSubscription {
public:
    StreamSubscription() = default;
    explicit StreamSubscription(std::function<void()> cancel) : m_cancel(std::move(cancel)) {}
    void cancel()
    {
        if (m_cancel)
            std::exchange(m_cancel, {})();
    }

private:
    std::function<void()> m_cancel;
};

// A stream of values over time that starts working when it is listened to and serves one
// listener. The callbacks run on the thread the producer runs on and must not throw.
template <class T> class Stream {
public:
    using Sink = StreamSink<T>;
    using Producer = std::function<void(std::shared_ptr<Sink>)>;

    explicit Stream(Producer producer) : m_state(std::make_shared<State>(State{std::move(producer), false})) {}

    // A second listen() throws std::logic_error.
    StreamSubscription listen(std::function<void(const T &)> onValue, std::function<void(const QString &)> onError = {},
                              std::function<void()> onDone = {})
    {
        if (m_state->listened)
            throw std::logic_error("Stream has already been listened to");
        m_state->listened = true;
        auto sink = std::make_shared<Sink>();
        sink->m_onValue = std::move(onValue);
        sink->m_onError = std::move(onError);
        sink->m_onDone = std::move(onDone);
        // A weak hold: a finished producer releases its sink, and a late cancel finds nothing.
        StreamSubscription subscription([weak = std::weak_ptr<Sink>(sink)] {
            // The callbacks stay: a listener may cancel from inside its own callback.
            if (auto s = weak.lock())
                s->m_cancelled = true;
        });
        Producer start = std::exchange(m_state->producer, {});
        start(std::move(sink));
        return subscription;
    }

private:
    struct State {
        Producer producer;
        bool listened;
    };
    std::shared_ptr<State> m_state;
};

} // namespace zv
