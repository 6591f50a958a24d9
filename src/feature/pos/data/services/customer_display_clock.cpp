/*
 * Supplies the Qt-backed clock of the customer display: monotonic microseconds and one-shot timers
 * whose handle cancels them on destruction.
 */
#include "feature/pos/domain/services/customer_display_clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

namespace zv {

namespace {

class QtTimer final : public CustomerDisplayTimer {
public:
    QtTimer(int delayMs, std::function<void()> fire) : m_timer(new QTimer)
    {
        m_timer->setSingleShot(true);
        QObject::connect(m_timer, &QTimer::timeout, m_timer, std::move(fire));
        m_timer->start(delayMs);
    }
    ~QtTimer() override
    {
        // The callback may be what releases this timer, so its QTimer goes later.
        if (m_timer) {
            // Deletion waits for the event loop, so stopping and disconnecting first keeps the
            // callback from firing in between.
            m_timer->stop();
            m_timer->disconnect();
            m_timer->deleteLater();
        }
    }

private:
    // Becomes null if the QTimer is destroyed elsewhere, which the destructor checks.
    QPointer<QTimer> m_timer;
};

class SystemClock final : public CustomerDisplayClock {
public:
    SystemClock() { m_elapsed.start(); }
    qint64 nowUs() const override { return m_elapsed.nsecsElapsed() / 1000; }
    std::unique_ptr<CustomerDisplayTimer> startTimer(int delayMs, std::function<void()> fire) override
    {
        return std::make_unique<QtTimer>(delayMs, std::move(fire));
    }

private:
    QElapsedTimer m_elapsed;
};

} // namespace

std::shared_ptr<CustomerDisplayClock> systemCustomerDisplayClock()
{
    // One instance serves all callers, so their readings share a single starting point.
    static const auto clock = std::make_shared<SystemClock>();
    return clock;
}

} // namespace zv
