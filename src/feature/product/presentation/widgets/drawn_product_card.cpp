/*
 * Paints a card once into a pixmap and answers later paint events by copying it. Changes of size,
 * font, palette or style, hiding, and redraw() just empty the pixmap; paintEvent is the one place
 * that fills it again, through the subclass's paintCard. The pill and frame functions are helpers
 * for such painting. The picture is a separate child widget, replaced when its address changes.
 */
#include "feature/product/presentation/widgets/drawn_product_card.h"

#include "shared/widgets/app_network_image.h"
#include "shared/widgets/loading_error.h"

#include <QColor>
#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRect>
#include <QToolTip>

namespace zv {

namespace {

constexpr int kCardRadius = 12;

} // namespace

DrawnProductCard::DrawnProductCard(QWidget *parent) : QFrame(parent)
{
    setCursor(Qt::PointingHandCursor);
}

// To be called when something that paintCard reads has changed; a plain update() would copy the
// old pixmap again.
void DrawnProductCard::redraw()
{
    m_cache = QPixmap();
    update();
}

void DrawnProductCard::paintEvent(QPaintEvent *)
{
    const qreal ratio = devicePixelRatioF();
    // The pixmap is measured in device pixels, so a move to a screen with another scale redraws it
    // too: a 200 x 100 card at ratio 1.5 needs 300 x 150.
    if (m_cache.isNull() || m_cache.size() != size() * ratio) {
        m_cache = QPixmap(size() * ratio);
        m_cache.setDevicePixelRatio(ratio);
        // Opaque, on the colour behind the card, so that copying it blends nothing.
        QWidget *under = parentWidget();
        m_cache.fill(under ? under->palette().color(under->backgroundRole()) : palette().color(QPalette::Window));
        QPainter cachePainter(&m_cache);
        paintCard(cachePainter);
    }
    QPainter p(this);
    p.drawPixmap(0, 0, m_cache);
}

bool DrawnProductCard::event(QEvent *event)
{
    // The drawn texts' tips, as their labels had.
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QString tip = toolTipAt(help->pos());
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, this);
        return true;
    }
    return QFrame::event(event);
}

void DrawnProductCard::changeEvent(QEvent *event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange
        || event->type() == QEvent::StyleChange)
        m_cache = QPixmap();
}

void DrawnProductCard::hideEvent(QHideEvent *event)
{
    QFrame::hideEvent(event);
    // A spare card holds no drawn copy; it is bound again before it shows.
    m_cache = QPixmap();
}

void DrawnProductCard::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    m_cache = QPixmap();
}

void DrawnProductCard::mouseReleaseEvent(QMouseEvent *event)
{
    QFrame::mouseReleaseEvent(event);
    // Letting go outside the card after pressing on it gives no tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT tapped();
}

bool ProductCardPicture::bind(const QString &url, QWidget *host)
{
    // The m_widget test lets the first call through even for an empty address, which equals the
    // initial m_url.
    if (m_widget && url == m_url)
        return false;
    delete m_widget;
    m_url = url;
    if (url.isEmpty())
        m_widget = new NoImage(m_look.emptySide, m_look.emptyGlyph, host);
    else
        m_widget = new AppNetworkImage(url, m_look.side, m_look.side, ImageFit::cover, nullptr, nullptr, host);
    m_widget->setObjectName(QStringLiteral("productCardThumb"));
    // A child added to a visible host stays hidden until it is shown; lower() then puts it beneath
    // the host's other child widgets.
    m_widget->show();
    m_widget->lower();
    return true;
}

QFont productCardPillFont(QFont font)
{
    font.setPixelSize(11);
    font.setWeight(QFont::DemiBold);
    return font;
}

QSize productCardPillSize(const QString &text, const QFont &pillFont)
{
    const QFontMetrics metrics(pillFont);
    const int textWidth = metrics.boundingRect(QRect(0, 0, 2000, 2000), Qt::AlignLeft, text).width();
    // A text 30 wide with an "x" of 6 gives 30 + 16 + 6 = 52; the painting starts the text at 8 +
    // 3 = 11, which leaves 11 on the right.
    return {textWidth + 16 + metrics.horizontalAdvance(u'x'), metrics.height() + 2};
}

void paintProductCardPill(QPainter &p, const QRect &rect, const QString &text, const QColor &background,
                          const QColor &foreground, const QFont &pillFont)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(background);
    p.drawRoundedRect(rect, 8, 8);
    p.restore();
    // Set after restore(), so this font and pen stay on the caller's painter.
    p.setFont(pillFont);
    p.setPen(foreground);
    // Where a label puts it: after the padding and the indent.
    const int indent = 8 + QFontMetrics(pillFont).horizontalAdvance(u'x') / 2;
    p.drawText(rect.adjusted(indent, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
}

void paintProductCardFrame(QPainter &p, const QRect &rect, int border, const QColor &borderColour,
                           const QColor &surface)
{
    // A pen straddles its path, so the path moves in by half the border to keep the stroke within
    // rect. A border of 2 gives an inset of 1 and a path radius of 12 - 1 + 0.5 = 11.5.
    const qreal inset = border / 2.0;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(borderColour, border));
    p.setBrush(surface);
    p.drawRoundedRect(QRectF(rect).adjusted(inset, inset, -inset, -inset), kCardRadius - inset + 0.5,
                      kCardRadius - inset + 0.5);
    p.restore();
}

} // namespace zv
