/*
 * Plays a Lottie file by rendering the current frame with rlottie on each repaint. The timer moves
 * the frame number on and asks for a repaint; showing the widget starts it and hiding stops it, so
 * a hidden view costs no rendering. If the file does not load, the widget keeps its size but
 * paints nothing and its timer is not started.
 */
#include "shared/widgets/lottie_view.h"

#include <QFile>
#include <QPainter>
#include <QTimer>

#include <rlottie.h>

#include <cmath>

namespace zv {

namespace {
std::unique_ptr<rlottie::Animation> loadAnimation(const QString &resource)
{
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray json = file.readAll();
    // No cache: rlottie's cache is keyed on the key text and never shrinks.
    return rlottie::Animation::loadFromData(json.toStdString(), resource.toStdString(), std::string(), false);
}
} // namespace

LottieView::LottieView(const QString &resource, QSize size, bool loop, QColor tint, QWidget *parent)
    : QWidget(parent), m_animation(loadAnimation(resource)), m_timer(new QTimer(this)), m_tint(std::move(tint)),
      m_loop(loop)
{
    setFixedSize(size);
    setAttribute(Qt::WA_TranslucentBackground);
    if (!m_animation)
        return;
    m_total = int(m_animation->totalFrame());
    const double rate = m_animation->frameRate() > 0 ? m_animation->frameRate() : 30.0;
    m_timer->setInterval(int(std::lround(1000.0 / rate)));
    connect(m_timer, &QTimer::timeout, this, &LottieView::step);
}

LottieView::~LottieView() = default;

bool LottieView::canLoad(const QString &resource)
{
    return bool(loadAnimation(resource));
}

void LottieView::step()
{
    // With 60 frames the last is 59: a loop goes back to 0 there, while a single run stops and
    // keeps showing it.
    if (m_frame + 1 >= m_total) {
        if (!m_loop) {
            m_timer->stop();
            return;
        }
        m_frame = 0;
    } else {
        ++m_frame;
    }
    update();
}

QImage LottieView::renderFrame(int frame) const
{
    if (!m_animation)
        return {};
    const qreal dpr = devicePixelRatioF();
    const QSize px = (QSizeF(size()) * dpr).toSize();
    QImage image(px, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // rlottie writes straight into the image's memory, so the size is in physical pixels and the
    // stride must be the image's own.
    rlottie::Surface surface(reinterpret_cast<uint32_t *>(image.bits()), size_t(px.width()), size_t(px.height()),
                             size_t(image.bytesPerLine()));
    m_animation->renderSync(size_t(std::max(0, frame)), surface);
    if (m_tint.isValid()) {
        QPainter p(&image);
        // SourceIn keeps the drawn alpha and replaces the colour, so the whole picture takes on
        // the tint.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(image.rect(), m_tint);
    }
    // Set last, so the steps above count in physical pixels.
    image.setDevicePixelRatio(dpr);
    return image;
}

void LottieView::paintEvent(QPaintEvent *)
{
    if (!m_animation)
        return;
    QPainter p(this);
    p.drawImage(QPoint(0, 0), renderFrame(m_frame));
}

void LottieView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Resumes at the frame where hiding stopped it; a single run that has ended is not started
    // again.
    if (m_animation && (m_loop || m_frame + 1 < m_total))
        m_timer->start();
}

void LottieView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_timer->stop();
}

} // namespace zv
