#pragma once

#include "shared/widgets/easy_refresh_controller.h"

#include <QEasingCurve>
#include <QList>

#include <functional>
#include <memory>
#include <optional>

namespace zv {

// The refresher's settings, in logical pixels.
struct RefreshConfig {
    bool enableRefresh = true;
    bool hasMore = false;
    qreal headerExtent = 72;
    qreal triggerDistance = 68;
    qreal loadMoreThreshold = 160;
};

// One scroll notification of the list, in the list's own terms: the position and its
// extents along the scroll axis. An overscroll carries how far it went past an edge
// (negative: past the top).
struct RefreshScroll {
    enum class Kind { start, update, overscroll, end };
    Kind kind = Kind::update;
    bool vertical = true;
    bool fromDrag = false;
    qreal overscroll = 0;
    qreal position = 0;
    qreal minExtent = 0;
    qreal maxExtent = 0;
    qreal viewport = 0;
};

// The pull-to-refresh and load-more rules of a refreshable list, without any widget: the
// refresher feeds it pointer and scroll events and draws what it reports. Time comes from
// `clock` (milliseconds); timers and animations move only when tick() runs.
class RefreshPhases final {
public:
    using Clock = std::function<qint64()>;
    using Callback = std::function<void()>;

    static constexpr int headerCollapseMs = 700;
    static constexpr int footerCollapseMs = 1400;
    static constexpr int loadMoreGapMs = 800;
    static constexpr int headerFadeMs = 260;
    static constexpr int footerAnimationMs = 320;

    explicit RefreshPhases(Clock clock = {});
    ~RefreshPhases();
    RefreshPhases(const RefreshPhases &) = delete;
    RefreshPhases &operator=(const RefreshPhases &) = delete;

    void setConfig(const RefreshConfig &config) { m_config = config; }
    const RefreshConfig &config() const { return m_config; }
    void setOnRefresh(Callback cb) { m_onRefresh = std::move(cb); }
    void setOnLoadMore(Callback cb) { m_onLoadMore = std::move(cb); }
    void setOnRetryLoadMore(Callback cb) { m_onRetryLoadMore = std::move(cb); }
    // Told whenever something drawn changes (a phase, an animation step, the pull).
    void setOnChanged(Callback cb) { m_onChanged = std::move(cb); }
    // The list's metrics now; after-frame checks read them afresh, since a list may lay
    // itself out only after the change that scheduled them.
    void setMetricsProvider(std::function<RefreshScroll()> provider) { m_metrics = std::move(provider); }

    // Links to a controller (detaching from the previous one); the local phases stay.
    void attach(std::shared_ptr<EasyRefreshController> controller);
    void detach();
    EasyRefreshController *controller() const { return m_controller.get(); }
    // Off screen, due timers and after-frame work do nothing.
    void setOnScreen(bool onScreen) { m_onScreen = onScreen; }

    void pointerDown() { m_pointerDown = true; }
    void pointerUp() { m_pointerDown = false; }
    bool isPointerDown() const { return m_pointerDown; }
    void scroll(const RefreshScroll &note);
    void metricsChanged(const RefreshScroll &metrics);
    void clickChip();
    void tapRetry();

    // Advances animations and timers to the clock's now and runs after-frame work.
    void tick();
    bool needsTicks() const;

    RefreshHeaderPhase headerPhase() const { return m_header; }
    RefreshFooterPhase footerPhase() const { return m_footer; }
    qreal pullDistance() const { return m_pull; }
    qreal pullProgress() const;
    bool isArmedDistance() const { return m_pull >= m_config.triggerDistance; }
    qreal headerOpacity() const { return m_headerFade.value; }
    qreal footerProgress() const { return m_footerAnim.value; }

    bool pullHeaderShown() const;
    bool statusPillShown() const;
    bool chipShown() const;
    bool footerShown() const;

private:
    struct Tween {
        qreal value = 0;
        qreal from = 0;
        qreal to = 0;
        qint64 start = 0;
        int duration = 0;
        QEasingCurve curve;
        bool running = false;
        Callback done;
    };

    void run(Tween &tween, qreal to, int durationMs, QEasingCurve::Type curve, Callback done = {});
    bool advance(Tween &tween, qint64 now);
    void startRefresh();
    void requestFromController();
    void triggerLoadMore();
    void loadMoreCheck(const RefreshScroll &note);
    void syncFromController();
    void setHeader(RefreshHeaderPhase phase);
    void setPull(qreal pull);
    void changed();
    void call(const Callback &cb, const char *what);

    Clock m_clock;
    RefreshConfig m_config;
    Callback m_onRefresh, m_onLoadMore, m_onRetryLoadMore, m_onChanged;
    std::function<RefreshScroll()> m_metrics;
    std::shared_ptr<EasyRefreshController> m_controller;
    int m_listenerId = 0;
    bool m_onScreen = true;

    RefreshHeaderPhase m_header = RefreshHeaderPhase::idle;
    RefreshFooterPhase m_footer = RefreshFooterPhase::idle;
    qreal m_pull = 0;
    bool m_pointerDown = false;
    std::optional<qint64> m_lastTrigger;
    bool m_footerCollapsePending = false;
    std::optional<qint64> m_headerCollapseAt;
    std::optional<qint64> m_footerCollapseAt;
    QList<Callback> m_afterFrame;
    Tween m_headerFade;
    Tween m_footerAnim;
};

} // namespace zv
