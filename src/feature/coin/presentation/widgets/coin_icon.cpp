/*
 * Paints the coin image, alone or beside one line of text. The image is scaled once for each pixel
 * size and kept in the application's shared QPixmapCache, where later paints find it. The label
 * owns the icon as a child that paints itself; the label only moves it on a resize and paints the
 * text in the room to its right, shortened to the present width.
 */
#include "feature/coin/presentation/widgets/coin_icon.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>

#include <cmath>

namespace zv {

namespace {

QPixmap coinPixmap(int side)
{
    const QString key = QStringLiteral("zv_coin_%1").arg(side);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    // A failed load returns a null pixmap and is not cached, so the next paint tries again.
    const QPixmap source(QStringLiteral(":/assets/images/zv_coin.png"));
    if (source.isNull())
        return pixmap;
    // Expanding makes the shorter edge reach the side, so an image that is not square is still
    // large enough both ways.
    pixmap = source.scaled(side, side, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

int coinSide(qreal size)
{
    // At least one pixel, so a size that rounds to 0 still gives a valid square.
    return std::max(1, int(std::lround(size)));
}

} // namespace

CoinIcon::CoinIcon(qreal size, QWidget *parent) : QWidget(parent), m_size(size)
{
    setFixedSize(coinSide(size), coinSide(size));
    setAccessibleName(QString());
    setFocusPolicy(Qt::NoFocus);
    setObjectName(QStringLiteral("coinIcon"));
}

QSize CoinIcon::sizeHint() const
{
    return QSize(coinSide(m_size), coinSide(m_size));
}

void CoinIcon::paintEvent(QPaintEvent *)
{
    const qreal ratio = devicePixelRatioF();
    // The side is asked for in device pixels to stay sharp: an 18 wide icon on a 1.5 screen takes
    // a 27 pixel image.
    QPixmap pixmap = coinPixmap(int(std::lround(width() * ratio)));
    if (pixmap.isNull())
        return;
    // The pixmap detaches on this write, so the cached copy keeps its own ratio.
    pixmap.setDevicePixelRatio(ratio);
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(rect(), pixmap);
}

CoinLabel::CoinLabel(const QString &text, qreal size, QWidget *parent, Qt::Alignment crossAlignment)
    : QWidget(parent), m_text(text), m_size(size), m_crossAlignment(crossAlignment), m_icon(new CoinIcon(size, this))
{
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    setObjectName(QStringLiteral("coinLabel"));
    placeIcon();
}

void CoinLabel::setText(const QString &text)
{
    m_text = text;
    updateGeometry();
    update();
}

int CoinLabel::gap() const
{
    return int(std::lround(m_size * 0.35));
}

QSize CoinLabel::sizeHint() const
{
    // The text's exact width rounded up: a width rounded down leaves the ellipsis a pixel
    // short, and it would cut the last letters ("150 coi…") of a text that fits.
    const QFontMetricsF metrics(font());
    const int side = m_icon->width();
    const int text = int(std::ceil(metrics.horizontalAdvance(m_text))) + 1;
    return QSize(side + gap() + text, std::max(side, int(std::ceil(metrics.height()))));
}

QSize CoinLabel::minimumSizeHint() const
{
    // The coin alone is the least width, so a tight layout takes room from the text first.
    const QFontMetrics metrics(font());
    return QSize(m_icon->width(), std::max(m_icon->height(), metrics.height()));
}

QString CoinLabel::shownText() const
{
    const int room = width() - m_icon->width() - gap();
    return room > 0 ? QFontMetrics(font()).elidedText(m_text, Qt::ElideRight, room) : QString();
}

void CoinLabel::placeIcon()
{
    const int side = m_icon->height();
    int y = (height() - side) / 2;
    if (m_crossAlignment & Qt::AlignTop)
        y = 0;
    else if (m_crossAlignment & Qt::AlignBottom)
        y = height() - side;
    // A label lower than its coin keeps the coin's top edge in view.
    m_icon->move(0, std::max(0, y));
}

void CoinLabel::resizeEvent(QResizeEvent *event)
{
    placeIcon();
    QWidget::resizeEvent(event);
}

void CoinLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const int left = m_icon->width() + gap();
    // The text follows the same cross alignment as placeIcon, so both sit on one edge.
    Qt::Alignment vertical = Qt::AlignVCenter;
    if (m_crossAlignment & Qt::AlignTop)
        vertical = Qt::AlignTop;
    else if (m_crossAlignment & Qt::AlignBottom)
        vertical = Qt::AlignBottom;
    painter.drawText(QRect(left, 0, width() - left, height()), Qt::AlignLeft | vertical | Qt::TextSingleLine, shownText());
}

} // namespace zv
