/*
 * Paints a blurred silhouette of a target widget from a cached pixmap, on a sibling kept directly
 * beneath it. Events of the target reach eventFilter, which has follow copy its geometry, stacking
 * and visibility. Painting goes through render, which rebuilds the pixmap when the cached size or
 * pixel ratio no longer fits. Both paths use margin(), so the widget's frame and the shape drawn
 * inside it stay aligned.
 */
#include "shared/widgets/cached_shadow.h"

#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <vector>

namespace zv {

namespace {

// One pass of a running-sum box blur over the alpha bytes, along rows (step 1) or columns.
void boxBlur(uchar *bits, int width, int height, qsizetype stride, int radius, bool rows)
{
    if (radius <= 0)
        return;
    const int lines = rows ? height : width;
    const int length = rows ? width : height;
    const qsizetype step = rows ? 1 : stride;
    const int window = 2 * radius + 1;
    // The line is copied first because the results overwrite pixels that later sums still need.
    std::vector<uchar> line(static_cast<size_t>(length));
    for (int l = 0; l < lines; ++l) {
        uchar *start = rows ? bits + l * stride : bits + l;
        for (int i = 0; i < length; ++i)
            line[size_t(i)] = start[i * step];
        int sum = 0;
        for (int i = -radius; i <= radius; ++i)
            sum += (i >= 0 && i < length) ? line[size_t(i)] : 0;
        for (int i = 0; i < length; ++i) {
            start[i * step] = uchar(sum / window);
            const int out = i - radius;
            const int in = i + radius + 1;
            if (out >= 0)
                sum -= line[size_t(out)];
            if (in < length)
                sum += line[size_t(in)];
        }
    }
}

} // namespace

CachedShadow::CachedShadow(QWidget *target, qreal elevation, const QColor &color, qreal cornerRadius)
    : QWidget(target->parentWidget()), m_target(target), m_elevation(elevation), m_color(color),
      m_radius(cornerRadius)
{
    setObjectName(QStringLiteral("cachedShadow"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    target->installEventFilter(this);
    follow();
}

void CachedShadow::setElevation(qreal elevation)
{
    if (qFuzzyCompare(elevation, m_elevation))
        return;
    m_elevation = elevation;
    // An invalid size equals no widget's size, so the next paint renders again even if the target
    // kept its own.
    m_pixmapFor = QSize();
    follow();
}

int CachedShadow::blur() const
{
    return static_cast<int>(std::lround(4 + m_elevation * 5));
}

int CachedShadow::margin() const
{
    // The part beyond the blur makes room for the downward offset. At elevation 2 the blur is 14
    // and the margin 17, so a shape drawn 3 lower still has 14 below it.
    return blur() + static_cast<int>(std::ceil(1 + m_elevation));
}

void CachedShadow::follow()
{
    if (!m_target)
        return;
    // Must come before stackUnder, which works between siblings only. Reparenting also hides this
    // widget, and the show at the end brings it back.
    if (m_target->parentWidget() != parentWidget())
        setParent(m_target->parentWidget());
    const bool shown = m_elevation > 0 && !m_target->isHidden();
    if (!shown) {
        hide();
        return;
    }
    const int m = margin();
    setGeometry(m_target->geometry().adjusted(-m, -m, m, m));
    stackUnder(m_target);
    show();
}

bool CachedShadow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_target) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ParentChange:
        case QEvent::ZOrderChange:
            follow();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CachedShadow::render()
{
    const QSize target = m_target->size();
    const qreal dpr = devicePixelRatioF();
    // Colour and corner radius are not compared because they are set only at construction.
    if (m_pixmapFor == target && qFuzzyCompare(m_pixmapDpr, dpr) && !m_pixmap.isNull())
        return;
    ++m_renders;
    m_pixmapFor = target;
    m_pixmapDpr = dpr;

    // A 200 by 100 target at elevation 2 and ratio 1.5 gives a widget of 234 by 134 and an image
    // of 351 by 201 pixels.
    const QSize pixels = (QSizeF(size()) * dpr).toSize();
    QImage mask(pixels, QImage::Format_Alpha8);
    mask.fill(0);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(dpr, dpr);
        const int m = margin();
        const QRectF shape(m, m + 1 + m_elevation, target.width(), target.height());
        QPainterPath path;
        path.addRoundedRect(shape, m_radius, m_radius);
        p.fillPath(path, Qt::black);
    }
    // Three box passes come close to a Gaussian whose spread matches the blur radius.
    const int box = std::max(1, static_cast<int>(std::lround(blur() * dpr / 2.0)));
    for (int pass = 0; pass < 3; ++pass) {
        boxBlur(mask.bits(), mask.width(), mask.height(), mask.bytesPerLine(), box, true);
        boxBlur(mask.bits(), mask.width(), mask.height(), mask.bytesPerLine(), box, false);
    }

    QImage shadow(pixels, QImage::Format_ARGB32_Premultiplied);
    shadow.fill(Qt::transparent);
    {
        QPainter p(&shadow);
        p.fillRect(shadow.rect(), m_color);
        // DestinationIn scales the flat colour by the mask's alpha, so a translucent colour stays
        // translucent.
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.drawImage(0, 0, mask);
    }
    m_pixmap = QPixmap::fromImage(std::move(shadow));
    m_pixmap.setDevicePixelRatio(dpr);
}

void CachedShadow::paintEvent(QPaintEvent *)
{
    if (!m_target || m_target->size().isEmpty())
        return;
    render();
    QPainter p(this);
    p.drawPixmap(0, 0, m_pixmap);
}

} // namespace zv
