#include "shared/widgets/amount_label.h"

#include "shared/widgets/font_size.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace zv {

namespace {

constexpr QChar kRielSign(0x17DB);

// How many times larger the sign is set than the digits beside it: the digits' ink height over the
// sign's, both measured above the baseline. Measuring the fonts costs more than drawing an amount,
// so each font is measured once (per thread: painting runs on the interface thread only, but a
// worker may measure too).
qreal amountLabelSignScale(const QFont &font)
{
    thread_local QHash<QString, qreal> scales;
    const QString key = font.toString() + u'|' + font.families().join(u',');
    if (const auto it = scales.constFind(key); it != scales.constEnd())
        return *it;
    const QFontMetricsF metrics(font);
    const qreal digits = -metrics.tightBoundingRect(QStringLiteral("0123456789")).top();
    const qreal sign = -metrics.tightBoundingRect(QString(kRielSign)).top();
    // A face whose sign already stands as tall as its digits (or has none) keeps its size.
    const qreal scale = digits > 0 && sign > 0 ? std::clamp(digits / sign, 1.0, 3.0) : 1.0;
    scales.insert(key, scale);
    return scale;
}

// One line of `text` in `font`, the signs in their own font, laid out from x = 0.
struct AmountLine {
    QTextLayout layout;
    qreal width = 0;
    qreal ascent = 0;

    AmountLine(const QString &text, const QFont &font, Qt::LayoutDirection direction) : layout(text, font)
    {
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        option.setTextDirection(direction);
        option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
        layout.setTextOption(option);
        QList<QTextLayout::FormatRange> ranges;
        QTextCharFormat sign;
        sign.setFont(rielSignFont(font), QTextCharFormat::FontPropertiesAll);
        for (qsizetype i = text.indexOf(kRielSign); i >= 0; i = text.indexOf(kRielSign, i + 1))
            ranges.append({int(i), 1, sign});
        layout.setFormats(ranges);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        if (line.isValid()) {
            line.setLineWidth(1e6);
            line.setPosition(QPointF(0, 0));
            width = line.naturalTextWidth();
            ascent = line.ascent();
        }
        layout.endLayout();
    }
};

} // namespace

QFont rielSignFont(const QFont &font)
{
    const qreal scale = amountLabelSignScale(font);
    return scale == 1.0 ? font : scaledFont(font, scale);
}

qreal amountTextWidth(const QString &text, const QFont &font)
{
    if (!text.contains(kRielSign))
        return QFontMetricsF(font).horizontalAdvance(text);
    return AmountLine(text, font, Qt::LeftToRight).width;
}

void drawAmountText(QPainter &painter, const QRectF &rect, int flags, const QString &text, const QFont &font)
{
    if (!text.contains(kRielSign)) {
        painter.setFont(font);
        painter.drawText(rect, flags, text);
        return;
    }
    const AmountLine line(text, font, painter.layoutDirection());
    const QFontMetricsF metrics(font);
    const int horizontal = QStyle::visualAlignment(painter.layoutDirection(), Qt::Alignment(flags)) & Qt::AlignHorizontal_Mask;
    qreal x = rect.left();
    if (horizontal & Qt::AlignRight)
        x = rect.right() - line.width;
    else if (horizontal & Qt::AlignHCenter)
        x = rect.center().x() - line.width / 2;
    // The baseline is where the digits' own font puts it; the larger sign rises from it.
    qreal baseline = rect.top() + metrics.ascent();
    if (flags & Qt::AlignBottom)
        baseline = rect.bottom() - metrics.descent();
    else if (flags & Qt::AlignVCenter)
        baseline = rect.center().y() + (metrics.ascent() - metrics.descent()) / 2;
    line.layout.draw(&painter, QPointF(x, baseline - line.ascent));
}

AmountLabel::AmountLabel(QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
}

AmountLabel::AmountLabel(const QString &text, QWidget *parent) : AmountLabel(parent)
{
    setText(text);
}

int AmountLabel::extraWidth() const
{
    const QString shown = text();
    if (!shown.contains(kRielSign))
        return 0;
    return int(std::ceil(amountTextWidth(shown, font()) - QFontMetricsF(font()).horizontalAdvance(shown)));
}

QSize AmountLabel::sizeHint() const
{
    return QLabel::sizeHint() + QSize(extraWidth(), 0);
}

QSize AmountLabel::minimumSizeHint() const
{
    return QLabel::minimumSizeHint() + QSize(extraWidth(), 0);
}

void AmountLabel::paintEvent(QPaintEvent *event)
{
    if (!text().contains(kRielSign)) {
        QLabel::paintEvent(event);
        return;
    }
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    const int m = margin();
    drawAmountText(painter, QRectF(contentsRect().adjusted(m, m, -m, -m)), int(alignment()), text(), font());
}

} // namespace zv
