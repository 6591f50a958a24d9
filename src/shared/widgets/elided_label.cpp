/*
 * Cuts text to the width a label is given and shows the whole in a tooltip while something is
 * missing. ElidedLabel keeps the full text apart from the text QLabel displays, and every change
 * of text, line limit, width or font runs elide(), which works out the shown part anew. For
 * several lines it relies on elidedLines(), which can also be used alone.
 */
#include "shared/widgets/elided_label.h"

#include "shared/widgets/plain_label.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QResizeEvent>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>

namespace zv {

QStringList elidedLines(const QString &text, const QFont &font, qreal width, int maxLines)
{
    QStringList lines;
    if (text.isEmpty() || width <= 0 || maxLines < 1)
        return lines;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // Reached at once when maxLines is 1, so the only line is elided from the start of the
        // text. The rest gets an ellipsis only if it is too wide.
        if (lines.size() == maxLines - 1) {
            // The last line takes the rest, cut where it no longer fits.
            const QString rest = text.mid(line.textStart()).trimmed();
            lines << QFontMetricsF(font).elidedText(rest, Qt::ElideRight, width);
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

ElidedLabel::ElidedLabel(QWidget *parent) : QLabel(parent)
{
    // Ignored: the layout gives the width and the text follows it, never the other way round.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setTextFormat(Qt::PlainText);
}

ElidedLabel::ElidedLabel(const QString &text, QWidget *parent) : ElidedLabel(parent)
{
    setFullText(text);
}

void ElidedLabel::setFullText(const QString &text)
{
    m_full = text;
    elide();
}

void ElidedLabel::setSteadyToolTip(const QString &text)
{
    m_steadyTip = text;
    elide();
}

void ElidedLabel::setMaximumLines(int lines)
{
    // Zero or a negative count is treated as one line.
    m_lines = std::max(1, lines);
    elide();
}

QSize ElidedLabel::minimumSizeHint() const
{
    // The small fixed width lets a layout squeeze the label below the width of its text.
    return QSize(20, QLabel::minimumSizeHint().height());
}

void ElidedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    elide();
}

void ElidedLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    // A font set after the text changes where the line must be cut.
    if (event->type() == QEvent::FontChange)
        elide();
}

void ElidedLabel::elide()
{
    QString shown;
    bool cut = false;
    if (m_lines > 1) {
        // At least 1, because elidedLines() returns nothing for a width of 0.
        const qreal room = std::max(1, width());
        shown = elidedLines(m_full, font(), room, m_lines).join(u'\n');
        // Allowing one more line shows whether the text overflows: with a limit of 2, a third line
        // means a cut. Comparing strings would not do, as wrapping adds breaks and trims spaces.
        cut = elidedLines(m_full, font(), room, m_lines + 1).size() > m_lines;
    } else {
        shown = fontMetrics().elidedText(m_full, Qt::ElideRight, std::max(0, width()));
        cut = shown != m_full;
    }
    // setText() makes the layout measure again, so an unchanged text is not set from within a
    // resize.
    if (shown != text())
        setText(shown);
    if (!m_steadyTip.isEmpty())
        setToolTip(plainToolTip(m_steadyTip));
    else
        setToolTip(cut ? plainToolTip(m_full) : QString());
}

} // namespace zv
