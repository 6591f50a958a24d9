#include "core/theme/app_style.h"

#include "core/services/translator.h"
#include "core/theme/app_theme.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyleOption>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>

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

// A wheel notch over a closed value control must not change the value, focused or not (a role
// just chosen stays chosen under the next notches): the event goes on to the page, which
// scrolls. Only an open drop-down list, a view of its own, scrolls its items.
class WheelGuard final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Wheel)
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        // Qt passes an ignored wheel on only when it came from the window system; the page's
        // scroll area is given it directly, whatever its origin.
        for (QWidget *w = widget->parentWidget(); w; w = w->parentWidget()) {
            auto *area = qobject_cast<QAbstractScrollArea *>(w);
            if (!area)
                continue;
            const auto *wheel = static_cast<QWheelEvent *>(event);
            QWidget *viewport = area->viewport();
            QWheelEvent forwarded(viewport->mapFromGlobal(wheel->globalPosition()), wheel->globalPosition(),
                                  wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(), wheel->modifiers(),
                                  wheel->phase(), wheel->inverted(), wheel->source());
            QCoreApplication::sendEvent(viewport, &forwarded);
            return true;
        }
        event->ignore();
        return true;
    }
};

// Scroll bars are sliders too, and keep following the wheel.
bool takesValueFromWheel(const QWidget *widget)
{
    if (widget->inherits("QScrollBar"))
        return false;
    return qobject_cast<const QComboBox *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget)
           || qobject_cast<const QAbstractSlider *>(widget);
}

} // namespace

AppStyle::AppStyle(QStyle *base) : QProxyStyle(base), m_wheelGuard(new WheelGuard(this))
{
}

void AppStyle::polish(QWidget *widget)
{
    QProxyStyle::polish(widget);
    if (!widget)
        return;
    // A drop-down list opens under (or over) its box with every item the screen has room for,
    // rather than over the box, cut to the rows that fit below it.
    if (auto *combo = qobject_cast<QComboBox *>(widget))
        combo->setMaxVisibleItems(std::max(combo->maxVisibleItems(), 40));
    if (takesValueFromWheel(widget)) {
        // The wheel must not give focus either, or the first notch would take it.
        if (widget->focusPolicy() == Qt::WheelFocus)
            widget->setFocusPolicy(Qt::StrongFocus);
        widget->removeEventFilter(m_wheelGuard);
        widget->installEventFilter(m_wheelGuard);
    }
    const AppTheme &theme = AppTheme::current();
    // A font the page set wins; one the theme set may be chosen again on a later polish.
    // A flat button, and a button box's Cancel, Close or No, is the quiet choice beside the
    // main action: a text button.
    if (auto *button = qobject_cast<QPushButton *>(widget); button && !button->property("variant").isValid()
                                                            && !button->property("chip").toBool()) {
        // A plain Cancel beside a dialog's main action is quiet too, however the dialog was built.
        bool quiet = button->isFlat() || button->objectName().endsWith(QLatin1String("Cancel"))
                     || (!button->text().isEmpty() && button->text() == t("common.cancel"));
        if (auto *box = qobject_cast<QDialogButtonBox *>(button->parentWidget())) {
            const QDialogButtonBox::ButtonRole role = box->buttonRole(button);
            quiet = quiet || role == QDialogButtonBox::RejectRole || role == QDialogButtonBox::NoRole
                    || role == QDialogButtonBox::ResetRole || role == QDialogButtonBox::HelpRole;
        }
        if (quiet)
            button->setProperty("variant", QStringLiteral("text"));
        // One of a row of choices: the chosen one must not look like the others.
        else if (button->isCheckable())
            button->setProperty("segment", true);
    }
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
    case SH_ComboBox_Popup:
        return 0;
    default:
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
}

} // namespace zv
