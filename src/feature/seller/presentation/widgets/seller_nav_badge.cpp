#include "feature/seller/presentation/widgets/seller_nav_badge.h"

#include "core/theme/app_theme.h"

#include <QPainter>

namespace zv {

SellerNavBadge::SellerNavBadge(QWidget *parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("sellerNavBadge"));
    setAlignment(Qt::AlignCenter);
    setMinimumSize(18, 18);
    setFont(TextStyle{10, 1.0, 800, 0, {}}.font());
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, AppTheme::current().scheme().onError);
    setPalette(palette);
    setCount(0);
}

QString SellerNavBadge::textFor(int count)
{
    if (count <= 0)
        return {};
    return count >= 100 ? QStringLiteral("99+") : QString::number(count);
}

void SellerNavBadge::setCount(int count)
{
    m_count = count;
    setText(textFor(count));
    const int inset = insetFor(count);
    setContentsMargins(inset, 0, inset, 0);
    setVisible(count > 0);
}

void SellerNavBadge::paintEvent(QPaintEvent *event)
{
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppTheme::current().scheme().error);
        const qreal radius = qMin<qreal>(10, height() / 2.0);
        painter.drawRoundedRect(QRectF(rect()), radius, radius);
    }
    QLabel::paintEvent(event);
}

} // namespace zv
