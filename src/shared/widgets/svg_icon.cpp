#include "shared/widgets/svg_icon.h"

#include <QApplication>
#include <QCache>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>

namespace zv {

namespace {

QByteArray source(const QString &name)
{
    static QHash<QString, QByteArray> cache;
    auto it = cache.constFind(name);
    if (it != cache.constEnd())
        return *it;
    QFile file(u":/assets/icons/" % name % u".svg");
    const QByteArray data = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    cache.insert(name, data);
    return data;
}

bool points(const QString &name)
{
    static const QSet<QString> pointing{QStringLiteral("arrow_back"),    QStringLiteral("chevron_left"),
                                        QStringLiteral("home_chevron_right"), QStringLiteral("home_logout"),
                                        QStringLiteral("review_reply"),  QStringLiteral("review_send"),
                                        QStringLiteral("schedule_send"), QStringLiteral("send")};
    return pointing.contains(name);
}

// An icon that points is drawn each time it is shown, in the direction of that moment: a back
// arrow made in Arabic points left again once the interface is switched to English, on the page
// already open.
class PointingIconEngine final : public QIconEngine {
public:
    PointingIconEngine(QString name, QColor color, int size) : m_name(std::move(name)), m_color(color), m_size(size) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        const qreal dpr = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
        painter->drawPixmap(rect, draw(qMin(rect.width(), rect.height()), dpr, mode));
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State) override
    {
        return draw(qMin(size.width(), size.height()), 1.0, mode);
    }
    // `size` is in device pixels here.
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State, qreal scale) override
    {
        const qreal dpr = scale > 0 ? scale : 1.0;
        return draw(qRound(qMin(size.width(), size.height()) / dpr), dpr, mode);
    }
    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        const int side = qMin(m_size, qMin(size.width(), size.height()));
        return {side, side};
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return {QSize(m_size, m_size)}; }
    bool isNull() override { return !SvgIcon::exists(m_name) || m_size <= 0; }
    QIconEngine *clone() const override { return new PointingIconEngine(m_name, m_color, m_size); }
    QString key() const override { return QStringLiteral("zv-pointing"); }

private:
    QPixmap draw(int side, qreal dpr, QIcon::Mode mode) const
    {
        // Never above the size asked for, as an icon of drawn pixmaps is never scaled up.
        QPixmap drawn = SvgIcon::pixmap(m_name, m_color, qBound(1, side, qMax(1, m_size)), dpr);
        if (mode == QIcon::Disabled && !drawn.isNull() && QApplication::style()) {
            QStyleOption option;
            drawn = QApplication::style()->generatedIconPixmap(mode, drawn, &option);
        }
        return drawn;
    }

    QString m_name;
    QColor m_color;
    int m_size;
};

// The icons drawn lately, by cost in bytes (about 1 MB).
QCache<QString, QPixmap> &drawnIcons()
{
    static QCache<QString, QPixmap> cache(1 << 20);
    return cache;
}

} // namespace

bool SvgIcon::exists(const QString &name)
{
    return !source(name).isEmpty();
}

QPixmap SvgIcon::pixmap(const QString &name, const QColor &color, int size, qreal devicePixelRatio)
{
    const qreal dpr = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    // Drawn once per name, colour, size and ratio: a list's cards ask for the same few icons
    // hundreds of times, and parsing and drawing the SVG each time cost more than the card.
    // Icons that point (back, forward, send, log out) point the other way in a right-to-left
    // interface, as its reading does.
    const bool mirrored = QGuiApplication::layoutDirection() == Qt::RightToLeft && points(name);
    const QString key = QStringLiteral("zv-svg:%1:%2:%3:%4:%5").arg(name).arg(color.rgba(), 8, 16).arg(size).arg(dpr).arg(int(mirrored));
    if (const QPixmap *cached = drawnIcons().object(key))
        return *cached;
    QByteArray svg = source(name);
    if (svg.isEmpty() || size <= 0)
        return {};
    svg.replace("currentColor", color.name(QColor::HexRgb).toLatin1());
    QSvgRenderer renderer(svg);
    QImage drawn(QSize(size, size) * dpr, QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    {
        QPainter painter(&drawn);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(color.alphaF());
        renderer.render(&painter);
    }
    // A painted image keeps its paint engine, with the path and stroke buffers of the drawing,
    // for as long as it lives; the kept icon is a copy of the pixels alone.
    QPixmap pm = QPixmap::fromImage(mirrored ? drawn.mirrored(true, false) : drawn.copy());
    pm.setDevicePixelRatio(dpr);
    // Small and bounded: a console at rest should not keep every icon it ever drew.
    const qsizetype bytes = qsizetype(pm.width()) * pm.height() * 4;
    drawnIcons().insert(key, new QPixmap(pm), bytes);
    return pm;
}

QIcon SvgIcon::icon(const QString &name, const QColor &color, int size)
{
    if (points(name))
        return QIcon(new PointingIconEngine(name, color, size));
    QIcon icon;
    icon.addPixmap(pixmap(name, color, size, 1.0));
    // The sharper copy only where a screen can show it.
    if (qApp && qApp->devicePixelRatio() > 1.0)
        icon.addPixmap(pixmap(name, color, size, 2.0));
    return icon;
}

} // namespace zv
