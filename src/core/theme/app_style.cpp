#include "core/theme/app_style.h"

#include "core/theme/app_theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyleOption>
#include <QWidget>

namespace zv {

namespace {

constexpr int kIndicatorSize = 18;

QRectF indicatorRect(const QRect &r)
{
    const qreal side = std::min({r.width(), r.height(), kIndicatorSize}) - 1.5;
    return QRectF(r.center().x() + 0.5 - side / 2, r.center().y() + 0.5 - side / 2, side, side);
}

void drawCheckBox(const QStyleOption *option, QPainter *p)
{
    const AppTheme &theme = AppTheme::current();
    const SelectionStyle &sel = theme.selection();
    const bool enabled = option->state & QStyle::State_Enabled;
    const bool on = option->state & QStyle::State_On;
    const bool partial = option->state & QStyle::State_NoChange;
    const QRectF box = indicatorRect(option->rect);

    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    if (on || partial) {
        const QColor fill = enabled ? sel.checkFill : withOpacity(theme.scheme().onSurface, 0.38);
        p->setPen(Qt::NoPen);
        p->setBrush(fill);
        p->drawRoundedRect(box, sel.checkRadius, sel.checkRadius);
        QPen mark(enabled ? sel.checkMark : theme.scheme().surface, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p->setPen(mark);
        p->setBrush(Qt::NoBrush);
        const qreal w = box.width();
        if (partial) {
            p->drawLine(QPointF(box.left() + w * 0.25, box.center().y()), QPointF(box.right() - w * 0.25, box.center().y()));
        } else {
            QPainterPath path;
            path.moveTo(box.left() + w * 0.24, box.top() + w * 0.52);
            path.lineTo(box.left() + w * 0.43, box.top() + w * 0.70);
            path.lineTo(box.left() + w * 0.78, box.top() + w * 0.32);
            p->drawPath(path);
        }
    } else {
        QColor border = enabled ? sel.checkBorder : withOpacity(theme.scheme().onSurface, 0.38);
        if (enabled && (option->state & QStyle::State_MouseOver))
            border = theme.scheme().onSurface;
        p->setPen(QPen(border, sel.checkBorderWidth));
        p->setBrush(Qt::NoBrush);
        p->drawRoundedRect(box, sel.checkRadius, sel.checkRadius);
    }
    p->restore();
}

void drawRadio(const QStyleOption *option, QPainter *p)
{
    const AppTheme &theme = AppTheme::current();
    const SelectionStyle &sel = theme.selection();
    const bool enabled = option->state & QStyle::State_Enabled;
    const bool on = option->state & QStyle::State_On;
    const QRectF box = indicatorRect(option->rect);
    QColor color = on ? sel.radioSelected : sel.radioUnselected;
    if (!enabled)
        color = withOpacity(theme.scheme().onSurface, 0.38);

    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(QPen(color, 2.0));
    p->setBrush(Qt::NoBrush);
    p->drawEllipse(box.adjusted(1, 1, -1, -1));
    if (on) {
        p->setPen(Qt::NoPen);
        p->setBrush(color);
        const qreal r = box.width() * 0.25;
        p->drawEllipse(box.center(), r, r);
    }
    p->restore();
}

} // namespace

AppStyle::AppStyle(QStyle *base) : QProxyStyle(base)
{
}

void AppStyle::polish(QWidget *widget)
{
    QProxyStyle::polish(widget);
    if (!widget)
        return;
    const AppTheme &theme = AppTheme::current();
    // A font the page set wins; one the theme set may be chosen again on a later polish.
    if (auto *button = qobject_cast<QPushButton *>(widget);
        button && (!button->testAttribute(Qt::WA_SetFont) || button->property("zvThemeFont").toBool())) {
        if (button->property("chip").toBool()) {
            button->setFont(theme.font(TextRole::labelMedium));
        } else {
            const QString variant = button->property("variant").toString();
            const ButtonStyle &style = variant == u"filled"     ? theme.filledButton()
                                       : variant == u"outlined" ? theme.outlinedButton()
                                       : variant == u"text"     ? theme.textButton()
                                                                : theme.elevatedButton();
            TextStyle label = theme.text(TextRole::labelLarge).withWeight(style.weight);
            label.letterSpacing = style.letterSpacing;
            button->setFont(label.font());
        }
        button->setProperty("zvThemeFont", true);
    }
    if (!widget->graphicsEffect() && !widget->property("ownShadow").toBool()) {
        if (widget->property("card").toBool())
            AppTheme::setElevation(widget, theme.card().elevation, theme.card().shadow);
        else if (widget->property("snackBar").toBool())
            AppTheme::setElevation(widget, theme.snackBar().elevation, withOpacity(theme.scheme().shadow, 0.30));
    }
}

void AppStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                             const QWidget *widget) const
{
    switch (element) {
    case PE_IndicatorCheckBox:
    case PE_IndicatorItemViewItemCheck:
        drawCheckBox(option, painter);
        return;
    case PE_IndicatorRadioButton:
        drawRadio(option, painter);
        return;
    case PE_FrameFocusRect:
        return;
    default:
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
}

int AppStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    switch (metric) {
    case PM_IndicatorWidth:
    case PM_IndicatorHeight:
    case PM_ExclusiveIndicatorWidth:
    case PM_ExclusiveIndicatorHeight:
        return kIndicatorSize;
    case PM_ButtonShiftHorizontal:
    case PM_ButtonShiftVertical:
        return 0;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

int AppStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                        QStyleHintReturn *returnData) const
{
    switch (hint) {
    case SH_DialogButtonBox_ButtonsHaveIcons:
    case SH_EtchDisabledText:
        return 0;
    default:
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
}

} // namespace zv
