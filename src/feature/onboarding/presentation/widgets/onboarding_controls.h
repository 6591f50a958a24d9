/*
 * Two hand-painted controls whose look hangs on one number, m_value, running from 0 to 1. The
 * setters pick a target of 0 or 1 and start an animation from wherever m_value stands; each tick
 * stores the new value and calls apply, which resizes the widget and asks for a repaint.
 * paintEvent then mixes the colours from the same number, so size and colour stay in step.
 * Durations come from the caller.
 */
#pragma once

#include "core/services/translator.h"
#include "feature/onboarding/presentation/widgets/onboarding_look.h"
#include "shared/widgets/plain_label.h"

#include <QAbstractButton>
#include <QGraphicsOpacityEffect>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QScroller>
#include <QVariantAnimation>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <functional>

// The onboarding's bottom bar: the progress dots and the action button.
namespace zv {

// A bar of the progress dots: wide and amber for the current page.
class ProgressDot final : public QWidget {
public:
    ProgressDot(int index, QWidget *parent) : QWidget(parent), m_index(index)
    {
        setObjectName(QStringLiteral("onboardingDot%1").arg(index + 1));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        m_animation = onb::makeAnimation(this, QStringLiteral("onboardingDotResize"));
        m_animation->setEasingCurve(onb::curve(onb::easeInOut));
        connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            m_value = value.toReal();
            apply();
        });
        apply();
    }

    // The property and the accessible name change at once, while the size and colour follow over
    // durationMs.
    void setCurrent(bool current, int durationMs)
    {
        const qreal target = current ? 1 : 0;
        setProperty("current", current);
        setAccessibleName(t("onboarding.semantics.step",
                            {{"step", m_index + 1},
                             {"suffix", current ? t("onboarding.semantics.current_suffix") : QString()}}));
        // qFuzzyCompare is relative and fails against 0, so both sides are moved up by 1. A
        // running animation must still be replaced even when m_value is at the target, because it
        // may be heading for the other end.
        if (qFuzzyCompare(target + 1, m_value + 1) && m_animation->state() != QAbstractAnimation::Running)
            return;
        m_animation->stop();
        m_animation->setDuration(durationMs);
        // Starting from the present value lets a change of direction halfway continue from the
        // size on screen instead of jumping.
        m_animation->setStartValue(m_value);
        m_animation->setEndValue(target);
        m_animation->start();
    }
    // Moves the look without animating; the "current" property and the accessible name stay as
    // setCurrent left them. The animation is stopped first, or its next tick would overwrite
    // m_value.
    void jumpTo(bool current)
    {
        m_animation->stop();
        m_value = current ? 1 : 0;
        apply();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const QColor idle = onb::white(0.35);
        QColor color;
        // Each channel, alpha included, moves in a straight line from white at 35% to opaque
        // amber.
        color.setRgbF(float(idle.redF() + (onb::kAmber.redF() - idle.redF()) * m_value),
                      float(idle.greenF() + (onb::kAmber.greenF() - idle.greenF()) * m_value),
                      float(idle.blueF() + (onb::kAmber.blueF() - idle.blueF()) * m_value),
                      float(idle.alphaF() + (1 - idle.alphaF()) * m_value));
        painter.setBrush(color);
        painter.drawRoundedRect(QRectF(rect()), 4, 4);
    }

private:
    void apply()
    {
        // The width runs from 8 to 26: at 0.5 it is 17. The fixed height of 8 with a corner radius
        // of 4 gives a full circle at rest.
        setFixedSize(qRound(8 + 18 * m_value), 8);
        update();
    }

    int m_index;
    qreal m_value = 0;
    QVariantAnimation *m_animation;
};

// The round next button, widening into the get-started button on the last page.
class OnboardingActionButton final : public QAbstractButton {
public:
    static constexpr int narrowWidth = 56;
    static constexpr int wideWidth = 172;
    static constexpr int buttonHeight = 52;

    explicit OnboardingActionButton(QWidget *parent) : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("onboardingAction"));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        m_animation = onb::makeAnimation(this, QStringLiteral("onboardingActionResize"));
        m_animation->setEasingCurve(onb::curve(onb::easeInOut));
        connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            m_value = value.toReal();
            apply();
        });
        apply();
    }

    // isLast, the text and the accessible name switch at once; the width and colour follow the
    // animation. Repeating the same state refreshes the texts and leaves a settled button still.
    void setLast(bool last, int durationMs)
    {
        m_last = last;
        setText(last ? t("onboarding.get_started") : QString());
        setAccessibleName(last ? t("onboarding.semantics.get_started") : t("onboarding.semantics.next"));
        const qreal target = last ? 1 : 0;
        if (qFuzzyCompare(target + 1, m_value + 1) && m_animation->state() != QAbstractAnimation::Running)
            return;
        m_animation->stop();
        m_animation->setDuration(durationMs);
        m_animation->setStartValue(m_value);
        m_animation->setEndValue(target);
        m_animation->start();
    }
    bool isLast() const { return m_last; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        QColor fill;
        // White at 0, amber at 1, and the mix between them on the way.
        fill.setRgbF(float(1 + (onb::kAmber.redF() - 1) * m_value), float(1 + (onb::kAmber.greenF() - 1) * m_value),
                     float(1 + (onb::kAmber.blueF() - 1) * m_value));
        if (isDown())
            fill = fill.darker(108);
        painter.setBrush(fill);
        const QRectF box(rect());
        painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);

        painter.setPen(QPen(onb::kDarkBrown, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        qreal arrowCentre = box.center().x();
        const QString label = t("onboarding.get_started");
        const QFont f = onb::uiFont(15, 800);
        const qreal labelWidth = QFontMetricsF(f).horizontalAdvance(label);
        // The label shows once the button is wide enough for it and the arrow.
        if (m_last && box.width() >= labelWidth + 56) {
            // Label, a gap of 10 and an arrow of 16 are centred as one group. With a label 100
            // wide in the full 172, total is 126, left is 23 and the arrow is centred at 141. The
            // 56 asked for above leaves at least 15 free on either side, so a label may be at most
            // 116 wide to show at wideWidth.
            const qreal total = labelWidth + 10 + 16;
            const qreal left = box.center().x() - total / 2;
            painter.setFont(f);
            painter.drawText(QRectF(left, 0, labelWidth + 2, box.height()), Qt::AlignVCenter | Qt::AlignLeft, label);
            arrowCentre = left + labelWidth + 10 + 8;
        }
        const qreal y = box.center().y();
        painter.drawLine(QPointF(arrowCentre - 8, y), QPointF(arrowCentre + 8, y));
        painter.drawLine(QPointF(arrowCentre + 2, y - 6), QPointF(arrowCentre + 8, y));
        painter.drawLine(QPointF(arrowCentre + 2, y + 6), QPointF(arrowCentre + 8, y));
    }

private:
    void apply()
    {
        // 56 wide at 0, 114 at 0.5 and 172 at 1.
        setFixedSize(qRound(narrowWidth + (wideWidth - narrowWidth) * m_value), buttonHeight);
        update();
    }

    QVariantAnimation *m_animation;
    qreal m_value = 0;
    bool m_last = false;
};

} // namespace zv
