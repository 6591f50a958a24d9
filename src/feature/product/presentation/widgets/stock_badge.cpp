/*
 * Measures and draws a stock line as up to three runs of text: the main wording, a separator and
 * the reserve. The constructor takes the wording and colour from stockBadgeLook once, and the
 * other methods read that stored look. Both width and paint pick the same font for each run, so a
 * rectangle as wide as width reports holds what paint draws.
 */
#include "feature/product/presentation/widgets/stock_badge.h"

#include "core/theme/app_theme.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QRect>

#include <cmath>

namespace zv {

namespace {

const QColor kReservedColour(0xFF1565C0);

QString stockBadgeSeparator()
{
    return QStringLiteral(" · ");
}

QFont stockBadgeEmphasis(QFont font, bool emphasised)
{
    if (emphasised)
        font.setWeight(QFont::DemiBold);
    return font;
}

} // namespace

StockBadge::StockBadge(qint64 stock, qint64 reserved) : m_look(stockBadgeLook(stock, reserved)) {}

QColor StockBadge::mainColour() const
{
    return m_look.color.isValid() ? m_look.color : AppTheme::current().scheme().onSurfaceVariant;
}

QString StockBadge::text() const
{
    return m_look.mainText + (m_look.reservedText ? stockBadgeSeparator() + *m_look.reservedText : QString());
}

int StockBadge::width(const QFont &font) const
{
    qreal width = QFontMetricsF(stockBadgeEmphasis(font, m_look.emphasised)).horizontalAdvance(m_look.mainText);
    if (m_look.reservedText)
        width += QFontMetricsF(font).horizontalAdvance(stockBadgeSeparator())
                 + QFontMetricsF(stockBadgeEmphasis(font, true)).horizontalAdvance(*m_look.reservedText);
    // Rounded up, so a line of 57.2 gets 58 and the clip in paint does not shave its last letter.
    return int(std::ceil(width));
}

void StockBadge::paint(QPainter &p, const QRect &rect, const QFont &font, const QColor &textColour) const
{
    p.save();
    // A line wider than the rectangle is cut at the edge, not elided.
    p.setClipRect(rect);
    const QFont main = stockBadgeEmphasis(font, m_look.emphasised);
    const QFontMetricsF metrics(font);
    // One baseline for every run, centred as a line of the row's font.
    const qreal baseline = rect.top() + (rect.height() - metrics.height()) / 2 + metrics.ascent();
    qreal x = rect.left();
    // Each run moves x on by its own advance, so the calls below must stay in reading order.
    const auto run = [&](const QString &text, const QFont &runFont, const QColor &colour) {
        p.setFont(runFont);
        p.setPen(colour);
        p.drawText(QPointF(x, baseline), text);
        x += QFontMetricsF(runFont).horizontalAdvance(text);
    };
    run(m_look.mainText, main, mainColour());
    if (m_look.reservedText) {
        run(stockBadgeSeparator(), font, textColour);
        run(*m_look.reservedText, stockBadgeEmphasis(font, true), kReservedColour);
    }
    p.restore();
}

} // namespace zv
