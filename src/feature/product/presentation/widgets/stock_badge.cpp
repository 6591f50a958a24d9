#include "feature/product/presentation/widgets/stock_badge.h"

#include "core/theme/app_theme.h"
#include "feature/product/presentation/widgets/product_card_format.h"

namespace zv {

namespace {

QString stockBadgeRun(const QString &text, const QColor &color, bool emphasised)
{
    return QStringLiteral("<span style=\"color:%1;%2\">%3</span>")
        .arg(color.name(), emphasised ? QStringLiteral("font-weight:600;") : QString(), text.toHtmlEscaped());
}

} // namespace

StockBadge::StockBadge(QWidget *parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("stockBadge"));
    setTextFormat(Qt::RichText);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void StockBadge::setStock(qint64 stock, qint64 reserved)
{
    const StockBadgeLook look = stockBadgeLook(stock, reserved);
    const QColor color = look.color.isValid() ? look.color : AppTheme::current().scheme().onSurfaceVariant;
    QString html = stockBadgeRun(look.mainText, color, look.emphasised);
    if (look.reservedText)
        html += QStringLiteral(" · ") + stockBadgeRun(*look.reservedText, QColor(0xFF1565C0), true);
    setText(html);
    setProperty("mainText", look.mainText);
    setProperty("colorName", color.name());
    setToolTip(look.mainText + (look.reservedText ? QStringLiteral(" · ") + *look.reservedText : QString()));
}

} // namespace zv
