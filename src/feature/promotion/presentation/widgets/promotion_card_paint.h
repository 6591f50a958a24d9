#pragma once

#include "core/services/translator.h"
#include "shared/widgets/retranslate.h"
#include "shared/widgets/svg_icon.h"

#include <QCache>
#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QPointF>
#include <QPushButton>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QSizePolicy>
#include <QString>

#include <algorithm>

namespace zv {

inline QColor promotionAlpha(QColor colour, double fraction)
{
    colour.setAlphaF(float(fraction));
    return colour;
}

// The shapes drawn lately, by cost in bytes: a list's two frames at a ratio of 2 take about
// 11 MB, more than the shared pixmap cache holds, and would push out everything else in it.
inline QCache<QString, QPixmap> &promotionShapeCache()
{
    static QCache<QString, QPixmap> cache(24 << 20);
    return cache;
}

// Antialiased outlines are rasterised span by span, and a card's worth of them cost
// a scroll frame its budget; each look is drawn once and then only copied.
template <typename Draw>
inline QPixmap promotionCachedShape(const QString &key, QSize size, qreal dpr, Draw draw)
{
    if (size.isEmpty())
        return {};
    const QString full = key + QStringLiteral(":%1x%2@%3").arg(size.width()).arg(size.height()).arg(dpr);
    if (const QPixmap *cached = promotionShapeCache().object(full))
        return *cached;
    QPixmap out(size * dpr);
    out.setDevicePixelRatio(dpr);
    out.fill(Qt::transparent);
    {
        QPainter p(&out);
        p.setRenderHint(QPainter::Antialiasing);
        draw(p, QRectF(QPointF(0, 0), QSizeF(size)));
    }
    promotionShapeCache().insert(full, new QPixmap(out), qsizetype(out.width()) * out.height() * 4);
    return out;
}

// A rounded box filled with `fill` and edged with `border` (none when transparent).
inline QPixmap promotionBoxPixmap(QSize size, qreal dpr, const QColor &fill, const QColor &border, double radius)
{
    const QString key = QStringLiteral("zv-promotion-box:%1:%2:%3").arg(fill.rgba(), 8, 16).arg(border.rgba(), 8, 16).arg(radius);
    return promotionCachedShape(key, size, dpr, [&](QPainter &p, const QRectF &area) {
        const QRectF box = area.adjusted(0.5, 0.5, -0.5, -0.5);
        const double r = std::min(radius, box.height() / 2);
        p.setPen(border.alpha() ? QPen(border, 1) : QPen(Qt::NoPen));
        p.setBrush(fill);
        p.drawRoundedRect(box, r, r);
    });
}

// A compact text button: a small icon before a small label (the text of `labelKey`, in the
// interface language), both in its colour, faded when the action is not given.
class PromotionActionButton final : public QPushButton {
public:
    PromotionActionButton(const QString &name, const QString &icon, const char *labelKey, const QColor &ink, QWidget *parent)
        : QPushButton(parent), m_icon(icon), m_ink(ink)
    {
        setObjectName(name);
        applyTexts(this, [this, labelKey] {
            setText(t(labelKey));
            updateGeometry();
        });
        setCursor(Qt::PointingHandCursor);
        setFlat(true);
        setAttribute(Qt::WA_Hover);
        QFont f = font();
        f.setPixelSize(12);
        setFont(f);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override
    {
        const QFontMetrics fm(font());
        return {8 + 16 + 6 + fm.horizontalAdvance(text()) + 8, std::max(fm.height(), 16) + 8};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const qreal dpr = devicePixelRatioF();
        const bool enabled = isEnabled();
        if (enabled && (underMouse() || isDown()))
            p.drawPixmap(0, 0, promotionBoxPixmap(size(), dpr, promotionAlpha(m_ink, 0.08), Qt::transparent, 6));
        const QColor ink = enabled ? m_ink : promotionAlpha(m_ink, 0.38);
        p.drawPixmap(8, (height() - 16) / 2, SvgIcon::pixmap(m_icon, ink, 16, dpr));
        p.setPen(ink);
        p.drawText(QRect(30, 0, width() - 34, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    }

private:
    QString m_icon;
    QColor m_ink;
};

} // namespace zv
