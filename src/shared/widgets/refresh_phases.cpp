/*
 * Decides when a list refreshes or loads more and which header and footer phase it shows, without
 * drawing anything itself. The owner feeds in scroll notes and metrics, calls tick while
 * needsTicks is true, and redraws on the changed callback. Local phases are set before the
 * attached controller is told, so its echo finds nothing new; a different phase set on the
 * controller comes in through syncFromController. Times are in milliseconds from one clock.
 */
#include "shared/widgets/refresh_phases.h"

#include <QDebug>
#include <QElapsedTimer>

#include <algorithm>
#include <utility>

namespace zv {

namespace {
qint64 monotonicMs()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

// While one of these phases lasts, scroll ignores pulls, so a drag cannot start a second refresh.
bool showsOutcome(RefreshHeaderPhase phase)
{
    return phase == RefreshHeaderPhase::refreshing || phase == RefreshHeaderPhase::completed
           || phase == RefreshHeaderPhase::failed;
}
} // namespace

RefreshPhases::RefreshPhases(Clock clock) : m_clock(clock ? std::move(clock) : Clock(monotonicMs)) {}

RefreshPhases::~RefreshPhases()
{
    detach();
}

// The link and the listener capture this, so they are removed before a controller is swapped or
// this object dies. Attaching the same controller again changes nothing, and null just detaches.
void RefreshPhases::attach(std::shared_ptr<EasyRefreshController> controller)
{
    if (controller == m_controller)
        return;
    detach();
    m_controller = std::move(controller);
    if (!m_controller)
        return;
    m_controller->setRefreshLink([this] { requestFromController(); });
    m_listenerId = m_controller->addListener([this] { syncFromController(); });
}

void RefreshPhases::detach()
{
    if (!m_controller)
        return;
    m_controller->setRefreshLink(nullptr);
    m_controller->removeListener(m_listenerId);
    m_controller.reset();
    m_listenerId = 0;
}

void RefreshPhases::call(const Callback &cb, const char *what)
{
    if (!cb)
        return;
    // An exception from a callback is logged and stops here, so the phase change around it still
    // completes.
    try {
        cb();
    } catch (const std::exception &e) {
        qWarning().noquote() << "[EasyRefresher]" << what << "failed:" << e.what();
    } catch (...) {
        qWarning() << "[EasyRefresher]" << what << "failed";
    }
}

void RefreshPhases::changed()
{
    call(m_onChanged, "redraw");
}

void RefreshPhases::setHeader(RefreshHeaderPhase phase)
{
    if (m_header == phase)
        return;
    m_header = phase;
    changed();
}

void RefreshPhases::setPull(qreal pull)
{
    // qFuzzyCompare is unreliable near zero, where even a tiny value would count as different from
    // 0; adding 1 to both sides avoids that.
    if (qFuzzyCompare(m_pull + 1, pull + 1))
        return;
    m_pull = pull;
    changed();
}

qreal RefreshPhases::pullProgress() const
{
    // A distance of zero or less counts as fully pulled, which avoids the division. With a
    // distance of 80, a pull of 40 gives 0.5 and one of 120 gives 1.
    if (m_config.triggerDistance <= 0)
        return 1;
    return std::clamp(m_pull / m_config.triggerDistance, 0.0, 1.0);
}

bool RefreshPhases::pullHeaderShown() const
{
    return m_config.enableRefresh && (m_header == RefreshHeaderPhase::dragging || m_header == RefreshHeaderPhase::armed);
}

bool RefreshPhases::statusPillShown() const
{
    return m_config.enableRefresh && showsOutcome(m_header);
}

bool RefreshPhases::chipShown() const
{
    return m_config.enableRefresh && m_header == RefreshHeaderPhase::idle;
}

bool RefreshPhases::footerShown() const
{
    return m_config.hasMore && m_footer != RefreshFooterPhase::idle;
}

void RefreshPhases::scroll(const RefreshScroll &note)
{
    if (!note.vertical)
        return;
    using Kind = RefreshScroll::Kind;
    if (m_config.hasMore && (note.kind == Kind::update || note.kind == Kind::end))
        loadMoreCheck(note);
    if (!m_config.enableRefresh || showsOutcome(m_header))
        return;

    // A pull arrives in two ways: as a negative overscroll, or as a position before the start of
    // the list. With minExtent 0, an overscroll of -30 and a position of -30 both give 30.
    qreal pull = 0;
    if (note.kind == Kind::overscroll)
        pull = note.overscroll < 0 ? -note.overscroll : 0;
    else
        pull = std::max<qreal>(0, note.minExtent - note.position);

    if (pull > 0) {
        // The cap comes before the test below, so a triggerDistance above 1.6 times headerExtent
        // could not arm the header.
        setPull(std::min(pull, 1.6 * m_config.headerExtent));
        setHeader(m_pull >= m_config.triggerDistance ? RefreshHeaderPhase::armed : RefreshHeaderPhase::dragging);
        // The pointer has let go and the list springs back by itself.
        if (m_header == RefreshHeaderPhase::armed && note.kind == Kind::update && !note.fromDrag)
            startRefresh();
        return;
    }
    // Back at the top with the pointer still down, the user may pull again, so the header keeps
    // its phase.
    if (m_pointerDown && note.kind != Kind::end)
        return;
    if (m_header == RefreshHeaderPhase::armed) {
        startRefresh();
    } else if (m_header == RefreshHeaderPhase::dragging) {
        setPull(0);
        setHeader(RefreshHeaderPhase::idle);
    }
}

void RefreshPhases::loadMoreCheck(const RefreshScroll &note)
{
    if (m_footer != RefreshFooterPhase::idle)
        return;
    // With maxExtent 1000, position 850 and a threshold of 200, the remaining 150 triggers a load.
    // A list still at its top does not, unless it cannot scroll at all.
    const qreal remaining = std::max<qreal>(0, note.maxExtent - note.position);
    const bool belowTop = note.position > note.minExtent;
    const bool noExtent = note.maxExtent <= note.minExtent;
    if (remaining < m_config.loadMoreThreshold && (belowTop || noExtent))
        triggerLoadMore();
}

void RefreshPhases::metricsChanged(const RefreshScroll &metrics)
{
    if (!m_config.hasMore || !metrics.vertical || m_footer != RefreshFooterPhase::idle)
        return;
    const auto underFilled = [](const RefreshScroll &m) { return m.maxExtent <= m.minExtent && m.viewport > 0; };
    if (!underFilled(metrics))
        return;
    // Waits for tick because the content may still be growing, and checks each condition again by
    // then.
    m_afterFrame.append([this, underFilled] {
        if (!m_onScreen || m_footer != RefreshFooterPhase::idle || !m_config.hasMore)
            return;
        if (m_metrics && !underFilled(m_metrics()))
            return;
        triggerLoadMore();
    });
}

void RefreshPhases::startRefresh()
{
    setPull(m_config.triggerDistance);
    setHeader(RefreshHeaderPhase::refreshing);
    if (m_controller)
        m_controller->setHeaderPhase(RefreshHeaderPhase::refreshing);
    m_headerFade.value = 0;
    run(m_headerFade, 1, headerFadeMs, QEasingCurve::OutQuad);
    // Comes last, so a refresh that ends at once finds the phase and the fade already set.
    call(m_onRefresh, "onRefresh");
}

void RefreshPhases::requestFromController()
{
    if (m_header == RefreshHeaderPhase::idle)
        startRefresh();
}

void RefreshPhases::clickChip()
{
    if (m_header == RefreshHeaderPhase::idle)
        startRefresh();
}

void RefreshPhases::triggerLoadMore()
{
    const qint64 now = m_clock();
    if (m_lastTrigger && now - *m_lastTrigger < loadMoreGapMs)
        return;
    m_lastTrigger = now;
    m_footerCollapsePending = false;
    m_footerCollapseAt.reset();
    // Replacing the tween also drops the done callback of a collapse still running, which would
    // set the footer to idle in the middle of this load.
    run(m_footerAnim, 1, footerAnimationMs, QEasingCurve::OutCubic);
    m_footer = RefreshFooterPhase::loading;
    changed();
    if (m_controller)
        m_controller->setFooterPhase(RefreshFooterPhase::loading);
    call(m_onLoadMore, "onLoadMore");
}

void RefreshPhases::tapRetry()
{
    if (m_onRetryLoadMore) {
        call(m_onRetryLoadMore, "onRetryLoadMore");
        return;
    }
    if (m_footer != RefreshFooterPhase::failed)
        return;
    m_footerCollapsePending = false;
    m_footerCollapseAt.reset();
    m_footer = RefreshFooterPhase::idle;
    if (m_controller)
        m_controller->setFooterPhase(RefreshFooterPhase::idle);
    // Without this, a tap soon after the failed load would fall inside the trigger gap and be
    // dropped.
    m_lastTrigger.reset();
    triggerLoadMore();
}

// Acts on differences alone. A phase taken from the controller changes what is shown but does not
// call onRefresh or onLoadMore.
void RefreshPhases::syncFromController()
{
    if (!m_controller)
        return;
    const qint64 now = m_clock();
    const RefreshHeaderPhase header = m_controller->headerPhase();
    if (header != m_header) {
        setHeader(header);
        if (header == RefreshHeaderPhase::completed || header == RefreshHeaderPhase::failed)
            m_headerCollapseAt = now + headerCollapseMs;
    }
    const RefreshFooterPhase footer = m_controller->footerPhase();
    if (footer != m_footer) {
        const RefreshFooterPhase old = m_footer;
        m_footer = footer;
        changed();
        // A load that ends in idle shrinks the footer at once; noMore and failed stay for
        // footerCollapseMs first.
        if (footer == RefreshFooterPhase::idle && old == RefreshFooterPhase::loading)
            run(m_footerAnim, 0, footerAnimationMs, QEasingCurve::InQuad);
        if (footer == RefreshFooterPhase::noMore || footer == RefreshFooterPhase::failed) {
            m_footerCollapsePending = true;
            m_footerCollapseAt = now + footerCollapseMs;
        }
    }
}

void RefreshPhases::run(Tween &tween, qreal to, int durationMs, QEasingCurve::Type curve, Callback done)
{
    // Starts from the present value, so a tween interrupted at 0.4 goes on from 0.4 without a
    // jump. The earlier done callback is dropped uncalled.
    tween.from = tween.value;
    tween.to = to;
    tween.start = m_clock();
    tween.duration = durationMs;
    tween.curve = QEasingCurve(curve);
    tween.running = true;
    tween.done = std::move(done);
    if (qFuzzyCompare(tween.from + 1, to + 1)) {
        tween.running = false;
        // Moved out first, because the callback may start the same tween again.
        Callback finished = std::move(tween.done);
        tween.done = nullptr;
        call(finished, "animation");
    }
}

bool RefreshPhases::advance(Tween &tween, qint64 now)
{
    if (!tween.running)
        return false;
    const qint64 elapsed = now - tween.start;
    // Also catches a duration of 0, which keeps it out of the division below. This last step
    // returns true as well, so the end value gets drawn.
    if (elapsed >= tween.duration) {
        tween.value = tween.to;
        tween.running = false;
        Callback done = std::move(tween.done);
        tween.done = nullptr;
        call(done, "animation");
    } else {
        const qreal t = tween.curve.valueForProgress(qreal(elapsed) / tween.duration);
        tween.value = tween.from + (tween.to - tween.from) * t;
    }
    return true;
}

void RefreshPhases::tick()
{
    const qint64 now = m_clock();
    bool moved = advance(m_headerFade, now);
    // advance stands first so that || cannot skip it when the header has moved.
    moved = advance(m_footerAnim, now) || moved;

    if (m_headerCollapseAt && now >= *m_headerCollapseAt) {
        m_headerCollapseAt.reset();
        if (m_onScreen) {
            // The header turns idle after the fade; doing it first would hide the status pill at
            // once.
            run(m_headerFade, 0, headerFadeMs, QEasingCurve::InQuad, [this] {
                if (!m_onScreen)
                    return;
                setPull(0);
                setHeader(RefreshHeaderPhase::idle);
                if (m_controller)
                    m_controller->setHeaderPhase(RefreshHeaderPhase::idle);
            });
        }
    }
    if (m_footerCollapseAt && now >= *m_footerCollapseAt) {
        m_footerCollapseAt.reset();
        if (m_onScreen && m_footerCollapsePending) {
            m_footerCollapsePending = false;
            if (m_footer == RefreshFooterPhase::noMore || m_footer == RefreshFooterPhase::failed) {
                run(m_footerAnim, 0, footerAnimationMs, QEasingCurve::InQuad, [this] {
                    if (!m_onScreen)
                        return;
                    m_footer = RefreshFooterPhase::idle;
                    changed();
                    if (m_controller)
                        m_controller->setFooterPhase(RefreshFooterPhase::idle);
                });
            }
        }
    }
    // Takes the list out before running it, so work queued by a callback waits for the next tick
    // and cannot disturb the loop.
    const QList<Callback> work = std::exchange(m_afterFrame, {});
    for (const Callback &cb : work)
        call(cb, "after-frame work");
    if (moved)
        changed();
}

bool RefreshPhases::needsTicks() const
{
    // Queued work counts too, since tick is what runs it.
    return m_headerFade.running || m_footerAnim.running || m_headerCollapseAt || m_footerCollapseAt
           || !m_afterFrame.isEmpty();
}

} // namespace zv
