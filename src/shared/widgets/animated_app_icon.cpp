/*
 * Draws a round app icon whose ring, disc and letters move through an entrance, an idle loop and
 * an exit. One animation runs from 0 to 1 for each phase; painting feeds that progress and the
 * phase to appIconFrame() and appIconRing(), which compute the whole picture without stored state.
 * The first show creates the animation, the end of the entrance leads into idle, and taps, long
 * presses and double clicks switch phases through startPhase().
 */
#include "shared/widgets/animated_app_icon.h"

#include "core/theme/app_theme.h"
#include "shared/widgets/cubic_curve.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QImage>
#include <QTransform>
#include <QTimer>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zv {

namespace {

constexpr qreal kPi = std::numbers::pi;
const QColor kAmber(0xFF, 0xB3, 0x00);
const QColor kAmberLight(0xFF, 0xCA, 0x28);
const QColor kAmberDark(0xFF, 0x8F, 0x00);
const QColor kAmberPale(0xFF, 0xF8, 0xE1);
constexpr int kLongPressMs = 500;

qreal clamp01(qreal v)
{
    return std::clamp(v, 0.0, 1.0);
}

qreal easeIn(qreal t)
{
    return CubicCurve::easeIn().transform(t);
}

qreal easeOutCubic(qreal t)
{
    return CubicCurve::easeOutCubic().transform(t);
}

qreal degrees(qreal radians)
{
    return radians * 180.0 / kPi;
}

// An arc path on the circle of `radius` around `c`, angles clockwise from +x on screen.
QPainterPath arcPath(QPointF c, qreal radius, qreal start, qreal sweep)
{
    // Qt measures arc angles in degrees, counter-clockwise, so both angles are negated. A start of
    // -pi/2 becomes 90, the top of the circle, and a sweep of pi becomes -180, running clockwise
    // to the bottom.
    const QRectF box(c.x() - radius, c.y() - radius, 2 * radius, 2 * radius);
    QPainterPath path;
    path.arcMoveTo(box, -degrees(start));
    path.arcTo(box, -degrees(start), -degrees(sweep));
    return path;
}

// A disc softened at its rim, standing in for a Gaussian-blurred disc.
void softDisc(QPainter &p, QPointF c, qreal radius, qreal blur, const QColor &color)
{
    const qreal outer = radius + blur;
    if (outer <= 0)
        return;
    QRadialGradient g(c, outer);
    // The colour stays solid up to radius - blur and fades out at radius + blur. Radius 30 with
    // blur 10 gives an outer radius of 40 and a solid part up to 0.5 of it. A blur wider than the
    // radius would make this negative, so it stops at 0 and the fade starts in the centre.
    const qreal inner = std::max(0.0, (radius - blur) / outer);
    g.setColorAt(0, color);
    g.setColorAt(inner, color);
    QColor clear = color;
    clear.setAlpha(0);
    g.setColorAt(1, clear);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(c, outer, outer);
}

// Paints `draw` at `opacity` as one picture. The raster engine keeps a colour table for each
// gradient and painter opacity it meets for the life of the process (up to 60 of 12 KB), so a
// fading frame draws its gradients at full opacity into a layer laid on at the frame's opacity.
template <class Draw> void appIconLayered(QPainter &p, const QRectF &bounds, qreal opacity, Draw &&draw)
{
    if (opacity >= 1) {
        draw(p);
        return;
    }
    if (opacity <= 0)
        return;
    // The layer is sized in device pixels, rounded outwards, so it matches the screen's resolution
    // and cuts off no partly covered edge pixel.
    const QRect area = p.deviceTransform().mapRect(bounds).toAlignedRect();
    if (area.isEmpty())
        return;
    const qreal dpr = p.device()->devicePixelRatio();
    QImage layer(area.size(), QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(dpr);
    layer.fill(Qt::transparent);
    {
        QPainter onLayer(&layer);
        onLayer.setRenderHints(p.renderHints());
        // Keeps the caller's transform but moves the layer's corner to the origin. The area is in
        // device pixels while the painter works in logical ones, hence the division: an x of 30 at
        // a ratio of 2 is a shift of 15.
        onLayer.setWorldTransform(p.worldTransform() * QTransform::fromTranslate(-area.x() / dpr, -area.y() / dpr));
        draw(onLayer);
    }
    p.save();
    // The layer already contains the transform, so drawing it under the same one would apply it
    // twice. The opacity is multiplied to keep a fade already set on the painter.
    p.resetTransform();
    p.setOpacity(p.opacity() * opacity);
    p.drawImage(QPointF(area.topLeft()) / dpr, layer);
    p.restore();
}

void paintRing(QPainter &p, const QRectF &area, AppIconAnimationPhase phase, qreal t)
{
    const qreal m = std::min(area.width(), area.height());
    const QPointF c = area.center();
    // The stroke is centred on the radius, so its outer edge lies at 0.455 + 0.0275 = 0.4825 of
    // the side, just inside the square.
    const qreal r = 0.455 * m;
    const qreal w = 0.055 * m;

    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(withOpacity(kAmber, 0.13), w));
    p.drawEllipse(c, r, r);

    const AppIconRing ring = appIconRing(phase, t);
    const qreal a = ring.start, e = ring.sweep, i = ring.intensity;
    // With no arc to show there is no head either; only the faint full track remains.
    if (e <= 0 || i <= 0)
        return;

    p.setPen(QPen(withOpacity(kAmber, i), w, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(arcPath(c, r, a, e));

    if (e > kPi / 8) {
        // The lighter stretch covers the last 30% of the arc, up to 0.45 pi: a sweep of pi gives
        // 0.3 pi, a full circle would give 0.6 pi and is capped. Arcs of 22.5 degrees or less go
        // without it.
        const qreal k = std::min(0.3 * e, 0.45 * kPi);
        p.setPen(QPen(withOpacity(kAmberLight, 0.75 * i), w, Qt::SolidLine, Qt::RoundCap));
        p.drawPath(arcPath(c, r, a + e - k, k));
    }

    // Screen y grows downwards, so plain cos and sin run clockwise here and meet the end of the
    // arc drawn by arcPath().
    const QPointF head = c + QPointF(r * std::cos(a + e), r * std::sin(a + e));
    // Equals the outer radius of the soft disc below, 1.1 w + 1.6 w, so the layer just holds the
    // glow.
    const qreal glow = 2.7 * w;
    appIconLayered(p, QRectF(head.x() - glow, head.y() - glow, 2 * glow, 2 * glow), i,
                   [&](QPainter &q) { softDisc(q, head, 1.1 * w, 1.6 * w, withOpacity(kAmberLight, 0.35)); });
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(kAmberPale, i));
    p.drawEllipse(head, 0.62 * w, 0.62 * w);

    if (phase == AppIconAnimationPhase::idle) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(withOpacity(kAmber, 0.22 * i), 0.6 * w, Qt::SolidLine, Qt::RoundCap));
        // A faint arc around the tail, from 0.08 pi before its start to 0.10 pi after it.
        p.drawPath(arcPath(c, r, a - 0.08 * kPi, 0.18 * kPi));
    }
}

} // namespace

AppIconFrame appIconFrame(AppIconAnimationPhase phase, qreal t)
{
    t = clamp01(t);
    AppIconFrame f;
    switch (phase) {
    case AppIconAnimationPhase::entrance: {
        const qreal u = t - 1;
        // An ease-out with overshoot: 0 at t = 0, and 1 from about t = 0.37. The clamp cuts off
        // what rises above 1, so the icon grows from 0.35 to full size and stays there.
        const qreal back = clamp01(1 + 2.70158 * u * u * u + 1.70158 * u * u);
        // The faster clock completes the fade at about t = 0.45, before the phase ends.
        f.opacity = easeIn(std::min(1.0, 2.2 * t));
        f.outerScale = 0.35 + 0.65 * back;
        f.innerScale = 0.75 + 0.25 * easeOutCubic(t);
        break;
    }
    case AppIconAnimationPhase::idle:
        f.opacity = 1;
        f.outerScale = 1;
        f.innerScale = 1 + 0.028 * std::sin(2 * kPi * t);
        // The absolute value gives two halo pulses, between 0.07 and 0.12, for each single swell
        // and shrink of the disc.
        f.haloOpacity = 0.07 + 0.05 * std::abs(std::sin(2 * kPi * t));
        // Moves the centre of the letters' gradient from -0.7 to 1.7, where -1 and 1 are the left
        // and right edges of the letters.
        f.letterSweep = 2.4 * t - 0.7;
        break;
    case AppIconAnimationPhase::exit:
        f.opacity = clamp01(1 - easeIn(t));
        f.outerScale = 1 - 0.28 * easeIn(t);
        f.innerScale = 1;
        break;
    }
    f.outerScale = std::clamp(f.outerScale, 0.0, 1.32);
    f.innerScale = std::clamp(f.innerScale, 0.0, 1.35);
    return f;
}

AppIconRing appIconRing(AppIconAnimationPhase phase, qreal t)
{
    t = clamp01(t);
    switch (phase) {
    case AppIconAnimationPhase::entrance:
        // Starts at the top and grows clockwise to a full circle while it fades in.
        return {-kPi / 2, 2 * kPi * easeOutCubic(t), t};
    case AppIconAnimationPhase::idle:
        // The start makes one full turn per loop, so it meets itself when the loop repeats. The
        // sweep swings between 60 and 240 degrees: 150 at t = 0, 240 at 0.25 and 60 at 0.75.
        return {2 * kPi * t - kPi / 2, (0.5 + 0.5 * std::sin(2 * kPi * t)) * kPi + kPi / 3, 1};
    case AppIconAnimationPhase::exit:
        // The ring shrinks back towards the top; its intensity reaches 0 once the eased progress
        // passes 1 / 1.4, about 0.71, before the sweep is gone.
        return {-kPi / 2, 2 * kPi * (1 - easeIn(t)), clamp01(1 - 1.4 * easeIn(t))};
    }
    return {};
}

// In milliseconds. For idle this is the length of one loop.
int appIconPhaseDuration(AppIconAnimationPhase phase)
{
    switch (phase) {
    case AppIconAnimationPhase::entrance:
        return 850;
    case AppIconAnimationPhase::idle:
        return 2200;
    case AppIconAnimationPhase::exit:
        return 420;
    }
    return 0;
}

AnimatedAppIcon::AnimatedAppIcon(qreal size, AppIconAnimationPhase initialPhase, bool interactive, QWidget *parent)
    : QWidget(parent), m_size(std::max<qreal>(1, size)), m_initialPhase(initialPhase), m_phase(initialPhase),
      m_interactive(interactive), m_longPress(new QTimer(this))
{
    setObjectName(QStringLiteral("animatedAppIcon"));
    setAttribute(Qt::WA_TranslucentBackground);
    // The widget takes whole pixels, rounded up, while painting keeps the exact size centred
    // inside.
    const int side = static_cast<int>(std::ceil(m_size));
    setFixedSize(side, side);
    m_longPress->setSingleShot(true);
    m_longPress->setInterval(kLongPressMs);
    connect(m_longPress, &QTimer::timeout, this, [this] {
        // The press has been used up as a long press, so the release that follows must not count
        // as a tap.
        m_pressActive = false;
        startPhase(AppIconAnimationPhase::exit);
    });
}

qreal AnimatedAppIcon::progress() const
{
    // Before the first show there is no animation, and progress is 0.
    return m_controller ? clamp01(m_controller->currentValue().toReal()) : 0.0;
}

QSize AnimatedAppIcon::sizeHint() const
{
    return size();
}

void AnimatedAppIcon::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the first show sets up the animation and starts the initial phase; showing the widget
    // again leaves the current phase alone.
    if (m_controller)
        return;
    m_controller = new QVariantAnimation(this);
    m_controller->setStartValue(0.0);
    m_controller->setEndValue(1.0);
    connect(m_controller, &QVariantAnimation::valueChanged, this, [this] { update(); });
    connect(m_controller, &QVariantAnimation::finished, this, &AnimatedAppIcon::onControllerFinished);
    startPhase(m_initialPhase);
}

void AnimatedAppIcon::startPhase(AppIconAnimationPhase phase)
{
    m_phase = phase;
    if (m_controller) {
        m_controller->stop();
        m_controller->setDuration(appIconPhaseDuration(phase));
        // A loop count of -1 repeats without end, so idle lasts until another phase is started.
        // The other phases run once.
        m_controller->setLoopCount(phase == AppIconAnimationPhase::idle ? -1 : 1);
        m_controller->setCurrentTime(0);
        m_controller->start();
    }
    update();
    Q_EMIT phaseChanged(phase);
}

void AnimatedAppIcon::onControllerFinished()
{
    // Only a visible entrance continues into idle. An exit stays on its last frame, where the
    // opacity is 0 and nothing is painted.
    if (m_phase == AppIconAnimationPhase::entrance && isVisible())
        startPhase(AppIconAnimationPhase::idle);
}

void AnimatedAppIcon::mousePressEvent(QMouseEvent *event)
{
    if (!m_interactive || event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressActive = true;
    m_longPress->start();
    event->accept();
}

void AnimatedAppIcon::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_interactive || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_longPress->stop();
    // A tap counts only if no long press fired and the pointer is still inside. It sends an idle
    // icon out; in the entrance or exit it starts the entrance again.
    if (m_pressActive && rect().contains(event->position().toPoint()))
        startPhase(m_phase == AppIconAnimationPhase::idle ? AppIconAnimationPhase::exit : AppIconAnimationPhase::entrance);
    m_pressActive = false;
    event->accept();
}

void AnimatedAppIcon::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (!m_interactive || event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    // The release that ends a double click is not another tap.
    m_pressActive = false;
    m_longPress->stop();
    // The first click's release has already switched the phase, so a double click overrides that
    // and ends in the entrance.
    startPhase(AppIconAnimationPhase::entrance);
    event->accept();
}

void AnimatedAppIcon::paintEvent(QPaintEvent *)
{
    const qreal t = progress();
    const AppIconFrame f = appIconFrame(m_phase, t);
    if (f.opacity <= 0)
        return;

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The fade applies to the finished picture, so overlapping parts do not show through one
    // another.
    appIconLayered(painter, QRectF(rect()), f.opacity, [&](QPainter &p) { paintFrame(p, f, t); });
}

void AnimatedAppIcon::paintFrame(QPainter &p, const AppIconFrame &f, qreal t)
{
    const qreal s = m_size;
    const QPointF c(width() / 2.0, height() / 2.0);
    // Scales about the centre instead of the corner. This transform is not restored, as the
    // painter is not used again after the frame.
    p.translate(c);
    p.scale(f.outerScale, f.outerScale);
    p.translate(-c);
    const QRectF square(c.x() - s / 2, c.y() - s / 2, s, s);

    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(kAmber, f.haloOpacity));
    p.drawEllipse(square);

    paintRing(p, square, m_phase, t);

    p.save();
    p.translate(c);
    // Multiplies with the outer scale, so the disc and letters pulse while the ring and halo keep
    // their size.
    p.scale(f.innerScale, f.innerScale);
    p.translate(-c);
    const qreal discRadius = 0.3 * s;
    softDisc(p, c, discRadius + 0.005 * s, 0.14 * s, withOpacity(kAmber, 0.28));
    softDisc(p, c, discRadius, 0.035 * s, withOpacity(kAmber, 0.10));
    p.setBrush(Qt::white);
    p.drawEllipse(c, discRadius, discRadius);

    const qreal fontSize = 0.27 * s;
    // Shaping the letters costs more than the rest of a frame; they only change with the size.
    if (m_letters.isEmpty()) {
        QFont font;
        font.setFamilies(AppTheme::fontFamilies());
        font.setPixelSize(std::max(1, static_cast<int>(std::lround(fontSize))));
        font.setWeight(QFont::Black);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 0.06 * fontSize);
        m_letters.addText(0, 0, font, QStringLiteral("ZV"));
        // Centred on the origin once, so each frame only has to move the cached path to the
        // widget's centre.
        m_letters.translate(-m_letters.boundingRect().center());
    }
    const QPainterPath letters = m_letters.translated(c);
    const qreal lettersWidth = m_letters.boundingRect().width();
    const QRectF box(c.x() - lettersWidth / 2, c.y() - fontSize / 2, lettersWidth, fontSize);
    // Maps -1 to 1 onto the letters' box: (0, 0) is its centre and (-1, -1) its top left corner.
    const auto at = [&box](qreal ax, qreal ay) {
        return QPointF(box.center().x() + ax * box.width() / 2, box.center().y() + ay * box.height() / 2);
    };
    const qreal d = f.letterSweep;
    // The band reaches 0.6 to either side of the sweep position and leans slightly. Beyond its
    // ends the gradient continues in the dark end colour.
    QLinearGradient gradient(at(d - 0.6, -0.4), at(d + 0.6, 0.4));
    gradient.setColorAt(0, kAmberDark);
    gradient.setColorAt(0.25, kAmberLight);
    gradient.setColorAt(0.5, kAmber);
    gradient.setColorAt(0.75, kAmberLight);
    gradient.setColorAt(1, kAmberDark);
    p.setBrush(gradient);
    p.drawPath(letters);
    p.restore();
}

} // namespace zv
