/*
 * Gives an element kind its icon, using the named SVG where it exists and otherwise painting a
 * rounded badge with the first letter of the kind's label.
 */
#include "feature/printing/presentation/widgets/receipt_template_icons.h"

#include "feature/printing/presentation/widgets/receipt_template_editing.h"
#include "shared/widgets/svg_icon.h"

#include <QPainter>
#include <QPixmap>

namespace zv {

QIcon receiptElementIcon(ReceiptElementType type, const QColor &color, int size)
{
    const QString name = receiptElementTypeIcon(type);
    if (SvgIcon::exists(name))
        return SvgIcon::icon(name, color, size);
    // Twice the pixels at ratio 2 keep the drawing below in logical units: size 16 makes a
    // 32-pixel pixmap painted as 16 by 16.
    QPixmap badge(size * 2, size * 2);
    badge.setDevicePixelRatio(2);
    badge.fill(Qt::transparent);
    QPainter p(&badge);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 1.4));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(1.5, 1.5, size - 3, size - 3), 3, 3);
    QFont font = p.font();
    font.setPixelSize(std::max(6, size / 2));
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, receiptElementLabel(type).left(1));
    return QIcon(badge);
}

} // namespace zv
