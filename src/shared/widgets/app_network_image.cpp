/*
 * Shows a picture by its URL, with a child widget in its place until it arrives or if it fails.
 * The constructor calls start(), which picks the phase: empty without a URL, loaded on a cache
 * hit, otherwise loading until the loader's callback makes it loaded or failed. Once loaded there
 * is no child and paintEvent() draws the picture; in the other phases showChild() keeps one child
 * up. ShimmerBox is the moving grey band used when the caller gave no placeholder.
 */
#include "shared/widgets/app_network_image.h"

#include "shared/widgets/loading_error.h"
#include "shared/widgets/network_image_loader.h"

#include <QDebug>
#include <QLinearGradient>
#include <QPainter>
#include <QVariantAnimation>
#include <QWindow>

#include <cmath>

namespace zv {

namespace {
// Rounds a usable size to whole pixels, 79.6 to 80; a missing, infinite, NaN, zero or negative one
// gives the fallback.
int logical(std::optional<qreal> v, int fallback)
{
    return v && std::isfinite(*v) && *v > 0 ? int(std::lround(*v)) : fallback;
}
} // namespace

AppNetworkImage::AppNetworkImage(const QString &url, std::optional<qreal> width, std::optional<qreal> height,
                                 ImageFit fit, QWidget *placeholder, QWidget *errorWidget, QWidget *parent)
    : QWidget(parent), m_url(url), m_width(width), m_height(height), m_fit(fit), m_placeholder(placeholder),
      m_errorWidget(errorWidget), m_fade(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("appNetworkImage"));
    // Both become children, so they are freed with this widget, and stay hidden until showChild()
    // picks one.
    for (QWidget *w : {placeholder, errorWidget}) {
        if (w) {
            w->setParent(this);
            w->hide();
        }
    }
    if (m_width && std::isfinite(*m_width) && *m_width > 0)
        setFixedWidth(logical(m_width, 0));
    if (m_height && std::isfinite(*m_height) && *m_height > 0)
        setFixedHeight(logical(m_height, 0));
    m_fade->setDuration(fadeMs);
    m_fade->setStartValue(0.0);
    m_fade->setEndValue(1.0);
    m_fade->setEasingCurve(QEasingCurve::InQuad);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this] { update(); });
    start();
}

void AppNetworkImage::start()
{
    if (m_url.isEmpty()) {
        m_phase = Phase::empty;
        showError();
        return;
    }
    qreal dpr = devicePixelRatioF();
    // Once there is a native window, its ratio is the one of the screen it is on; until then the
    // widget's own value serves.
    if (QWidget *top = window(); top && top->windowHandle())
        dpr = top->windowHandle()->devicePixelRatio();
    m_decode = NetworkImageLoader::decodeSize(m_width, m_height, dpr);
    // A cached picture appears without a fade: m_fade is not started, so opacity() gives 1.
    if (const auto cached = NetworkImageLoader::instance().cached(m_url, m_decode)) {
        m_image = *cached;
        m_scaled = QPixmap();
        m_phase = Phase::loaded;
        showChild(nullptr);
        return;
    }
    m_phase = Phase::loading;
    // Put up before the load starts, so that the callback finds it as m_current and can take it
    // down.
    showChild(m_placeholder ? m_placeholder.data() : new ShimmerBox(m_width, m_height, this));
    NetworkImageLoader::instance().load(m_url, m_decode, this, [this](const QImage &image, const QString &error) {
        if (image.isNull()) {
            qInfo().noquote() << "[AppNetworkImage] load failed:" << error;
            m_phase = Phase::failed;
            showError();
            return;
        }
        m_image = image;
        // Must be cleared, because paintEvent() compares only sizes and would keep drawing an
        // older picture of the same size.
        m_scaled = QPixmap();
        m_phase = Phase::loaded;
        showChild(nullptr);
        m_fadedIn = true;
        m_fade->start();
    });
}

// Swaps the current child. Widgets made here are deleted, while the caller's placeholder and error
// widget are only hidden, so they can be shown again. Null leaves the whole area to paintEvent().
void AppNetworkImage::showChild(QWidget *child)
{
    if (m_current && m_current != child) {
        m_current->hide();
        if (m_current != m_placeholder && m_current != m_errorWidget)
            m_current->deleteLater();
    }
    m_current = child;
    if (child) {
        child->setGeometry(rect());
        child->show();
    }
    update();
}

void AppNetworkImage::showError()
{
    if (m_errorWidget) {
        showChild(m_errorWidget);
        return;
    }
    showChild(new NoImage(80, 24, this));
}

// The InQuad curve makes the fade start slowly: halfway through its time the opacity is 0.25.
qreal AppNetworkImage::opacity() const
{
    if (m_phase != Phase::loaded)
        return 0;
    return m_fade->state() == QAbstractAnimation::Running ? m_fade->currentValue().toReal() : 1.0;
}

int AppNetworkImage::fadeDuration() const
{
    return m_fade->duration();
}

bool AppNetworkImage::isFading() const
{
    return m_fade->state() == QAbstractAnimation::Running;
}

QSize AppNetworkImage::sizeHint() const
{
    if (m_current && m_phase != Phase::loaded && m_phase != Phase::loading)
        return m_current->sizeHint();
    // Each side is settled on its own: width 200 with no height and no picture yet gives 200 by
    // 80.
    const QSize natural = m_image.isNull() ? QSize(80, 80) : m_image.deviceIndependentSize().toSize();
    return {logical(m_width, natural.width()), logical(m_height, natural.height())};
}

void AppNetworkImage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_current && m_current->objectName() != QStringLiteral("noImage"))
        m_current->setGeometry(rect());
}

void AppNetworkImage::paintEvent(QPaintEvent *)
{
    if (m_phase != Phase::loaded || m_image.isNull())
        return;
    QPainter p(this);
    p.setOpacity(opacity());
    p.setClipRect(rect());
    const QSizeF box = size();
    const QSizeF pic = m_image.size();
    QSizeF drawn = box;
    // For a 200 by 100 picture in a 100 by 100 box, cover gives 200 by 100 and contain 100 by 50;
    // any other fit stretches it to the box.
    if (m_fit == ImageFit::cover)
        drawn = pic.scaled(box, Qt::KeepAspectRatioByExpanding);
    else if (m_fit == ImageFit::contain)
        drawn = pic.scaled(box, Qt::KeepAspectRatio);
    // Scaled once for the shown size and kept: scaling the picture on every paint costs more
    // than a frame when many pictures are in view.
    const qreal ratio = devicePixelRatioF();
    // Counted in device pixels, so a changed screen ratio also leads to a new copy. At least 1 by
    // 1, since scaling to an empty size gives a null image.
    const QSize pixels = (drawn * ratio).toSize().expandedTo(QSize(1, 1));
    if (m_scaled.isNull() || m_scaled.size() != pixels) {
        m_scaled = QPixmap::fromImage(m_image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        m_scaled.setDevicePixelRatio(ratio);
    }
    const QSizeF shown = m_scaled.deviceIndependentSize();
    // Centred on whole logical pixels. With cover the offset can be negative, as in (100 - 200) /
    // 2 = -50, and the clip cuts off the overhang.
    p.drawPixmap(QPointF(std::round((box.width() - shown.width()) / 2), std::round((box.height() - shown.height()) / 2)),
                 m_scaled);
}

ShimmerBox::ShimmerBox(std::optional<qreal> width, std::optional<qreal> height, QWidget *parent)
    : QWidget(parent), m_width(width), m_height(height), m_sweep(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("shimmerBox"));
    if (m_width && std::isfinite(*m_width) && *m_width > 0)
        setFixedWidth(logical(m_width, 0));
    if (m_height && std::isfinite(*m_height) && *m_height > 0)
        setFixedHeight(logical(m_height, 0));
    m_sweep->setStartValue(0.0);
    m_sweep->setEndValue(1.0);
    m_sweep->setDuration(1100);
    connect(m_sweep, &QVariantAnimation::valueChanged, this, [this] { update(); });
    // Forward, then backward, without end.
    connect(m_sweep, &QVariantAnimation::finished, this, [this] {
        // Turned before start(), which then sets off from the end just reached.
        m_sweep->setDirection(m_sweep->direction() == QAbstractAnimation::Forward ? QAbstractAnimation::Backward
                                                                                   : QAbstractAnimation::Forward);
        m_sweep->start();
    });
}

QSize ShimmerBox::sizeHint() const
{
    return {logical(m_width, 80), logical(m_height, 80)};
}

void ShimmerBox::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_sweep->start();
}

// The sweep runs only while the box is shown. Stopping it midway does not emit finished, so the
// handler does not start it again.
void ShimmerBox::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_sweep->stop();
}

void ShimmerBox::paintEvent(QPaintEvent *)
{
    const qreal v = m_sweep->currentValue().toReal();
    // Alignments -1..1 across the width: the band runs from 3v - 1.5 to 3v - 0.5.
    const auto at = [this](qreal alignment) { return (alignment + 1) / 2 * width(); };
    // At width 200 the band lies at -50 to 50 for v = 0, at 100 to 200 for v = 0.5 and at 250 to
    // 350, out of sight, for v = 1. Beyond the band the gradient keeps its end colour, the same on
    // both sides, so no edge shows.
    QLinearGradient g(at(3 * v - 1.5), 0, at(3 * v - 0.5), 0);
    g.setColorAt(0, QColor(0xE8, 0xE8, 0xE8));
    g.setColorAt(0.5, QColor(0xF5, 0xF5, 0xF5));
    g.setColorAt(1, QColor(0xE8, 0xE8, 0xE8));
    QPainter p(this);
    p.fillRect(rect(), g);
}

} // namespace zv
