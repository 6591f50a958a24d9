#pragma once

#include "core/window/window_occlusion.h"
#include "feature/pos/presentation/widgets/customer_display_views.h"

#include <QAbstractAnimation>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>
#include <QWindow>

#include <functional>

namespace zv {

// ---- Endless clocks rest while nobody can see them ----------------------------------------

// Pauses a view's endless clocks while its window is hidden, minimised, not exposed or
// covered by other windows, or while the view lies under a payment card (a widget above it
// carries `coveredProperty`), and resumes them where they stopped when it can be seen again.
class CustomerDisplayLoopPause final : public QObject {
public:
    using Run = std::function<void(bool run)>;
    static constexpr const char *coveredProperty = "zvUnderPaymentCard";

    // Every pause asks again (a view was covered or uncovered).
    static void reconsiderAll()
    {
        const QList<CustomerDisplayLoopPause *> now = all();
        for (CustomerDisplayLoopPause *pause : now)
            if (all().contains(pause))
                pause->reconsider();
    }
    ~CustomerDisplayLoopPause() override { all().removeAll(this); }

    CustomerDisplayLoopPause(QWidget *view, QList<QAbstractAnimation *> loops)
        : CustomerDisplayLoopPause(view, [loops](bool run) {
              for (QAbstractAnimation *loop : loops) {
                  if (run && loop->state() == QAbstractAnimation::Paused)
                      loop->resume();
                  else if (!run && loop->state() == QAbstractAnimation::Running)
                      loop->pause();
              }
          })
    {
    }

    CustomerDisplayLoopPause(QWidget *view, Run run) : QObject(view), m_view(view), m_run(std::move(run))
    {
        all().append(this);
        view->installEventFilter(this);
        connect(&WindowOcclusion::instance(), &WindowOcclusion::coveredChanged, this,
                [this](QWindow *window, bool) {
                    if (window == m_handle)
                        reconsider();
                });
        reconsider();
    }

    bool running() const { return m_running; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Show:
            if (watched == m_view)
                follow();
            [[fallthrough]];
        case QEvent::Hide:
        case QEvent::WindowStateChange:
        case QEvent::Expose:
            // After the event has been handled: visibility and exposure are settled by then.
            QMetaObject::invokeMethod(this, [this] { reconsider(); }, Qt::QueuedConnection);
            break;
        default:
            break;
        }
        return false;
    }

private:
    // Watches the window that holds the view now (it is known once the view is shown).
    void follow()
    {
        QWidget *top = m_view->window();
        if (top != m_top) {
            if (m_top)
                m_top->removeEventFilter(this);
            m_top = top;
            if (top != m_view)
                top->installEventFilter(this);
        }
        QWindow *handle = top->windowHandle();
        if (handle != m_handle) {
            if (m_handle)
                m_handle->removeEventFilter(this);
            m_handle = handle;
            if (handle) {
                handle->installEventFilter(this);
                WindowOcclusion::instance().watch(handle);
            }
        }
    }

    static QList<CustomerDisplayLoopPause *> &all()
    {
        static QList<CustomerDisplayLoopPause *> list;
        return list;
    }

    bool seen() const
    {
        if (!m_view->isVisible())
            return false;
        for (const QWidget *w = m_view; w; w = w->isWindow() ? nullptr : w->parentWidget())
            if (w->property(coveredProperty).toBool())
                return false;
        const QWidget *top = m_view->window();
        if (top->windowState() & Qt::WindowMinimized)
            return false;
        const QWindow *handle = top->windowHandle();
        return !handle || (handle->isExposed() && !WindowOcclusion::instance().isCovered(handle));
    }

    void reconsider()
    {
        const bool run = seen();
        m_running = run;
        m_run(run);
        // The first frame after a rest shows where the clocks stand.
        if (run)
            m_view->update();
    }

    QWidget *m_view;
    Run m_run;
    bool m_running = false;
    QPointer<QWidget> m_top;
    QPointer<QWindow> m_handle;
};

// One frame timer for every endless loop of the display: a screen that shows several (the
// welcome view beside a waiting payment) wakes once a frame for all of them, and their repaints
// reach the screen together.
class CustomerDisplayFrameTick final : public QObject {
public:
    using Tick = std::function<void(int ms)>;

    CustomerDisplayFrameTick(QObject *owner, Tick tick) : QObject(owner), m_tick(std::move(tick)) {}
    ~CustomerDisplayFrameTick() override { setRunning(false); }

    // While running, the tick is called each frame with the time since its last call.
    void setRunning(bool run)
    {
        QList<CustomerDisplayFrameTick *> &all = members();
        if (run == all.contains(this))
            return;
        if (run) {
            m_elapsed.start();
            all.append(this);
            if (!timer().isActive())
                timer().start();
        } else {
            all.removeAll(this);
            if (all.isEmpty())
                timer().stop();
        }
    }

private:
    static QList<CustomerDisplayFrameTick *> &members()
    {
        static QList<CustomerDisplayFrameTick *> list;
        return list;
    }
    static QTimer &timer()
    {
        // Owned by the application, so it goes before the event loop does.
        static QPointer<QTimer> shared;
        if (!shared) {
            shared = new QTimer(QCoreApplication::instance());
            shared->setInterval(CustomerDisplayIdleView::kLoopFrameMs);
            QObject::connect(shared, &QTimer::timeout, [] {
                // A tick may stop a loop (or another's): each still running is called once.
                const QList<CustomerDisplayFrameTick *> now = members();
                for (CustomerDisplayFrameTick *member : now)
                    if (members().contains(member))
                        member->m_tick(int(member->m_elapsed.restart()));
            });
        }
        return *shared;
    }

    Tick m_tick;
    QElapsedTimer m_elapsed;
};

// An endless pulse of a view at rest, stepped every kLoopFrameMs while the view is seen. Each step
// repaints only the patch the pulse covers, so a screen that waits for a payment wakes a few
// times a second for a few pixels rather than sixty times for the whole view.
class CustomerDisplaySlowLoop final : public QObject {
public:
    CustomerDisplaySlowLoop(QWidget *view, QVariantAnimation *clock, const QRect *patch)
        : QObject(view), m_view(view), m_clock(clock), m_patch(patch),
          m_frames(new CustomerDisplayFrameTick(this, [this](int ms) { advance(ms); }))
    {
        m_pause = new CustomerDisplayLoopPause(view, [this](bool run) { m_frames->setRunning(run); });
    }

    void advance(int ms)
    {
        if (ms <= 0 || !m_pause->running())
            return;
        m_ms += ms;
        m_clock->setCurrentTime(int(m_ms % m_clock->duration()));
        if (!m_patch->isEmpty())
            m_view->update(*m_patch);
    }

private:
    QWidget *m_view;
    QVariantAnimation *m_clock;
    const QRect *m_patch;
    CustomerDisplayFrameTick *m_frames;
    qint64 m_ms = 0;
    CustomerDisplayLoopPause *m_pause = nullptr;
};

} // namespace zv
