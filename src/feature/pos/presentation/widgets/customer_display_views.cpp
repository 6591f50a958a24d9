#include "feature/pos/presentation/widgets/customer_display_views.h"

#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "core/window/window_occlusion.h"
#include "feature/pos/data/services/customer_display_controller_impl.h"
#include "feature/pos/presentation/widgets/customer_display_format.h"
#include "shared/widgets/amount_label.h"
#include "shared/widgets/app_network_image.h"
#include "shared/widgets/cubic_curve.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEasingCurve>
#include <QEvent>
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPauseAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QSequentialAnimationGroup>
#include <QVBoxLayout>
#include <QTimer>
#include <QVariantAnimation>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <functional>

namespace zv {

namespace {

const QColor kAccent(0xFF, 0xB3, 0x00);
const QColor kAccentDeep(0xFF, 0x8F, 0x00);
const QColor kAmber700(0xFF, 0xA0, 0x00);
const QColor kGreen50(0xE8, 0xF5, 0xE9);
const QColor kGreen200(0xA5, 0xD6, 0xA7);
const QColor kGreen500(0x4C, 0xAF, 0x50);
const QColor kGreen600(0x43, 0xA0, 0x47);
const QColor kGreen700(0x38, 0x8E, 0x3C);
const QColor kGreen800(0x2E, 0x7D, 0x32);
const QColor kCustomerDisplayViewsRed(0xE5, 0x39, 0x35);
const QColor kRedDeep(0xD3, 0x2F, 0x2F);

constexpr CubicCurve kEaseInOut{0.42, 0.0, 0.58, 1.0};
constexpr CubicCurve kEaseOut = CubicCurve::easeOut();
constexpr CubicCurve kEaseOutCubic = CubicCurve::easeOutCubic();

// Ease-out-back: overshoots slightly, then settles.
qreal easeOutBack(qreal t)
{
    constexpr qreal c1 = 1.70158, c3 = c1 + 1;
    if (t <= 0 || t >= 1)
        return t <= 0 ? 0.0 : 1.0;
    return 1 + c3 * std::pow(t - 1, 3) + c1 * std::pow(t - 1, 2);
}

qreal elasticOut(qreal t)
{
    static const QEasingCurve curve = [] {
        QEasingCurve c(QEasingCurve::OutElastic);
        c.setAmplitude(1.0);
        c.setPeriod(0.4);
        return c;
    }();
    return curve.valueForProgress(std::clamp(t, 0.0, 1.0));
}

// The part [from, to] of a clock's run as 0..1: its start before, its end after.
qreal span(qreal t, qreal from, qreal to)
{
    return std::clamp((t - from) / (to - from), 0.0, 1.0);
}

qreal lerp(qreal a, qreal b, qreal t)
{
    return a + (b - a) * t;
}

qreal valueOf(const QVariantAnimation *clock)
{
    return clock->currentValue().toReal();
}

// A clock of `ms` from 0 to 1 that repaints `owner`. Forward-and-back clocks run twice the
// time and fold (see folded()).
QVariantAnimation *makeClock(QWidget *owner, int ms, int loops, bool repaintAll = true)
{
    auto *clock = new QVariantAnimation(owner);
    clock->setStartValue(0.0);
    clock->setEndValue(1.0);
    clock->setDuration(ms);
    clock->setLoopCount(loops);
    if (repaintAll)
        QObject::connect(clock, &QVariantAnimation::valueChanged, owner, qOverload<>(&QWidget::update));
    return clock;
}

QVariantAnimation *startedClock(QWidget *owner, int ms, int loops = 1, bool repaintAll = true)
{
    auto *clock = makeClock(owner, ms, loops, repaintAll);
    clock->start();
    return clock;
}

qreal folded(const QVariantAnimation *clock)
{
    const qreal v = valueOf(clock);
    return v <= 0.5 ? v * 2 : 2 - v * 2;
}

const AppTheme &theme()
{
    return AppTheme::current();
}

QFont styleFont(TextRole role, int weight = -1)
{
    QFont f = theme().font(role);
    if (weight > 0)
        f.setWeight(QFont::Weight(weight));
    return f;
}

QColor muted()
{
    return theme().scheme().onSurfaceVariant;
}

QColor onSurface()
{
    return theme().scheme().onSurface;
}

// Riel amounts carry their sign at the digits' height.
void drawText(QPainter &p, const QRectF &r, int flags, const QString &text, const QFont &f, const QColor &c)
{
    p.setPen(c);
    drawAmountText(p, r, flags, text, f);
}

// A text that shrinks away while its successor grows in, about the centre of `r`.
void drawSwap(QPainter &p, const QRectF &r, int flags, const QString &shown, const QString &previous, qreal t,
              const QFont &f, const QColor &c)
{
    auto scaled = [&](const QString &text, qreal s) {
        if (s <= 0.001 || text.isEmpty())
            return;
        p.save();
        p.translate(r.center());
        p.scale(s, s);
        p.translate(-r.center());
        drawText(p, r, flags, text, f, c);
        p.restore();
    };
    scaled(previous, 1 - t);
    scaled(shown, t);
}

// Icons, drawn rather than loaded: the kinds are what matters.
void drawBag(QPainter &p, const QPointF &c, qreal size, const QColor &color)
{
    p.save();
    p.setPen(QPen(color, size * 0.08, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    const QRectF body(c.x() - size * 0.38, c.y() - size * 0.18, size * 0.76, size * 0.62);
    p.drawRoundedRect(body, size * 0.08, size * 0.08);
    QPainterPath handle;
    handle.moveTo(c.x() - size * 0.18, c.y() - size * 0.18);
    handle.cubicTo(c.x() - size * 0.18, c.y() - size * 0.5, c.x() + size * 0.18, c.y() - size * 0.5,
                   c.x() + size * 0.18, c.y() - size * 0.18);
    p.drawPath(handle);
    p.restore();
}

void drawReceipt(QPainter &p, const QRectF &r, const QColor &color)
{
    p.save();
    p.setPen(QPen(color, 2));
    p.setBrush(Qt::NoBrush);
    const QRectF body = r.adjusted(r.width() * 0.2, r.height() * 0.1, -r.width() * 0.2, -r.height() * 0.1);
    p.drawRect(body);
    for (int i = 1; i <= 3; ++i) {
        const qreal y = body.top() + body.height() * i / 4.0;
        p.drawLine(QPointF(body.left() + 4, y), QPointF(body.right() - 4, y));
    }
    p.restore();
}

void drawQrIcon(QPainter &p, const QRectF &r, const QColor &color)
{
    p.save();
    p.setPen(QPen(color, 2));
    p.setBrush(Qt::NoBrush);
    const qreal s = r.width() / 2.6;
    for (const QPointF &o : {r.topLeft(), QPointF(r.right() - s, r.top()), QPointF(r.left(), r.bottom() - s)})
        p.drawRect(QRectF(o, QSizeF(s, s)));
    p.fillRect(QRectF(r.right() - s * 0.8, r.bottom() - s * 0.8, s * 0.5, s * 0.5), color);
    p.restore();
}

void drawCheck(QPainter &p, const QPointF &c, qreal size, const QColor &color)
{
    p.save();
    p.setPen(QPen(color, size * 0.12, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath path;
    path.moveTo(c.x() - size * 0.3, c.y());
    path.lineTo(c.x() - size * 0.08, c.y() + size * 0.22);
    path.lineTo(c.x() + size * 0.32, c.y() - size * 0.2);
    p.drawPath(path);
    p.restore();
}

void drawDot(QPainter &p, const QPointF &c, qreal radius, const QColor &color)
{
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(c, radius, radius);
}

void drawStar(QPainter &p, const QPointF &c, qreal r, const QColor &color)
{
    QPainterPath star;
    for (int i = 0; i < 10; ++i) {
        const qreal radius = i % 2 ? r * 0.45 : r;
        const qreal a = -M_PI / 2 + i * M_PI / 5;
        const QPointF pt(c.x() + radius * std::cos(a), c.y() + radius * std::sin(a));
        i ? star.lineTo(pt) : star.moveTo(pt);
    }
    star.closeSubpath();
    p.fillPath(star, color);
}

void drawPerson(QPainter &p, const QPointF &c, qreal size, const QColor &color)
{
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(QPointF(c.x(), c.y() - size * 0.18), size * 0.2, size * 0.2);
    p.drawChord(QRectF(c.x() - size * 0.38, c.y() + size * 0.05, size * 0.76, size * 0.7), 0, 180 * 16);
    p.restore();
}

void drawCash(QPainter &p, const QRectF &r, const QColor &color)
{
    p.save();
    p.setPen(QPen(color, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(r.adjusted(1, r.height() * 0.2, -1, -r.height() * 0.2), 3, 3);
    p.drawEllipse(r.center(), r.height() * 0.14, r.height() * 0.14);
    p.restore();
}

} // namespace

// ---- Endless clocks rest while nobody can see them ----------------------------------------

// Pauses a view's endless clocks while its window is hidden, minimised, not exposed or
// covered by other windows, and resumes them where they stopped when it can be seen again.
class CustomerDisplayLoopPause final : public QObject {
public:
    using Run = std::function<void(bool run)>;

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

    bool seen() const
    {
        if (!m_view->isVisible())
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

namespace {
// Whether an event changes how a view's still layers look (texts, fonts, colours).
bool customerDisplayLookChanged(const QEvent *event)
{
    switch (event->type()) {
    case QEvent::LanguageChange:
    case QEvent::FontChange:
    case QEvent::ApplicationFontChange:
    case QEvent::StyleChange:
    case QEvent::PaletteChange:
        return true;
    default:
        return false;
    }
}
} // namespace

void CustomerDisplayStillLayer::draw(QPainter &p, const QRect &area, qreal dpr, const QRegion &region,
                                     const std::function<void(QPainter &)> &paint)
{
    if (area.isEmpty())
        return;
    if (m_pixmap.isNull() || m_area != area || m_pixmap.devicePixelRatio() != dpr) {
        ++m_paints;
        m_area = area;
        m_pixmap = QPixmap((QSizeF(area.size()) * dpr).toSize());
        m_pixmap.setDevicePixelRatio(dpr);
        m_pixmap.fill(Qt::transparent);
        QPainter layer(&m_pixmap);
        layer.setRenderHint(QPainter::Antialiasing);
        layer.translate(-area.topLeft());
        paint(layer);
    }
    for (const QRect &part : region.intersected(area)) {
        const QRect source = part.translated(-area.topLeft());
        p.drawPixmap(QRectF(part), m_pixmap, QRectF(QPointF(source.topLeft()) * dpr, QSizeF(source.size()) * dpr));
    }
}

// ---- Idle view ----------------------------------------------------------------------------

CustomerDisplayIdleView::CustomerDisplayIdleView(QWidget *parent)
    : QWidget(parent), m_pulse(makeClock(this, 2 * 2400, -1, false)), m_float(makeClock(this, 2 * 3200, -1, false)),
      m_enter(startedClock(this, 1000)), m_dots(makeClock(this, 1200, -1, false)),
      m_frames(new CustomerDisplayFrameTick(this, [this](int ms) { advanceLoops(ms); }))
{
    setObjectName(QStringLiteral("customerDisplayIdle"));
    setAccessibleName(t("pos.customer_display.idle_icon_semantics"));
    // Every frame covers its region with the background: nothing under the view is painted.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The endless loops move slowly: a frame every kLoopFrameMs shows them as well as the
    // animation timer's 60 a second would, for a fraction of the wake-ups.
    m_pause = new CustomerDisplayLoopPause(this, [this](bool run) { m_frames->setRunning(run); });
}

bool CustomerDisplayIdleView::looping() const
{
    return m_pause->running();
}

void CustomerDisplayIdleView::advanceLoops(int ms)
{
    if (!looping() || ms <= 0)
        return;
    m_loopMs += ms;
    for (QVariantAnimation *clock : {m_pulse, m_float, m_dots})
        clock->setCurrentTime(int(m_loopMs % clock->duration()));
    onTick();
}

qreal CustomerDisplayIdleView::iconEnter() const
{
    return easeOutBack(span(valueOf(m_enter), 0.0, 0.55));
}
qreal CustomerDisplayIdleView::text1Enter() const
{
    return kEaseOut.transform(span(valueOf(m_enter), 0.30, 0.72));
}
qreal CustomerDisplayIdleView::text2Enter() const
{
    return kEaseOut.transform(span(valueOf(m_enter), 0.50, 0.88));
}
qreal CustomerDisplayIdleView::dotsEnter() const
{
    return kEaseOut.transform(span(valueOf(m_enter), 0.70, 1.0));
}
namespace {
// The slow loops move in steps the eye takes for a glide: the pulse in 14 per swell (about six
// frames a second, under 2 px of the icon each), the float in 2 px steps of its 16 px; a frame
// is painted only when a step is taken.
constexpr int kIdlePulseSteps = 14;
constexpr int kIdleFloatSteps = 8;

qreal idleStepped(qreal value, int steps)
{
    return std::round(value * steps) / steps;
}
} // namespace

qreal CustomerDisplayIdleView::pulseScale() const
{
    return lerp(0.94, 1.06, idleStepped(kEaseInOut.transform(folded(m_pulse)), kIdlePulseSteps));
}
qreal CustomerDisplayIdleView::pulseGlow() const
{
    return lerp(0.18, 0.55, idleStepped(kEaseInOut.transform(folded(m_pulse)), kIdlePulseSteps));
}
qreal CustomerDisplayIdleView::floatY() const
{
    return lerp(-8, 8, idleStepped(kEaseInOut.transform(folded(m_float)), kIdleFloatSteps));
}
qreal CustomerDisplayIdleView::dotsValue() const
{
    return valueOf(m_dots);
}

namespace {

struct IdleBlob {
    qreal x, y, d, opacity, drift;
};
constexpr IdleBlob kIdleBlobs[] = {{0.82, 0.14, 88, 0.07, 1.0}, {0.12, 0.80, 136, 0.05, -0.7},
                                   {0.16, 0.18, 44, 0.10, 0.4}, {0.86, 0.74, 56, 0.08, 0.5}};
// The glow is drawn at this opacity and faded with the painter's, so one sprite serves the pulse.
constexpr qreal kGlowPeak = 0.55;
// The glow and the badge are scaled by the entry and the pulse; their sprites leave room for it.
constexpr qreal kSpriteScale = 1.08;

QPixmap blankSprite(QSizeF size, qreal dpr)
{
    QPixmap out((size * dpr).toSize().expandedTo(QSize(1, 1)));
    out.setDevicePixelRatio(dpr);
    out.fill(Qt::transparent);
    return out;
}

// Copies `sprite` centred on `centre`, `scale` times its size. Without smooth pixmap
// transformation the raster engine scales it directly.
void drawSprite(QPainter &p, const QPixmap &sprite, const QPointF &centre, qreal scale)
{
    const QSizeF size = sprite.deviceIndependentSize() * scale;
    if (size.isEmpty())
        return;
    p.drawPixmap(QRectF(centre - QPointF(size.width() / 2, size.height() / 2), size), sprite,
                 QRectF(QPointF(0, 0), QSizeF(sprite.size())));
}

} // namespace

void CustomerDisplayIdleView::ensureSprites()
{
    const qreal dpr = devicePixelRatioF();
    const qreal icon = std::min<qreal>(140, height() * 0.3);
    if (m_sprites.size == size() && m_sprites.dpr == dpr && m_sprites.icon == icon)
        return;
    m_sprites.size = size();
    m_sprites.dpr = dpr;
    m_sprites.icon = icon;
    const QRectF r = rect();
    {
        // Opaque, so that each frame copies it rather than blending it.
        m_sprites.background = QPixmap((r.size() * dpr).toSize().expandedTo(QSize(1, 1)));
        m_sprites.background.setDevicePixelRatio(dpr);
        m_sprites.background.fill(theme().scheme().surface);
        QPainter p(&m_sprites.background);
        QLinearGradient background(r.topLeft(), r.bottomLeft());
        background.setColorAt(0, theme().scheme().surface);
        background.setColorAt(1, blend(theme().scheme().surface, kAccent, 0.08));
        p.fillRect(r, background);
    }
    for (int i = 0; i < 4; ++i) {
        const IdleBlob &b = kIdleBlobs[i];
        m_sprites.blobs[i] = blankSprite(QSizeF(b.d + 2, b.d + 2), dpr);
        QPainter p(&m_sprites.blobs[i]);
        p.setRenderHint(QPainter::Antialiasing);
        drawDot(p, QPointF(b.d / 2 + 1, b.d / 2 + 1), b.d / 2, withOpacity(kAccent, b.opacity));
    }
    const qreal glowRadius = icon * 0.75;
    const qreal glowSide = 2 * glowRadius * kSpriteScale;
    {
        m_sprites.glow = blankSprite(QSizeF(glowSide, glowSide), dpr);
        QPainter p(&m_sprites.glow);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(glowSide / 2, glowSide / 2);
        p.scale(kSpriteScale, kSpriteScale);
        QRadialGradient glow(QPointF(0, 0), glowRadius);
        glow.setColorAt(0.6, withOpacity(kAccent, kGlowPeak));
        glow.setColorAt(1.0, withOpacity(kAccent, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawEllipse(QPointF(0, 0), glowRadius, glowRadius);
    }
    const qreal badgeSide = icon * kSpriteScale + 2;
    {
        m_sprites.badge = blankSprite(QSizeF(badgeSide, badgeSide), dpr);
        QPainter p(&m_sprites.badge);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(badgeSide / 2, badgeSide / 2);
        p.scale(kSpriteScale, kSpriteScale);
        drawDot(p, QPointF(0, 0), icon / 2, blend(theme().scheme().surface, kAccent, 0.18));
        drawBag(p, QPointF(0, 0), icon * 0.5, kAccent);
    }
}

const CustomerDisplayIdleView::Column &CustomerDisplayIdleView::column() const
{
    if (m_column && m_columnHeight == height())
        return *m_column;
    const qreal icon = std::min<qreal>(140, height() * 0.3);
    const qreal titleH = QFontMetricsF(styleFont(TextRole::headlineMedium, 700)).height() * 1.3;
    const qreal subH = QFontMetricsF(styleFont(TextRole::titleMedium)).height() * 1.3;
    const qreal columnH = icon + 24 + titleH + 8 + subH + 24 + 16;
    m_column = Column{icon, titleH, subH, height() / 2.0 - columnH / 2};
    m_columnHeight = height();
    return *m_column;
}

void CustomerDisplayIdleView::refreshTexts()
{
    const QString language = Translator::instance().language();
    if (language == m_textsLanguage && !m_title.isEmpty())
        return;
    m_textsLanguage = language;
    m_title = t("pos.customer_display.welcome_title");
    m_subtitle = t("pos.customer_display.welcome_subtitle");
}

void CustomerDisplayIdleView::changeEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::LanguageChange:
        m_title.clear();
        update();
        break;
    case QEvent::FontChange:
    case QEvent::ApplicationFontChange:
    case QEvent::StyleChange:
        m_column.reset();
        m_still = QPixmap();
        update();
        break;
    default:
        break;
    }
    QWidget::changeEvent(event);
}

// Where blob `index` is drawn now, in whole pixels (the copy stays a plain blit).
QRect CustomerDisplayIdleView::blobRect(int index) const
{
    const IdleBlob &b = kIdleBlobs[index];
    const QPointF centre(width() * b.x, height() * b.y + floatY() * b.drift);
    const int side = int(b.d) + 2;
    return QRect(int(std::round(centre.x() - b.d / 2 - 1)), int(std::round(centre.y() - b.d / 2 - 1)), side, side);
}

// Everything the pulsing icon and its glow can cover, at their largest.
QRect CustomerDisplayIdleView::iconArea() const
{
    const Column &c = column();
    const QPointF centre(width() / 2.0, c.top + c.icon / 2);
    const qreal half = c.icon * 0.75 * 1.06 + 4;
    return QRectF(centre - QPointF(half, half), QSizeF(2 * half, 2 * half)).toAlignedRect();
}

QRect CustomerDisplayIdleView::dotsArea() const
{
    const Column &c = column();
    const qreal y = c.top + c.icon + 24 + c.titleH + 8 + c.subH + 24 + 8;
    return QRectF(width() / 2.0 - 18 - 6, y - 6, 48, 12).toAlignedRect();
}

// The icon's drawn size in whole pixels and its glow in 64 steps of opacity.
CustomerDisplayIdleView::IconLook CustomerDisplayIdleView::iconLook() const
{
    const qreal scale = std::max(0.0, iconEnter()) * pulseScale();
    return {int(std::lround(column().icon * 1.5 * scale)), int(std::lround(pulseGlow() * 64))};
}

// Each dot's radius in quarter pixels and its opacity in 32 steps.
CustomerDisplayIdleView::DotsLook CustomerDisplayIdleView::dotsLook() const
{
    DotsLook out{};
    const qreal v = dotsValue();
    const qreal enter = dotsEnter();
    for (int i = 0; i < 3; ++i) {
        const WavingDot dot = customerDisplayWavingDot(v, i);
        out[2 * i] = int(std::lround(dot.scale * 20));
        out[2 * i + 1] = int(std::lround(dot.opacity * enter * 32));
    }
    return out;
}

void CustomerDisplayIdleView::onTick()
{
    if (m_enter->state() == QAbstractAnimation::Running)
        return; // the entry clock repaints the whole view while it runs
    QRegion dirty;
    for (int i = 0; i < 4; ++i) {
        const QRect place = blobRect(i);
        if (place != m_blobShown[i])
            dirty += QRegion(m_blobShown[i]) + place;
    }
    if (iconLook() != m_iconShown)
        dirty += iconArea();
    if (dotsLook() != m_dotsShown)
        dirty += dotsArea();
    // Posted, so that the other loops of the same frame (a waiting line over it) reach the
    // screen in the same paint.
    if (!dirty.isEmpty())
        update(dirty);
}

void CustomerDisplayIdleView::ensureStillLayer(const QString &title, const QString &subtitle)
{
    const QString texts = title + u'\n' + subtitle;
    if (!m_still.isNull() && m_still.size() == m_sprites.background.size()
        && m_still.devicePixelRatio() == m_sprites.background.devicePixelRatio() && m_stillTexts == texts)
        return;
    ++m_stillPaints;
    m_stillTexts = texts;
    m_still = m_sprites.background.copy();
    m_still.setDevicePixelRatio(m_sprites.background.devicePixelRatio());
    QPainter p(&m_still);
    p.setRenderHint(QPainter::Antialiasing);
    const Column &c = column();
    qreal y = c.top + c.icon + 24;
    drawText(p, QRectF(0, y, width(), c.titleH), Qt::AlignCenter, title, styleFont(TextRole::headlineMedium, 700),
             onSurface());
    y += c.titleH + 8;
    drawText(p, QRectF(0, y, width(), c.subH), Qt::AlignCenter, subtitle, styleFont(TextRole::titleMedium), muted());
}

namespace {
// The raster engine hands a blend of 96 lines or more to its thread pool; waking the pool costs
// more than the blend of one frame's few small areas, so those are painted in shorter bands.
constexpr int kIdleBandLines = 64;
} // namespace

void CustomerDisplayIdleView::paintEvent(QPaintEvent *event)
{
    m_lastPaint = event->region();
    ensureSprites();
    refreshTexts();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    const QString &title = m_title;
    const QString &subtitle = m_subtitle;
    const Column &c = column();
    // Once the texts have risen into place they belong to the still layer, drawn once.
    const bool settled = text1Enter() >= 1.0 && text2Enter() >= 1.0;
    if (settled)
        ensureStillLayer(title, subtitle);
    const QPixmap &under = settled ? m_still : m_sprites.background;
    for (int i = 0; i < 4; ++i)
        m_blobShown[i] = blobRect(i);
    m_iconShown = iconLook();
    m_dotsShown = dotsLook();
    const QPointF iconCentre(r.center().x(), c.top + c.icon / 2);
    const qreal iconScale = std::max(0.0, iconEnter()) * pulseScale() / kSpriteScale;
    const qreal enterOpacity = std::clamp(iconEnter(), 0.0, 1.0);
    const qreal dotsY = c.top + c.icon + 24 + c.titleH + 8 + c.subH + 24;
    // Before the texts settle they rise through the column; after it, each part is drawn only
    // in the bands it reaches.
    const QRect icons = settled ? iconArea() : rect();
    const QRect dots = settled ? dotsArea() : rect();

    QList<QRect> bands;
    for (const QRect &part : event->region())
        for (int top = part.top(); top <= part.bottom(); top += kIdleBandLines)
            bands.append(QRect(part.left(), top, part.width(), std::min(kIdleBandLines, part.bottom() - top + 1)));
    const qreal dpr = under.devicePixelRatio();
    for (const QRect &band : std::as_const(bands)) {
        p.setClipRect(band);
        p.drawPixmap(QRectF(band), under, QRectF(QPointF(band.topLeft()) * dpr, QSizeF(band.size()) * dpr));
        for (int i = 0; i < 4; ++i)
            if (band.intersects(m_blobShown[i]))
                p.drawPixmap(m_blobShown[i].topLeft(), m_sprites.blobs[i]);

        // Shop icon: pulsing, glowing circle; the entry scales it in with an overshoot.
        if (band.intersects(icons)) {
            p.save();
            p.setOpacity(enterOpacity * pulseGlow() / kGlowPeak);
            drawSprite(p, m_sprites.glow, iconCentre, iconScale);
            p.setOpacity(enterOpacity);
            drawSprite(p, m_sprites.badge, iconCentre, iconScale);
            p.restore();
        }

        if (!settled) {
            auto risingText = [&](const QString &text, const QFont &fnt, const QColor &color, qreal y, qreal h,
                                  qreal enter) {
                p.save();
                p.setOpacity(enter);
                drawText(p, QRectF(0, y + (1 - enter) * h * 0.25, r.width(), h), Qt::AlignCenter, text, fnt, color);
                p.restore();
            };
            const qreal titleY = c.top + c.icon + 24;
            risingText(title, styleFont(TextRole::headlineMedium, 700), onSurface(), titleY, c.titleH, text1Enter());
            risingText(subtitle, styleFont(TextRole::titleMedium), muted(), titleY + c.titleH + 8, c.subH,
                       text2Enter());
        }

        if (!band.intersects(dots))
            continue;
        p.save();
        p.setOpacity(dotsEnter());
        for (int i = 0; i < 3; ++i) {
            const WavingDot dot = customerDisplayWavingDot(dotsValue(), i);
            QColor color = kAccent;
            color.setAlphaF(dot.opacity);
            drawDot(p, QPointF(r.center().x() + (i - 1) * 18, dotsY + 8), 5 * dot.scale, color);
        }
        p.restore();
    }
}

// ---- Cart rows ----------------------------------------------------------------------------

struct CustomerDisplayCartRows::RowView {
    QString identity;
    QSequentialAnimationGroup *entry = nullptr;
    QVariantAnimation *clock = nullptr;
    QPointer<AppNetworkImage> image;

    ~RowView()
    {
        delete entry;
        if (image)
            image->deleteLater();
    }
};

namespace {

QString lineIdentity(const PosCartItemEntity &line)
{
    return line.productId + u'-' + line.variantId.value_or(QString());
}

// Column shares 6 : 2 : 3 : 3 : 3 of the width.
QList<QRectF> columns(const QRectF &r)
{
    static constexpr int weights[] = {6, 2, 3, 3, 3};
    QList<QRectF> out;
    qreal x = r.left();
    for (int w : weights) {
        const qreal width = r.width() * w / 17.0;
        out.append(QRectF(x, r.top(), width, r.height()));
        x += width;
    }
    return out;
}

void drawPlaceholderTile(QPainter &p, const QRectF &r)
{
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(theme().scheme().surfaceContainerHighest);
    p.drawRoundedRect(r, 8, 8);
    p.setPen(QPen(muted(), 1.6));
    p.setBrush(Qt::NoBrush);
    const QRectF box = r.adjusted(r.width() * 0.28, r.height() * 0.3, -r.width() * 0.28, -r.height() * 0.26);
    p.drawRect(box);
    p.drawLine(QPointF(box.left(), box.top() + box.height() * 0.35), QPointF(box.right(), box.top() + box.height() * 0.35));
    p.restore();
}

} // namespace

CustomerDisplayCartRows::CustomerDisplayCartRows(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("customerDisplayCartRows"));
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

CustomerDisplayCartRows::~CustomerDisplayCartRows()
{
    qDeleteAll(m_rows);
}

QSize CustomerDisplayCartRows::sizeHint() const
{
    return {400, int(m_lines.size()) * kRowHeight};
}

void CustomerDisplayCartRows::setLines(const QList<PosCartItemEntity> &lines, const CurrencySettingsEntity &settings)
{
    m_lines = lines;
    m_settings = settings;
    setFixedHeight(std::max(0, int(m_lines.size()) * kRowHeight));
    rebuildRows();
    update();
}

void CustomerDisplayCartRows::setVisibleArea(const QRect &visible)
{
    m_visible = visible;
    rebuildRows();
}

std::optional<qreal> CustomerDisplayCartRows::entryProgress(int position) const
{
    const RowView *row = m_rows.value(position);
    if (!row)
        return std::nullopt;
    return row->clock->state() == QAbstractAnimation::Stopped && row->entry->state() == QAbstractAnimation::Stopped
               ? 1.0
               : (row->entry->currentAnimation() == row->clock ? valueOf(row->clock) : 0.0);
}

void CustomerDisplayCartRows::rebuildRows()
{
    // Places within a screen's height of the view are built; those further off are dropped.
    const QRect area = m_visible.isValid() ? m_visible : QRect(0, 0, width(), 900);
    const int margin = std::max(area.height(), 300);
    const int first = std::max(0, (area.top() - margin / 4) / kRowHeight);
    const int last = std::min(int(m_lines.size()) - 1, (area.bottom() + margin / 4) / kRowHeight);
    const int dropBelow = (area.top() - margin * 2) / kRowHeight;
    const int dropAbove = (area.bottom() + margin * 2) / kRowHeight;
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        const int position = it.key();
        const bool gone = position >= m_lines.size() || position < dropBelow || position > dropAbove
                          || it.value()->identity != lineIdentity(m_lines[position]);
        if (gone) {
            delete it.value();
            it = m_rows.erase(it);
        } else {
            ++it;
        }
    }
    for (int position = first; position <= last; ++position) {
        RowView *row = m_rows.value(position);
        const PosCartItemEntity &line = m_lines[position];
        if (!row) {
            row = new RowView;
            row->identity = lineIdentity(line);
            row->entry = new QSequentialAnimationGroup;
            row->entry->addPause(position * kStaggerMs);
            row->clock = makeClock(this, kEntryMs, 1);
            row->entry->addAnimation(row->clock);
            row->clock->setParent(row->entry);
            connect(row->entry, &QAbstractAnimation::finished, this, qOverload<>(&QWidget::update));
            row->entry->start();
            m_rows.insert(position, row);
            qDebug().noquote() << QStringLiteral("imageUrl: ") + line.imageUrl.value_or(QString());
        }
        const QString url = line.imageUrl.value_or(QString());
        if (!url.isEmpty() && !row->image) {
            row->image = new AppNetworkImage(url, 48, 48, ImageFit::cover, nullptr, nullptr, this);
            row->image->setObjectName(QStringLiteral("customerDisplayLineImage"));
        }
        if (row->image) {
            const QRectF cell = columns(QRectF(16, position * kRowHeight, width() - 32, kRowHeight))[0];
            row->image->setGeometry(int(cell.left()), position * kRowHeight + 12, 48, 48);
            row->image->setVisible(entryProgress(position).value_or(0) >= 1.0);
        }
    }
}

void CustomerDisplayCartRows::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect clip = event->rect();
    const int first = std::max(0, clip.top() / kRowHeight);
    const int last = std::min(int(m_lines.size()) - 1, clip.bottom() / kRowHeight);
    bool imagesPending = false;
    for (int position = first; position <= last; ++position) {
        const RowView *row = m_rows.value(position);
        if (!row)
            continue;
        const qreal raw = entryProgress(position).value_or(0);
        if (row->image && raw >= 1.0 && !row->image->isVisible())
            imagesPending = true;
        const qreal opacity = kEaseOut.transform(raw);
        if (opacity <= 0)
            continue;
        const QRect place(0, position * kRowHeight, width(), kRowHeight);
        p.save();
        p.setOpacity(opacity);
        p.translate(0, (1 - kEaseOutCubic.transform(raw)) * kRowHeight * 0.12);
        paintRow(p, position, place);
        p.restore();
        if (position + 1 < m_lines.size()) {
            p.setPen(QPen(theme().scheme().outlineVariant, 1));
            p.drawLine(QPointF(16, place.bottom() + 0.5), QPointF(width() - 16, place.bottom() + 0.5));
        }
    }
    if (imagesPending)
        QMetaObject::invokeMethod(this, [this] { rebuildRows(); }, Qt::QueuedConnection);
}

void CustomerDisplayCartRows::paintRow(QPainter &p, int position, const QRect &rect) const
{
    const PosCartItemEntity &line = m_lines[position];
    const QList<QRectF> cells = columns(QRectF(rect).adjusted(16, 12, -16, -8));
    const QFont bold = styleFont(TextRole::bodyLarge, 700);
    const QFont semi = styleFont(TextRole::bodyLarge, 600);
    const QFont small = styleFont(TextRole::bodySmall);

    const QRectF picture(cells[0].left(), cells[0].top(), 48, 48);
    const RowView *row = m_rows.value(position);
    if (!(row && row->image && row->image->isVisible()))
        drawPlaceholderTile(p, picture);
    const QRectF nameRect(picture.right() + 10, cells[0].top(), cells[0].width() - 58, 40);
    p.setFont(bold);
    p.setPen(onSurface());
    const QFontMetricsF fm(bold);
    QString name = line.name;
    if (fm.horizontalAdvance(name) > nameRect.width() * 2)
        name = fm.elidedText(name, Qt::ElideRight, nameRect.width() * 2 - fm.averageCharWidth());
    p.drawText(nameRect, int(Qt::TextWordWrap) | int(Qt::AlignLeft) | int(Qt::AlignTop), name);
    if (line.variantName) {
        const QFontMetricsF sm(small);
        drawText(p, QRectF(nameRect.left(), nameRect.top() + 40, nameRect.width(), sm.height()), Qt::AlignLeft,
                 sm.elidedText(*line.variantName, Qt::ElideRight, nameRect.width()), small, muted());
    }
    drawText(p, cells[1], Qt::AlignHCenter | Qt::AlignTop, QString::number(line.qty), semi, onSurface());
    drawText(p, cells[2], Qt::AlignRight | Qt::AlignTop, customerDisplayDollars(line.unitPriceCents), semi, onSurface());
    if (line.discountPct > 0)
        drawText(p, cells[3], Qt::AlignRight | Qt::AlignTop, QString::number(line.discountPct, 'f', 0) + u'%', semi,
                 kGreen700);
    else
        drawText(p, cells[3], Qt::AlignRight | Qt::AlignTop, QStringLiteral("-"), semi, muted());

    qreal y = cells[4].top();
    const money::Cents gross = line.grossCents();
    if (line.discountCents() > 0) {
        QFont struck = small;
        struck.setStrikeOut(true);
        const qreal h = QFontMetricsF(struck).height();
        drawText(p, QRectF(cells[4].left(), y, cells[4].width(), h), Qt::AlignRight, customerDisplayDollars(gross),
                 struck, muted());
        y += h;
    }
    const qreal bh = QFontMetricsF(bold).height();
    drawText(p, QRectF(cells[4].left(), y, cells[4].width(), bh), Qt::AlignRight, customerDisplayDollars(line.lineTotalCents),
             bold, line.discountPct > 0 ? kGreen800 : onSurface());
    y += bh;
    if (customerDisplayShowsRiel(m_settings) && m_settings.showDualCurrency)
        drawText(p, QRectF(cells[4].left(), y, cells[4].width(), QFontMetricsF(small).height()), Qt::AlignRight,
                 customerDisplayRiel(m_settings, line.lineTotalCents), small, muted());
}

// ---- Cart view ----------------------------------------------------------------------------

namespace {
constexpr int kHeaderBar = 64;
constexpr int kTableHeader = 36;
} // namespace

CustomerDisplayCartView::CustomerDisplayCartView(QWidget *parent)
    : QWidget(parent), m_scroll(new QScrollArea(this)), m_rows(new CustomerDisplayCartRows)
{
    setObjectName(QStringLiteral("customerDisplayCart"));
    // Its drawing starts with a white fill: nothing under it need be painted first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_scroll->setObjectName(QStringLiteral("customerDisplayCartScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidget(m_rows);
    m_scroll->viewport()->setAutoFillBackground(false);
    auto refreshVisible = [this] {
        m_rows->setVisibleArea(QRect(0, m_scroll->verticalScrollBar()->value(), m_scroll->viewport()->width(),
                                     m_scroll->viewport()->height()));
    };
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, refreshVisible);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, refreshVisible);
    for (Swap *swap : {&m_dollar, &m_riel, &m_badge}) {
        swap->clock = makeClock(this, swap == &m_badge ? kBadgeSwapMs : kFigureSwapMs, 1);
        swap->clock->setCurrentTime(swap->clock->duration());
    }
}

void CustomerDisplayCartView::swapTo(Swap &swap, const QString &identity, const QString &text)
{
    QString &current = &swap == &m_dollar ? m_dollarId : (&swap == &m_riel ? m_rielId : m_badgeId);
    if (current == identity) {
        swap.shown = text;
        return;
    }
    const bool first = current.isNull();
    current = identity;
    swap.previous = first ? QString() : swap.shown;
    swap.shown = text;
    swap.clock->stop();
    if (first)
        swap.clock->setCurrentTime(swap.clock->duration());
    else
        swap.clock->start();
}

void CustomerDisplayCartView::setCart(const QList<PosCartItemEntity> &lines, const Totals &totals)
{
    m_totals = totals;
    const int count = int(lines.size());
    swapTo(m_badge, QString::number(count),
           t("pos.customer_display.item_count", {{"count", count}, {"plural", customerDisplayPlural(count)}}));
    swapTo(m_dollar, QString::number(totals.total), customerDisplayDollars(totals.total));
    swapTo(m_riel, QString::number(money::rielFromCents(totals.total, totals.settings.usdToKhrRate)),
           customerDisplayRiel(totals.settings, totals.total));
    layoutRows();
    m_rows->setLines(lines, totals.settings);
    setAccessibleName(t("pos.customer_display.order_receipt_semantics"));
    QString description = t("pos.customer_display.total_dollar_semantics", {{"amount", m_dollar.shown}});
    if (customerDisplayShowsRiel(totals.settings))
        description += u' ' + t("pos.customer_display.total_riels_semantics", {{"amount", m_riel.shown}});
    setAccessibleDescription(description);
    m_still.invalidate();
    update();
}

QString CustomerDisplayCartView::dollarTotalText() const
{
    return m_dollar.shown;
}
QString CustomerDisplayCartView::rielTotalText() const
{
    return customerDisplayShowsRiel(m_totals.settings) ? m_riel.shown : QString();
}
QString CustomerDisplayCartView::badgeText() const
{
    return m_badge.shown;
}

int CustomerDisplayCartView::totalsHeight() const
{
    int h = 24 + 32; // padding, subtotal
    if (m_totals.discount > 0)
        h += 32;
    if (m_totals.tax > 0)
        h += 32;
    h += 17 + (customerDisplayShowsRiel(m_totals.settings) ? 96 : 56);
    if (m_totals.customer)
        h += 44;
    return h;
}

void CustomerDisplayCartView::layoutRows()
{
    m_scroll->setGeometry(0, kHeaderBar + kTableHeader, width(),
                          std::max(0, height() - kHeaderBar - kTableHeader - totalsHeight()));
}

void CustomerDisplayCartView::resizeEvent(QResizeEvent *)
{
    layoutRows();
}

void CustomerDisplayCartView::changeEvent(QEvent *event)
{
    if (customerDisplayLookChanged(event)) {
        m_still.invalidate();
        update();
    }
    QWidget::changeEvent(event);
}

void CustomerDisplayCartView::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    // While a figure swaps, each frame differs; at rest the view is one still layer.
    bool swapping = false;
    for (const Swap *swap : {&m_dollar, &m_riel, &m_badge})
        swapping = swapping || swap->clock->state() == QAbstractAnimation::Running;
    if (swapping) {
        m_still.invalidate();
        paintView(p);
        return;
    }
    m_still.draw(p, rect(), devicePixelRatioF(), event->region(), [this](QPainter &layer) { paintView(layer); });
}

void CustomerDisplayCartView::paintView(QPainter &p) const
{
    p.setRenderHint(QPainter::Antialiasing);
    const QRect r = rect();
    p.fillRect(r, Qt::white);

    QLinearGradient bar(0, 0, r.width(), 0);
    bar.setColorAt(0, kAccent);
    bar.setColorAt(1, kAccentDeep);
    p.fillRect(QRect(0, 0, r.width(), kHeaderBar), bar);
    drawReceipt(p, QRectF(16, 18, 28, 28), Qt::white);
    drawText(p, QRectF(52, 0, r.width() / 2.0, kHeaderBar), Qt::AlignVCenter | Qt::AlignLeft,
             t("pos.customer_display.your_order"), styleFont(TextRole::titleLarge, 700), Qt::white);
    const QFont badgeFont = styleFont(TextRole::labelLarge, 700);
    const qreal badgeW = std::max(QFontMetricsF(badgeFont).horizontalAdvance(m_badge.shown),
                                  QFontMetricsF(badgeFont).horizontalAdvance(m_badge.previous)) + 28;
    const QRectF badge(r.width() - 16 - badgeW, 16, badgeW, 32);
    const qreal bt = valueOf(m_badge.clock);
    for (const auto &[text, s] : {std::pair{m_badge.previous, 1 - bt}, std::pair{m_badge.shown, bt}}) {
        if (text.isEmpty() || s <= 0.001)
            continue;
        p.save();
        p.translate(badge.center());
        p.scale(s, s);
        p.translate(-badge.center());
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 64));
        p.drawRoundedRect(badge, 16, 16);
        drawText(p, badge, Qt::AlignCenter, text, badgeFont, Qt::white);
        p.restore();
    }

    const QRectF header(0, kHeaderBar, r.width(), kTableHeader);
    p.fillRect(header, blend(Qt::white, kAccent, 0.08));
    const QList<QRectF> cells = columns(header.adjusted(16, 0, -16, 0));
    const char *titles[] = {"pos.customer_display.table.item", "pos.customer_display.table.qty",
                            "pos.customer_display.table.unit", "pos.customer_display.table.disc",
                            "pos.customer_display.table.total"};
    const int aligns[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight, Qt::AlignRight, Qt::AlignRight};
    for (int i = 0; i < 5; ++i)
        drawText(p, cells[i], aligns[i] | Qt::AlignVCenter, t(titles[i]), styleFont(TextRole::labelMedium, 700), muted());

    paintTotals(p, QRect(0, r.height() - totalsHeight(), r.width(), totalsHeight()));
}

void CustomerDisplayCartView::paintTotals(QPainter &p, const QRect &area) const
{
    p.fillRect(area, theme().scheme().surfaceContainerLow);
    p.setPen(QPen(theme().scheme().outlineVariant, 1));
    p.drawLine(area.topLeft(), area.topRight());
    const QFont label = styleFont(TextRole::bodyLarge);
    const QFont value = styleFont(TextRole::bodyLarge, 600);
    qreal y = area.top() + 12;
    const qreal left = area.left() + 20, width = area.width() - 40;
    auto row = [&](const QString &caption, const QString &text, const QColor &color) {
        drawText(p, QRectF(left, y, width, 32), Qt::AlignLeft | Qt::AlignVCenter, caption, label, muted());
        drawText(p, QRectF(left, y, width, 32), Qt::AlignRight | Qt::AlignVCenter, text, value, color);
        y += 32;
    };
    row(t("pos.summary.subtotal"), customerDisplayDollars(m_totals.subtotal), onSurface());
    if (m_totals.discount > 0)
        row(t("pos.summary.discount"), u'-' + customerDisplayDollars(m_totals.discount), kGreen700);
    if (m_totals.tax > 0)
        row(t("pos.summary.tax"), customerDisplayDollars(m_totals.tax), onSurface());
    y += 8;
    p.setPen(QPen(theme().scheme().outlineVariant, 1));
    p.drawLine(QPointF(left, y), QPointF(left + width, y));
    y += 9;

    const QFont headline = styleFont(TextRole::headlineSmall, 700);
    if (customerDisplayShowsRiel(m_totals.settings)) {
        const QRectF box(left, y, width, 88);
        p.setPen(QPen(kAccent, 1.2));
        p.setBrush(withOpacity(kAccent, 0.08));
        p.drawRoundedRect(box, 14, 14);
        p.setPen(QPen(withOpacity(kAccent, 0.6), 1));
        p.drawLine(QPointF(box.center().x(), box.top() + 12), QPointF(box.center().x(), box.bottom() - 12));
        const QRectF l(box.left() + 16, box.top() + 10, box.width() / 2 - 24, box.height() - 20);
        const QRectF rr(box.center().x() + 8, box.top() + 10, box.width() / 2 - 24, box.height() - 20);
        drawText(p, l, Qt::AlignLeft | Qt::AlignTop, t("pos.customer_display.total_dollar"), styleFont(TextRole::labelLarge),
                 muted());
        drawText(p, rr, Qt::AlignRight | Qt::AlignTop, t("pos.customer_display.total_riels"), styleFont(TextRole::labelLarge),
                 muted());
        const QRectF lf(l.left(), l.top() + 24, l.width(), l.height() - 24);
        const QRectF rf(rr.left(), rr.top() + 24, rr.width(), rr.height() - 24);
        drawSwap(p, lf, Qt::AlignLeft | Qt::AlignVCenter, m_dollar.shown, m_dollar.previous, valueOf(m_dollar.clock),
                 headline, kAccent);
        drawSwap(p, rf, Qt::AlignRight | Qt::AlignVCenter, m_riel.shown, m_riel.previous, valueOf(m_riel.clock),
                 headline, kAccent);
        y += 96;
    } else {
        const QRectF line(left, y, width, 48);
        drawText(p, line, Qt::AlignLeft | Qt::AlignVCenter, t("pos.cart.total"), styleFont(TextRole::titleLarge, 700),
                 onSurface());
        drawSwap(p, line, Qt::AlignRight | Qt::AlignVCenter, m_dollar.shown, m_dollar.previous, valueOf(m_dollar.clock),
                 styleFont(TextRole::headlineMedium, 700), kAccent);
        y += 56;
    }

    if (m_totals.customer) {
        const QFont small = styleFont(TextRole::bodySmall);
        const QFont pointsFont = styleFont(TextRole::bodySmall, 700);
        const QString name = m_totals.customer->name;
        const bool points = m_totals.customer->loyaltyPoints > 0;
        const QString pointsText =
            points ? t("pos.customer_display.points", {{"points", m_totals.customer->loyaltyPoints}}) : QString();
        const qreal w = 24 + QFontMetricsF(small).horizontalAdvance(name)
                        + (points ? 26 + QFontMetricsF(pointsFont).horizontalAdvance(pointsText) : 0) + 24;
        const QRectF chip(area.center().x() - w / 2, y + 4, w, 32);
        p.setPen(QPen(theme().scheme().outlineVariant, 1));
        p.setBrush(Qt::white);
        p.drawRoundedRect(chip, 16, 16);
        drawPerson(p, QPointF(chip.left() + 20, chip.center().y()), 18, muted());
        qreal x = chip.left() + 34;
        drawText(p, QRectF(x, chip.top(), w, chip.height()), Qt::AlignLeft | Qt::AlignVCenter, name, small, muted());
        x += QFontMetricsF(small).horizontalAdvance(name) + 8;
        if (points) {
            drawStar(p, QPointF(x + 8, chip.center().y()), 8, kAccent);
            drawText(p, QRectF(x + 20, chip.top(), w, chip.height()), Qt::AlignLeft | Qt::AlignVCenter, pointsText,
                     pointsFont, kAmber700);
        }
    }
}

// ---- Cash view ----------------------------------------------------------------------------

CustomerDisplayCashView::CustomerDisplayCashView(const CustomerDisplayPaymentData &payment,
                                                 const CurrencySettingsEntity &settings, QWidget *parent)
    : QWidget(parent), m_payment(payment), m_settings(settings), m_pop(makeClock(this, kChangePopMs, 1)),
      m_receivedSwap(makeClock(this, kReceivedSwapMs, 1)), m_pulse(makeClock(this, 2 * 900, -1, false))
{
    setObjectName(QStringLiteral("customerDisplayCashView"));
    m_loop = new CustomerDisplaySlowLoop(this, m_pulse, &m_pulsePatch);
    m_recordedChange = customerDisplayChange(payment);
    // A change already above 0 shows at once; otherwise the box waits at zero size.
    if (m_recordedChange > 0)
        m_pop->setCurrentTime(kChangePopMs);
    m_receivedShown = customerDisplayCurrencyAmount(payment.currency, payment.cashGiven.value_or(0));
    m_receivedSwap->setCurrentTime(kReceivedSwapMs);
    describe();
}

void CustomerDisplayCashView::describe()
{
    QString text = t("pos.customer_display.amount_due_semantics",
                     {{"amount", customerDisplayCurrencyAmount(m_payment.currency, m_payment.amount)}});
    if (m_payment.cashGiven.value_or(0) > 0)
        text += u' ' + t("pos.customer_display.change_semantics",
                         {{"amount", customerDisplayCurrencyAmount(m_payment.currency, customerDisplayChange(m_payment))}});
    setAccessibleDescription(text);
}

void CustomerDisplayCashView::setPayment(const CustomerDisplayPaymentData &payment, const CurrencySettingsEntity &settings)
{
    const double change = customerDisplayChange(payment);
    if (change > 0 && m_recordedChange == 0)
        m_pop->start();
    m_recordedChange = change;
    const QString received = customerDisplayCurrencyAmount(payment.currency, payment.cashGiven.value_or(0));
    if (payment.cashGiven.value_or(0) != m_payment.cashGiven.value_or(0)) {
        m_receivedPrevious = m_receivedShown;
        m_receivedSwap->stop();
        m_receivedSwap->start();
    }
    m_receivedShown = received;
    m_payment = payment;
    m_settings = settings;
    describe();
    m_still.invalidate();
    updateGeometry();
    update();
}

void CustomerDisplayCashView::advanceLoops(int ms)
{
    m_loop->advance(ms);
}

qreal CustomerDisplayCashView::changeScale() const
{
    return easeOutBack(valueOf(m_pop));
}

int CustomerDisplayCashView::contentHeight() const
{
    const bool riel = customerDisplayShowsRiel(m_settings) && m_payment.currency.toUpper() == u"USD";
    const int box = riel ? 108 : 84;
    int h = 24 + 64 + 16 + box;
    h += m_payment.cashGiven.value_or(0) > 0 ? 2 * (12 + box) : 12 + 32;
    return h + 24;
}

void CustomerDisplayCashView::changeEvent(QEvent *event)
{
    if (customerDisplayLookChanged(event)) {
        m_still.invalidate();
        m_waitSprite.invalidate();
        update();
    }
    QWidget::changeEvent(event);
}

void CustomerDisplayCashView::paintEvent(QPaintEvent *event)
{
    m_lastPaint = event->region();
    QPainter p(this);
    const bool waiting = !(m_payment.cashGiven.value_or(0) > 0);
    // At rest the view is one still layer with the waiting line pulsing over it.
    if (m_pop->state() == QAbstractAnimation::Running || m_receivedSwap->state() == QAbstractAnimation::Running) {
        m_still.invalidate();
        paintView(p);
    } else {
        m_still.draw(p, rect(), devicePixelRatioF(), event->region(), [this](QPainter &layer) { paintView(layer); });
    }
    if (waiting)
        paintWaiting(p, event->region());
    else
        m_pulsePatch = QRect();
}

// Where the waiting line stands: under the amount-due box.
qreal CustomerDisplayCashView::waitingTop() const
{
    const bool riel = customerDisplayShowsRiel(m_settings) && m_payment.currency.toUpper() == u"USD";
    return 24 + 64 + 16 + (riel ? 108 : 84) + 12;
}

void CustomerDisplayCashView::paintWaiting(QPainter &p, const QRegion &region)
{
    const qreal left = 24, width = this->width() - 48, y = waitingTop();
    m_pulsePatch = QRectF(left, y, width, 32).toAlignedRect().adjusted(-2, -2, 2, 2);
    if (!region.intersects(m_pulsePatch))
        return;
    // The line is drawn once; each step of the pulse copies it at its opacity.
    p.setOpacity(lerp(0.35, 1.0, kEaseInOut.transform(folded(m_pulse))));
    m_waitSprite.draw(p, m_pulsePatch, devicePixelRatioF(), QRegion(m_pulsePatch), [&](QPainter &layer) {
        drawDot(layer, QPointF(left + 6, y + 16), 5, kAccent);
        drawText(layer, QRectF(left + 20, y, width - 20, 32), Qt::AlignLeft | Qt::AlignVCenter,
                 t("pos.customer_display.waiting_for_payment"), styleFont(TextRole::bodyMedium), muted());
    });
    p.setOpacity(1.0);
}

void CustomerDisplayCashView::paintView(QPainter &p) const
{
    p.setRenderHint(QPainter::Antialiasing);
    const bool riel = customerDisplayShowsRiel(m_settings) && m_payment.currency.toUpper() == u"USD";
    const int boxH = riel ? 108 : 84;
    const qreal left = 24, width = this->width() - 48;
    qreal y = 24;
    drawCash(p, QRectF(left, y + 8, 40, 40), kAccent);
    drawText(p, QRectF(left + 56, y, width - 56, 34), Qt::AlignLeft | Qt::AlignVCenter,
             t("pos.customer_display.cash_payment_title"), styleFont(TextRole::titleLarge, 700), onSurface());
    drawText(p, QRectF(left + 56, y + 34, width - 56, 24), Qt::AlignLeft | Qt::AlignVCenter,
             t("pos.customer_display.cash_payment_subtitle"), styleFont(TextRole::bodySmall), muted());
    y += 64 + 16;

    auto box = [&](const QRectF &r, const QColor &fill, const QColor &border, const QString &caption,
                   const QColor &captionColor, const QString &figure, const QString &previous, qreal swapT,
                   const QColor &figureColor, const QFont &figureFont, const QString &rielLine) {
        p.setPen(QPen(border, 1));
        p.setBrush(fill);
        p.drawRoundedRect(r, 14, 14);
        drawText(p, QRectF(r.left() + 16, r.top() + 10, r.width() - 32, 22), Qt::AlignLeft | Qt::AlignVCenter, caption,
                 styleFont(TextRole::labelLarge), captionColor);
        drawSwap(p, QRectF(r.left() + 16, r.top() + 34, r.width() - 32, 40), Qt::AlignLeft | Qt::AlignVCenter, figure,
                 previous, swapT, figureFont, figureColor);
        if (!rielLine.isEmpty())
            drawText(p, QRectF(r.left() + 16, r.top() + 76, r.width() - 32, 22), Qt::AlignLeft | Qt::AlignVCenter,
                     rielLine, styleFont(TextRole::bodyMedium), captionColor == kGreen600 ? kGreen700 : muted());
    };
    const QColor surface = theme().scheme().surfaceContainerLow;
    const QColor outline = theme().scheme().outlineVariant;
    box(QRectF(left, y, width, boxH), surface, outline, t("pos.customer_display.amount_due"), muted(),
        customerDisplayCurrencyAmount(m_payment.currency, m_payment.amount), QString(), 1.0, onSurface(),
        styleFont(TextRole::headlineSmall, 700), riel ? m_settings.formatRielOfCents(money::centsFromDollars(m_payment.amount)) : QString());
    y += boxH + 12;

    const double given = m_payment.cashGiven.value_or(0);
    if (given > 0) {
        box(QRectF(left, y, width, boxH), surface, outline, t("pos.payment.cash_received"), muted(), m_receivedShown,
            m_receivedPrevious, valueOf(m_receivedSwap), onSurface(), styleFont(TextRole::titleLarge, 700),
            riel ? m_settings.formatRielOfCents(money::centsFromDollars(given)) : QString());
        y += boxH + 12;
        const double change = customerDisplayChange(m_payment);
        const QRectF changeBox(left, y, width, boxH);
        const qreal s = std::max(0.0, changeScale());
        if (s > 0.001) {
            p.save();
            p.translate(changeBox.center());
            p.scale(s, s);
            p.translate(-changeBox.center());
            box(changeBox, kGreen50, kGreen200, t("pos.payment.change_due"), kGreen600,
                customerDisplayCurrencyAmount(m_payment.currency, change), QString(), 1.0, kGreen700,
                styleFont(TextRole::titleLarge, 700), riel ? m_settings.formatRielOfCents(money::centsFromDollars(change)) : QString());
            p.restore();
        }
    }
}

CustomerDisplayCashPanel::CustomerDisplayCashPanel(const CustomerDisplayPaymentData &payment,
                                                   const CurrencySettingsEntity &settings, QWidget *parent)
    : QWidget(parent), m_view(new CustomerDisplayCashView(payment, settings))
{
    setObjectName(QStringLiteral("customerDisplayCashInline"));
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->addStretch();
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("customerDisplayCashCard"));
    card->setStyleSheet(QStringLiteral("#customerDisplayCashCard{background:white;border-radius:20px;}"));
    card->setMaximumWidth(520);
    auto *inner = new QVBoxLayout(card);
    inner->setContentsMargins(0, 0, 0, 0);
    m_view->setMinimumHeight(m_view->contentHeight());
    inner->addWidget(m_view);
    column->addWidget(card, 0, Qt::AlignHCenter);
    column->addStretch();
    scroll->setWidget(content);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->addWidget(scroll);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, blend(theme().scheme().surface, kAccent, 0.05));
    setPalette(pal);
    card->setMinimumWidth(360);
}

void CustomerDisplayCashPanel::setPayment(const CustomerDisplayPaymentData &payment, const CurrencySettingsEntity &settings)
{
    m_view->setPayment(payment, settings);
    m_view->setMinimumHeight(m_view->contentHeight());
}

// ---- Payment overlay ----------------------------------------------------------------------

CustomerDisplayPaymentOverlay::CustomerDisplayPaymentOverlay(const CustomerDisplayPaymentData &payment, QWidget *parent)
    : QWidget(parent), m_payment(payment), m_entry(startedClock(this, kEntryMs)),
      m_success(startedClock(this, kSuccessMs)), m_pulse(makeClock(this, 2 * 900, -1, false)),
      m_logo(QStringLiteral(":/assets/images/bakong_logo.png"))
{
    setObjectName(QStringLiteral("customerDisplayOverlay"));
    m_loop = new CustomerDisplaySlowLoop(this, m_pulse, &m_pulsePatch);
    describe();
}

void CustomerDisplayPaymentOverlay::describe()
{
    if (m_payment.status == CustomerDisplayPaymentStatus::paid) {
        setAccessibleName(t("pos.customer_display.payment_success_title"));
        setAccessibleDescription(customerDisplayCurrencyAmount(m_payment.currency, m_payment.amount));
        return;
    }
    const QString amountLine = customerDisplayAmountLine(m_payment);
    setAccessibleName(QStringLiteral("Bakong QR code for ") + amountLine);
    setAccessibleDescription(t("pos.customer_display.amount_semantics", {{"amount", amountLine}}));
}

void CustomerDisplayPaymentOverlay::setPayment(const CustomerDisplayPaymentData &payment)
{
    // The screen passes the payment again at every change of the cart.
    if (payment == m_payment)
        return;
    m_payment = payment;
    describe();
    m_card.invalidate();
    update();
}

void CustomerDisplayPaymentOverlay::setLayerOpacity(qreal opacity)
{
    m_layerOpacity = opacity;
    update();
}

qreal CustomerDisplayPaymentOverlay::backdropOpacity() const
{
    return 0.78 * kEaseOut.transform(span(valueOf(m_entry), 0.0, 0.5));
}
qreal CustomerDisplayPaymentOverlay::cardOpacity() const
{
    return kEaseOut.transform(span(valueOf(m_entry), 0.1, 0.7));
}
qreal CustomerDisplayPaymentOverlay::cardScale() const
{
    return lerp(0.88, 1.0, easeOutBack(span(valueOf(m_entry), 0.1, 1.0)));
}
qreal CustomerDisplayPaymentOverlay::checkScale() const
{
    return elasticOut(span(valueOf(m_success), 0.0, 0.6));
}
qreal CustomerDisplayPaymentOverlay::successBlockEnter() const
{
    return kEaseOut.transform(span(valueOf(m_success), 0.45, 1.0));
}
void CustomerDisplayPaymentOverlay::advanceLoops(int ms)
{
    m_loop->advance(ms);
}

qreal CustomerDisplayPaymentOverlay::waitingOpacity() const
{
    return lerp(0.35, 1.0, kEaseInOut.transform(folded(m_pulse)));
}

int CustomerDisplayPaymentOverlay::cardHeight(int cardWidth) const
{
    if (m_payment.status == CustomerDisplayPaymentStatus::paid)
        return 340;
    const int side = customerDisplayQrSide(cardWidth - 48);
    return 24 + 36 + 16 + (44 + 56 + 1 + 16 + side + 24 + 16 + 28 + 16) + 16 + 28 + 24;
}

QRect CustomerDisplayPaymentOverlay::cardRect() const
{
    const int w = std::min(480, width() - 32);
    const int h = cardHeight(w);
    return QRect((width() - w) / 2, (height() - h) / 2, w, h);
}

qreal CustomerDisplayPaymentOverlay::fitScale() const
{
    // A short screen shows the whole card, smaller.
    const int h = cardRect().height();
    return h > height() - 16 && h > 0 ? std::max(0.3, qreal(height() - 16) / h) : 1.0;
}

QRect CustomerDisplayPaymentOverlay::qrRect() const
{
    const QRect card = cardRect();
    const int side = customerDisplayQrSide(card.width() - 48);
    const int top = card.top() + 24 + 36 + 16 + 44 + 56 + 1 + 16 + 12;
    const QRectF natural(card.center().x() - side / 2, top, side, side);
    const qreal f = fitScale();
    const QPointF c = QRectF(card).center();
    return QRectF(c + (natural.topLeft() - c) * f, natural.size() * f).toRect();
}

void CustomerDisplayPaymentOverlay::resizeEvent(QResizeEvent *)
{
    update();
}

void CustomerDisplayPaymentOverlay::changeEvent(QEvent *event)
{
    if (customerDisplayLookChanged(event)) {
        m_card.invalidate();
        m_waitSprite.invalidate();
        m_waitText.clear();
        update();
    }
    QWidget::changeEvent(event);
}

void CustomerDisplayPaymentOverlay::paintEvent(QPaintEvent *event)
{
    m_lastPaint = event->region();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(m_layerOpacity);
    p.fillRect(rect(), QColor(0, 0, 0, int(255 * backdropOpacity())));
    const QRect card = cardRect();
    const qreal s = cardScale() * fitScale();
    QTransform place;
    place.translate(QRectF(card).center().x(), QRectF(card).center().y());
    place.scale(s, s);
    place.translate(-QRectF(card).center().x(), -QRectF(card).center().y());
    const bool waiting = m_payment.status != CustomerDisplayPaymentStatus::paid;
    // Once the card has come in and stands still, it is one still layer; the waiting line
    // pulses over it.
    const bool resting = m_layerOpacity >= 1.0 && m_entry->state() != QAbstractAnimation::Running
                         && m_success->state() != QAbstractAnimation::Running;
    auto paintCard = [&](QPainter &painter, bool withWaiting) {
        painter.save();
        painter.setOpacity(painter.opacity() * cardOpacity());
        painter.setTransform(place, true);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(card, 24, 24);
        if (!waiting)
            paintSuccess(painter, card);
        else
            paintQr(painter, card);
        if (waiting && withWaiting)
            paintWaiting(painter, card);
        painter.restore();
    };
    if (!resting) {
        m_card.invalidate();
        paintCard(p, true);
        return;
    }
    const QRect bounds = place.mapRect(QRectF(card)).toAlignedRect().adjusted(-1, -1, 1, 1);
    m_card.draw(p, bounds, devicePixelRatioF(), event->region(), [&](QPainter &layer) { paintCard(layer, false); });
    if (waiting && event->region().intersects(m_pulsePatch.isEmpty() ? bounds : m_pulsePatch)) {
        p.save();
        p.setTransform(place, true);
        paintWaiting(p, card);
        p.restore();
    }
}

void CustomerDisplayPaymentOverlay::paintQr(QPainter &p, const QRect &card) const
{
    const QString amountLine = customerDisplayAmountLine(m_payment);
    qreal y = card.top() + 24;
    const QFont heading = styleFont(TextRole::titleLarge, 800);
    const QString scan = t("pos.customer_display.scan_to_pay");
    const qreal headW = QFontMetricsF(heading).horizontalAdvance(scan) + 34;
    drawQrIcon(p, QRectF(card.center().x() - headW / 2, y + 6, 24, 24), onSurface());
    drawText(p, QRectF(card.center().x() - headW / 2 + 34, y, headW, 36), Qt::AlignLeft | Qt::AlignVCenter, scan, heading,
             onSurface());
    y += 36 + 16;

    const int side = customerDisplayQrSide(card.width() - 48);
    const QRectF khqr(card.left() + 24, y, card.width() - 48, 44 + 56 + 1 + 16 + side + 24 + 16 + 28);
    p.setPen(QPen(theme().scheme().outlineVariant, 1));
    p.setBrush(theme().scheme().surface);
    p.drawRoundedRect(khqr, 16, 16);
    QPainterPath band;
    band.addRoundedRect(QRectF(khqr.left(), khqr.top(), khqr.width(), 60), 16, 16);
    QPainterPath clipBand;
    clipBand.addRect(QRectF(khqr.left(), khqr.top(), khqr.width(), 44));
    QLinearGradient red(khqr.left(), 0, khqr.right(), 0);
    red.setColorAt(0, kCustomerDisplayViewsRed);
    red.setColorAt(1, kRedDeep);
    p.fillPath(band.intersected(clipBand), red);
    drawText(p, QRectF(khqr.left(), khqr.top(), khqr.width(), 44), Qt::AlignCenter, QStringLiteral("KHQR"),
             styleFont(TextRole::titleLarge, 800), Qt::white);
    drawText(p, QRectF(khqr.left() + 20, khqr.top() + 44, khqr.width() - 40, 56), Qt::AlignLeft | Qt::AlignVCenter,
             amountLine, styleFont(TextRole::headlineMedium, 900), onSurface());
    // Dashed separator: 6 drawn, 4 blank.
    p.setPen(QPen(theme().scheme().outline, 1));
    const qreal dashY = khqr.top() + 100.5;
    for (qreal x = 0; x < khqr.width(); x += 10)
        p.drawLine(QPointF(khqr.left() + x, dashY), QPointF(khqr.left() + std::min(x + 6, khqr.width()), dashY));

    // In card space: the painter already carries the fit scale.
    const QRect qr(card.center().x() - side / 2, card.top() + 24 + 36 + 16 + 44 + 56 + 1 + 16 + 12, side, side);
    p.setPen(QPen(theme().scheme().outlineVariant, 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(qr).adjusted(-6, -6, 6, 6), 12, 12);
    const QString text = m_payment.qrString.value_or(QString());
    if (m_qrText != text || m_qrSide != side || m_qr.isNull()) {
        m_qr = customerDisplayQrImage(text, side);
        m_qrText = text;
        m_qrSide = side;
    }
    p.drawImage(qr.topLeft(), m_qr);
    drawDot(p, QPointF(qr.center()) + QPointF(0.5, 0.5), 22, kRedDeep);
    drawQrIcon(p, QRectF(qr.center().x() - 10, qr.center().y() - 10, 20, 20), Qt::white);

    y = khqr.bottom() + 16;
    const QString footer = t("pos.customer_display.bakong_khqr");
    const QFont footFont = styleFont(TextRole::bodySmall);
    const qreal logoW = m_logo.isNull() ? 0 : 28;
    const qreal fw = logoW + (logoW > 0 ? 8 : 0) + QFontMetricsF(footFont).horizontalAdvance(footer);
    qreal x = card.center().x() - fw / 2;
    if (!m_logo.isNull()) {
        p.drawImage(QRectF(x, y, 28, 28), m_logo);
        x += 36;
    }
    drawText(p, QRectF(x, y, fw, 28), Qt::AlignLeft | Qt::AlignVCenter, footer, footFont, muted());
}

// The pulsing waiting line under the QR symbol, and where it lies in the overlay's own pixels.
// The line is drawn once; each step of the pulse copies it at its opacity.
void CustomerDisplayPaymentOverlay::paintWaiting(QPainter &p, const QRect &card) const
{
    const int side = customerDisplayQrSide(card.width() - 48);
    const qreal centre = QRectF(card).center().x();
    // 24 under the QR symbol's last row.
    const qreal waitY = card.top() + 24 + 36 + 16 + 44 + 56 + 1 + 16 + 12 + side - 1 + 24;
    const QString waiting = t("pos.customer_display.waiting_for_payment");
    const QFont waitFont = styleFont(TextRole::bodyMedium);
    if (waiting != m_waitText) {
        m_waitText = waiting;
        m_waitWidth = QFontMetricsF(waitFont).horizontalAdvance(waiting) + 18;
        m_waitSprite.invalidate();
    }
    const qreal ww = m_waitWidth;
    const QRect area = QRectF(centre - ww / 2 - 4, waitY - 4, ww + 30, 36).toAlignedRect();
    p.save();
    p.setOpacity(p.opacity() * waitingOpacity());
    m_waitSprite.draw(p, area, devicePixelRatioF(), QRegion(area), [&](QPainter &layer) {
        drawDot(layer, QPointF(centre - ww / 2 + 5, waitY + 14), 5, kAccent);
        drawText(layer, QRectF(centre - ww / 2 + 18, waitY, ww, 28), Qt::AlignLeft | Qt::AlignVCenter, waiting,
                 waitFont, muted());
    });
    m_pulsePatch = p.transform().mapRect(QRectF(area)).toAlignedRect();
    p.restore();
}

void CustomerDisplayPaymentOverlay::paintSuccess(QPainter &p, const QRect &card) const
{
    const QPointF centre(card.center().x(), card.top() + 100);
    const qreal s = std::max(0.0, checkScale());
    p.save();
    p.translate(centre);
    p.scale(s, s);
    QRadialGradient glow(QPointF(0, 0), 70);
    glow.setColorAt(0.6, withOpacity(kGreen500, 0.35));
    glow.setColorAt(1.0, withOpacity(kGreen500, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(QPointF(0, 0), 70, 70);
    drawDot(p, QPointF(0, 0), 48, kGreen500);
    drawCheck(p, QPointF(0, 0), 56, Qt::white);
    p.restore();

    const qreal enter = successBlockEnter();
    const qreal blockH = 150;
    p.save();
    p.setOpacity(p.opacity() * enter);
    p.translate(0, (1 - enter) * blockH * 0.2);
    qreal y = card.top() + 172;
    drawText(p, QRectF(card.left(), y, card.width(), 40), Qt::AlignCenter,
             t("pos.customer_display.payment_success_title"), styleFont(TextRole::headlineSmall, 700), kGreen700);
    y += 44;
    drawText(p, QRectF(card.left(), y, card.width(), 28), Qt::AlignCenter,
             customerDisplayCurrencyAmount(m_payment.currency, m_payment.amount), styleFont(TextRole::titleMedium), muted());
    y += 40;
    const QString pill = t("pos.customer_display.payment_success_subtitle");
    const QFont pillFont = styleFont(TextRole::labelLarge, 600);
    const qreal pw = QFontMetricsF(pillFont).horizontalAdvance(pill) + 32;
    const QRectF pillRect(card.center().x() - pw / 2, y, pw, 34);
    p.setPen(QPen(kGreen200, 1));
    p.setBrush(kGreen50);
    p.drawRoundedRect(pillRect, 17, 17);
    drawText(p, pillRect, Qt::AlignCenter, pill, pillFont, kGreen700);
    p.restore();
}

} // namespace zv
