#pragma once

#include <QAbstractAnimation>
#include <QCoreApplication>

#include <algorithm>

namespace zv::testing {

// Takes over the time of every Qt animation while it lives: animations move only when the
// test advances this clock, never with the wall clock, so a busy machine changes nothing.
class ManualAnimationClock final : public QAnimationDriver {
public:
    ManualAnimationClock() { install(); }
    ~ManualAnimationClock() override { uninstall(); }
    ManualAnimationClock(const ManualAnimationClock &) = delete;
    ManualAnimationClock &operator=(const ManualAnimationClock &) = delete;

    // Moves animation time on by `ms` in frames of `frameMs`, handling posted events (animation
    // starts are queued) before each frame.
    void advanceBy(int ms, int frameMs = 16)
    {
        QCoreApplication::processEvents();
        while (ms > 0) {
            const int step = std::min(ms, frameMs);
            m_now += step;
            ms -= step;
            advance();
            QCoreApplication::processEvents();
        }
    }

    qint64 elapsed() const override { return m_now - m_startedAt; }

protected:
    // The animation timer reads elapsed() from the start of each run of the driver.
    void start() override
    {
        m_startedAt = m_now;
        QAnimationDriver::start();
    }

private:
    qint64 m_now = 0;
    qint64 m_startedAt = 0;
};

} // namespace zv::testing
