#include "feature/analytics/presentation/widgets/overview_figure_text.h"

#include "shared/widgets/elided_label.h"
#include "shared/widgets/font_size.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QResizeEvent>
#include <QTextLayout>

#include <cmath>

namespace zv {

OverviewFigureText::OverviewFigureText(const QString &text, const QFont &font, const QColor &color, int maxLines,
                                       QWidget *parent)
    : QWidget(parent), m_text(text), m_base(font), m_color(color), m_maxLines(std::max(1, maxLines))
{
    setFont(font);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_lines = {m_text};
}

void OverviewFigureText::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    refit();
    updateGeometry();
}

void OverviewFigureText::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

int OverviewFigureText::naturalWidth() const
{
    return int(std::ceil(QFontMetricsF(m_base).horizontalAdvance(m_text)));
}

OverviewFigureText::Fit OverviewFigureText::fit(int width) const
{
    Fit out{fontFitting(m_base, m_text, width, floorPoints), {}};
    const QFontMetricsF metrics(out.font);
    if (width <= 0 || metrics.horizontalAdvance(m_text) <= width) {
        out.lines = {m_text};
        return out;
    }
    out.lines = elidedLines(m_text, out.font, width, m_maxLines);
    if (out.lines.isEmpty())
        out.lines = {m_text};
    return out;
}

void OverviewFigureText::refit()
{
    Fit f = fit(contentsRect().width());
    if (f.font != font())
        setFont(f.font);
    if (f.lines != m_lines) {
        const bool heightChanges = f.lines.size() != m_lines.size();
        m_lines = std::move(f.lines);
        if (heightChanges)
            updateGeometry();
    }
    update();
}

int OverviewFigureText::heightForWidth(int width) const
{
    const Fit f = fit(width);
    return int(std::ceil(QFontMetricsF(m_base).height() * std::max<qsizetype>(1, f.lines.size())));
}

QSize OverviewFigureText::sizeHint() const
{
    return {naturalWidth(), int(std::ceil(QFontMetricsF(m_base).height())) * int(std::max<qsizetype>(1, m_lines.size()))};
}

QSize OverviewFigureText::minimumSizeHint() const
{
    return {0, int(std::ceil(QFontMetricsF(m_base).height()))};
}

void OverviewFigureText::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    refit();
}

void OverviewFigureText::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(m_color);
    const QFontMetricsF metrics(font());
    const QRectF area = contentsRect();
    const double lineHeight = metrics.height();
    const double total = lineHeight * double(m_lines.size());
    double y = area.top();
    if (m_alignment & Qt::AlignVCenter)
        y += (area.height() - total) / 2;
    else if (m_alignment & Qt::AlignBottom)
        y += area.height() - total;
    const Qt::Alignment horizontal = m_alignment & Qt::AlignHorizontal_Mask;
    for (const QString &line : m_lines) {
        painter.drawText(QRectF(area.left(), y, area.width(), lineHeight), int(horizontal | Qt::AlignVCenter), line);
        y += lineHeight;
    }
}

} // namespace zv
