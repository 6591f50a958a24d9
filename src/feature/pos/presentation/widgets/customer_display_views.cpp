#include "feature/pos/presentation/widgets/customer_display_views.h"

#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "feature/pos/presentation/widgets/customer_display_format.h"
#include "feature/pos/presentation/widgets/customer_display_loops.h"
#include "feature/pos/presentation/widgets/customer_display_painting.h"
#include "shared/widgets/amount_label.h"
#include "shared/widgets/cubic_curve.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>
#include <functional>

namespace zv {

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
    : QWidget(parent), m_pulse(cdp::makeClock(this, 2 * 2400, -1, false)), m_float(cdp::makeClock(this, 2 * 3200, -1, false)),
      m_enter(cdp::startedClock(this, 1000)), m_dots(cdp::makeClock(this, 1200, -1, false)),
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
    return cdp::easeOutBack(cdp::span(cdp::valueOf(m_enter), 0.0, 0.55));
}
qreal CustomerDisplayIdleView::text1Enter() const
{
    return cdp::kEaseOut.transform(cdp::span(cdp::valueOf(m_enter), 0.30, 0.72));
}
qreal CustomerDisplayIdleView::text2Enter() const
{
    return cdp::kEaseOut.transform(cdp::span(cdp::valueOf(m_enter), 0.50, 0.88));
}
qreal CustomerDisplayIdleView::dotsEnter() const
{
    return cdp::kEaseOut.transform(cdp::span(cdp::valueOf(m_enter), 0.70, 1.0));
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
    return cdp::lerp(0.94, 1.06, idleStepped(cdp::kEaseInOut.transform(cdp::folded(m_pulse)), kIdlePulseSteps));
}
qreal CustomerDisplayIdleView::pulseGlow() const
{
    return cdp::lerp(0.18, 0.55, idleStepped(cdp::kEaseInOut.transform(cdp::folded(m_pulse)), kIdlePulseSteps));
}
qreal CustomerDisplayIdleView::floatY() const
{
    return cdp::lerp(-8, 8, idleStepped(cdp::kEaseInOut.transform(cdp::folded(m_float)), kIdleFloatSteps));
}
qreal CustomerDisplayIdleView::dotsValue() const
{
    return cdp::valueOf(m_dots);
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
        m_sprites.background.fill(cdp::theme().scheme().surface);
        QPainter p(&m_sprites.background);
        QLinearGradient background(r.topLeft(), r.bottomLeft());
        background.setColorAt(0, cdp::theme().scheme().surface);
        background.setColorAt(1, blend(cdp::theme().scheme().surface, cdp::kAccent, 0.08));
        p.fillRect(r, background);
    }
    for (int i = 0; i < 4; ++i) {
        const IdleBlob &b = kIdleBlobs[i];
        m_sprites.blobs[i] = blankSprite(QSizeF(b.d + 2, b.d + 2), dpr);
        QPainter p(&m_sprites.blobs[i]);
        p.setRenderHint(QPainter::Antialiasing);
        cdp::drawDot(p, QPointF(b.d / 2 + 1, b.d / 2 + 1), b.d / 2, withOpacity(cdp::kAccent, b.opacity));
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
        glow.setColorAt(0.6, withOpacity(cdp::kAccent, kGlowPeak));
        glow.setColorAt(1.0, withOpacity(cdp::kAccent, 0));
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
        cdp::drawDot(p, QPointF(0, 0), icon / 2, blend(cdp::theme().scheme().surface, cdp::kAccent, 0.18));
        cdp::drawBag(p, QPointF(0, 0), icon * 0.5, cdp::kAccent);
    }
}

const CustomerDisplayIdleView::Column &CustomerDisplayIdleView::column() const
{
    if (m_column && m_columnHeight == height())
        return *m_column;
    const qreal icon = std::min<qreal>(140, height() * 0.3);
    const qreal titleH = QFontMetricsF(cdp::styleFont(TextRole::headlineMedium, 700)).height() * 1.3;
    const qreal subH = QFontMetricsF(cdp::styleFont(TextRole::titleMedium)).height() * 1.3;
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
    cdp::drawText(p, QRectF(0, y, width(), c.titleH), Qt::AlignCenter, title, cdp::styleFont(TextRole::headlineMedium, 700),
             cdp::onSurface());
    y += c.titleH + 8;
    cdp::drawText(p, QRectF(0, y, width(), c.subH), Qt::AlignCenter, subtitle, cdp::styleFont(TextRole::titleMedium), cdp::muted());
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
                cdp::drawText(p, QRectF(0, y + (1 - enter) * h * 0.25, r.width(), h), Qt::AlignCenter, text, fnt, color);
                p.restore();
            };
            const qreal titleY = c.top + c.icon + 24;
            risingText(title, cdp::styleFont(TextRole::headlineMedium, 700), cdp::onSurface(), titleY, c.titleH, text1Enter());
            risingText(subtitle, cdp::styleFont(TextRole::titleMedium), cdp::muted(), titleY + c.titleH + 8, c.subH,
                       text2Enter());
        }

        if (!band.intersects(dots))
            continue;
        p.save();
        p.setOpacity(dotsEnter());
        for (int i = 0; i < 3; ++i) {
            const WavingDot dot = customerDisplayWavingDot(dotsValue(), i);
            QColor color = cdp::kAccent;
            color.setAlphaF(dot.opacity);
            cdp::drawDot(p, QPointF(r.center().x() + (i - 1) * 18, dotsY + 8), 5 * dot.scale, color);
        }
        p.restore();
    }
}

} // namespace zv
